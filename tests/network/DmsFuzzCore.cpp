#include "DmsFuzzCore.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CSqlite3DB.h"
#include "CYozBind.h"
#include "CYozMessageCenter.h"
#include "DocumentCheck.h"
#include "HostFile.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "SecurityDatabase.h"
#include "SetUIParameter.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace nettest {

namespace {

namespace fs = std::filesystem;

const char* const kStaged[] = {"SysSetup.xml", "SampleData.xml", "TempData.xml"};
const char* const kDmsFiles[] = {"SetInstrumentData.xml", "temp.xml",          "DMSSettingPack.xml",
                                 "SystemIDPack.xml",      "SampleReportAuto.xml", "DMSTransBeginPack.xml",
                                 "DMSTransEndPack.xml"};
const char* const kCodes[] = {"22_1", "22_2", "22_3", "22_4", "22_5", "22_6", "24", "28", "30", "32", "34", "36", "38"};
const char* const kQueries[] = {"253", "254", "10", "252"};

class FuzzThread : public NetThread {
 public:
  using NetThread::_SendFile;
  using NetThread::_SetCmdState;
  int Feed(const std::string& text) { return ReceiveHandleEvent(const_cast<char*>(text.c_str())); }
};

void NoTimer() {}

struct Bench {
  database::SecurityDatabase* accounts = nullptr;
  FuzzThread* thread = nullptr;
  int far = -1;
  Bench() {
    // On a memory file system where there is one: every save of a document
    // flushes it to disk, and the wait is not what is under test.
    std::string tmpl = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/quvo-dmsfuzz-XXXXXX";
    const char* dir = mkdtemp(&tmpl[0]);
    if (dir == nullptr) return;
    setenv("QUVO_ROOT", dir, 1);
    static std::string root = dir;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(root, ec);
    });
    const std::string etc = quvo_test::InstrumentDir() + "/home/quvo/etc/";
    std::error_code ec;
    fs::create_directories(root + "/home/quvo/data/dms_config", ec);
    fs::create_directories(root + "/tmp", ec);
    for (const char* f : kStaged) fs::copy_file(etc + f, root + "/home/quvo/data/" + f, ec);
    for (const char* f : kDmsFiles)
      fs::copy_file(etc + "dms_config/" + f, root + "/home/quvo/data/dms_config/" + f, ec);
    // The message services without the descriptor watcher: nothing here
    // waits on it, and its thread, woken by every posted message, would add
    // its coverage to whichever input runs at the time, so a fixed run would
    // not repeat itself.
    YOZ::Log4cplusInit("");
    YOZ::CYozMessageBox::Init();
    YOZ::CYozMessageCenter::Init();
    YOZ::CYozBind::Init();
    accounts = new database::SecurityDatabase();
    objDB.Open("/home/quvo/data/information.db");
    NetThread::SetTransferTimer(NoTimer, NoTimer);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
    fcntl(sv[0], F_SETFL, O_NONBLOCK);
    fcntl(sv[1], F_SETFL, O_NONBLOCK);
    far = sv[1];
    socket_connect_attribute = sv[0];
    thread = new FuzzThread();
  }
  void Drain() {
    char buf[4096];
    while (far >= 0 && read(far, buf, sizeof buf) > 0) {
    }
    for (int i = 0; i < 50; ++i)
      if (YOZ::CYozMessageCenter::DispatchPending() == 0) break;
    YOZ::CYozMessageBox::EmptyRecycleQueue();
  }
};

Bench& TheBench() {
  static Bench* b = new Bench;
  return *b;
}

// Every account the server's lists left in the operator table is one the
// account screen would have taken: an ID of its form and a password of its
// rule (an empty one would log in with an empty field).
void CheckAccounts() {
  YOZ::CSqlite3Table table = objDB.QuerySQL("SELECT OperatorID, Password FROM SecurityDB");
  for (int r = 0; r < table.GetRowCount() && table.GetColCount() >= 2; ++r) {
    table.GoRow(r);
    const char* id = table.GetValue(0);
    const char* password = table.GetValue(1);
    if (!database::SecurityDatabase::OperatorIdFormMessage(id != nullptr ? id : "").empty())
      quvo_test::FailFuzzProperty("an operator ID the account rules refuse was stored");
    if (!database::SecurityDatabase::PasswordMessage(password != nullptr ? password : "").empty())
      quvo_test::FailFuzzProperty("operator " + std::string(id) + " was stored with a password the account rules refuse");
  }
}

// Every document the command handlers write still loads from disk, keeps its
// marker and holds printable text only.
void CheckDocuments() {
  const std::vector<std::pair<std::string, std::string>> version = {{"Version", "1"}};
  quvo_test::RequireDocumentsReadBack({{xmlfile::kSysSetup, version},
                                       {xmlfile::kSampleData, version},
                                       {xmlfile::kTempData, version},
                                       {xmlfile::kDMSSettingPack, {}},
                                       {xmlfile::kSystemIDPack, {}},
                                       {xmlfile::kSampleReportAuto, {}}});
}

std::string Wrapped(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
  const unsigned how = data[0] % 3;
  if (how == 0) return body;
  if (how == 1) {
    const std::string code = kCodes[data[1] % (sizeof kCodes / sizeof kCodes[0])];
    const int n = 1 + (data[1] / 13) % 24;
    const std::string name = "ROOT" + std::to_string(n);
    return "<?xml version=\"1.0\" ?>\n<ROOT><HDR><Command>252</Command></HDR><" + name + "><HDR><Command>" + code +
           "</Command></HDR><DATA>" + body + "</DATA></" + name + "></ROOT>\n";
  }
  const std::string code = kQueries[data[1] % (sizeof kQueries / sizeof kQueries[0])];
  return "<?xml version=\"1.0\" ?>\n<ROOT><HDR><Command>" + code + "</Command></HDR>" + body + "</ROOT>\n";
}

}  // namespace

int DmsDocumentFuzzOne(const uint8_t* data, size_t size) {
  Bench& b = TheBench();
  if (b.thread == nullptr || size < 2 || size > 65536) return 0;
  if (!host::WriteFileAtomic(function::SET_INS_FILE_FP, Wrapped(data, size), 0600)) return 0;
  function::SetUIParameter::AnalyseFromDMSPro();
  function::SetUIParameter::SendCMDFromInstrumentPro();
  b.Drain();
  CheckDocuments();
  CheckAccounts();
  return 0;
}

int DmsReceiveFuzzOne(const uint8_t* data, size_t size) {
  Bench& b = TheBench();
  if (b.thread == nullptr || size < 1 || size > 65536) return 0;
  b.thread->_SetCmdState(1);
  if (data[0] & 1) b.thread->_SendFile(xmlfile::kSystemIDPack);
  // The link hands texts of at most 1000 bytes, each ending at its zero byte.
  size_t at = 1;
  while (at < size) {
    size_t end = at;
    while (end < size && data[end] != 0 && end - at < 1000) ++end;
    b.thread->Feed(std::string(reinterpret_cast<const char*>(data) + at, end - at));
    b.Drain();
    at = end + (end < size && data[end] == 0 ? 1 : 0);
  }
  b.thread->_SetCmdState(1);
  b.Drain();
  CheckDocuments();
  CheckAccounts();
  return 0;
}

}  // namespace nettest
