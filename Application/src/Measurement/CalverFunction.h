// The calibration-verification workflow.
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
  static widget::QuvoMwBrowser* _m_pBrowserResult;
};

// The print-out of this workflow.
extern QCReport cCalver;
// Column widths of the result list.
extern int calver_width[6];

}  // namespace function
