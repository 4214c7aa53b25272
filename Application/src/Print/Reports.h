// The printed reports: each a fixed set of print packs printed in a fixed
// order. Whoever prints fills the packs through the getters, switches packs on
// or off and calls PrintTaskHandle once per copy, on the GUI thread; only the
// finished text crosses to the printer thread.
#pragma once

#include <string>

#include "PrintPack.h"

// The template folder of the printer type in use.
std::string PrintTemplateFolder();

// The patient sample report. Its calibration, measured-results and
// calculated-results packs are kept for the fillers but never printed: the
// measured values print through the six group packs.
class SampleReport {
 public:
  SampleReport();
  ~SampleReport();
  SampleReport(const SampleReport&) = delete;
  SampleReport& operator=(const SampleReport&) = delete;

  HeadPrintPack* GetHeadPack() { return _m_pHead; }
  PatientInfoPrintPack* GetPatientInfoPack() { return _m_pPatientInfo; }
  CalibratePrintPack* GetCalibratePack() { return _m_pCalibrate; }
  MeasurePrintPack* GetMeasurePack() { return _m_pMeasure; }
  CalculatePrintPack* GetCalculatePack() { return _m_pCalculate; }
  MeasureBGPrintPack* GetMeasureBGPack() { return _m_pMeasureBG; }
  MeasureBOPrintPack* GetMeasureBOPack() { return _m_pMeasureBO; }
  MeasureEVPrintPack* GetMeasureEVPack() { return _m_pMeasureEV; }
  MeasureMVPrintPack* GetMeasureMVPack() { return _m_pMeasureMV; }
  MeasureTFPrintPack* GetMeasureTFPack() { return _m_pMeasureTF; }
  MeasureASPrintPack* GetMeasureASPack() { return _m_pMeasureAS; }
  RangePrintPack* GetRangePack() { return _m_pRange; }
  CommentPrintPack* GetCommentPack() { return _m_pComment; }

  // Composes the visible packs and queues one copy: 0, or -1 when the printer
  // reads paper short right after queueing.
  int PrintTaskHandle();

 private:
  HeadPrintPack* _m_pHead;
  PatientInfoPrintPack* _m_pPatientInfo;
  CalibratePrintPack* _m_pCalibrate;
  MeasurePrintPack* _m_pMeasure;
  CalculatePrintPack* _m_pCalculate;
  MeasureBGPrintPack* _m_pMeasureBG;
  MeasureBOPrintPack* _m_pMeasureBO;
  MeasureEVPrintPack* _m_pMeasureEV;
  MeasureMVPrintPack* _m_pMeasureMV;
  MeasureTFPrintPack* _m_pMeasureTF;
  MeasureASPrintPack* _m_pMeasureAS;
  RangePrintPack* _m_pRange;
  CommentPrintPack* _m_pComment;
};

// The report of a liquid-QC, calibration-verification or proficiency result.
class QCReport {
 public:
  QCReport();
  ~QCReport();
  QCReport(const QCReport&) = delete;
  QCReport& operator=(const QCReport&) = delete;

  HeadPrintPack* GetHeadPack() { return _m_pHead; }
  CalibratePrintPack* GetCalibratePack() { return _m_pCalibrate; }
  MeasurePrintPack* GetMeasurePack() { return _m_pMeasure; }
  QCStatePrintPack* GetQCStatePack() { return _m_pQCState; }
  RangePrintPack* GetRangePack() { return _m_pRange; }

  int PrintTaskHandle();

 private:
  HeadPrintPack* _m_pHead;
  CalibratePrintPack* _m_pCalibrate;
  MeasurePrintPack* _m_pMeasure;
  QCStatePrintPack* _m_pQCState;
  RangePrintPack* _m_pRange;
};

// A head and one result text: simulator checks and the log print-outs.
class SimulatorReport {
 public:
  SimulatorReport();
  ~SimulatorReport();
  SimulatorReport(const SimulatorReport&) = delete;
  SimulatorReport& operator=(const SimulatorReport&) = delete;

  HeadPrintPack* GetHeadPack() { return _m_pHead; }
  SimulatorPrintPack* GetSimulatorPack() { return _m_pSimulator; }

  int PrintTaskHandle();

 private:
  HeadPrintPack* _m_pHead;
  SimulatorPrintPack* _m_pSimulator;
};
