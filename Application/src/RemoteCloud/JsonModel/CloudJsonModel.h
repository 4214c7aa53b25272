// The cloud report document: one tree of models rooted in DataStreams. Member
// names are the document's keys and are declared in writing order; members that
// the document leaves out when unset say so beside them.
#pragma once

#include <cstdint>
#include <string>

#include "JsonHelper.h"

namespace jsonModel {

using PBLIB::RapidJsonHelper::JsonArray;
using PBLIB::RapidJsonHelper::JsonBase;
using PBLIB::RapidJsonHelper::JsonWriter;

class DeviceInfo : public JsonBase {
 public:
  // Each written only when not empty.
  std::string SystemID;
  std::string MainBoardVersion;
  std::string AnalogBoardVersion;
  std::string PowerBoardVersion;
  std::string Temp;
  std::string Pressure;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class CardInfo : public JsonBase {
 public:
  int32_t cardType = -1;  // negative: no card, and the body leaves cardInfo out
  std::string CardNum;
  std::string ProductDate;
  int32_t LifeTime = 0;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class CalibrateInfo : public JsonBase {
 public:
  std::string CalibrateNum;
  int32_t RemainTimes = 0;
  int32_t RemainDays = 0;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class MeasureInfo : public JsonBase {
 public:
  int32_t RecordType = 0;
  int32_t SampleType = -1;  // -1: the report has no sample type (left out)
  std::string MeasureTime;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

// Calibration result codes per analyte; each written only when 0 or more.
class CalibrateData : public JsonBase {
 public:
  int32_t pH = -1, pO2 = -1, pCO2 = -1, Na = -1, K = -1, Ca = -1, Cl = -1, Glu = -1, Lac = -1,
          Hct = -1, Cre = -1, BUN = -1, TCO2 = -1;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

// Measured results per analyte; each written only when not empty.
class MeasureData : public JsonBase {
 public:
  std::string pH, pO2, pCO2, Na, K, Ca, Cl, Glu, Lac, Hct, Cre, BUN, TCO2;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class SimulatorData : public JsonBase {
 public:
  std::string type;
  std::string result;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class ErrorInfo : public JsonBase {
 public:
  std::string ErrorTime;
  int32_t ErrorCode = 0;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class WarningInfo : public JsonBase {
 public:
  JsonArray<ErrorInfo> ErrorList;  // written only when it holds an entry

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class DataPointBody : public JsonBase {
 public:
  DataPointBody();

  DeviceInfo deviceInfo;
  CardInfo cardInfo;            // only when cardType >= 0
  CalibrateInfo calibrateInfo;
  MeasureInfo measureInfo;
  CalibrateData calibrateData;  // always, also as {}
  MeasureData measureData;      // always, also as {}
  SimulatorData simulatorInfo;  // only when type or result is set
  WarningInfo warningInfo;      // only when ErrorList is not empty

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class DataPointValue : public JsonBase {
 public:
  std::string productTitle;
  // Written as a string of what it holds. The report generation leaves it empty
  // and splices the cell location over the 14 characters "location":"", that
  // sit directly before "body", so that form must not change.
  std::string location;
  DataPointBody body;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class DataPointContent : public JsonBase {
 public:
  std::string at;
  DataPointValue value;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class DataStream : public JsonBase {
 public:
  std::string id;
  JsonArray<DataPointContent> datapoints;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

class DataStreams : public JsonBase {
 public:
  JsonArray<DataStream> datastreams;

  void ToWrite(JsonWriter& writer) const override;
  void ParseJson(const rapidjson::Value& value) override;
};

}  // namespace jsonModel
