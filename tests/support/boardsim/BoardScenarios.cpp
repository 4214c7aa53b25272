// Scripted answers of the simulated board. Each rule answers one command; the
// reports follow the board's layouts (tag 34, code, little-endian data).
#include "BoardSim.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>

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

std::string MeasureSettingsData(float pressure) {
  return Bytes({1, 2, 1}) + FloatLE(37.0f) + FloatLE(pressure) + I32LE(30) + I32LE(60) + I32LE(90);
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

std::string ModuleVersionData(float software) {
  std::string id = "FB-00012345";
  return FloatLE(2.0f) + FloatLE(software) + U16LE(2024) + Bytes({3, 7}) + id + FloatLE(1.5f) + I32LE(1234);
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
  // A QC run asks for the state only after a lost scan; ready is word 0.
  s.rules.push_back(On(0x6A, {State(0, 0)}));
  s.rules.push_back(On(0x03, {Report(0x8B, CartridgeData(false))}));
  s.rules.push_back(On(0x07, {Report(0x8C, QCData(1)), Report(0x81, Bytes({0x03}))}));
  s.rules.push_back(On(0x05, {State(0, 3), CalibrationResults(2)}, Bytes({1})));
  return s;
}

Scenario ProficiencyRun() {
  Scenario s;
  s.name = "proficiency";
  s.rules.push_back(On(0x01, {Report(0x8A, CalPackData())}));
  s.rules.push_back(On(0x6A, {State(0, 0)}));
  s.rules.push_back(On(0x03, {Report(0x8B, CartridgeData(false))}));
  // No material: the board answers the empty QC command with a bare type
  // byte (no lot), and the card goes in.
  s.rules.push_back(On(0x07, {Report(0x8C, Bytes({0})), Report(0x81, Bytes({0x03}))}));
  // The stages a little apart, as the board takes its time.
  Rule start;
  start.code = 0x05;
  start.payloadPrefix = Bytes({1});
  start.play = [](const std::string&) {
    return std::vector<Timed>{{100, State(0, 3)}, {100, CalibrationResults(1)}, {100, State(0, 2)},
                              {100, State(0, 1)}, {100, Report(0x83, MeasuredResultsData())}};
  };
  s.rules.push_back(start);
  return s;
}

std::vector<float> QcLimits(int materialType, int level) {
  // Normal (level 2), acidotic (1) and alkalotic (3) blood-gas controls in the
  // board's units and order (pH .. BUN; TCO2 has no limits).
  static const float kLimits[3][12][2] = {
      {{7.10f, 7.20f}, {55.0f, 75.0f}, {60.0f, 70.0f}, {115.0f, 125.0f}, {2.6f, 3.4f}, {1.45f, 1.65f},
       {80.0f, 90.0f}, {2.2f, 3.2f}, {0.5f, 1.3f}, {22.0f, 28.0f}, {40.0f, 60.0f}, {2.0f, 4.0f}},
      {{7.35f, 7.45f}, {85.0f, 105.0f}, {35.0f, 45.0f}, {135.0f, 145.0f}, {3.6f, 4.4f}, {1.10f, 1.30f},
       {95.0f, 105.0f}, {5.0f, 6.0f}, {1.0f, 2.0f}, {35.0f, 45.0f}, {80.0f, 100.0f}, {4.0f, 6.0f}},
      {{7.55f, 7.65f}, {130.0f, 150.0f}, {18.0f, 26.0f}, {150.0f, 160.0f}, {5.6f, 6.6f}, {0.60f, 0.80f},
       {110.0f, 120.0f}, {12.0f, 15.0f}, {5.0f, 7.0f}, {50.0f, 56.0f}, {300.0f, 360.0f}, {18.0f, 24.0f}}};
  const bool hct = materialType == 3 || materialType == 4;
  const int row = hct ? 1 : (level >= 1 && level <= 3 ? level - 1 : 1);
  std::vector<float> v;
  for (int i = 0; i < 12; ++i) {
    float lo = kLimits[row][i][0], hi = kLimits[row][i][1];
    if (hct && i == 9 && level == 1) {
      lo = 22.0f;
      hi = 28.0f;
    }
    v.push_back(lo);
    v.push_back(hi);
  }
  return v;
}

std::string QcMaterialReport(const QcMaterial& m) {
  std::string s = Bytes({m.type, m.level, m.expireYear, m.expireMonth});
  for (float f : QcLimits(m.type, m.level)) s += FloatLE(f);
  // The lot as eight digit values.
  std::string lot = m.lot;
  lot.resize(8, '0');
  for (char c : lot) s.push_back(static_cast<char>(c >= '0' && c <= '9' ? c - '0' : 0));
  return s;
}

std::string QcMaterialData(int materialType) {
  QcMaterial m;
  m.type = materialType;
  return QcMaterialReport(m);
}

QcMaterial QcMaterialOfBarcode(const std::string& digits, int runMaterial) {
  QcMaterial m;
  m.type = runMaterial;
  auto digitsAt = [&](size_t at, size_t n, int* out) {
    if (digits.size() < at + n) return false;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (digits[i] < '0' || digits[i] > '9') return false;
      v = v * 10 + (digits[i] - '0');
    }
    *out = v;
    return true;
  };
  int v = 0;
  if (digitsAt(0, 8, &v)) m.lot = digits.substr(0, 8);
  if (digitsAt(8, 1, &v) && v >= 1 && v <= 4) m.type = v;
  if (digitsAt(9, 1, &v) && v >= 1 && v <= 3) m.level = v;
  int year = 0, month = 0;
  if (digitsAt(10, 2, &year) && digitsAt(12, 2, &month) && month >= 1 && month <= 12) {
    m.expireYear = year;
    m.expireMonth = month;
  }
  return m;
}

