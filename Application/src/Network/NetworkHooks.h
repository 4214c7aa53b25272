// What the lower layers reach of the network (the data-manager link's state
// for the socket polls and the wait box, the resend after a calibration, the
// record stores' transfers), handed to them at start-up.
#pragma once

// Start-up calls it while it wires the program; a later call changes nothing.
void RegisterNetworkHooks();
