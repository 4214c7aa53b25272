// Calibration verification and liquid QC are one workflow under two sets of
// names, codes and screen files. This base holds the members the two classes
// share; each class keeps its own screen callbacks, type code, prime
// information and result step, and gives its run table as
// QcTwinFlow<Class>(). The run itself is QcRunCommon's.
#pragma once

#include <string>

#include "CYozThread.h"
#include "QuvoMwBrowser.h"
#include "WidgetRef.h"

class Fl_Widget;

namespace function {

struct QcRunFlow;

// The run table of a workflow class, defined beside the class.
template <class Workflow>
const QcRunFlow& QcTwinFlow();

template <class Workflow>
class QcTwinFunction : public YOZ::CYozThreadDev {
 public:
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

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

  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserResult;
  // One scanned barcode may go to the board: set by each acknowledgement of
  // the board link, used up by each barcode sent.
  static bool _m_bRcvAck;
  static bool _m_bMeasureStart;  // the card's priming has started
  static bool _m_bQueryCal;      // the pack workflow queried the pack during the run
};

}  // namespace function