int QcMaterialOfMeasureType(int measureType) {
  switch (measureType) {
    case 2: return 1;
    case 3: return 2;
    case 7: return 3;
    case 8: return 4;
    default: return 0;
  }
}

std::vector<float> PlausibleQcMeasured(int materialType, int level, const std::vector<double>& z, double spread) {
  static const int kDecimals[13] = {3, 1, 1, 1, 2, 2, 1, 1, 1, 0, 0, 1, 0};
  const std::vector<float> limits = QcLimits(materialType, level);
  std::vector<float> v(13);
  for (int i = 0; i < 13; ++i) {
    const double zi = static_cast<size_t>(i) < z.size() ? z[static_cast<size_t>(i)] : 0.0;
    double x;
    if (i < 12) {
      const double lo = limits[static_cast<size_t>(2 * i)], hi = limits[static_cast<size_t>(2 * i + 1)];
      x = (lo + hi) / 2.0 + zi * spread * (hi - lo) / 2.0;
    } else {
      x = 24.0 + zi;
    }
    const double scale = std::pow(10.0, kDecimals[i]);
    v[static_cast<size_t>(i)] = static_cast<float>(std::round(x * scale) / scale);
  }
  return v;
}

std::string QcMeasuredData() {
  return Floats({7.40f, 95.0f, 40.0f, 140.0f, kQcOutOfControlK, 1.20f, 100.0f, 5.5f, 1.5f, 40.0f, 90.0f, 5.0f, 24.0f});
}

Scenario QcRun(int materialType, int cardType) {
  Scenario s;
  s.name = "qc";
  s.rules.push_back(On(0x01, {Report(0x8A, CalPackData())}));
  s.rules.push_back(On(0x6A, {State(0, 0)}));
  std::string card = CartridgeData(false);
  card[0] = static_cast<char>(cardType);
  s.rules.push_back(On(0x03, {Report(0x8B, card)}));
  s.rules.push_back(On(0x07, {Report(0x8C, QcMaterialData(materialType)), Report(0x81, Bytes({0x03}))}));
  // The start: each stage a little after the one before, as the board takes
  // its time (a workflow shows each stage's screen before the next comes).
  Rule start;
  start.code = 0x05;
  start.payloadPrefix = Bytes({1});
  start.play = [](const std::string&) {
    return std::vector<Timed>{{100, State(0, 3)}, {100, CalibrationResults(1)}, {100, State(0, 2)},
                              {100, State(0, 1)}, {100, Report(0x83, QcMeasuredData())}};
  };
  s.rules.push_back(start);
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
  // The card chamber at 37 degrees, the room's air pressure in mmHg and the
  // two heaters a little either side of 37.
  s.rules.push_back(On(0x6D, {Report(0xED, Floats({37.04f, kBarometricMmHg, 37.12f, 36.96f}))}));
  s.rules.push_back(On(0x71, {Report(0xE8, Floats({37.04f, kBarometricMmHg}))}));
  return s;
}

Scenario ExternalSimulator(unsigned stateWord, bool pass) {
  Scenario s;
  s.name = "external-simulator";
  s.rules.push_back(On(0x01, {Report(0x8A, CalPackData())}));
  s.rules.push_back(On(0x6A, {State(stateWord, 0)}));
  // Started once the simulator is in: the verdict follows a moment later.
  Rule start;
  start.code = 0x05;
  start.payloadPrefix = Bytes({1});
  start.play = [pass](const std::string&) {
    return std::vector<Timed>{{kSimulatorMeasureMs, Report(0x89, Bytes({pass ? 1 : 0}))}};
  };
  s.rules.push_back(start);
  Rule cancel;
  cancel.code = 0x05;
  cancel.payloadPrefix = Bytes({3});
  cancel.flush = true;
  s.rules.push_back(cancel);
  return s;
}

int CardTypeOfBarcode(const std::string& digits) {
  if (digits.size() < 9) return 1;
  const char a = digits[7], b = digits[8];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 1;
  const int t = (a - '0') * 10 + (b - '0');
  return t >= 1 && t <= 22 ? t : 1;
}

std::string CardLotOfBarcode(const std::string& digits) {
  if (digits.size() < 12) return "000000000001";
  return digits.substr(0, 12);
}

std::string UnpackBarcode(const std::string& payload) {
  std::string s;
  for (unsigned char c : payload) {
    s.push_back(static_cast<char>('0' + (c & 0x0F) % 10));
    s.push_back(static_cast<char>('0' + (c >> 4) % 10));
  }
  return s;
}

std::vector<float> PlausibleMeasured(int cardType, char sampleType, double jitter) {
  // A healthy dog's venous blood, in the board's units: pH, mmHg, mmol/L,
  // % (Hct), umol/L (Cre).
  struct P {
    double mid, spread;
    int decimals;
  };
  P kP[13] = {{7.37, 0.02, 3}, {42.0, 4.0, 1}, {42.0, 3.0, 1}, {146.0, 3.0, 1}, {4.3, 0.3, 2},
              {1.32, 0.05, 2}, {112.0, 3.0, 1}, {5.6, 0.6, 1},  {1.4, 0.4, 1},  {45.0, 4.0, 0},
              {88.0, 15.0, 0}, {5.4, 1.0, 1},  {22.0, 2.0, 0}};
  if (sampleType == '1' || sampleType == '4' || sampleType == '5') {
    // Arterial, capillary (arterialised) and bypass blood carry oxygen.
    kP[0] = {7.40, 0.02, 3};
    // A dog on room air: an alveolar-arterial difference of 16 to 22 mmHg,
    // which the temperature correction of a fever to 39 degrees keeps positive.
    kP[1] = {88.0, 3.0, 1};
    kP[2] = {35.0, 2.0, 1};
  } else if (sampleType == '3') {
    kP[1] = {46.0, 4.0, 1};
  } else if (sampleType == '6') {
    // An aqueous control: no cells, no metabolism.
    kP[1] = {110.0, 5.0, 1};
    kP[9] = {0.0, 0.0, 0};
    kP[8] = {0.9, 0.1, 1};
  }
  std::vector<float> v(13);
  for (int i = 0; i < 13; ++i) {
    // Each card type sits a little apart from the others, so a result shows
    // which card ran; the jitter moves each run.
    const double typeShift = std::sin(static_cast<double>(cardType * 13 + i)) * 0.5;
    double x = kP[i].mid + kP[i].spread * (typeShift + 0.5 * jitter * std::cos(static_cast<double>(i)));
    const double scale = std::pow(10.0, kP[i].decimals);
    v[static_cast<size_t>(i)] = static_cast<float>(std::round(x * scale) / scale);
  }
  return v;
}

