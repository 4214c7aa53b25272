// What the lower layers reach of the start-up code (the log-in screen of
// protected mode, the status bar, the kernel line's instrument type), handed
// to them while start-up wires the program, with the hooks of the screen,
// record, network, measurement and service layers.
#pragma once

// Registers every hook the layers below start-up take; CSystemInit::
// CallBackRegister runs it first. A later call changes nothing.
void RegisterStartupHooks();
