// Hot-plug monitor: reads "%d %s" lines (event number, device name) from its
// FIFO and posts the event's bus message with the name and its NUL, one
// message for every line, in the order the lines came.
#pragma once
#include <string>

#include "CFdModule.h"

namespace YOZ {

class CDeviceMonitor : public CFdFIFO {
 public:
  CDeviceMonitor(std::string fifoPath, unsigned int queueBytes) : CFdFIFO(std::move(fifoPath), queueBytes) {}
  void FdHandleEvent(int fd, void* data) override;

  // The message id of an event number, or -1 for none.
  static int EventToMessage(int event);
  // Parses one line; false when it carries no valid event and name.
  static bool ParseLine(const char* line, int* event, std::string* name);

  enum { NAME_FIELD = 20, LINE_BYTES = 256 };

 private:
  void _PostLine();

  // The line read so far: a line's end may come in a later read than its
  // start. Only its first LINE_BYTES - 1 bytes are kept, so a line without
  // end in sight cannot take the monitor's memory or hold back the next one.
  char m_szLine[LINE_BYTES];
  unsigned int m_uLineLength = 0;
};

}  // namespace YOZ
