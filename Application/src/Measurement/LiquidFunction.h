// The liquid quality-control workflow.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "QcTwinFunction.h"

class Fl_Widget;
class QCReport;
namespace widget {
class QuvoMwBrowser;
}

namespace function {

class LiquidFunction;
extern template class QcTwinFunction<LiquidFunction>;
// Its run table, defined beside the class.
template <>
const QcRunFlow& QcTwinFlow<LiquidFunction>();

// The run and the members it shares with the calibration verification are
// QcTwinFunction's.
class LiquidFunction : public QcTwinFunction<LiquidFunction> {
 public:
  LiquidFunction();
  ~LiquidFunction() override;
  static void LiquidBGEnterCB(Fl_Widget* widget, void* data);
  static void LiquidHctEnterCB(Fl_Widget* widget, void* data);
  static void LiquidScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void LiquidScanQCBarCodeCB(Fl_Widget* widget, void* data);
  static void LiquidResultPrintCB(Fl_Widget* widget, void* data);
  static void LiquidResultHomeCB(Fl_Widget* widget, void* data);
  // 175 and 166: the board cancels the measurement. Called by the stage
  // handlers; the stage screens' Cancel buttons do the same.
  static void LiquidCancelMeasureCB(Fl_Widget* widget, void* data);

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
};

// The print-out of this workflow.
extern QCReport cLiquid;
// Column widths of the result list.
extern int liquid_width[6];

}  // namespace function
