// The network thread of the data-manager link. The measuring-board link marks
// through NetTranCount that a calibration result is ready to go out.
#pragma once

class NetThread {
 public:
  static int NetTranCount;
};
