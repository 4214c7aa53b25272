// The calibration-verification workflow.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CYozThread.h"
#include "QuvoMwBrowser.h"
#include "WidgetRef.h"

class Fl_Widget;
class QCReport;
namespace widget {
class QuvoMwBrowser;
}

namespace function {

class CalverFunction : public YOZ::CYozThreadDev {
 public:
  CalverFunction();
  ~CalverFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void CalverBGEnterCB(Fl_Widget* widget, void* data);
  static void CalverHctEnterCB(Fl_Widget* widget, void* data);
  static void CalverScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void CalverScanQCBarCodeCB(Fl_Widget* widget, void* data);
  static void CalverResultPrintCB(Fl_Widget* widget, void* data);
  static void CalverResultHomeCB(Fl_Widget* widget, void* data);
  // 175 and 166: the board cancels the measurement. Called by the stage
  // handlers; the stage screens' Cancel buttons do the same.
  static void CalverCancelMeasureCB(Fl_Widget* widget, void* data);

  // The run: entry check, scan-card screens, the scan steps and the stage
  // screens.
  static bool _DisableMeasureCheck();
  static void _LoadBGScanCartridgeUI(Fl_Widget* widget, void* data);
  static void _LoadHctScanCartridgeUI(Fl_Widget* widget, void* data);
  static void _LoadScanCartridgeUI(Fl_Widget* widget, void* data);
  static void _AnalyzeInstrumentState(int state);
  static void _AnalyzeBarCodeInfo(char kind);
  static void _LoadMixInsertUI(Fl_Widget* widget, void* data);
  static void _LoadCalAbsorbingUI(Fl_Widget* widget, void* data);
  static void _LoadCalibratingUI(Fl_Widget* widget, void* data);
  static void _LoadSamplingUI(Fl_Widget* widget, void* data);
  static void _LoadMeasuringUI(Fl_Widget* widget, void* data);

  // The day's latest identifier (or its base "YYMMDD000"), the identifier of
  // a new result of today, and whether one is taken. date: "YYYY-MM-DD".
  static std::string _Get_Last_QCID(std::string date);
  static std::string _Get_Current_QCID();
  static int JudgeQCIDExsit(std::string qcid);
  // Appends the run's prime information to the protocol file.
  static void _CalverSavePrimeInfo();
  // Fills the result list, stages the record, writes lock-out and status.
  static void _CalverResultDisplay();
  // The result step: screen, display, identifier, accession, store, print,
  // cloud and export requests.
  static void _LoadResultUI(Fl_Widget* widget, void* data);

  // Fills one section of the QC report from the staged record.
  static void _CalverResultPrint(int section);

  static char _m_cCalverType;  // QC type of the material chosen for the run
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserResult;
  // One scanned barcode may go to the board: set by each acknowledgement of
  // the board link, used up by each barcode sent.
  static bool _m_bRcvAck;
  static bool _m_bMeasureStart;  // the card's priming has started
  static bool _m_bQueryCal;      // the pack workflow queried the pack during the run
};

// The print-out of this workflow.
extern QCReport cCalver;
// Column widths of the result list.
extern int calver_width[6];

}  // namespace function
