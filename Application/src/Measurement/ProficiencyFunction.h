// The proficiency-test workflow: one card measured with a proficiency sample
// whose lot the operator gives, stored as a proficiency record under a day
// identifier. Driven by the board link's stage messages and the screens'
// buttons, all on the GUI thread; the run's state is static.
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

class ProficiencyFunction : public YOZ::CYozThreadDev {
 public:
  ProficiencyFunction();
  ~ProficiencyFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The screens' buttons, reached by name from the screen files.
  static void ProficiencyEnterCB(Fl_Widget* widget, void* data);
  static void ProficiencyScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void ProficiencyScanQCBarcodeCB(Fl_Widget* widget, void* data);
  static void ProficiencyInputConfirmCB(Fl_Widget* widget, void* data);
  static void ProficiencyResultPrintCB(Fl_Widget* widget, void* data);
  static void ProficiencyResultHomeCB(Fl_Widget* widget, void* data);
  // Cancels the measurement (175, then 166); no screen binds it.
  static void ProficiencyCancelMeasureCB(Fl_Widget* widget, void* data);

  // The card-scan step: screen, measure type 4, busy, insert screen shown.
  static void _LoadScanCartridgeUI();
  static void _LoadInputInfoUI();
  static void _LoadMixInsertUI();
  static void _LoadCalAbsorbingUI();
  static void _LoadCalibratingUI();
  static void _LoadSamplingUI();
  static void _LoadMeasuringUI();
  // The result step: screen, list, display, identifier, accession, store,
  // cloud request, held prompts, automatic print.
  static void _LoadResultUI();
  // The board's answer to the state query: ready starts the card scan.
  static void _AnalyzeInstrumentState(int state);
  // A code of the kind asked for was accepted: 1 the card, 8 the lot.
  static void _AnalyzeBarCodeInfo(char kind);
  // 1 to 16 decimal digits; otherwise the operator is told and false.
  static bool _CheckLotValid(const std::string& text);
  // Appends the run's prime information to the protocol file.
  static void _ProficiencySavePrimeInfo();
  // Fills the result list and stages the record's date, operator and values.
  static void _ProficiencyResultDisplay();
  // Fills one section of the print-out: 1 head, 3 calibration, 4 results.
  static void _ProficiencyResultPrint(int section);

  // The day identifiers of the proficiency records. date: "YYYY-MM-DD".
  static int JudgeQCIDExsit(std::string qcid);
  static std::string _Get_Last_QCID(std::string date);
  static std::string _Get_Current_QCID();

  // The module waits for the operator's next step (set by the pack report
  // and the card information, cleared when the step is taken).
  static bool _m_bRcvAck;
  // The board started the measurement.
  static bool _m_bMeasureStart;
  // A calibrant-pack query reached the board during the run.
  static bool _m_bQueryCal;
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserResult;
};

// The print-out of this workflow.
extern QCReport cProficiency;
// Column widths of the result list, 0-terminated.
extern int proficiency_width[5];

}  // namespace function
