// A stand-in for the measuring board on a pseudo-terminal. It owns the master
// side; the slave is linked where the program opens its port (the root's
// "/dev/ttyS1"). It records every frame it receives, answers commands by a
// scenario script, and checks that every report it sent (but the command
// acknowledgements 0xFF) was acknowledged exactly once.
//
// Bodies are byte strings: tag, code, payload (frames add 55 A5, length, CRC).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace boardsim {

// CRC-8 of the board frames (reflected 0x31, init 0), written independently of
// the program's code.
unsigned char Crc8(const std::string& bytes);
// 55 A5 len body CRC.
std::string Frame(const std::string& body);
// A report body: 34 code data.
std::string Report(unsigned char code, const std::string& data = std::string());
// Byte helpers for building report data.
std::string Bytes(std::initializer_list<int> v);
std::string FloatLE(float v);
std::string U16LE(unsigned v);
std::string I32LE(int v);
std::string Hex(const std::string& bytes);

// A report sent after a pause (counted from the report before it).
struct Timed {
  int delayMs = 0;
  std::string body;
};

// One reaction: when a command with this code (and, if given, payload prefix)
// arrives, acknowledge it (34 FF code) unless ack is false, then send reports.
// A rule with `play` answers with reports made from the command's payload,
// sent one after another on the simulator's sender thread, each after its
// pause, as a board that takes its time; the reader keeps taking commands and
// acknowledgements meanwhile. `flush` drops what is still waiting to be sent
// first (a cancelled run).
struct Rule {
  int code = -1;
  std::string payloadPrefix;
  bool ack = true;
  bool once = false;
  std::vector<std::string> reports;
  std::function<std::vector<Timed>(const std::string& payload)> play;
  // Reports made from the command's payload and sent at once, right after
  // the acknowledgement, as `reports` are (a board's immediate answer).
  std::function<std::vector<std::string>(const std::string& payload)> answer;
  bool flush = false;
  bool used = false;
};

// A named event a person asks the running board for (scripts/board.sh): the
// words after the name come as `args`; the answer is the reports to send, one
// after another from now, or the reason the board cannot play it now.
struct EventAnswer {
  std::vector<Timed> reports;
  std::string refused;  // empty when played
  // The reports go out ahead of what the board still has to send (a fault
  // it reports the moment it finds it), not after it.
  bool now = false;
};
using EventPlay = std::function<EventAnswer(const std::string& args)>;

struct Scenario {
  std::string name;
  std::vector<Rule> rules;
  std::map<std::string, EventPlay> events;
  // Commands no rule names are acknowledged (the board acknowledges every
  // command but the acknowledgements of its own reports).
  bool ackUnmatched = true;
};

class BoardSim {
 public:
  BoardSim();
  ~BoardSim();
  BoardSim(const BoardSim&) = delete;
  BoardSim& operator=(const BoardSim&) = delete;

  // Opens the pty and links its slave at host path `linkPath`.
  bool OpenAt(const std::string& linkPath);
  // The same at a logical device path inside the current root (QUVO_ROOT).
  bool Open(const std::string& logicalDevice);
  void SetScenario(const Scenario& s);
  void Start();
  void Stop();

  // Sends one report body now (recorded for the acknowledgement check).
  void SendReport(const std::string& body);
  // Sends raw bytes (noise, damaged frames); not recorded as a report.
  void SendRaw(const std::string& bytes);
  // Plays the scenario's event named by the first word of `line` (the rest
  // are its arguments); "" when played, else why not.
  std::string Event(const std::string& line);

  // Bodies of the frames received, in order.
  std::vector<std::string> Received() const;
  // The received command bodies other than acknowledgements (7F).
  std::vector<std::string> Commands() const;
  // Bytes that arrived outside any valid frame (the port's wake-up bytes).
  std::string Noise() const;
  // Waits until `count` commands of `code` have arrived and been answered:
  // the acknowledgement and the immediate reports written, the played ones
  // queued. A report the caller sends next follows the board's answer on the
  // wire, as the program would see it from a board.
  bool WaitForCommand(int code, int count, int timeoutMs);
  // Waits until every sent report that needs one has its acknowledgement.
  bool WaitAcknowledged(int timeoutMs);
  // A step gate: every report of `code` the board comes to, its pause run,
  // waits ready to go out until Release(), so a test can have the board stand
  // at that step whatever the machine's load. A flush (a cancelled run)
  // drops the report waiting there, as it drops what is still queued.
  void HoldReport(int code);
  void Release();
  // Waits until a report stands at the gate.
  bool WaitHeld(int timeoutMs);
  // Waits until nothing is queued, waiting at the gate or on its way out.
  bool WaitIdle(int timeoutMs);
  // "" when each report (but 0xFF) was acknowledged exactly once and no
  // acknowledgement came for a report never sent; else what is wrong.
  std::string AckProblems() const;
  // Called for each command received (after the scenario's answer).
  void OnCommand(std::function<void(const std::string& body)> fn);

