#include "CGpioDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include "HostFile.h"
#include "HostPath.h"
#include "YozConvert.h"

namespace YOZ {

int CGpioDevice::GPIOInit(SGPIOConfigFile* table, int count) {
  m_pTable = table;
  m_iCount = table ? count : 0;
  if (m_iCount <= 0) return 0;
  int rc = 0;
  // Under a root prefix the value files are plain files that may not exist yet.
  const int flags = O_WRONLY | O_CLOEXEC | (host::HasRoot() ? O_CREAT : 0);
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pTable[i].fd >= 0) close(m_pTable[i].fd);
    m_pTable[i].fd = host::Open(m_pTable[i].path, flags, 0644);
    if (m_pTable[i].fd < 0) rc = -1;
  }
  return rc;
}

void CGpioDevice::GPIOSet(int line, int value) {
  if (!m_pTable || line < 0 || line >= m_iCount || m_pTable[line].fd < 0) return;
  // Written at offset 0 and truncated, so the file holds the last value as
  // sysfs does.
  host::WriteSysfs(m_pTable[line].path, ToString<int>(value));
}

void CGpioDevice::GPIOClose() {
  if (!m_pTable) return;
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pTable[i].fd >= 0) close(m_pTable[i].fd);
    m_pTable[i].fd = -1;
  }
}

}  // namespace YOZ
