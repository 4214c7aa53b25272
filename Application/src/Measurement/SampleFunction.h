// The patient-sample workflow: one run at a time, driven by the measuring
// board's stage messages and the sample screens' buttons, all on the GUI
// thread. Its run state is static so that the registered screen callbacks
// and the bus handler share it without a pointer to the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "CYozThread.h"
#include "MwLabel.h"
#include "QuvoMwBrowser.h"
#include "RunRefusals.h"
#include "WidgetRef.h"

class Fl_Widget;
class SampleReport;
namespace widget {
class MwLabel;
class QuvoMwBrowser;
}

namespace function {

class SampleFunction : public YOZ::CYozThreadDev {
 public:
  // The one workflow object, made at start; it subscribes its bus messages.
  SampleFunction();
  ~SampleFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The sample screens' buttons, reached by name from their screen files.
  static void CancelMeasure(Fl_Widget* widget, void* data);
  static void SampleTypeArtericalCB(Fl_Widget* widget, void* data);
  static void SampleTypeVenousCB(Fl_Widget* widget, void* data);
  static void SampleTypeMixCB(Fl_Widget* widget, void* data);
  static void SampleTypeCapillaryCB(Fl_Widget* widget, void* data);
  static void SampleTypeCPBCB(Fl_Widget* widget, void* data);
  static void SampleTypeQACB(Fl_Widget* widget, void* data);
  static void SampleScanCartridgeBarCodeCB(Fl_Widget* widget, void* data);
  static void SampleConfirmInfoCB(Fl_Widget* widget, void* data);
  static void SampleResultPrintCB(Fl_Widget* widget, void* data);
  static void SampleResultHomeCB(Fl_Widget* widget, void* data);

  // The sample report of the staged sample: the print button's request (also
  // called with null arguments by the automatic print), one composition
  // section by its code (1 head and reset, 3 patient, 4 calibration, 5
  // measured, 6 calculated, 7 ranges; others compose nothing), and the timer
  // step that prints and exports in one (nothing arms it).
  static void _SampleResultPrint(int section);
  static void _SampleMeasureResultPrint(int section);
  static void _SamplePatientResultPrint();
  static void _SampleCalibrateResultPrint();
  static void _SampleCalculateResultPrint();
  static void _AutoPrintExportTimer(void*);

  // Resets the selected sample (blood) type to its default, arterial.
  static void SampleTypeInit();
  // The start checks that other layers own, set at start-up: the instrument
  // type the kernel's line names (while unset the default, "q73VET") and the
  // analog board's software version check (while unset it passes). The check
  // answers with its refusal, shown once the scan has ended.
  static void SetInstrumentTypeHook(std::string (*type)());
  static void SetVersionCheckHook(RunRefusal (*check)());
  // GUI-loop patient-input time-out (no data), armed on the measurement end;
  // every touch on a window re-arms it while it is pending. When it fires
  // unconfirmed, the staged defaults go to the board.
  static void SampleInputTimeOutTimer(void*);

  // Start checks and the start steps of the bus handler. Every refusal ends
  // the scan: the gate is closed and the scanner's request cancelled.
  static void _EndArmedScan();
  static void _CheckCalibrationPack();
  static void _AnalyzeInstrumentState(int state);
  static void _AnalyzeBarCodeInfo(char kind);
  static void _SendSampleType();

  // Stage screens and count-downs.
  static void _LoadMainUI(Fl_Widget*, void*);
  static void _LoadMixInsertUI(Fl_Widget*, void*);
  static void _LoadCalAbsorbingUI();
  static void _LoadCalibratingUI();
  static void _LoadCaliCountDownUI();
  static void _LoadSamplingUI();
  static void _LoadMeasureUI();
  // The live values screen: built on first use, then refreshed in place; only
  // the stage text while the patient tab is in front.
  static void _LoadMeasuringUI();
  static void _Sample_MeasureSettings(char* payload, unsigned int length);
  static void _CalibratCntDownTimer(void*);
  static void _MearsureCntDownTimer(void*);
  static void _PrepareUI();
  // Sets the stage text of the patient screen (its last child, a box).
  static void _SetStageText(const char* id);

