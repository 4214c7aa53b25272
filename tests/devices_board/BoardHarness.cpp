/*
 * Builds the bench that board-link tests run on and turns raw bus and socket traffic into values a
 * test can compare. SetUp writes and loads the two documents, resets the static state that
 * outlives a test, and gives the module one end of a socket pair. A test then feeds report bodies
 * or bus messages in; Pump delivers what they post, the recorder keeps copies, and Sent reads the
 * module's command frames from the far end. EnsureBus must have run before messages are
 * dispatched, and reading the far end consumes what was there.
 */
#include "BoardHarness.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include "BoardSim.h"
#include "CYozSingleton.h"
#include "DatabaseHooks.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "MeasurementHooks.h"
#include "NetThread.h"
#include "NetworkHooks.h"
#include "SampleFunction.h"
#include "XmlDocuments.h"

namespace boardtest {

namespace {

// Ids that Recorder::Ids leaves out by default. The set has gaps (195 to 214 and 217 to 251 are
// absent), so a simple range test would hide other messages.
const int kModuleIds[] = {175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190,
                          191, 192, 193, 194, 215, 216, 252, 253, 254, 255, 256, 257, 258, 259, 260};

bool IsModuleId(int id) {
  for (int m : kModuleIds)
    if (m == id) return true;
  return false;
}

// A tree of element names built from "|" paths, written as XML.
struct Node {
  std::map<std::string, Node> children;
  // Child names in first-added order, since the map alone would sort them; Write follows this
  // list.
  std::vector<std::string> order;
  std::string text;
};

// Walks the path one step per "|", creating missing nodes and reusing existing ones. For
// "CalibrationInformation|Barcode" the bar is at 22, so the second step starts at 23 and the text
// lands on Barcode. Adding the same path again only replaces its text.
void Add(Node& root, const std::string& path, const std::string& text) {
  Node* n = &root;
  size_t start = 0;
  while (start <= path.size()) {
    size_t bar = path.find('|', start);
    std::string part = path.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!n->children.count(part)) n->order.push_back(part);
    n = &n->children[part];
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  n->text = text;
}

// A node with children writes only those, so text set on it is dropped. Text goes out unescaped
// and must not contain markup characters.
void Write(const Node& n, const std::string& name, std::string& out, int depth) {
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  if (n.order.empty()) {
    out += pad + "<" + name + ">" + n.text + "</" + name + ">\n";
    return;
  }
  out += pad + "<" + name + ">\n";
  for (const std::string& c : n.order) Write(n.children.at(c), c, out, depth + 1);
  out += pad + "</" + name + ">\n";
}

std::string Xml(const std::string& rootName, const Node& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Write(root, rootName, out, 0);
  return out;
}

}  // namespace

std::string SampleDataXml() {
  Node r;
  Add(r, "Version", "1");
  for (const char* p : {"ErrorInMeasure", "ErrorInfo", "AnalogModeErr", "CardInsert", "SimulatorLockout",
                        "SimulatorResult|Result", "RemoteCloudInfo|CurrentProceduce"})
    Add(r, p, "0");
  for (const char* p : {"CaliUsedDays", "Barcode", "RemainTimes", "RemainDay", "OpenMaxDays", "RemainTimesOpen",
                        "RemainDaysOpen"})
    Add(r, std::string("CalibrationInformation|") + p, "");
  for (const char* p : {"Type", "Barcode", "Lot", "Lot2", "RemainDay", "Manufacturer", "HumanOrAnimal",
                        "CartridgeSerialNum", "CartridgeVersion", "CartridgeCapacity"})
    Add(r, std::string("CartridgeInformation|") + p, "");
  for (const char* p : {"Type", "Level", "ExpireYear", "ExpireMonth", "Lot"}) Add(r, std::string("QCInformation|") + p, "");
  for (int i = 0; i < 12; ++i) {
    // Limits cover the first 12 entries of measure_para, while the slope, offset and result loops
    // below cover 13.
    Add(r, "QCInformation|" + measure_para[i] + "|Low", "");
    Add(r, "QCInformation|" + measure_para[i] + "|High", "");
  }
  for (int i = 0; i < 5; ++i) Add(r, "PatientInfoPara|" + key_patient_info[i], "0");
  for (int i = 0; i < 13; ++i) {
    Add(r, "PatientInfoPara|" + measure_para[i] + "|Slope", "1");
    Add(r, "PatientInfoPara|" + measure_para[i] + "|Offset", "0");
    Add(r, "MeasureResult|" + measure_para[i] + "|Result", "");
    Add(r, "CalibrateResult|" + measure_para[i] + "|Result", "");
  }
  for (int i = 0; i < 24; ++i) Add(r, "CalculateResult|" + calculate_para[i] + "|Result", "");
  for (const char* p : {"Temperature", "Pressure", "Heater1", "Heater2"})
    Add(r, std::string("Environment|AnalogBoard|") + p, "");
  Add(r, "BoardVersion|FrontBoard|HardWare", "");
  for (const char* p : {"SoftWare", "SoftWareDate", "SoftWareSVN", "FrontBoardID", "HardWare"})
    Add(r, std::string("BoardVersion|AnalogBoard|") + p, "");
  return Xml("SampleData", r);
}

std::string SysSetupXml() {
  Node r;
  Add(r, "Version", "1");
  Add(r, "SystemInfor|SystemID", "Q73VET000001");
  // Entry 1 alone starts at "0"; the other twelve start at "1".
  for (int i = 0; i < 13; ++i) Add(r, "CalibrateFailSetup|" + measure_para[i], i == 1 ? "0" : "1");
  return Xml("SysSetup", r);
}

Recorder::Recorder() {
  for (int id = 0; id < YOZ::MSG_MAX_ID; ++id) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

Recorder::~Recorder() {
  for (int id = 0; id < YOZ::MSG_MAX_ID; ++id) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

// Copies the payload by length, so zero bytes inside it survive and the record does not depend on
// the message's lifetime. Null or zero-length data is recorded as an empty payload.
void Recorder::ThreadMessageHandle(YOZ::CYozMessage* m) {
  Posted p;
  p.id = m->GetId();
  if (m->GetData() && m->GetLength()) p.payload.assign(m->GetData(), m->GetLength());
  messages.push_back(p);
}

// Keeps posting order and repeats. Id 1024 is dropped even when withCommands is true.
std::vector<int> Recorder::Ids(bool withCommands) const {
  std::vector<int> out;
  for (const Posted& p : messages)
    if (p.id != 1024 && (withCommands || !IsModuleId(p.id))) out.push_back(p.id);
  return out;
}

bool Recorder::Has(int id) const { return Find(id) != nullptr; }

// Returns the first match, unfiltered. The pointer goes into messages, so a later recorded message
// or Clear() can invalidate it.
const Posted* Recorder::Find(int id) const {
  for (const Posted& p : messages)
    if (p.id == id) return &p;
  return nullptr;
}

void EnsureBus() {
  static bool done = false;
  if (done) return;
  YOZ::YozInit("");
  done = true;
}

// The limit of 50 rounds keeps handlers that go on posting to each other from hanging the test.
void Pump() {
  // Handlers may post in turn; run until the channel is quiet.
  for (int i = 0; i < 50; ++i)
    if (YOZ::CYozMessageCenter::DispatchPending() == 0) break;
  YOZ::CYozMessageBox::EmptyRecycleQueue();
}

// A frame is 55 A5, a length byte, the body and a checksum over the body alone, so a 2-byte body
// takes 6 bytes with its checksum at offset 5. On a wrong header or checksum one byte goes to bad
// and the scan retries from the next, which finds a frame starting inside rejected bytes.
std::vector<std::string> SplitFrames(const std::string& bytes, std::string* bad) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) != 0x55 || static_cast<unsigned char>(bytes[i + 1]) != 0xA5) {
      if (bad) bad->push_back(bytes[i]);
      ++i;
      continue;
    }
    size_t len = static_cast<unsigned char>(bytes[i + 2]);
    // An incomplete frame ends the scan, and its bytes are not added to bad.
    if (i + 4 + len > bytes.size()) break;
    std::string body = bytes.substr(i + 3, len);
    if (boardsim::Crc8(body) != static_cast<unsigned char>(bytes[i + 3 + len])) {
      if (bad) bad->push_back(bytes[i]);
      ++i;
      continue;
    }
    out.push_back(body);
    i += len + 4;
  }
  return out;
}