PatientInputs PatientInputsOf(const std::string& payload) {
  PatientInputs in;
  const std::vector<float> v = FloatsOf(payload, 5);
  in.temperature = v[0];
  in.fio2 = v[1];
  in.rq = v[2];
  in.thb = v[3];
  in.mchc = v[4];
  return in;
}

std::vector<float> FloatsOf(const std::string& payload, size_t count) {
  std::vector<float> out(count, 0.0f);
  for (size_t i = 0; i < count && 4 * i + 4 <= payload.size(); ++i) {
    uint32_t bits = 0;
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(payload[4 * i + static_cast<size_t>(b)]);
    std::memcpy(&out[i], &bits, 4);
  }
  return out;
}

namespace {

// Which of the 13 measured parameters each card type carries (types 1 to 22,
// pH .. TCO2), the board's own table.
const char* const kCardCarries[22] = {
    "1111111111000", "1111111101000", "1111111001000", "1111110001000", "1111101001000", "1111100001000",
    "1110000010000", "1110000000000", "0001111101111", "0001111111000", "0001111101000", "0001111001000",
    "0001101001000", "0000000000000", "0000000000000", "0000000000000", "0000000000000", "0000000000000",
    "0000000000000", "1110000110000", "0001111101001", "1111111011000"};

constexpr float kNoResult = -9999.999f;

// The board's validity rule for a value it was sent.
bool HasResult(float v) { return !(v > -10005.0f && v < -9995.0f) && v <= 20000.0f && v >= -20000.0f; }

}  // namespace

bool CardCarries(int cardType, int parameter) {
  if (cardType < 1 || cardType > 22 || parameter < 0 || parameter > 12) return false;
  return kCardCarries[cardType - 1][parameter] == '1';
}

std::vector<float> OnCard(int cardType, std::vector<float> values) {
  for (size_t i = 0; i < values.size() && i < 13; ++i)
    if (!CardCarries(cardType, static_cast<int>(i))) values[i] = kNoResult;
  return values;
}

std::vector<float> PlausibleCalculated(const std::vector<float>& m, const PatientInputs& in) {
  // A value the board has no result for (a parameter the card does not
  // carry) leaves every value derived from it without one.
  auto has = [&m](std::initializer_list<int> inputs) {
    for (int i : inputs)
      if (static_cast<size_t>(i) >= m.size() || !HasResult(m[static_cast<size_t>(i)])) return false;
    return true;
  };
  auto at = [&m](int i) { return static_cast<size_t>(i) < m.size() ? static_cast<double>(m[static_cast<size_t>(i)]) : 0.0; };
  const double pH = at(0), pO2 = at(1), pCO2 = at(2), na = at(3), k = at(4), ca = at(5), cl = at(6), hct = at(9);
  // Inputs not entered (0, or the no-result value) count as the board's
  // defaults: 37 degrees, room air, RQ 0.8, the haemoglobin from the Hct and
  // the MCHC (33.3 g/dL), 15 g/dL without either.
  const auto entered = [](float v) { return v > 0.0f && HasResult(v); };
  const double t = entered(in.temperature) ? in.temperature : 37.0;
  const double fio2 = entered(in.fio2) ? in.fio2 : 0.21;
  const double rq = entered(in.rq) ? in.rq : 0.8;
  const double mchc = entered(in.mchc) ? in.mchc : 100.0 / 3.0;
  const bool hbKnown = entered(in.thb) || has({9});
  const double thb = entered(in.thb) ? in.thb : has({9}) ? hct * mchc / 100.0 : 15.0;
  const double pb = kBarometricMmHg;
  // Acid-base status (mmol/L, g/dL haemoglobin).
  const double hco3 = 0.0307 * pCO2 * std::pow(10.0, pH - 6.105);
  const double beecf = hco3 - 24.8 + 16.2 * (pH - 7.40);
  const double beb = (1.0 - 0.014 * thb) * (hco3 - 24.8 + (1.43 * thb + 7.7) * (pH - 7.40));
  // Saturation from the pO2 brought to pH 7.4 (Severinghaus).
  const double pO2v = pO2 * std::pow(10.0, 0.48 * (pH - 7.40) - 0.0013 * beb);
  const double so2 = 100.0 / (1.0 + 23400.0 / (pO2v * pO2v * pO2v + 150.0 * pO2v));
  // Standard bicarbonate from the base excess of oxygenated blood.
  const double z = beb - 0.3 * (1.0 - so2 / 100.0);
  const double hbMmol = thb * 0.6206;
  const double hco3std = 24.47 + 0.919 * z + z * (0.00404 + 0.000425 * hbMmol) * (z - 8.0);
  // Alveolar oxygen (the alveolar gas equation) at a temperature: water
  // vapour saturates the alveolar gas at it.
  auto alveolar = [&](double temp, double co2) {
    const double water = 47.0 * std::pow(10.0, 0.0237 * (temp - 37.0));
    return fio2 * (pb - water) - co2 * (fio2 + (1.0 - fio2) / rq);
  };
  const double pAO2 = alveolar(37.0, pCO2);
  // At the patient's temperature.
  const double pHT = pH - 0.0147 * (t - 37.0);
  const double pCO2T = pCO2 * std::pow(10.0, 0.019 * (t - 37.0));
  const double pO2T = pO2 * std::pow(10.0, 0.0252 * (t - 37.0));
  const double pAO2T = alveolar(t, pCO2T);
  const bool gases = has({1, 2}) && pO2 > 0.0 && pAO2 > 0.0 && pAO2T > 0.0;
  struct Value {
    bool ok;
    double v;
  };
  const bool acid = has({0, 2});
  // In the board's units and the order of the report; pO2(a/A) and RI in %.
  const Value v[24] = {{hbKnown, thb},
                       {has({0}), std::pow(10.0, 9.0 - pH)},
                       {acid, hco3},
                       {has({0, 1, 2}), hco3std},
                       {acid, beecf},
                       {acid, beb},
                       {acid, beb + 41.7 + 0.42 * thb},
                       {acid, hco3 + 0.0307 * pCO2},
                       {has({0, 1, 2}) && pO2 > 0.0, so2},
                       {gases, pAO2 - pO2},
                       {gases, 100.0 * pO2 / pAO2},
                       {gases, 100.0 * (pAO2 - pO2) / pO2},
                       {has({1}), pO2 / fio2},
                       {has({0, 5}), ca * (1.0 - 0.53 * (7.40 - pH))},
                       {acid && has({3, 4, 6}), na + k - cl - hco3},
                       {has({0}), std::pow(10.0, 9.0 - pHT)},
                       {has({0}), pHT},
                       {has({2}), pCO2T},
                       {has({1}), pO2T},
                       {gases, pAO2T - pO2T},
                       {gases, 100.0 * pO2T / pAO2T},
                       {gases, 100.0 * (pAO2T - pO2T) / pO2T},
                       {has({1}), pO2T / fio2},
                       {has({3, 4}), 2.0 * (na + k)}};
  // Reported as the board's singles: the program keeps three decimals.
  std::vector<float> out(24);
  for (int i = 0; i < 24; ++i) out[static_cast<size_t>(i)] = v[i].ok ? static_cast<float>(v[i].v) : kNoResult;
  return out;
}

