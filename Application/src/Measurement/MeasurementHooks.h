// What the lower layers reach of the measurement workflows, handed to them at
// start-up.
#pragma once

namespace function {

// The record stores' sample-type reset on going home and the patient panel of
// their modify window. Start-up calls it while it wires the program; a later
// call changes nothing.
void RegisterMeasurementHooks();

}  // namespace function