void BoardTest::SetUp() {
  EnsureBus();
  // Folders the instrument's file tree always has.
  root_.MakeDir("/tmp");
  root_.MakeDir("/home/quvo/database");
  root_.Write("/home/quvo/data/SampleData.xml", SampleDataXml());
  root_.Write("/home/quvo/data/SysSetup.xml", SysSetupXml());
  ASSERT_TRUE(YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile("/home/quvo/data/SampleData.xml"));
  ASSERT_TRUE(YOZ::CYozSingleton<SysSetup>::Instance()->LoadFromOtherFile("/home/quvo/data/SysSetup.xml"));
  // Delivers anything still queued before the recorder subscribes, so it does not show up in this
  // test's messages.
  Pump();
  using M = device::analog::AnalogBoardModule;
  // These are statics shared by all tests in the process, so each test has to start them from
  // known values.
  M::_analog_state = 0;
  M::_measure_type = 0;
  M::_cancel_measure_flag = 0;
  M::_cali_fail_flag = 0;
  M::_Measure_flag = 0;
  g_bSelect_Sim = false;
  g_iLogUserLevel = 0;
  strOriDataSaveFile.clear();
  measure_start_time = "2020-09-16";
  // The board link reaches the workflows, the record stores and the network
  // through the hooks start-up registers.
  function::RegisterMeasurementHooks();
  database::RegisterDatabaseHooks();
  RegisterNetworkHooks();
  NetThread::NetTranCount = 0;
  function::SampleFunction::_m_bCalibrateFail = false;
  function::SampleDemo::_m_iState = 0;
  widget::LogInSession::cur_opr.clear();
  widget::LogInSession::loginlevel = 0;

  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // Non-blocking, so the read loop in Sent() ends when the socket is drained instead of waiting
  // for more.
  fcntl(sv[1], F_SETFL, O_NONBLOCK);
  far_ = sv[1];
  module_ = new M(16384);
  module_->SetFd(sv[0]);
  rec_ = new Recorder;
}