namespace {

// The calibrant pack in the interactive board and the door in front of it.
// The board reads a pack's kind and days to expiry from its barcode.
struct PackBay {
  bool packIn = true;
  bool doorClosed = true;
  int code = 1;  // the kind: 1 is a pack of 100 uses
  int daysLeft = 12;
  int openDays = 30;
  bool queryPending = false;  // a pack query waits for the pack's barcode
};

// The pack report's data: what the board makes of the barcode it was last
// sent (it decodes the pack's data from the barcode, whether or not the pack
// is in its place).
std::string PackData(const PackBay& bay) {
  return Bytes({bay.code}) + U16LE(static_cast<unsigned>(bay.daysLeft)) + U16LE(static_cast<unsigned>(bay.openDays));
}

// The days to expiry are the three digits after the lot and the pack number;
// a barcode without them reads as a pack whose data are not usable.
void ReadPackBarcode(const std::string& digits, PackBay* bay) {
  int days = 0;
  bool ok = digits.size() >= 12;
  for (size_t i = 9; ok && i < 12; ++i) {
    if (digits[i] < '0' || digits[i] > '9') ok = false;
    else days = days * 10 + (digits[i] - '0');
  }
  bay->code = ok ? 1 : 0;
  bay->daysLeft = ok ? days : 0;
  bay->openDays = 30;
}

// One report of the pack or its door: 0x81 with the kind (3 pack, 4 door)
// and bit 0 set for in or closed.
std::string PackOrDoor(int kind, bool inOrClosed) { return Report(0x81, Bytes({(kind << 1) | (inOrClosed ? 1 : 0)})); }
// What a person asked the interactive board to play at its next chance
// (scripts/board.sh). Rules and events play one at a time (the simulator's
// play lock), so the fields need no lock of their own.
struct Roads {
  std::vector<int> calibrationFails;  // parameters the next calibration fails
  bool awaitSelect = false;           // a failing calibration waits for the select mask
  unsigned select = 0x1FFF;           // the last calibration-select mask (0x0D)
  bool stateArmed = false;            // the next state answer carries `stateWord`
  unsigned stateWord = 0;
  bool humanCard = false, expiredCard = false;
  int qcOut = -1;  // parameter the next QC run measures out of its range
  bool qcHigh = true;
  bool externalFail = false, internalFail = false;
  int packDays = -1;  // days left the next pack report gives; -1 the usual
  float software = 1.67f;  // the software its version query answers with
};

const char* const kParameters[13] = {"pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl",
                                     "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};

int ParameterIndex(const std::string& name) {
  for (int i = 0; i < 13; ++i)
    if (name == kParameters[i]) return i;
  return -1;
}

std::vector<std::string> Words(const std::string& args) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = args.find_first_not_of(" \t", at)) != std::string::npos) {
    const size_t end = args.find_first_of(" \t", at);
    out.push_back(args.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? args.size() : end;
  }
  return out;
}

