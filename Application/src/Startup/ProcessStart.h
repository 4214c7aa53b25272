// The bring-up of the process, in its one fixed order: the clock repaired, the
// record database opened, the framework, sound, GPIO lines and printer manager
// started, the device manager and every device module made, the start-up
// steps run, then the screen switcher, the log-in screen and the status bar;
// the ready flag, the 3 s start timer, the sound line and the Wi-Fi probe.
// Later steps rely on what earlier ones made. The GUI loop is the caller's.
#pragma once

#include <string>

// Runs every start-up step; never fails (no step stops start-up).
void ProcessStart();

// A clock that reads a year before 2012 is set to 2012-06-01 00:00:00 local
// time; true when it was set.
bool RepairClock();

// The one-shot timer 3 s after the GUI loop starts: the calibrant-pack check
// after a data clean, the late calculated-value columns, the pack, board and
// main-board version queries.
void StartTimerCB(void* data);

// The cell location; only the cloud link, which defines it, fills it.
extern std::string location;
