// What the lower layers reach of the service functions, handed to them at
// start-up.
#pragma once

namespace function {

// The analog-board version check before the QC menu and before a sample run.
// Start-up calls it while it wires the program; a later call changes nothing.
void RegisterServiceHooks();

}  // namespace function
