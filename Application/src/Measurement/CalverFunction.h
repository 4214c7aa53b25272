// The calibration-verification workflow.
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

class CalverFunction;
extern template class QcTwinFunction<CalverFunction>;
// Its run table, defined beside the class.
template <>
const QcRunFlow& QcTwinFlow<CalverFunction>();

// The run and the members it shares with the liquid QC are QcTwinFunction's.
class CalverFunction : public QcTwinFunction<CalverFunction> {
 public:
  CalverFunction();
  ~CalverFunction() override;
  static void CalverBGEnterCB(Fl_Widget* widget, void* data);
  static void CalverHctEnterCB(Fl_Widget* widget, void* data);
  static void CalverScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void CalverScanQCBarCodeCB(Fl_Widget* widget, void* data);
  static void CalverResultPrintCB(Fl_Widget* widget, void* data);
  static void CalverResultHomeCB(Fl_Widget* widget, void* data);
  // 175 and 166: the board cancels the measurement. Called by the stage
  // handlers; the stage screens' Cancel buttons do the same.
  static void CalverCancelMeasureCB(Fl_Widget* widget, void* data);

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
};

// The print-out of this workflow.
extern QCReport cCalver;
// Column widths of the result list.
extern int calver_width[6];

}  // namespace function
