// Scripted answers of the simulated board. Each rule answers one command; the
// reports follow the board's layouts (tag 34, code, little-endian data).
#include "BoardSim.h"

namespace boardsim {
namespace scenario {

namespace {

Rule On(int code, std::vector<std::string> reports, std::string prefix = std::string()) {
  Rule r;
  r.code = code;
  r.payloadPrefix = std::move(prefix);
  r.reports = std::move(reports);
  return r;
}

std::string State(unsigned w, int s) { return Report(0xEC, U16LE(w) + Bytes({s})); }

std::string Floats(std::initializer_list<float> v) {
  std::string s;
  for (float f : v) s += FloatLE(f);
  return s;
}

std::string CalibrationResults(int each) {
  std::string s;
  for (int i = 0; i < 13; ++i) s.push_back(static_cast<char>(each));
  return Report(0x82, s);
}

std::string RawFrame() { return Report(0x8D, Bytes({1, 0}) + Floats({1.25f, 2.5f})); }

std::string LiveValues() {
  std::string s = U16LE(0x0103);
  for (int i = 0; i < 13; ++i) s += FloatLE(7.0f + static_cast<float>(i));
  return Report(0x91, s);
}

std::string QCData(int materialType) {
  std::string s = Bytes({materialType, 2, 25, 6});
  for (int i = 0; i < 12; ++i) s += FloatLE(static_cast<float>(i)) + FloatLE(static_cast<float>(i) + 0.5f);
  s += Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  return s;
}

}  // namespace

std::string CalPackData() { return Bytes({1}) + U16LE(12) + U16LE(30); }

std::string CartridgeData(bool human) {
  return Bytes({1}) + U16LE(200) + Bytes({0, 7}) + std::string("ABCDEF123456") + Bytes({human ? 1 : 0}) +
         Bytes({0x01, 0x02, 0x03}) + Bytes({2, 1});
}

std::string MeasureSettingsData() {
  return Bytes({1, 2, 1}) + FloatLE(37.0f) + FloatLE(760.0f) + I32LE(30) + I32LE(60) + I32LE(90);
}

std::string MeasuredResultsData() {
  std::string s = FloatLE(kPatientPh) + FloatLE(-9999.0f);
  for (int i = 2; i < 13; ++i) s += FloatLE(static_cast<float>(i));
  return s;
}

std::string CalculatedResultsData() {
  std::string s;
  for (int i = 0; i < 24; ++i) s += FloatLE(static_cast<float>(i) + 0.25f);
  return s;
}

std::string ModuleVersionData() {
  std::string id = "FB-00012345";
  return FloatLE(2.0f) + FloatLE(1.67f) + U16LE(2024) + Bytes({3, 7}) + id + FloatLE(1.5f) + I32LE(1234);
}

Scenario PatientRun() {
  Scenario s;
  s.name = "patient";
  s.rules.push_back(On(0x01, {Report(0x8A, CalPackData())}));
  // State word 0: ready for a card (any other word is a fault the workflow shows).
  s.rules.push_back(On(0x6A, {State(0, 0)}));
  s.rules.push_back(On(0x03, {Report(0x8B, CartridgeData(false)), Report(0x81, Bytes({0x03}))}));
  s.rules.push_back(On(0x05,
                       {State(0, 3), Report(0xEA, MeasureSettingsData()), RawFrame(), CalibrationResults(1),
                        State(0, 2)},
                       Bytes({1})));
  s.rules.push_back(On(0x09, {State(0, 1), LiveValues(), Report(0x83, MeasuredResultsData())}));
  s.rules.push_back(On(0x06, {Report(0x84, CalculatedResultsData())}));
  return s;
}

Scenario QcRunFailedCalibration() {
  Scenario s;
  s.name = "qc-failed-calibration";
  s.rules.push_back(On(0x01, {Report(0x8A, CalPackData())}));
  s.rules.push_back(On(0x6A, {State(5, 0)}));
  s.rules.push_back(On(0x03, {Report(0x8B, CartridgeData(false))}));
  s.rules.push_back(On(0x07, {Report(0x8C, QCData(1)), Report(0x81, Bytes({0x03}))}));
  s.rules.push_back(On(0x05, {State(0, 3), CalibrationResults(2)}, Bytes({1})));
  return s;
}

Scenario CancelAfterStart() {
  Scenario s = PatientRun();
  s.name = "cancel";
  for (Rule& r : s.rules)
    if (r.code == 0x05) r.reports = {State(0, 3)};
  return s;
}

Scenario UnexpectedCard() {
  Scenario s;
  s.name = "unexpected-card";
  s.rules.push_back(On(0x01, {Report(0x8A, CalPackData()), Report(0x81, Bytes({0x03}))}));
  return s;
}

Scenario HumanUseCard() {
  Scenario s = PatientRun();
  s.name = "human-card";
  for (Rule& r : s.rules)
    if (r.code == 0x03) r.reports = {Report(0x8B, CartridgeData(true))};
  return s;
}

Scenario VersionAndDiagnose() {
  Scenario s;
  s.name = "version-diagnose";
  s.rules.push_back(On(0x6E, {Report(0xEE, ModuleVersionData())}));
  for (int k = 1; k <= 4; ++k) s.rules.push_back(On(0x6F, {Report(0xEF, Bytes({(k << 4) | 1}))}, Bytes({k})));
  s.rules.push_back(On(0x6D, {Report(0xED, Floats({37.04f, 101.6f, 1.234f, 5.678f}))}));
  s.rules.push_back(On(0x71, {Report(0xE8, Floats({37.04f, 101.6f}))}));
  return s;
}

Scenario ByName(const std::string& name) {
  if (name == "patient") return PatientRun();
  if (name == "qc-failed-calibration") return QcRunFailedCalibration();
  if (name == "cancel") return CancelAfterStart();
  if (name == "unexpected-card") return UnexpectedCard();
  if (name == "human-card") return HumanUseCard();
  if (name == "version-diagnose") return VersionAndDiagnose();
  Scenario s;
  s.name = name;
  return s;
}

}  // namespace scenario
}  // namespace boardsim
