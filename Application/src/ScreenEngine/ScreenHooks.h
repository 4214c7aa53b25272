// What the widgets reach of the screen engine (the callback table, the record
// list of the current screen), handed to them at start-up.
#pragma once

// Start-up calls it while it wires the program; a later call changes nothing.
void RegisterScreenHooks();
