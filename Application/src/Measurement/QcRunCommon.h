// What the calibration-verification and liquid-QC workflows share: one
// design, two sets of names. Each workflow class passes its own twin.
#pragma once

#include <string>

#include "QuvoMwBrowser.h"
#include "RunRefusals.h"
#include "WidgetRef.h"

class QCReport;

namespace widget {
class QuvoMwBrowser;
}

namespace function {

struct QcTwin {
  const char* table;           // record table, also the staging prefix
  char commonCode;             // QC type code of blood-gas material
  char hctCode;                // QC type code of haematocrit material
  bool hctLevelWords;          // an Hct run stages "Low"/"High" for its level
  // Prime information labels, in the order they are written.
  const char* systemId;
  const char* measInfo;
  const char* cardBarcode;
  const char* packBarcode;
  const char* materialBarcode;
  const char* cardType;
  const char* materialType;
  const char* lot;
  const char* level;
  const char* typeCommon;
  const char* typeHct;
  const char* typeNone;
  // Print-out texts: report type, results and range headings.
  const char* reportType;
  const char* resultsHeading;
  const char* rangeHeading;
  // Judged against the material's control limits, with lock-out and status,
  // QC-state and range print sections. A proficiency test is judged by its
  // calibration alone.
  bool controlLimits = true;
};

extern const QcTwin kCalverTwin;
extern const QcTwin kLiquidTwin;
// The proficiency test: its table, identifiers and print texts.
extern const QcTwin kProficiencyTwin;

// The day's latest identifier by accession, or the day's base "YYMMDD000"
// when there is none or it is malformed. date: "YYYY-MM-DD".
std::string QcLastQCID(const QcTwin& twin, const std::string& date);
// The identifier of a new result of today.
std::string QcCurrentQCID(const QcTwin& twin);
// 1 when a record of the table carries the identifier, else 0.
int QcQCIDExists(const QcTwin& twin, const std::string& qcid);
// The prime information block for the protocol file.
std::string QcPrimeInfo(const QcTwin& twin);

// Rows of the result list, staging of the record, lock-out and status.
void QcResultDisplay(const QcTwin& twin, char qcType, widget::QuvoMwBrowser* list);

}  // namespace function

namespace function {

// The result step: screen, display, identifier, accession, insert, print,
// cloud and export requests, in this order.
struct QcResultStep {
  const QcTwin* twin;
  const char* screen;         // result screen file
  const char* counter;        // SampleData accession counter
  int exportKind;             // 285 record kind; 0: no export request
  const char* cloud;          // 316 procedure name
  int* widths;                // the list's column widths (0-terminated)
  widget::WidgetRef<widget::QuvoMwBrowser>* list;  // the workflow's result list
  void (*display)();
  bool (*insert)();  // true when the record is stored
  void (*print)();
  // The cloud request and the end of the procedure come right after the
  // insert, before 197 and the print (the proficiency test's order).
  bool cloudAtInsert = false;
};
void QcLoadResult(const QcResultStep& step);

// Fills one section of the report from the staged record: 1 head, 3
// calibration, 4 results, 5 QC state, 6 ranges; other codes fill nothing.
void QcResultPrint(const QcTwin& twin, QCReport& report, int section);
// The print request: printer checks, settings, sections, 275, copies.
void QcPrint(const QcTwin& twin, QCReport& report);

}  // namespace function

class Fl_Widget;
namespace YOZ {
class CYozMessage;
}

namespace function {

// The run of one twin from the QC menu to the result: its message ids, codes,
// screens and the static run state of its class, reached through pointers so
// that each twin keeps its own.
// A card scanned on the scan-card screen before the board has acknowledged
// the run (its pack report opens the gate) is kept until then, so the scan
// the screen asked for is never lost to the board's answer coming late. The
// control material is asked for as soon as the card's code went out, and a
// material scanned before the board took the card is kept the same way.
struct QcScanHold {
  bool awaitingPack = false;  // the scan-card screen waits for the pack report
  bool cardHeld = false;      // a card's code came meanwhile
  bool awaitingCard = false;  // the card's code went out; the board's answer is awaited
  char materialHeld = 0;      // kind (3, 4) of a material's code that came meanwhile
};

struct QcRunFlow {
  const QcTwin* twin;
  int stage0;        // id of the first stage message ("run ended"); the others follow
  int barcodeMsg;    // the scanner accepted a barcode of the requested kind
  int wrongCardMsg;  // the board found a card for human use
  char bgMeasure;    // 177 byte and scan requester of a blood-gas run
  char hctMeasure;   // the same of an Hct run
  // Screen files.
  const char* scanCard;
  const char* information;
  const char* mixInsert;
  const char* absorbing;
  const char* calibrating;
  const char* sampling;
  const char* measuring;
  // The class's run state.
  char* type;
  bool* rcvAck;
  bool* measureStart;
  bool* queryCal;
  // The twin's prime-information save and result step.
  void (*savePrime)();
  void (*loadResult)(Fl_Widget*, void*);
  QcScanHold* hold;
};

// Entry of a blood-gas (hct false) or Hct run from the QC menu.
void QcEnter(const QcRunFlow& flow, bool hct);
// True when a run must not start; the operator was told why.
bool QcDisableMeasureCheck();
// The scan-card screen of a run with this type code: 177, 171, 161.
void QcLoadScanCartridgeUI(const QcRunFlow& flow, char type);
// The same for the run's current type code (other codes load nothing).
void QcReloadScanCartridgeUI(const QcRunFlow& flow);
// The scan buttons of the card and of the control material.
void QcScanCartridge(const QcRunFlow& flow);
void QcScanMaterial(const QcRunFlow& flow);
// What the information screen's Scan control would do at once, from what
// stands now: nothing while the material it took waits for the board's
// answer (the card and the material are both scanned), else its refusal of a
// card in; a null id when it would ask for the material.
RunRefusal QcScanMaterialRefusal(const QcRunFlow& flow);
// The answer to the instrument-state query.
void QcAnalyzeInstrumentState(const QcRunFlow& flow, int state);
// A card's code refused (its box: text id and kind) while the run waits for a
// card. The box runs the GUI loop until it is answered: the scans end and the
// gate is shut before it, so no card read meanwhile goes to the board, taken
// or kept for the pack report. Once it is answered the gate is as it was, and
// Scan Card asks for another card.
void QcRefuseCard(const QcRunFlow& flow, const char* id, int kind);
// A barcode of this kind was accepted by the scanner.
void QcAnalyzeBarCodeInfo(const QcRunFlow& flow, char kind);
// Cancels the measurement: 175 to the board link, 166.
void QcCancelMeasure();
// Leaves the run for the sample main screen.
void QcResultHome(const QcRunFlow& flow);
// A stage screen by message 50; the absorbing screen also marks the start.
void QcLoadScreen(const char* path);
void QcLoadCalAbsorbing(const QcRunFlow& flow);
// The twin's bus messages.
void QcHandleMessage(const QcRunFlow& flow, YOZ::CYozMessage* message);
// One second on the program's clock, blocking the caller's thread; a clock
// set back ends the wait.
void QcWaitOneSecond();

}  // namespace function
