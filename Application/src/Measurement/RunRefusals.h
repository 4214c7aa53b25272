// What the run workflows share about a refused start and the end of a run.
//
// A refusal ends the scan it would otherwise leave armed, before its box
// shows: the box runs the GUI loop until it is answered, so a card scanned
// while it is up would reach the board as well as one scanned after it. With
// the scanner's request cancelled neither does, and the operator is told to
// tap Scan Card (the barcode rules), or the refusal again while it stands.
//
// A run's busy state (status bar: no shutdown, log-out, power key or power
// save) ends with the run itself: once its result is stored and its card is
// out, in whichever order the two come. Then the status bar's card hint gives
// way to the pack's state.
#pragma once

#include <string>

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

// The pack as last reported: expired or used up refuses a run.
RunRefusal PackRefusal();

// Whether a screen has a Scan Card (the main menu, the demonstration's main
// screen, a QC run's or the proficiency test's card screen).
bool HasScanCard(const std::string& screen);
// What that Scan Card would refuse at once, from what stands now (the board
// is not asked): on the main menu its start checks and the pack as last
// reported; on a QC run's or the proficiency test's card screen a card in,
// the pack, then what its card would meet; on the demonstration's main
// screen its own two checks. A null id where nothing stands, and on every
// other screen. A card scanned before Scan Card is answered with it: telling
// the operator to tap Scan Card would only bring the refusal back.
RunRefusal ScanCardRefusal(const std::string& screen);
// The screens' halves, each the checks its Scan Card makes itself.
RunRefusal SampleScanCardRefusal();
RunRefusal QcScanCardRefusal();
RunRefusal DemoScanCardRefusal();
// Whether a screen is a liquid QC's or a calibration verification's
// information screen, whose Scan control asks for the control material.
bool HasScanControl(const std::string& screen);
// The same refusal for that Scan control (QcScanMaterialRefusal of its run);
// a null id on every other screen. A barcode scanned there before Scan
// control is tapped is answered with it.
RunRefusal ScanMaterialRefusal(const std::string& screen);

// The box of an instrument state other than ready, the board's answer at a
// Scan Card: the error table's text id for the state (the key itself when it
// has none) with the error icon, whichever run or screen asked. Warming up
// (2010) is a warning. State 61 has a text of its own: the table's fallback
// id is the pack change's, which asks for another pack at its Scan button.
struct StateRefusal {
  std::string id;
  int kind = 0;
};
StateRefusal InstrumentStateRefusal(int state);

// Cancels the pending scan request, whoever made it. It goes through the
// scan-request router like every request, so a request already on the bus
// before it is cancelled too.
void EndScanRequest();

// The used-card register's answer for the current card: "TestCardOveruse"
// for a card run here before, "CardCheckUnread" when the register cannot be
// read (a used card is never taken as unused); a null id for a fresh card.
RunRefusal UsedCardRefusal();
// Enters the current card, now in use, into the used-card register. When it
// cannot be entered the run is cancelled, as its Cancel does (once the store
// is back the card would run again), and the operator told: false then.
bool RegisterRunCard();

// The current run's result is stored: the run is idle once the card is out.
void RunResultStored();
// A card came out (the board link's card-removal message).
void RunCardOut();
// The run was left by a screen that posts idle itself: nothing is waited for.
void RunLeft();

}  // namespace function
