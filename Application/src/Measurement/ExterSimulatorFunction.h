// The external simulator check: the operator inserts the simulator cartridge
// and the board measures it (129 to 134). Each verdict is kept as a simulator
// record of type "Exter" and printed when automatic printing is on.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "CYozThread.h"
#include "QuvoMwBrowser.h"
#include "WidgetRef.h"

class Fl_Widget;
class SimulatorReport;

namespace widget {
class QuvoMwBrowser;
}

namespace function {

class ExterSimulatorFunction : public YOZ::CYozThreadDev {
 public:
  ExterSimulatorFunction();
  ~ExterSimulatorFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  // Entry checks, then the measure type 5 to the board.
  static void SimulatorEnterCB(Fl_Widget* widget, void* data);
  // Home on the result screen: the sample main screen.
  static void ExSimulatorResultHomeCB(Fl_Widget* widget, void* data);

  static void _LoadInsertUI();
  static void _LoadMeasuringUI();
  // The board's instrument state: 0 opens the insert screen; any other state
  // is shown and the next insertion is cancelled by the board link.
  static void _AnalyzeInstrumentState(int state);
  // Stages the record (but its accession) and adds its row to the list.
  static void _SimulatorResultDisplay();
  // The result of the run (132): screen, record, alarm on a failed check.
  static void _LoadResultUI();
  // A result the board reported outside the run (133).
  static void _SimulatorResultSave();
  // Fills one part of the report from the staged record: 1 head, 3 result.
  static void _SimulatorResultPrint(int part);
  // The automatic print after a result in the run, and after one outside it.
  static void _AutoPrintInRun();
  static void _PrintOutsideRun();

  static bool _m_bMeasureStart;  // the simulator measurement started (131)
  static bool _m_bQueryCal;      // a pack query reached the board meanwhile (134)
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserResult;
};

// The simulator print-out, built before main runs.
extern SimulatorReport cSimulator;
// The result list's column widths, ended by 0.
extern int exter_simulator_width[3];
// "Printer|AutoPrint" as last read (1 prints each result).
extern int iAutoPrint;

}  // namespace function