  // Patient stage.
  static void _LoadPatientUI(Fl_Widget*, void*);
  static void _SendPatientInfo();
  static void _SaveParaPatientInfo();
  static void _SaveParaKBInput();
  static void _SaveParaKBModify();

  // Protocol file: the run's information block on priming.
  static void _Sample_SavePrimeInfo();

  // Calibration verdict on 67: the run goes on with the failure and lock-out
  // lists filled, or ends with the alarm and the remove-sample box.
  static void _Sample_CaliResult();
  // Result screen lists: the calibration list (Pass/Fail per parameter on the
  // card, all 13 verdicts staged), and the grouped result list, which also
  // stages the sample's three records.
  static void _CalibrateResultDisplay();
  static void _MeasureResultNewDisplay();
  // The two-list form: measured values with ranges, calculated values; each
  // stages its record. A screen using it sets both list pointers first.
  static void _MeasureResultDisplay();
  static void _CalculateResultDisplay();
  // Result stage on 65: result screen, lists, numbering, automatic print,
  // store, hand-off messages and export.
  static void _LoadResultUI(Fl_Widget*, void*);
  // Recalculation of a stored sample after its patient information was
  // edited: on 80 the board inputs are staged and the stored measured values
  // go to the board (186); on 81 the measured marks are decided again against
  // the edited animal's reference row and the board's new calculated values
  // are stored with new marks, then the reports are written again. The
  // measure step only stages; the calculate step stores both rows together.
  static void _GetHistoryMeasureResult();
  static void _UpdateHistoryMeasureResult();
  static void _UpdateHistoryCalculateResult();
  // The reference row ("Range1".."Range12") of an animal and sample type.
  static std::string HistoryReferenceRow(const std::string& animal, const std::string& sampleType);
  // The record the next 81 rewrites (the last 80's).
  static std::string _m_strHistoryAccession;

  // A cartridge scan is armed (the pack report of this start came, no barcode
  // went to the board yet).
  static bool _m_bRcvAck;
  static bool _m_bEnterCalibrate;
  static bool _m_bEnterCaliCntDown;
  static bool _m_bEnterSample;
  static bool _m_bEnterMeasure;
  static bool _m_bEnterMeasuring;
  static bool _m_bMeasurePass;
  // The current run failed calibration; no cancel is sent meanwhile. Read on
  // the board link's thread, hence atomic.
  static std::atomic<bool> _m_bCalibrateFail;
  // The patient data were confirmed (or no field is switched on).
  static bool _m_bConfirmInfo;
  // The live measuring screen is used.
  static bool _DynamicUI_Flag;
  static int _SampleSetting_MesurDataSecondsRemain;
  static int _SampleSetting_CalibrateSecondsRemain;
  // Bit i: the live value of measured parameter i is available.
  static uint32_t _Measuring_RealTimeResult;
  // Selected sample type; 1 is arterial.
  static unsigned char _m_cBloodType;
  // Per measured parameter (card-table order): QC lock-out applies; its
  // calibration failed. Kept from the last evaluation that let a run go on.
  static int _m_arrQCLockList[13];
  static int _m_arrCaliFailList[13];

  // The result screen's lists while it stands; the two-list pointers are set
  // only by a screen that uses that form.
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pTest;
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserCalibrate;
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserMeasure;
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserCalculate;

