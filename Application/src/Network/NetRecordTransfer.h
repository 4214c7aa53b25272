// The network layer's part of the record exports: the transfers to the data
// manager, the link flags they hold and the kept-open connection, handed to
// the record stores at start-up.
#pragma once

// Gives the record stores their data-manager link (DataAbstract::
// SetDataManagerLink). Start-up calls it while it wires the program; a later
// call changes nothing.
void RegisterNetworkHooks();
