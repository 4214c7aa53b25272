/*
 * Turns matching three-byte records from the receive queue into bus messages; it does no SPI work
 * itself.
 */
#include "PowerBoardMonitor.h"

#include <fcntl.h>
#include <unistd.h>

#include "CYozMessageCenter.h"
#include "HostFile.h"
#include "PowerBoardModule.h"

namespace device {

namespace {
const char kMonitorNode[] = "/dev/pib-monitor";
}

bool PowerBoardMonitor::FdOpen() {
  m_iFd = host::Open(kMonitorNode, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  return m_iFd >= 0;
}

bool PowerBoardMonitor::FdClose() {
  if (m_iFd >= 0) close(m_iFd);
  m_iFd = -1;
  return true;
}

void PowerBoardMonitor::FdHandleEvent(int, void*) {
  char record[3];
  // A record may arrive in parts, so Read runs only once ReadTry delivers all three bytes.
  if (m_objRecvQueue.ReadTry(record, 3) < 3) return;
  m_objRecvQueue.Read(record, 3);
  if (static_cast<unsigned char>(record[0]) == 0xF0 && static_cast<unsigned char>(record[1]) == 0xA5 &&
      static_cast<unsigned char>(record[2]) == 0x7B) {
    YOZ::CYozMessageCenter::SendMessage(PWR_MSG_ACK_IRQ);
  }
}

}  // namespace device
