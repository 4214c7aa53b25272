// What the run workflows share about a refused start and the end of a run.
//
// A refusal ends the scan it would otherwise leave armed, before its box
// shows: the box runs the GUI loop until it is answered, so a card scanned
// while it is up would reach the board as well as one scanned after it. With
// the scanner's request cancelled neither does, and the operator is told to
// tap Scan Card (the barcode rules).
//
// A run's busy state (status bar: no shutdown, log-out, power key or power
// save) ends with the run itself: once its result is stored and its card is
// out, in whichever order the two come. Then the status bar's card hint gives
// way to the pack's state.
#pragma once

namespace function {

// The instrument's own reasons to refuse a run that can arise while a scan
// waits: low battery, a board mode error, a failed simulator check, the pack
// out of its place. The first that holds, as the text id and kind of its box
// (a null id when none does); the workflow ends its scan, then shows it.
struct RunRefusal {
  const char* id = nullptr;
  int kind = 0;
};
RunRefusal RunRefusalNow();

// Cancels the pending scan request, whoever made it. It goes through the
// scan-request router like every request, so a request already on the bus
// before it is cancelled too.
void EndScanRequest();

// The current run's result is stored: the run is idle once the card is out.
void RunResultStored();
// A card came out (the board link's card-removal message).
void RunCardOut();
// The run was left by a screen that posts idle itself: nothing is waited for.
void RunLeft();

}  // namespace function