  const std::string& slaveName() const { return slave_; }

 private:
  void Loop();
  void SendLoop();
  void HandleBody(const std::string& body);
  // Writes a report; the caller holds wireMu_.
  void SendLocked(const std::string& body);
  void WriteAll(const std::string& bytes);

  int master_ = -1;
  int holder_ = -1;
  std::string slave_;
  std::string link_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  int wakeRead_ = -1, wakeWrite_ = -1;

  mutable std::mutex mu_;
  std::condition_variable cv_;
  Scenario scenario_;
  std::string inbuf_;
  std::string noise_;
  std::vector<std::string> received_;
  std::map<int, int> reportsSent_;
  std::map<int, int> acksReceived_;
  std::map<int, int> answered_;  // commands by code, once their answer is out
  std::function<void(const std::string&)> onCommand_;
  // Held while a rule or an event plays, so the scenario's own state is
  // touched by one of them at a time.
  std::mutex playMu_;
  // Timed reports waiting for the sender thread.
  std::thread sender_;
  std::condition_variable sendCv_;
  std::vector<Timed> queue_;
  unsigned long generation_ = 0;  // bumped by a flush: a pause in progress ends
  unsigned long flushes_ = 0;     // bumped by a flush only
  bool sending_ = false;          // the sender has a report in hand
  int holdCode_ = -1;             // the gate's report code; -1 open
  bool atHold_ = false;
  // Held while a frame is written, and by the sender from its last look at
  // the flushes to the end of its write: a report of a cancelled run goes
  // out before the cancel's acknowledgement or not at all.
  std::mutex wireMu_;
};

