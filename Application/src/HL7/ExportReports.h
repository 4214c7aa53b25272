// Writers of the XML observation reports: OBS.R01 (patient results), OBS.R02
// (QC-type records) and OBS.R03 (error and event logs, patient information).
// Each owns a parser the caller loads the template into and saves the
// finished document from; the setters write the "V" attribute of positional
// child elements, so the template chooses the element names. A setter on a
// parser that holds no document does nothing. Every setter returns 0.
#pragma once

#include <string>

#include "CTinyXmlParser.h"

namespace database {

class SampleExportReport {
 public:
  SampleExportReport();
  virtual ~SampleExportReport();
  SampleExportReport(const SampleExportReport&) = delete;
  SampleExportReport& operator=(const SampleExportReport&) = delete;

  YOZ::CTinyXmlParser* GetParser() { return _m_pParser; }

  // Empty arguments are skipped; every setter returns 0.
  int SetHDRData(std::string a, std::string b, std::string c);
  int SetSVCData(std::string a, std::string b, std::string c, std::string d);
  int SetPTData(std::string a, std::string b);
  int SetPTData(std::string a);
  int SetSPCData(std::string a, std::string b);
  int SetOPRData(std::string a);
  // Appends one "OBS" below "OBS.R01/SVC/PT".
  int SetOBSData(std::string name, std::string value, std::string unit, std::string method,
                 std::string qualitative, std::string interpretation, std::string normal,
                 std::string critical);

  YOZ::CTinyXmlParser* _m_pParser;
};

class QCExportReport {
 public:
  QCExportReport();
  virtual ~QCExportReport();
  QCExportReport(const QCExportReport&) = delete;
  QCExportReport& operator=(const QCExportReport&) = delete;

  YOZ::CTinyXmlParser* GetParser() { return _m_pParser; }

  int SetHDRData(std::string a, std::string b, std::string c);
  int SetSVCData(std::string a, std::string b, std::string c, std::string d, std::string e);
  int SetOPRData(std::string op);
  // Appends "CTC.name", "CTC.lot_number", "CTC.level_cd", "CTC.QCID" below
  // "OBS.R02/SVC/CTC", each only for a non-empty text.
  int SetCTCData(std::string name, std::string lot, std::string level, std::string qcid);
  // Appends one "OBS" below "OBS.R02/SVC/CTC"; its observation id is there
  // even with an empty name.
  int SetOBSData(std::string name, std::string value, std::string unit, std::string qualitative,
                 std::string interpretation, std::string normal);

  YOZ::CTinyXmlParser* _m_pParser;
};

class RThreeExportReport {
 public:
  RThreeExportReport();
  virtual ~RThreeExportReport();
  RThreeExportReport(const RThreeExportReport&) = delete;
  RThreeExportReport& operator=(const RThreeExportReport&) = delete;

  YOZ::CTinyXmlParser* GetParser() { return _m_pParser; }

  int SetHDRData(std::string a, std::string b, std::string c);
  // Children 0-4 of "OBS.R03/SVC", then "SVC.err_cd" for a non-empty err.
  int SetSVCData(std::string a, std::string b, std::string c, std::string d, std::string e, std::string err);
  // Appends "PT" to SVC, always, with the children whose texts are not empty
  // (inside PT also when the patient ID is empty).
  int SetPTData(std::string id, std::string gender, std::string birth);
  // Appends one "OBS" to the first PT below SVC: id, value and status, also
  // with empty texts.
  int SetOBSData(std::string name, std::string value, std::string unit, std::string status);
  // "OPR" with "OPR.operator_id", only for a non-empty operator.
  int SetOPRData(std::string op);
  // "SPC" with "SPC.specimen_id" and "SPC.type_cd", the group only when one of
  // them is not empty.
  int SetSPCData(std::string id, std::string type);

  YOZ::CTinyXmlParser* _m_pParser;
};

}  // namespace database
