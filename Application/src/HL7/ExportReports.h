// Writers of the two patient XML observation reports. Each owns a parser the
// caller loads the template into and saves the finished document from; the
// setters write the "V" attribute of positional child elements, so the
// template chooses the element names.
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
  int SetSPCData(std::string a, std::string b);
  int SetOPRData(std::string a);
  // Appends one "OBS" below "OBS.R01/SVC/PT".
  int SetOBSData(std::string name, std::string value, std::string unit, std::string method,
                 std::string qualitative, std::string interpretation, std::string normal,
                 std::string critical);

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
  int SetSVCData(std::string a, std::string b, std::string c, std::string d, std::string e, std::string err);
  int SetPTData(std::string id, std::string gender, std::string birth);
  int SetOBSData(std::string name, std::string value, std::string unit, std::string status);
  int SetOPRData(std::string op);
  int SetSPCData(std::string id, std::string type);

  YOZ::CTinyXmlParser* _m_pParser;
};

}  // namespace database