// Scripted scenarios. The reports carry values the tests assert.
namespace scenario {
// The air pressure the board measures (mmHg) and calculates with.
constexpr float kBarometricMmHg = 756.0f;
// pH result of the patient run's measured results (7.4) and an invalid pO2.
constexpr float kPatientPh = 7.4f;
Scenario PatientRun();
// Liquid QC on a blood-gas card whose calibration fails in every parameter.
Scenario QcRunFailedCalibration();
// A proficiency test on a KBA card: pack, ready state, card information, the
// empty QC step answered with the card put in, then calibration (all pass)
// and the measured results of the patient run.
Scenario ProficiencyRun();
// A QC run that passes calibration: the card of `cardType` is accepted, the
// material of `materialType` (1..4, the QC type codes) comes with its limits
// and the card goes in; the start brings the calibration, sampling, measuring
// and the measured values (QcMeasuredData), all inside the material's limits
// but K.
Scenario QcRun(int materialType, int cardType);
constexpr float kQcOutOfControlK = 4.8f;
std::string QcMaterialData(int materialType);  // level 2, lot "20260615"
// A control material as the board reads it from its barcode: the QC type code
// (1 liquid QC blood gas, 2 calibration verification blood gas, 3 liquid QC
// Hct, 4 calibration verification Hct), the level, the expiry and the
// eight-digit lot.
struct QcMaterial {
  int type = 1;
  int level = 2;
  int expireYear = 27;  // years after 2000
  int expireMonth = 6;
  std::string lot = "20260615";
};
// The material's control limits, low and high of the 12 limited parameters in
// the board's order: level 1 acidotic, 2 normal, 3 alkalotic; an Hct
// material's level 1 is its low Hct, any other the normal one.
std::vector<float> QcLimits(int materialType, int level);
// The QC report data of a material: type, level, expiry, limits, lot digits.
std::string QcMaterialReport(const QcMaterial& m);
// The material the interactive board reads from the digits of a material
// barcode: lot (8 digits), type code, level, expiry year and month (2 digits
// each). A type that is no QC type reads as `runMaterial` (the material the
// run asks for); a bad level, expiry or lot keeps QcMaterial's.
QcMaterial QcMaterialOfBarcode(const std::string& digits, int runMaterial);
// The QC type code of the material a QC run of this measure type asks for
// (2 -> 1, 3 -> 2, 7 -> 3, 8 -> 4); 0 for other measure types.
int QcMaterialOfMeasureType(int measureType);
// The 13 values the board measures on a control material: each limited one
// near the middle of its range, `z` (one number a parameter, about -1..1)
// times `spread` of the half range off it; TCO2 about 24.
std::vector<float> PlausibleQcMeasured(int materialType, int level, const std::vector<double>& z,
                                       double spread = 0.38);
std::string QcMeasuredData();
// A patient run that the operator cancels once it has started.
Scenario CancelAfterStart();
// A card put in while the run still waits for the card information.
Scenario UnexpectedCard();
// The card information says the card is for human use.
Scenario HumanUseCard();
// Answers to the version (0x6E) and diagnose (0x6F) commands.
Scenario VersionAndDiagnose();
// The external simulator check: the board reports the instrument state word
// on the state query (0 ready), and kSimulatorMeasureMs after the start of the
// measurement (0x05 01) the simulator verdict (0x89, bit 0: pass); a cancel
// (0x05 03) drops a verdict still to come. The simulator's insertion (0x81 03)
// is the test's to send.
constexpr int kSimulatorMeasureMs = 300;
Scenario ExternalSimulator(unsigned stateWord, bool pass);
// A stored record calculated again: 0x08 brings the 13 stored measured values
// (little-endian floats), 0x06 the patient's data; the board answers 0x06 with
// the 24 calculated values that go with the stored ones and the patient's
// inputs (PlausibleCalculated). The interactive board does the same.
Scenario HistoryRecalculation();
// By name: "patient", "qc" (liquid QC, blood gas, KBA), "qc-failed-calibration",
// "proficiency", "cancel", "unexpected-card", "human-card", "version-diagnose",
// "history", "external-simulator" (ready, passing); an empty scenario otherwise.
Scenario ByName(const std::string& name);

// The instrument a person uses on a PC: answers the start-up queries, versions
// and diagnose runs, and plays each patient run as the board does, in its
// time divided by `speed` (1 = the board's own pace, minutes). The card type
// is read from the scanned card barcode (see CardTypeOfBarcode), and the
// results are plausible canine values for what that card measures, a little
// different from run to run. An external simulator check (measure type 5)
// has the simulator put in, pass and come out again. A QC run (measure types
// 2, 3, 7, 8) takes the card barcode without the card, reads the material
// from its barcode (QcMaterialOfBarcode) and has the card put in only when
// the material is the run's; it then calibrates (all pass), samples and
// measures values inside the material's ranges most of the time
// (PlausibleQcMeasured). A proficiency test (4) takes the lot without a
// material and measures plausible venous values. Each card put in uses the
// calibrant pack once (instrument state 4); the card's batch code comes from
// its barcode. The board answers the pack and door queries (0x0C 3 and 4)
// from its pack bay, reads a new pack's kind and expiry from the barcode of
// a pack query, and plays the pack change's steps as events ("door-open",
// "pack-out", "pack-in", "door-close").
Scenario Interactive(double speed);
// The card type the interactive board reads from the digits of a card
// barcode: the two after the seven-character lot ("01" .. "22"); anything
// else is a KBA card (1).
int CardTypeOfBarcode(const std::string& digits);
// The card's batch code of the cartridge report: the first 12 digits of its
// barcode (the lot, the card type and what follows).
std::string CardLotOfBarcode(const std::string& digits);
// The digits of a card barcode from command 0x03's packed payload (two digits
// a byte, low half first).
std::string UnpackBarcode(const std::string& payload);
// The 13 measured values the interactive board reports for a card type, in
// the board's order (pH pO2 pCO2 Na K Ca Cl Glu Lac Hct Cre BUN TCO2), for
// the sample type of command 0x04 ('1' arterial, '2' venous, '3' mixed,
// '4' capillary, '5' bypass, '6' aqueous), with `jitter` in -1..1 scaling a
// small run-to-run difference.
std::vector<float> PlausibleMeasured(int cardType, char sampleType, double jitter);
// Whether the card type (1 to 22) carries measured parameter i (0 to 12).
bool CardCarries(int cardType, int parameter);
// The values as the board reports them for a card type: no result
// (-9999.999) for a parameter the card does not carry.
std::vector<float> OnCard(int cardType, std::vector<float> values);
// The patient's inputs of command 0x06 (five floats; 0 or -9999.999 when not
// entered).
struct PatientInputs {
  float temperature = 0.0f;  // degrees C
  float fio2 = 0.0f;         // fraction
  float rq = 0.0f;
  float thb = 0.0f;  // g/dL
  float mchc = 0.0f;
};
PatientInputs PatientInputsOf(const std::string& payload);
// `count` little-endian floats of a payload (0 where it ends early).
std::vector<float> FloatsOf(const std::string& payload, size_t count);
// The 24 calculated values that go with them, in the board's units: the
// board's rule, with the temperature-corrected gases at the patient's
// temperature (37 when not entered), the alveolar values from the FIO2 and RQ
// (room air, 0.8) and the entered haemoglobin (else Hct x MCHC, 33.3 g/dL when
// not entered). A value derived from a measured value without a result has
// none itself (-9999.999); the others are not rounded (the program keeps
// three decimals).
std::vector<float> PlausibleCalculated(const std::vector<float>& measured,
                                       const PatientInputs& inputs = PatientInputs());

// Report data of the scripted runs, reused by tests.
std::string CalPackData();          // pack code 1, 12 days left, 30 open days
std::string CartridgeData(bool human);
std::string MeasureSettingsData(float pressure = 760.0f);  // 23 bytes
std::string MeasuredResultsData();  // pH 7.4, pO2 invalid, others counted up
std::string CalculatedResultsData();
std::string ModuleVersionData(float software = 1.67f);  // software 1.670 as it ships
}  // namespace scenario

}  // namespace boardsim
