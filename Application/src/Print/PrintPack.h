// The print packs of the reports.
//
// Table packs take items under the keys of a static key table of their class;
// slot i belongs to table entry i and the last slot holds the section heading,
// keyed "m_ustrHead" and stored by SetHead alone. Fixed-slot packs (head and
// comments) have one setter per slot, whose key ("m_ustr...") is also the
// template element that prints it. The measured-value group packs of the
// sample report count every item set visible in para_assort_flag.
#pragma once

#include <string>
#include <vector>

#include "CYozPrintData.h"

// Base of the table packs: the heading, one value text per slot.
class CYozTablePrintData : public CYozPrintData {
 public:
  // Slot N-1: key "m_ustrHead", empty name, symbol and unit.
  void SetHead(const char* text, bool visible);
  std::string GetData(std::string key) const override;

 protected:
  explicit CYozTablePrintData(int count);
  // Stores the item in the slot of the first table entry equal to key. False,
  // and nothing changes, when the table lacks key. An empty key is refused: it
  // would match an empty entry past the listed keys, or the heading slot.
  bool _SetItem(const std::string* table, const char* key, const char* name, const char* value,
                const char* symbol, const char* unit, bool visible);

  std::string _m_ustrHead;
  std::vector<std::string> _m_ustrValue;
};

class QCStatePrintPack : public CYozTablePrintData {
 public:
  QCStatePrintPack();
  ~QCStatePrintPack() override;
  void SetCaliData(const char* key, const char* name, const char* value, bool visible);
  static const std::string _m_ustrCaliName[14];
};

class CalibratePrintPack : public CYozTablePrintData {
 public:
  CalibratePrintPack();
  ~CalibratePrintPack() override;
  void SetCaliData(const char* key, const char* name, const char* value, bool visible);
  static const std::string _m_ustrCaliName[14];
};

class RangePrintPack : public CYozTablePrintData {
 public:
  RangePrintPack();
  ~RangePrintPack() override;
  void SetRangeData(const char* key, const char* name, const char* value, const char* unit, bool visible);
  static const std::string _m_ustrRangeName[14];
};

class PatientInfoPrintPack : public CYozTablePrintData {
 public:
  PatientInfoPrintPack();
  ~PatientInfoPrintPack() override;
  void SetInfoData(const char* key, const char* name, const char* value, const char* unit, bool visible);
  static const std::string _m_ustrInfoName[26];
};

class MeasurePrintPack : public CYozTablePrintData {
 public:
  MeasurePrintPack();
  ~MeasurePrintPack() override;
  void SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                      const char* unit, bool visible);
  static const std::string _m_ustrMeasureName[40];
};

// Base of the six group packs: counts into its entry of para_assort_flag.
class CYozGroupPrintData : public CYozTablePrintData {
 protected:
  explicit CYozGroupPrintData(int group);
  void _SetGroupItem(const std::string* table, const char* key, const char* name, const char* value,
                     const char* symbol, const char* unit, bool visible);

 private:
  int _m_iGroup;
};

class MeasureBGPrintPack : public CYozGroupPrintData {
 public:
  MeasureBGPrintPack();
  ~MeasureBGPrintPack() override;
  void SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                      const char* unit, bool visible);
  static const std::string _m_ustrMeasureName[40];
};

class MeasureBOPrintPack : public CYozGroupPrintData {
 public:
  MeasureBOPrintPack();
  ~MeasureBOPrintPack() override;
  void SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                      const char* unit, bool visible);
  static const std::string _m_ustrMeasureName[40];
};

class MeasureEVPrintPack : public CYozGroupPrintData {
 public:
  MeasureEVPrintPack();
  ~MeasureEVPrintPack() override;
  void SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                      const char* unit, bool visible);
  static const std::string _m_ustrMeasureName[40];
};

