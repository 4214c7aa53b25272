#include "Reports.h"

#include <initializer_list>
#include <utility>

#include "AbstractPrinterDevice.h"
#include "CYozComposePrintString.h"
#include "PrinterManager.h"

namespace {

using Section = std::pair<const CYozPrintData*, const char*>;

// Composes the visible sections in order, each from its template read afresh,
// and queues the text and a print command. A hidden pack's template is not
// read. An empty text queues nothing, but the print command still goes.
int PrintSections(std::initializer_list<Section> sections) {
  std::string folder = PrintTemplateFolder();
  std::string text;
  for (const Section& s : sections) {
    if (s.first == nullptr || !s.first->Visible()) continue;
    CYozComposePrintString composer(folder + s.second);
    text += composer.GetString(s.first);
  }
  MxPrinterCreatReport(text.c_str());
  MxPrinterPrintReport();
  // The status now, not this copy's outcome: the printer thread may not have
  // reached it yet.
  return (MxPrinterGetStatus() & device::PRINTER_PAPER_SHORT) ? -1 : 0;
}

}  // namespace

std::string PrintTemplateFolder() {
  return MxPrinterGetType() != 0 ? "/home/quvo/Template/USB/" : "/home/quvo/Template/Thermos/";
}

SampleReport::SampleReport()
    : _m_pHead(new HeadPrintPack()),
      _m_pPatientInfo(new PatientInfoPrintPack()),
      _m_pCalibrate(new CalibratePrintPack()),
      _m_pMeasure(new MeasurePrintPack()),
      _m_pCalculate(new CalculatePrintPack()),
      _m_pMeasureBG(new MeasureBGPrintPack()),
      _m_pMeasureBO(new MeasureBOPrintPack()),
      _m_pMeasureEV(new MeasureEVPrintPack()),
      _m_pMeasureMV(new MeasureMVPrintPack()),
      _m_pMeasureTF(new MeasureTFPrintPack()),
      _m_pMeasureAS(new MeasureASPrintPack()),
      _m_pRange(new RangePrintPack()),
      _m_pComment(new CommentPrintPack()) {}

SampleReport::~SampleReport() {
  delete _m_pHead;
  delete _m_pPatientInfo;
  delete _m_pCalibrate;
  delete _m_pMeasure;
  delete _m_pCalculate;
  delete _m_pMeasureBG;
  delete _m_pMeasureBO;
  delete _m_pMeasureEV;
  delete _m_pMeasureMV;
  delete _m_pMeasureTF;
  delete _m_pMeasureAS;
  delete _m_pRange;
  delete _m_pComment;
}

int SampleReport::PrintTaskHandle() {
  return PrintSections({{_m_pHead, "Head.xml"},
                        {_m_pPatientInfo, "PatientInfo.xml"},
                        {_m_pMeasureBG, "Measure.xml"},
                        {_m_pMeasureBO, "Measure.xml"},
                        {_m_pMeasureEV, "Measure.xml"},
                        {_m_pMeasureMV, "Measure.xml"},
                        {_m_pMeasureTF, "Measure.xml"},
                        {_m_pMeasureAS, "Measure.xml"},
                        {_m_pRange, "Range.xml"},
                        {_m_pComment, "Head.xml"}});
}

QCReport::QCReport()
    : _m_pHead(new HeadPrintPack()),
      _m_pCalibrate(new CalibratePrintPack()),
      _m_pMeasure(new MeasurePrintPack()),
      _m_pQCState(new QCStatePrintPack()),
      _m_pRange(new RangePrintPack()) {}

QCReport::~QCReport() {
  delete _m_pHead;
  delete _m_pCalibrate;
  delete _m_pMeasure;
  delete _m_pQCState;
  delete _m_pRange;
}

int QCReport::PrintTaskHandle() {
  return PrintSections({{_m_pHead, "Head.xml"},
                        {_m_pCalibrate, "Calibrate.xml"},
                        {_m_pMeasure, "Measure.xml"},
                        {_m_pQCState, "QCState.xml"},
                        {_m_pRange, "Range.xml"}});
}

SimulatorReport::SimulatorReport() : _m_pHead(new HeadPrintPack()), _m_pSimulator(new SimulatorPrintPack()) {}

SimulatorReport::~SimulatorReport() {
  delete _m_pHead;
  delete _m_pSimulator;
}

int SimulatorReport::PrintTaskHandle() {
  return PrintSections({{_m_pHead, "Head.xml"}, {_m_pSimulator, "Simulator.xml"}});
}
