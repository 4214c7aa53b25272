// What the run workflows share about a refused start and the end of a run.
//
// A refusal ends the scan it would otherwise leave armed: the scanner's
// request is cancelled, so a card scanned after the box never reaches the
// board, and the operator is told to tap Scan Card (the barcode rules).
//
// A run's busy state (status bar: no shutdown, log-out, power key or power
// save) ends with the run itself: once its result is stored and its card is
// out, in whichever order the two come. Then the status bar's card hint gives
// way to the pack's state.
#pragma once

namespace function {

// The instrument's own reasons to refuse a run that can arise while a scan
// waits: low battery, a board mode error, a failed simulator check, the pack
// out of its place. Shows the box of the first that holds and returns true.
bool RefuseRunNow();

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
