// The power board's interrupt node ("/dev/pib-monitor"), watched by the fd
// watcher once start-up registered it with the device manager.
#pragma once

#include "CFdModule.h"

namespace device {

// The power board's interrupt node: each record F0 A5 7B asks for the pending
// reply to be read (message 221).
class PowerBoardMonitor : public YOZ::CFdModule {
 public:
  PowerBoardMonitor() : YOZ::CFdModule(8192) {}
  bool FdOpen() override;
  bool FdClose() override;
  void FdHandleEvent(int fd, void* data) override;
  void ThreadMessageHandle(YOZ::CYozMessage*) override {}
};

}  // namespace device
