// The members of QcTwinFunction, instantiated once per workflow class in that
// class's own file, after its QcTwinFlow.
#pragma once

#include "QcRunCommon.h"
#include "QcTwinFunction.h"

namespace function {

// Message ids are matched against the class's own run table, fetched anew on each call, so one
// shared handler serves workflows whose stage messages start at different ids.
template <class W>
void QcTwinFunction<W>::ThreadMessageHandle(YOZ::CYozMessage* message) { QcHandleMessage(QcTwinFlow<W>(), message); }

template <class W>
bool QcTwinFunction<W>::_DisableMeasureCheck() { return QcDisableMeasureCheck(); }
// Goes straight to the scan-card screen: unlike QcEnter it runs no start checks and sends no scan
// request itself. The card is asked for once the instrument state comes back as 0.
template <class W>
void QcTwinFunction<W>::_LoadBGScanCartridgeUI(Fl_Widget*, void*) {
  const QcRunFlow& flow = QcTwinFlow<W>();
  QcLoadScanCartridgeUI(flow, flow.twin->commonCode);
}
template <class W>
void QcTwinFunction<W>::_LoadHctScanCartridgeUI(Fl_Widget*, void*) {
  const QcRunFlow& flow = QcTwinFlow<W>();
  QcLoadScanCartridgeUI(flow, flow.twin->hctCode);
}
// Shuts the gate even when the current type code matches neither material and no screen is loaded.
template <class W>
void QcTwinFunction<W>::_LoadScanCartridgeUI(Fl_Widget*, void*) { QcReloadScanCartridgeUI(QcTwinFlow<W>()); }
template <class W>
void QcTwinFunction<W>::_AnalyzeInstrumentState(int state) { QcAnalyzeInstrumentState(QcTwinFlow<W>(), state); }
template <class W>
void QcTwinFunction<W>::_AnalyzeBarCodeInfo(char kind) { QcAnalyzeBarCodeInfo(QcTwinFlow<W>(), kind); }
template <class W>
void QcTwinFunction<W>::_LoadMixInsertUI(Fl_Widget*, void*) { QcLoadScreen(QcTwinFlow<W>().mixInsert); }
// More than a screen change: it marks the priming as started, so a later "run ended" message
// clears that mark and leaves the pack-query flag alone.
template <class W>
void QcTwinFunction<W>::_LoadCalAbsorbingUI(Fl_Widget*, void*) { QcLoadCalAbsorbing(QcTwinFlow<W>()); }
template <class W>
void QcTwinFunction<W>::_LoadCalibratingUI(Fl_Widget*, void*) { QcLoadScreen(QcTwinFlow<W>().calibrating); }
template <class W>
void QcTwinFunction<W>::_LoadSamplingUI(Fl_Widget*, void*) { QcLoadScreen(QcTwinFlow<W>().sampling); }
template <class W>
void QcTwinFunction<W>::_LoadMeasuringUI(Fl_Widget*, void*) { QcLoadScreen(QcTwinFlow<W>().measuring); }

template <class W>
std::string QcTwinFunction<W>::_Get_Last_QCID(std::string date) { return QcLastQCID(*QcTwinFlow<W>().twin, date); }
template <class W>
std::string QcTwinFunction<W>::_Get_Current_QCID() { return QcCurrentQCID(*QcTwinFlow<W>().twin); }
template <class W>
int QcTwinFunction<W>::JudgeQCIDExsit(std::string qcid) { return QcQCIDExists(*QcTwinFlow<W>().twin, qcid); }

template <class W>
widget::WidgetRef<widget::QuvoMwBrowser> QcTwinFunction<W>::_m_pBrowserResult;
// Static members of a template exist once per W, so an acknowledgement for one workflow never
// opens the other's gate. It starts shut.
template <class W>
bool QcTwinFunction<W>::_m_bRcvAck = false;
template <class W>
bool QcTwinFunction<W>::_m_bMeasureStart = false;
template <class W>
bool QcTwinFunction<W>::_m_bQueryCal = false;

}  // namespace function