  // One row of the grouped result list.
  struct SampleDBItem {
    std::string strName;   // parameter name, also its text id
    std::string strValue;  // value text, a blank, mark text
    std::string strUnit;   // display unit label
    std::string strRange;  // measured "[low-high]" in the display unit; calculated " "
    std::string strPf;     // measured "Pass"/"Fail"; calculated ""
    int iGroup = 0;        // 0..5, see the result groups
    bool bMeasured = false;
  };
};

// The report the sample workflow composes and prints.
extern SampleReport cSample;

// The print button's road, shared by the live and the demonstration sample:
// refused with the printer's box when it is missing or out of paper; else the
// optional packs hidden, sections 1, 3 (patient), 4 (calibration), 5, 6 and 7
// (ranges) composed by the report switches, 275 posted and one task queued a copy.
void PrintSampleReport(SampleReport& report, void (*compose)(int section));

// Column widths (0-terminated) of the result list, the calibration list and
// the two live lists.
extern int width_test[6];
extern int width_calibrate[3];
extern int width_measureing[4];

// Seconds counted by the two count-downs and their labels while shown.
extern int CalibraUIWaitTime;
extern int MeasureUIWaitTime;
extern widget::WidgetRef<widget::MwLabel> _SampleCalibra_Label;
extern widget::WidgetRef<widget::MwLabel> _SampleMeasure_Label;

// The demonstration run of the operator "demo": a real card goes in, every
// stage after that follows the module's own 1 s timer, and the results are the
// fixed values of the demonstration document. Nothing is stored or exported.
// No owner thread: handler, callbacks and timer all run on the GUI thread.
class SampleDemo : public YOZ::CYozThreadDev {
 public:
  SampleDemo();
  ~SampleDemo() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The demonstration screens' buttons.
  static void DemoLoadMainUICB(Fl_Widget* widget, void* data);
  static void SampleDemoScanCardBarCodeCB(Fl_Widget* widget, void* data);
  static void SampleDemoConfirmInfoCB(Fl_Widget* widget, void* data);
  static void SampleDemoResultPrintCB(Fl_Widget* widget, void* data);

  // Posts the fixed calibration status text (message 160).
  static void DemoLoadCaliState();
  // The card went in: reset the run and start the timer at 0 s.
  static void SampleDemoMixInsertNext();
  // Ends the run where it stands (log-out): idle, the timer removed, no
  // count-down label; no screen is shown and the board is not told.
  static void EndRun();
  // Shows the screen (or the patient screen's stage label) of the state.
  static void _PrepareLoadUI();
  // The run timer's tick.
  static void _Timer(void* data);
  static void _LoadCalAbsorbingUI();
  static void _LoadCalibratingUI();
  static void _LoadSamplingUI();
  static void _LoadCalibrateOverUI();
  static void _LoadMeasureUI();
  // The result screen and its three lists, and the live list of state 9.
  static void _LoadResultUI();
  static void _MeasureResultDisplay();
  static void _CalculateResultDisplay();
  static void _CalibrateResultDisplay();
  static void _LoadMeasuringUI();
  // Fills one section of the demonstration report: 1 head and comment,
  // 3 patient, 4 calibration, 5 measured, 6 calculated, 7 ranges.
  static void _SampleResultPrint(int kind);
  static void _SampleMeasureResultPrint(int kind);
  static void _SamplePatientResultPrint();
  static void _SampleCalibrateResultPrint();
  static void _SampleCalculateResultPrint();

  // Demonstration state: 0 idle, 2 waiting for the card, 3 patient screen,
  // 4..8 stages, 9 live values, 10 result. The board link reads it on its own
  // thread when a card goes in, hence atomic.
  static std::atomic<int> _m_iState;
  // The result screen's three lists while it is shown.
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserMeasure;
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserCalculate;
  static widget::WidgetRef<widget::QuvoMwBrowser> _m_pBrowserCalibrate;
};

// Run globals of the demonstration, GUI thread only.
extern int time;                      // run timer ticks since the card went in
extern bool PatientInfoDisplayingOff;  // false while the patient screen is up
extern widget::WidgetRef<widget::MwLabel> _LabelMeasure; // count-down label now shown, or null
extern int Measuring_ReturnResult;    // live-value mask; 0 throughout a run
// Column widths (0-terminated) of the demonstration lists.
extern int demo_width_measure[5];
extern int demo_width_calculate[4];
extern int demo_width_calibrate[3];
extern int demo_width_measureing[4];
// The demonstration's own report, apart from the patient samples' one.
extern SampleReport cSampleDemo;
// "%02d" of n.
std::string MyToString(int n);

}  // namespace function