void BoardTest::TearDown() {
  // Queued messages are delivered while the recorder and module still exist.
  Pump();
  delete rec_;
  delete module_;  // closes its end
  // far_ is still -1 if an assertion stopped SetUp before the socket pair was made.
  if (far_ >= 0) close(far_);
}

// Goes straight to the analyser, bypassing the receive queue, so the body carries no header,
// length or checksum.
void BoardTest::Report(const std::string& body) {
  module_->_analyze_cmd(reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size()));
}

void BoardTest::Report(int code, const std::string& data) {
  Report(boardsim::Report(static_cast<unsigned char>(code), data));
}

// Pumps before returning, so the effects can be checked right after the call.
void BoardTest::Message(int id, const std::string& payload) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned>(payload.size()),
                                      payload.empty() ? nullptr : payload.data());
  Pump();
}

// Gathers all waiting bytes before splitting, so a frame that straddles two reads stays whole.
// Stray bytes fail the test but the valid frames are still returned.
std::vector<std::string> BoardTest::Sent() {
  std::string bytes;
  char buf[4096];
  ssize_t n;
  while ((n = read(far_, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  std::string bad;
  std::vector<std::string> f = SplitFrames(bytes, &bad);
  EXPECT_EQ(bad, "") << "bytes outside valid frames";
  return f;
}

// The code is the second body byte. Bodies 12 0B and 12 7F 81 give "0B 7F:81"; a body under two
// bytes is skipped, and a 7F with nothing after it prints as plain "7F". Calling this uses up the
// frames, so a later Sent() will not see them.
std::string BoardTest::SentCodes() {
  std::string out;
  char buf[16];
  for (const std::string& b : Sent()) {
    if (b.size() < 2) continue;
    if (static_cast<unsigned char>(b[1]) == 0x7F && b.size() >= 3)
      std::snprintf(buf, sizeof buf, "%s7F:%02X", out.empty() ? "" : " ", static_cast<unsigned char>(b[2]));
    else
      std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", static_cast<unsigned char>(b[1]));
    out += buf;
  }
  return out;
}

// Reads the loaded document, not the file. "<missing>" tells an absent element from an empty one.
std::string BoardTest::Doc(const std::string& path) {
  std::string v;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue(path, v)) return "<missing>";
  return v;
}

void BoardTest::SetDoc(const std::string& path, const std::string& value) {
  YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue(path, value);
}

// Sets the module's statics directly, without running any transition; values are cut to one byte.
void BoardTest::StartState(int type, int state) {
  device::analog::AnalogBoardModule::_measure_type = static_cast<unsigned char>(type);
  device::analog::AnalogBoardModule::_analog_state = static_cast<unsigned char>(state);
}

}  // namespace boardtest
