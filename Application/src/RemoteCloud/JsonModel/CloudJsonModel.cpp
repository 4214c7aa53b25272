#include "CloudJsonModel.h"

#include <cstring>

namespace jsonModel {

namespace {

// Byte-for-byte, case-sensitive, whole name (a name with an escaped NUL matches
// no key).
bool IsKey(const rapidjson::Value& name, const char* key) {
  const std::size_t n = std::strlen(key);
  return name.GetStringLength() == n && std::memcmp(name.GetString(), key, n) == 0;
}

template <typename T>
void Put(JsonWriter& w, const char* key, const T& member) {
  JsonBase::WriteKey(w, key);
  JsonBase::ToWriteEvery(w, member);
}

void PutModel(JsonWriter& w, const char* key, const JsonBase& member) {
  JsonBase::WriteKey(w, key);
  member.ToWrite(w);
}

void PutText(JsonWriter& w, const char* key, const std::string& member) {
  if (!member.empty() && member[0] != '\0') Put(w, key, member);
}

// A nested model or array reads only an object or array respectively; its own
// reader skips anything else.
template <typename F>
void ForEachMember(const rapidjson::Value& value, F&& apply) {
  if (!value.IsObject()) return;
  for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) apply(it->name, it->value);
}

struct TextKey {
  const char* key;
  std::string MeasureData::*member;
};
const TextKey kMeasureKeys[] = {
    {"pH", &MeasureData::pH},   {"pO2", &MeasureData::pO2}, {"pCO2", &MeasureData::pCO2},
    {"Na", &MeasureData::Na},   {"K", &MeasureData::K},     {"Ca", &MeasureData::Ca},
    {"Cl", &MeasureData::Cl},   {"Glu", &MeasureData::Glu}, {"Lac", &MeasureData::Lac},
    {"Hct", &MeasureData::Hct}, {"Cre", &MeasureData::Cre}, {"BUN", &MeasureData::BUN},
    {"TCO2", &MeasureData::TCO2}};

struct IntKey {
  const char* key;
  int32_t CalibrateData::*member;
};
const IntKey kCalibrateKeys[] = {
    {"pH", &CalibrateData::pH},   {"pO2", &CalibrateData::pO2}, {"pCO2", &CalibrateData::pCO2},
    {"Na", &CalibrateData::Na},   {"K", &CalibrateData::K},     {"Ca", &CalibrateData::Ca},
    {"Cl", &CalibrateData::Cl},   {"Glu", &CalibrateData::Glu}, {"Lac", &CalibrateData::Lac},
    {"Hct", &CalibrateData::Hct}, {"Cre", &CalibrateData::Cre}, {"BUN", &CalibrateData::BUN},
    {"TCO2", &CalibrateData::TCO2}};

}  // namespace

// DeviceInfo
void DeviceInfo::ToWrite(JsonWriter& w) const {
  w.StartObject();
  PutText(w, "SystemID", SystemID);
  PutText(w, "MainBoardVersion", MainBoardVersion);
  PutText(w, "AnalogBoardVersion", AnalogBoardVersion);
  PutText(w, "PowerBoardVersion", PowerBoardVersion);
  PutText(w, "Temp", Temp);
  PutText(w, "Pressure", Pressure);
  w.EndObject();
}
void DeviceInfo::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "SystemID")) ToParseEvery(v, SystemID);
    else if (IsKey(n, "MainBoardVersion")) ToParseEvery(v, MainBoardVersion);
    else if (IsKey(n, "AnalogBoardVersion")) ToParseEvery(v, AnalogBoardVersion);
    else if (IsKey(n, "PowerBoardVersion")) ToParseEvery(v, PowerBoardVersion);
    else if (IsKey(n, "Temp")) ToParseEvery(v, Temp);
    else if (IsKey(n, "Pressure")) ToParseEvery(v, Pressure);
  });
}

// CardInfo
void CardInfo::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "cardType", cardType);
  Put(w, "CardNum", CardNum);
  Put(w, "ProductDate", ProductDate);
  Put(w, "LifeTime", LifeTime);
  w.EndObject();
}
void CardInfo::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "cardType")) ToParseEvery(v, cardType);
    else if (IsKey(n, "CardNum")) ToParseEvery(v, CardNum);
    else if (IsKey(n, "ProductDate")) ToParseEvery(v, ProductDate);
    else if (IsKey(n, "LifeTime")) ToParseEvery(v, LifeTime);
  });
}

// CalibrateInfo
void CalibrateInfo::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "CalibrateNum", CalibrateNum);
  Put(w, "RemainTimes", RemainTimes);
  Put(w, "RemainDays", RemainDays);
  w.EndObject();
}
void CalibrateInfo::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "CalibrateNum")) ToParseEvery(v, CalibrateNum);
    else if (IsKey(n, "RemainTimes")) ToParseEvery(v, RemainTimes);
    else if (IsKey(n, "RemainDays")) ToParseEvery(v, RemainDays);
  });
}