bool Number(const std::string& w, long lo, long hi, long* out) {
  if (w.empty() || w.size() > 6) return false;
  char* end = nullptr;
  const long v = std::strtol(w.c_str(), &end, 0);
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

EventAnswer Refused(const std::string& why) {
  EventAnswer a;
  a.refused = why;
  return a;
}

EventAnswer Played(const std::string& report) {
  EventAnswer a;
  a.reports.push_back({0, report});
  return a;
}

// The pack's barcode, the queries of the pack and its door, and the four
// steps of a pack change a person plays by hand.
// `report` makes the pack report of its data.
void AddPackBay(Scenario& s, const std::shared_ptr<PackBay>& bay,
                std::function<std::string(const std::string& data)> report) {
  Rule barcode;
  barcode.code = 0x02;
  barcode.play = [bay, report](const std::string& payload) {
    ReadPackBarcode(UnpackBarcode(payload), bay.get());
    std::vector<Timed> t;
    if (bay->queryPending) t.push_back({0, report(PackData(*bay))});
    bay->queryPending = false;
    return t;
  };
  s.rules.push_back(barcode);
  Rule query;
  query.code = 0x0C;
  query.play = [bay](const std::string& payload) {
    std::vector<Timed> t;
    const int q = payload.empty() ? 0 : static_cast<unsigned char>(payload[0]);
    if (q == 3) t.push_back({0, PackOrDoor(3, bay->packIn)});
    if (q == 4) t.push_back({0, PackOrDoor(4, bay->doorClosed)});
    return t;
  };
  s.rules.push_back(query);
  s.events["door-open"] = [bay](const std::string&) {
    if (!bay->doorClosed) return Refused("the pack door is open already");
    bay->doorClosed = false;
    return Played(PackOrDoor(4, false));
  };
  s.events["door-close"] = [bay](const std::string&) {
    if (bay->doorClosed) return Refused("the pack door is closed already");
    bay->doorClosed = true;
    return Played(PackOrDoor(4, true));
  };
  s.events["pack-out"] = [bay](const std::string&) {
    if (bay->doorClosed) return Refused("open the pack door first (door-open)");
    if (!bay->packIn) return Refused("no pack is in");
    bay->packIn = false;
    return Played(PackOrDoor(3, false));
  };
  s.events["pack-in"] = [bay](const std::string&) {
    if (bay->doorClosed) return Refused("open the pack door first (door-open)");
    if (bay->packIn) return Refused("a pack is in already (pack-out)");
    bay->packIn = true;
    return Played(PackOrDoor(3, true));
  };
}

}  // namespace

