// What the lower layers reach of the measurement workflows, handed to them at
// start-up.
#pragma once

namespace function {

// The sample-type reset, the patient-information time-out, the failed
// calibration, the demonstration run's state and the patient panel of the
// record list's modify window. Start-up calls it while it wires the program;
// a later call changes nothing.
void RegisterMeasurementHooks();

}  // namespace function