// MeasureInfo
void MeasureInfo::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "RecordType", RecordType);
  if (SampleType != -1) Put(w, "SampleType", SampleType);
  Put(w, "MeasureTime", MeasureTime);
  w.EndObject();
}
void MeasureInfo::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "RecordType")) ToParseEvery(v, RecordType);
    else if (IsKey(n, "SampleType")) ToParseEvery(v, SampleType);
    else if (IsKey(n, "MeasureTime")) ToParseEvery(v, MeasureTime);
  });
}

// CalibrateData
void CalibrateData::ToWrite(JsonWriter& w) const {
  w.StartObject();
  for (const IntKey& k : kCalibrateKeys)
    if (this->*k.member >= 0) Put(w, k.key, this->*k.member);
  w.EndObject();
}
void CalibrateData::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    for (const IntKey& k : kCalibrateKeys)
      if (IsKey(n, k.key)) {
        ToParseEvery(v, this->*k.member);
        break;
      }
  });
}

// MeasureData
void MeasureData::ToWrite(JsonWriter& w) const {
  w.StartObject();
  for (const TextKey& k : kMeasureKeys) PutText(w, k.key, this->*k.member);
  w.EndObject();
}
void MeasureData::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    for (const TextKey& k : kMeasureKeys)
      if (IsKey(n, k.key)) {
        ToParseEvery(v, this->*k.member);
        break;
      }
  });
}

// SimulatorData
void SimulatorData::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "type", type);
  Put(w, "result", result);
  w.EndObject();
}
void SimulatorData::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "type")) ToParseEvery(v, type);
    else if (IsKey(n, "result")) ToParseEvery(v, result);
  });
}

// ErrorInfo
void ErrorInfo::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "ErrorTime", ErrorTime);
  Put(w, "ErrorCode", ErrorCode);
  w.EndObject();
}
void ErrorInfo::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "ErrorTime")) ToParseEvery(v, ErrorTime);
    else if (IsKey(n, "ErrorCode")) ToParseEvery(v, ErrorCode);
  });
}

// WarningInfo
void WarningInfo::ToWrite(JsonWriter& w) const {
  w.StartObject();
  if (!ErrorList.items.empty()) PutModel(w, "ErrorList", ErrorList);
  w.EndObject();
}
void WarningInfo::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "ErrorList")) ErrorList.ParseJson(v);
  });
}

// DataPointBody
DataPointBody::DataPointBody() = default;

void DataPointBody::ToWrite(JsonWriter& w) const {
  w.StartObject();
  PutModel(w, "deviceInfo", deviceInfo);
  if (cardInfo.cardType >= 0) PutModel(w, "cardInfo", cardInfo);
  PutModel(w, "calibrateInfo", calibrateInfo);
  PutModel(w, "measureInfo", measureInfo);
  PutModel(w, "calibrateData", calibrateData);
  PutModel(w, "measureData", measureData);
  if (!simulatorInfo.type.empty() || !simulatorInfo.result.empty()) PutModel(w, "simulatorInfo", simulatorInfo);
  if (!warningInfo.ErrorList.items.empty()) PutModel(w, "warningInfo", warningInfo);
  w.EndObject();
}
void DataPointBody::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "deviceInfo")) deviceInfo.ParseJson(v);
    else if (IsKey(n, "cardInfo")) cardInfo.ParseJson(v);
    else if (IsKey(n, "calibrateInfo")) calibrateInfo.ParseJson(v);
    else if (IsKey(n, "measureInfo")) measureInfo.ParseJson(v);
    else if (IsKey(n, "calibrateData")) calibrateData.ParseJson(v);
    else if (IsKey(n, "measureData")) measureData.ParseJson(v);
    else if (IsKey(n, "simulatorInfo")) simulatorInfo.ParseJson(v);
    else if (IsKey(n, "warningInfo")) warningInfo.ParseJson(v);
  });
}

// DataPointValue
void DataPointValue::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "productTitle", productTitle);
  Put(w, "location", location);
  PutModel(w, "body", body);
  w.EndObject();
}
void DataPointValue::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "productTitle")) ToParseEvery(v, productTitle);
    else if (IsKey(n, "location")) ToParseEvery(v, location);
    else if (IsKey(n, "body")) body.ParseJson(v);
  });
}

// DataPointContent
void DataPointContent::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "at", at);
  PutModel(w, "value", value);
  w.EndObject();
}
void DataPointContent::ParseJson(const rapidjson::Value& object) {
  ForEachMember(object, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "at")) ToParseEvery(v, at);
    else if (IsKey(n, "value")) value.ParseJson(v);
  });
}

// DataStream
void DataStream::ToWrite(JsonWriter& w) const {
  w.StartObject();
  Put(w, "id", id);
  PutModel(w, "datapoints", datapoints);
  w.EndObject();
}
void DataStream::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "id")) ToParseEvery(v, id);
    else if (IsKey(n, "datapoints")) datapoints.ParseJson(v);
  });
}

// DataStreams
void DataStreams::ToWrite(JsonWriter& w) const {
  w.StartObject();
  PutModel(w, "datastreams", datastreams);
  w.EndObject();
}
void DataStreams::ParseJson(const rapidjson::Value& value) {
  ForEachMember(value, [this](const rapidjson::Value& n, const rapidjson::Value& v) {
    if (IsKey(n, "datastreams")) datastreams.ParseJson(v);
  });
}

}  // namespace jsonModel