namespace {

// Command 0x08 brings a stored record's 13 measured values; the 0x06 after it
// brings the patient's inputs, and the board answers with the values
// calculated from both. A 0x06 without 0x08 ends a run: the calculation uses
// the run's values and the card comes out `cardOutMs` later (never when
// negative).
void AddCalculation(Scenario& s, std::function<std::vector<float>()> runValues, std::function<int()> calcMs,
                    std::function<int()> cardOutMs) {
  struct Stored {
    bool pending = false;
    std::vector<float> values;
  };
  auto stored = std::make_shared<Stored>();
  Rule values;
  values.code = 0x08;
  values.play = [stored](const std::string& payload) {
    stored->pending = true;
    stored->values = FloatsOf(payload, 13);
    return std::vector<Timed>();
  };
  s.rules.push_back(values);
  Rule patient;
  patient.code = 0x06;
  patient.play = [stored, runValues, calcMs, cardOutMs](const std::string& payload) {
    const bool history = stored->pending;
    stored->pending = false;
    const std::vector<float> measured = history ? stored->values : runValues();
    std::vector<Timed> t;
    if (measured.size() < 13) return t;
    std::string data;
    for (float f : PlausibleCalculated(measured, PatientInputsOf(payload))) data += FloatLE(f);
    t.push_back({calcMs(), Report(0x84, data)});
    const int out = cardOutMs();
    if (!history && out >= 0) t.push_back({out, Report(0x81, Bytes({0x02}))});
    return t;
  };
  s.rules.push_back(patient);
}

// The calibration of a card: each parameter passes (1) or fails (2); a
// failed parameter the operator has selected (0x0D) locks the run (0x92
// first, so the verdict finds the run locked). The run goes on when no lock
// came and a parameter passed.
bool Calibrate(Roads& roads, int delayMs, bool patient, std::vector<Timed>& t) {
  std::string verdict(13, '\x01');
  unsigned failedMask = 0;
  for (int i : roads.calibrationFails) {
    verdict[static_cast<size_t>(i)] = '\x02';
    failedMask |= 1u << i;
  }
  roads.calibrationFails.clear();
  const bool anyPass = verdict.find('\x01') != std::string::npos;
  const bool locked = patient && (failedMask & roads.select) != 0;
  if (locked) t.push_back({delayMs, Report(0x92, Bytes({1}))});
  t.push_back({locked ? 0 : delayMs, Report(0x82, verdict)});
  return anyPass && !locked;
}

// One of the 12 limited values of a control run pushed past its range.
void OutOfRange(Roads& roads, const QcMaterial& m, std::vector<float>& measured) {
  if (roads.qcOut < 0 || measured.size() < 13) return;
  const std::vector<float> limits = QcLimits(m.type, m.level);
  const size_t i = static_cast<size_t>(roads.qcOut);
  const float lo = limits[2 * i], hi = limits[2 * i + 1];
  measured[i] = roads.qcHigh ? hi + (hi - lo) * 0.5f : lo - (hi - lo) * 0.5f;
  roads.qcOut = -1;
}

void AddRoadEvents(std::map<std::string, EventPlay>& events, const std::shared_ptr<Roads>& roads) {
  // calibration-fail [PARAM ...]: the next calibration fails in these
  // parameters (every one when none is named).
  events["calibration-fail"] = [roads](const std::string& args) {
    std::vector<int> fails;
    for (const std::string& w : Words(args)) {
      const int i = ParameterIndex(w);
      if (i < 0) return Refused("no parameter \"" + w + "\" (pH pO2 pCO2 Na K Ca Cl Glu Lac Hct Cre BUN TCO2)");
      fails.push_back(i);
    }
    if (fails.empty())
      for (int i = 0; i < 13; ++i) fails.push_back(i);
    roads->calibrationFails = fails;
    return EventAnswer();
  };
  // error CODE ...: the board reports these error codes now.
  events["error"] = [](const std::string& args) {
    const std::vector<std::string> words = Words(args);
    if (words.empty() || words.size() > 16) return Refused("error wants 1 to 16 codes");
    std::string data = Bytes({static_cast<int>(words.size())});
    for (const std::string& w : words) {
      long code = 0;
      if (!Number(w, 1, 65535, &code)) return Refused("an error code is 1 to 65535");
      data += U16LE(static_cast<unsigned>(code));
    }
    EventAnswer a;
    a.reports.push_back({0, Report(0x88, data)});
    a.now = true;
    return a;
  };
  // firmware VERSION: the board's software from its next version query on,
  // "1.00" to "9.99" (1.67 as it ships; the program wants 1.67 or later).
  events["firmware"] = [roads](const std::string& args) {
    const std::vector<std::string> words = Words(args);
    const std::string& v = words.size() == 1 ? words[0] : std::string();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (v.size() != 4 || !digit(v[0]) || v[0] == '0' || v[1] != '.' || !digit(v[2]) || !digit(v[3]))
      return Refused("firmware wants one version, 1.00 to 9.99");
    roads->software = static_cast<float>((v[0] - '0') * 100 + (v[2] - '0') * 10 + (v[3] - '0')) / 100.0f;
    return EventAnswer();
  };
  // state WORD: the next state query finds the board in this state.
  events["state"] = [roads](const std::string& args) {
    const std::vector<std::string> words = Words(args);
    long word = 0;
    if (words.size() != 1 || !Number(words[0], 1, 65535, &word)) return Refused("state wants one code, 1 to 65535");
    roads->stateArmed = true;
    roads->stateWord = static_cast<unsigned>(word);
    return EventAnswer();
  };
  auto flag = [](bool Roads::*field) {
    return [field](const std::shared_ptr<Roads>& r) {
      return [r, field](const std::string& args) {
        if (!Words(args).empty()) return Refused("this event takes no arguments");
        (*r).*field = true;
        return EventAnswer();
      };
    };
  };
  // The next card read is for human use, or past its expiry.
  events["card-human"] = flag(&Roads::humanCard)(roads);
  events["card-expired"] = flag(&Roads::expiredCard)(roads);
  // The next external or internal simulator check fails.
  events["simulator-fail"] = flag(&Roads::externalFail)(roads);
  events["internal-simulator-fail"] = flag(&Roads::internalFail)(roads);
  // qc-out [PARAM] [low|high]: the next QC run measures this parameter (K
  // unless named) outside its range.
  events["qc-out"] = [roads](const std::string& args) {
    int param = 4;
    bool high = true;
    for (const std::string& w : Words(args)) {
      if (w == "low" || w == "high") {
        high = w == "high";
      } else {
        param = ParameterIndex(w);
        if (param < 0 || param > 11) return Refused("no limited parameter \"" + w + "\" (pH .. BUN)");
      }
    }
    roads->qcOut = param;
    roads->qcHigh = high;
    return EventAnswer();
  };
  // pack-low [DAYS]: the next pack report says the pack expires in DAYS
  // (default 2); pack-expired: it has expired.
  events["pack-low"] = [roads](const std::string& args) {
    const std::vector<std::string> words = Words(args);
    long days = 2;
    if (words.size() > 1 || (words.size() == 1 && !Number(words[0], 1, 365, &days)))
      return Refused("pack-low wants the days left, 1 to 365");
    roads->packDays = static_cast<int>(days);
    return EventAnswer();
  };
  events["pack-expired"] = [roads](const std::string& args) {
    if (!Words(args).empty()) return Refused("this event takes no arguments");
    roads->packDays = 0;
    return EventAnswer();
  };
}

// The pack report, with the days left a person asked for.
std::string PackReport(Roads& roads, std::string data) {
  if (roads.packDays >= 0 && data.size() >= 3) {
    const std::string days = U16LE(static_cast<unsigned>(roads.packDays));
    data[1] = days[0];
    data[2] = days[1];
    roads.packDays = -1;
  }
  return Report(0x8A, data);
}

// The card information, for a human card or an expired one when asked.
std::string CardReport(Roads& roads, std::string info) {
  if (roads.humanCard) info[17] = 1;
  if (roads.expiredCard) {
    info[1] = 0;
    info[2] = 0;
  }
  roads.humanCard = roads.expiredCard = false;
  return Report(0x8B, info);
}

// The operator's choice of parameters that must pass (0x0D) and the removal
// of a sample whose calibration failed (0x0E): the board stops, the card
// comes out.
template <typename RunPtr, typename Ms>
void AddCalibrationRoads(Scenario& s, RunPtr run, const std::shared_ptr<Roads>& roads, Ms ms) {
  Rule select;
  select.code = 0x0D;
  select.play = [roads, ms](const std::string& payload) {
    if (payload.size() >= 2)
      roads->select = static_cast<unsigned char>(payload[0]) | (static_cast<unsigned char>(payload[1]) << 8);
    std::vector<Timed> t;
    if (!roads->awaitSelect) return t;
    roads->awaitSelect = false;
    if (Calibrate(*roads, ms(60), true, t)) t.push_back({ms(0.5), State(0, 2)});
    return t;
  };
  s.rules.push_back(select);
  Rule remove;
  remove.code = 0x0E;
  remove.flush = true;
  remove.play = [run, ms](const std::string&) {
    if (!run->cardIn) return std::vector<Timed>();
    run->cardIn = false;
    return std::vector<Timed>{{ms(3), Report(0x81, Bytes({0x02}))}};
  };
  s.rules.push_back(remove);
}

// The state query's answer: ready, or the state a person asked for once.
Rule StateAnswer(const std::shared_ptr<Roads>& roads) {
  Rule r;
  r.code = 0x6A;
  r.answer = [roads](const std::string&) {
    const unsigned word = roads->stateArmed ? roads->stateWord : 0;
    roads->stateArmed = false;
    return std::vector<std::string>{State(word, 0)};
  };
  return r;
}

// The diagnose run of the board's own simulator (3 from the service screen,
// 4 the internal simulator check): passes, unless asked to fail.
Rule InternalSimulator(const std::shared_ptr<Roads>& roads, int kind) {
  Rule r;
  r.code = 0x6F;
  r.payloadPrefix = Bytes({kind});
  r.answer = [roads, kind](const std::string&) {
    const int verdict = roads->internalFail ? 2 : 1;
    roads->internalFail = false;
    return std::vector<std::string>{Report(0xEF, Bytes({(kind << 4) | verdict}))};
  };
  return r;
}

}  // namespace

