#include "CDeviceMonitor.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "CYozMessageCenter.h"

namespace YOZ {

int CDeviceMonitor::EventToMessage(int event) {
  static const int kMessage[6] = {MSG_HOTPLUG_USB_DISK, MSG_HOTPLUG_UNUSED_3, MSG_HOTPLUG_NET_WARNING,
                                  MSG_HOTPLUG_UNUSED_1, MSG_HOTPLUG_EVENT_4, MSG_HOTPLUG_USB_MOUSE};
  return event >= 0 && event <= 5 ? kMessage[event] : -1;
}

static bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == ':' || c == '-';
}

static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The lines come from outside the program: the number must be there, the name
// must fit the 20-byte field with its NUL and use only name characters.
bool CDeviceMonitor::ParseLine(const char* line, int* event, std::string* name) {
  if (!line) return false;
  const char* p = line;
  while (Blank(*p)) ++p;
  const char* digits = p;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  p = end;
  if (!Blank(*p)) return false;
  while (Blank(*p)) ++p;
  const char* start = p;
  while (*p && !Blank(*p)) {
    if (!NameChar(*p)) return false;
    ++p;
  }
  size_t len = static_cast<size_t>(p - start);
  if (len == 0 || len >= NAME_FIELD) return false;
  if (event) *event = static_cast<int>(v);
  if (name) name->assign(start, len);
  return true;
}

// Every line that ends in the bytes read is posted, in order: the notifier
// writes a disk's insertion and its removal a moment apart, and both often
// wait in the FIFO by the time this runs. A line still without its newline
// waits for the rest.
void CDeviceMonitor::FdHandleEvent(int, void*) {
  char chunk[LINE_BYTES];
  int n;
  while ((n = FdRead(chunk, sizeof chunk)) > 0) {
    for (int i = 0; i < n; ++i) {
      if (chunk[i] == '\n') {
        _PostLine();
      } else if (m_uLineLength < LINE_BYTES - 1) {
        m_szLine[m_uLineLength++] = chunk[i];
      }
    }
  }
}

void CDeviceMonitor::_PostLine() {
  m_szLine[m_uLineLength] = '\0';
  m_uLineLength = 0;
  int event = 0;
  std::string name;
  if (!ParseLine(m_szLine, &event, &name)) return;
  int id = EventToMessage(event);
  if (id < 0) return;
  CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(name.size() + 1), name.c_str());
}

}  // namespace YOZ
