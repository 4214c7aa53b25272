// The liquid quality-control workflow.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CYozThread.h"

class Fl_Widget;
class QCReport;
namespace widget {
class QuvoMwBrowser;
}

namespace function {

class LiquidFunction : public YOZ::CYozThreadDev {
 public:
  LiquidFunction();
  ~LiquidFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  static void LiquidBGEnterCB(Fl_Widget* widget, void* data);
  static void LiquidHctEnterCB(Fl_Widget* widget, void* data);
  static void LiquidScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void LiquidScanQCBarCodeCB(Fl_Widget* widget, void* data);
  static void LiquidResultPrintCB(Fl_Widget* widget, void* data);
  static void LiquidResultHomeCB(Fl_Widget* widget, void* data);

  // The day's latest identifier (or its base "YYMMDD000"), the identifier of
  // a new result of today, and whether one is taken. date: "YYYY-MM-DD".
  static std::string _Get_Last_QCID(std::string date);
  static std::string _Get_Current_QCID();
  static int JudgeQCIDExsit(std::string qcid);
  // Appends the run's prime information to the protocol file.
  static void _LiquidSavePrimeInfo();
  // Fills the result list, stages the record, writes lock-out and status.
  static void _LiquidResultDisplay();
  // The result step: screen, display, identifier, accession, store, print,
  // cloud and export requests.
  static void _LoadResultUI(Fl_Widget* widget, void* data);

  // Fills one section of the QC report from the staged record.
  static void _LiquidResultPrint(int section);

  static char _m_cLiquidType;  // QC type of the material chosen for the run
  static widget::QuvoMwBrowser* _m_pBrowserResult;
};

// The print-out of this workflow.
extern QCReport cLiquid;
// Column widths of the result list.
extern int liquid_width[6];

}  // namespace function