Scenario Interactive(double speed) {
  if (!(speed > 0.0)) speed = 1.0;
  auto ms = [speed](double seconds) { return static_cast<int>(seconds * 1000.0 / speed); };
  // What one run has learnt: which run it is, the card put in, the control
  // material and the results.
  struct Run {
    int cardType = 1;
    char sampleType = '1';
    int measureType = 0;  // of the last 0x01
    QcMaterial material;
    bool cardIn = false;  // an insertion was played in this run
    std::vector<float> measured;
    std::mt19937 random{std::random_device{}()};
  };
  auto run = std::make_shared<Run>();
  auto roads = std::make_shared<Roads>();
  auto floats = [](const std::vector<float>& v) {
    std::string s;
    for (float f : v) s += FloatLE(f);
    return s;
  };
  // QC runs and the proficiency test: the card goes in only after the
  // material (or the proficiency lot) has been taken.
  auto controlRun = [run] { return QcMaterialOfMeasureType(run->measureType) != 0 || run->measureType == 4; };

  Scenario s;
  s.name = "interactive";
  auto bay = std::make_shared<PackBay>();
  // The measure type: a run's brings the pack's data at once; a pack query
  // (type 0) has them follow the pack's barcode. For the external simulator
  // check (5) the operator puts the simulator cartridge in a few seconds later.
  Rule measureType;
  measureType.code = 0x01;
  measureType.answer = [roads, bay](const std::string& payload) {
    std::vector<std::string> out;
    bay->queryPending = payload.empty() || payload[0] == 0;
    if (!bay->queryPending) out.push_back(PackReport(*roads, PackData(*bay)));
    return out;
  };
  measureType.play = [run, ms](const std::string& payload) {
    run->measureType = payload.empty() ? 0 : static_cast<unsigned char>(payload[0]);
    run->cardIn = false;
    std::vector<Timed> t;
    if (run->measureType == 5) {
      run->cardIn = true;
      t.push_back({ms(3), Report(0x81, Bytes({0x03}))});
    }
    return t;
  };
  s.rules.push_back(measureType);
  s.rules.push_back(StateAnswer(roads));
  // The card goes in a few seconds after its barcode was scanned; in a QC or
  // proficiency run it waits for the material.
  Rule card;
  card.code = 0x03;
  card.play = [run, roads, ms, controlRun](const std::string& payload) {
    const std::string digits = UnpackBarcode(payload);
    run->cardType = CardTypeOfBarcode(digits);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    run->measured = OnCard(run->cardType, PlausibleMeasured(run->cardType, run->sampleType, d(run->random)));
    std::string info = CartridgeData(false);
    info[0] = static_cast<char>(run->cardType);
    info.replace(5, 12, CardLotOfBarcode(digits));
    // A card for human use is refused by the program: nobody puts it in.
    const bool human = roads->humanCard;
    std::vector<Timed> t{{ms(3), CardReport(*roads, info)}};
    if (!controlRun() && !human) {
      run->cardIn = true;
      t.push_back({ms(1.5), Report(0x81, Bytes({0x03}))});
      t.push_back({ms(0.2), State(0, 4)});
    }
    return t;
  };
  s.rules.push_back(card);
  // The control material's barcode (empty in a proficiency test): the board
  // reads the material; the operator mixes it and puts the card in, unless
  // the material is not the run's (the program then asks for another).
  Rule material;
  material.code = 0x07;
  material.play = [run, ms](const std::string& payload) {
    std::vector<Timed> t;
    const int wanted = QcMaterialOfMeasureType(run->measureType);
    if (run->measureType == 4) {
      std::uniform_real_distribution<double> d(-1.0, 1.0);
      run->measured = OnCard(run->cardType, PlausibleMeasured(run->cardType, '2', d(run->random)));
      t.push_back({ms(1), Report(0x8C, Bytes({0}))});
    } else if (wanted != 0) {
      run->material = QcMaterialOfBarcode(UnpackBarcode(payload), wanted);
      std::normal_distribution<double> z(0.0, 1.0);
      std::vector<double> zs(13);
      for (double& x : zs) x = z(run->random);
      run->measured = PlausibleQcMeasured(run->material.type, run->material.level, zs);
      t.push_back({ms(1), Report(0x8C, QcMaterialReport(run->material))});
      if (run->material.type != wanted) return t;
    } else {
      return t;
    }
    if (!run->cardIn) {
      run->cardIn = true;
      t.push_back({ms(8), Report(0x81, Bytes({0x03}))});
      t.push_back({ms(0.2), State(0, 4)});
    }
    return t;
  };
  s.rules.push_back(material);
  // The sample type comes after the card is in; the values follow it.
  Rule type;
  type.code = 0x04;
  type.play = [run](const std::string& payload) {
    if (!payload.empty()) run->sampleType = payload[0];
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    run->measured = OnCard(run->cardType, PlausibleMeasured(run->cardType, run->sampleType, d(run->random)));
    return std::vector<Timed>();
  };
  s.rules.push_back(type);
  // Start: the card is calibrated (every parameter passes), then the board
  // waits for the sample; a control run goes on by itself: the material is
  // drawn in and measured, and the card comes out.
  Rule start;
  start.code = 0x05;
  start.payloadPrefix = Bytes({1});
  start.play = [run, roads, ms, floats, controlRun](const std::string&) {
    // The simulator passes (unless asked to fail); the operator takes it out again.
    if (run->measureType == 5) {
      run->cardIn = false;
      const int pass = roads->externalFail ? 0 : 1;
      roads->externalFail = false;
      return std::vector<Timed>{{ms(8), Report(0x89, Bytes({pass}))}, {ms(5), Report(0x81, Bytes({0x02}))}};
    }
    std::vector<Timed> t{{ms(1), State(0, 3)},
                         {ms(0.5), Report(0xEA, MeasureSettingsData(kBarometricMmHg))},
                         {ms(1), RawFrame()}};
    // A patient run's failing calibration waits for the operator's choice of
    // parameters that must pass (0x0D, sent once calibrating is reported).
    if (!controlRun() && !roads->calibrationFails.empty()) {
      roads->awaitSelect = true;
      return t;
    }
    if (!Calibrate(*roads, ms(60), false, t)) return t;
    t.push_back({ms(0.5), State(0, 2)});
    if (controlRun()) {
      OutOfRange(*roads, run->material, run->measured);
      t.push_back({ms(10), State(0, 1)});
      t.push_back({ms(60), Report(0x83, floats(run->measured))});
      t.push_back({ms(20), Report(0x81, Bytes({0x02}))});
    }
    return t;
  };
  s.rules.push_back(start);
  // Cancel: whatever was still to come is dropped; the operator takes the
  // card out, when one went in.
  Rule cancel;
  cancel.code = 0x05;
  cancel.payloadPrefix = Bytes({3});
  cancel.flush = true;
  cancel.play = [run, ms, controlRun](const std::string&) {
    // A patient run's card may be on its way in still: it comes out anyway.
    if (controlRun() && !run->cardIn) return std::vector<Timed>();
    run->cardIn = false;
    return std::vector<Timed>{{ms(3), Report(0x81, Bytes({0x02}))}};
  };
  s.rules.push_back(cancel);
  AddCalibrationRoads(s, run, roads, ms);
  // The correction factors come once the card is calibrated; the sample is
  // drawn in, then the values come in as the sensors settle.
  Rule measure;
  measure.code = 0x09;
  measure.play = [run, ms, floats](const std::string&) {
    std::vector<Timed> t;
    t.push_back({ms(8), State(0, 1)});
    // Gases first, then electrolytes, then metabolites and Hct, then the rest.
    const unsigned masks[4] = {0x0007, 0x007F, 0x03FF, 0x1FFF};
    for (unsigned mask : masks) {
      std::vector<float> v = run->measured;
      for (int i = 0; i < 13; ++i)
        if (!(mask & (1u << i))) v[static_cast<size_t>(i)] = -9999.999f;
      t.push_back({ms(15), Report(0x91, U16LE(mask) + floats(v))});
    }
    t.push_back({ms(2), Report(0x83, floats(run->measured))});
    return t;
  };
  s.rules.push_back(measure);
  // With the patient's data the board calculates from the run's values; a
  // stored record's values come first with 0x08 and are calculated instead.
  AddCalculation(s, [run] { return run->measured; }, [ms] { return ms(1); }, [ms] { return ms(20); });
  AddPackBay(s, bay, [roads](const std::string& data) { return PackReport(*roads, data); });
  s.rules.push_back(InternalSimulator(roads, 3));
  s.rules.push_back(InternalSimulator(roads, 4));
  // The version query answers with the software a firmware event named; the
  // version-and-diagnose rules below it answer the rest.
  Rule version;
  version.code = 0x6E;
  version.answer = [roads](const std::string&) {
    return std::vector<std::string>{Report(0xEE, ModuleVersionData(roads->software))};
  };
  s.rules.push_back(version);
  for (const Rule& r : VersionAndDiagnose().rules) s.rules.push_back(r);
  AddRoadEvents(s.events, roads);
  // card-in, card-out: a person pushes a card in by hand while no run waits
  // for one, and takes it out again.
  auto byHand = std::make_shared<bool>(false);
  s.events["card-in"] = [byHand](const std::string& args) {
    if (!Words(args).empty()) return Refused("this event takes no arguments");
    if (*byHand) return Refused("a card is in already (card-out)");
    *byHand = true;
    return Played(Report(0x81, Bytes({0x03})));
  };
  s.events["card-out"] = [byHand](const std::string& args) {
    if (!Words(args).empty()) return Refused("this event takes no arguments");
    if (!*byHand) return Refused("no card was put in by hand (card-in)");
    *byHand = false;
    return Played(Report(0x81, Bytes({0x02})));
  };
  return s;
}

Scenario HistoryRecalculation() {
  Scenario s;
  s.name = "history";
  // Without a run the board only calculates stored records.
  AddCalculation(s, [] { return std::vector<float>(); }, [] { return 1; }, [] { return -1; });
  return s;
}

Scenario ByName(const std::string& name) {
  if (name == "history") return HistoryRecalculation();
  if (name == "patient") return PatientRun();
  if (name == "qc-failed-calibration") return QcRunFailedCalibration();
  if (name == "proficiency") return ProficiencyRun();
  if (name == "qc") return QcRun(1, 1);
  if (name == "cancel") return CancelAfterStart();
  if (name == "unexpected-card") return UnexpectedCard();
  if (name == "human-card") return HumanUseCard();
  if (name == "version-diagnose") return VersionAndDiagnose();
  if (name == "external-simulator") return ExternalSimulator(0, true);
  Scenario s;
  s.name = name;
  return s;
}

}  // namespace scenario
}  // namespace boardsim
