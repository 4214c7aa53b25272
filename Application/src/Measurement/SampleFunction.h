// The patient-sample workflow. Its run flags are statics, read by the
// measuring-board link on the device-manager thread (single bytes written only
// on the GUI thread).
#pragma once

namespace function {

class SampleFunction {
 public:
  // Resets the selected sample (blood) type to its default, arterial.
  static void SampleTypeInit();
  // GUI-loop time-out (no data) armed when a measurement ends; on expiry the
  // patient information goes to the measuring board (184). Every touch on a
  // window re-arms it while it is pending.
  static void SampleInputTimeOutTimer(void*);

  // The current patient run failed calibration; no cancel is sent meanwhile.
  static bool _m_bCalibrateFail;
  // Live-result state of the measuring stage (0 at its start, 65535 at its end).
  static unsigned short _Measuring_RealTimeResult;
  // Selected sample type; 1 is arterial.
  static unsigned char _m_cBloodType;
};

class SampleDemo {
 public:
  // Demonstration run state; 2 = waiting for the card.
  static int _m_iState;
};

}  // namespace function