class MeasureMVPrintPack : public CYozGroupPrintData {
 public:
  MeasureMVPrintPack();
  ~MeasureMVPrintPack() override;
  void SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                      const char* unit, bool visible);
  static const std::string _m_ustrMeasureName[40];
};

// Table A serves the sample types "Arterial", "Capillary", "CPB" and "QA"
// (exact), table B every other: the values that need an arterial-type sample
// are only in table A.
class MeasureTFPrintPack : public CYozGroupPrintData {
 public:
  MeasureTFPrintPack();
  ~MeasureTFPrintPack() override;
  void SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                      const char* unit, std::string sampleType, bool visible);
  static const std::string _m_ustrMeasureName_A[40];
  static const std::string _m_ustrMeasureName_B[40];
};

class MeasureASPrintPack : public CYozGroupPrintData {
 public:
  MeasureASPrintPack();
  ~MeasureASPrintPack() override;
  void SetMeasureData(const char* key, const char* name, const char* value, const char* symbol,
                      const char* unit, std::string sampleType, bool visible);
  static const std::string _m_ustrMeasureName_A[40];
  static const std::string _m_ustrMeasureName_B[40];
};

class CalculatePrintPack : public CYozTablePrintData {
 public:
  CalculatePrintPack();
  ~CalculatePrintPack() override;
  void SetCalculateData(const char* key, const char* name, const char* value, const char* symbol,
                        const char* unit, bool visible);
  static const std::string _m_ustrCalculateName[25];
};

// Base of the fixed-slot packs: one value text per slot.
class CYozFixedPrintData : public CYozPrintData {
 public:
  std::string GetData(std::string key) const override;

 protected:
  explicit CYozFixedPrintData(int count);
  void _SetFixed(int slot, const char* key, const char* name, const char* value, bool visible);

  std::vector<std::string> _m_ustrValue;
};

// The head of every report.
class HeadPrintPack : public CYozFixedPrintData {
 public:
  HeadPrintPack();
  ~HeadPrintPack() override;
  void SetMachineName(const char* name, const char* value, bool visible);
  void SetSystemID(const char* name, const char* value, bool visible);
  void SetReportTime(const char* name, const char* value, bool visible);
  void SetMeasureTime(const char* name, const char* value, bool visible);
  void SetReportType(const char* name, const char* value, bool visible);
  void SetAccession(const char* name, const char* value, bool visible);
  void SetPatientID(const char* name, const char* value, bool visible);
  void SetCDLot(const char* name, const char* value, bool visible);
  void SetOperatorID(const char* name, const char* value, bool visible);
  void SetSampleType(const char* name, const char* value, bool visible);
  void SetQCLot(const char* name, const char* value, bool visible);
};

// The comment block under a sample report: one line per kind of result mark,
// the mark as display name and its explanation as value.
class CommentPrintPack : public CYozFixedPrintData {
 public:
  CommentPrintPack();
  ~CommentPrintPack() override;
  void DispCommentEmpty(const char* name, const char* text, bool visible);
  void DispCommentHead(const char* name, const char* text, bool visible);
  void DispCalculateValue(const char* name, const char* text, bool visible);
  void DispCalibrateFail(const char* name, const char* text, bool visible);
  void DispOutControlLock(const char* name, const char* text, bool visible);
  void DispOutControlUnlock(const char* name, const char* text, bool visible);
  void DispInvalidValue(const char* name, const char* text, bool visible);
  void DispUpRefRange(const char* name, const char* text, bool visible);
  void DispDownRefRange(const char* name, const char* text, bool visible);
  void DispUpMeasureRange(const char* name, const char* text, bool visible);
  void DispDownMeasureRange(const char* name, const char* text, bool visible);
};

// One result text: a simulator check, or the body of a log print-out.
class SimulatorPrintPack : public CYozFixedPrintData {
 public:
  SimulatorPrintPack();
  ~SimulatorPrintPack() override;
  void SetResult(const char* name, const char* text, bool visible);
};
