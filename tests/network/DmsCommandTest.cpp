// The data-manager command documents on a staged instrument tree: the
// dispatcher of received commands, the status packs, the setting packs and
// the operator accounts they write and read, checked on disk, in SQLite and
// in the replies; two cases go end to end through the server stand-in. Each
// case runs in a child of its own (the documents are process-wide singletons).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BusRecorder.h"
#include "CSqlite3DB.h"
#include "CXmlConfig.h"
#include "CYozSingleton.h"
#include "DatabaseUI.h"
#include "DmServer.h"
#include "HostFault.h"
#include "HostFile.h"
#include "HostPath.h"
#include "InChild.h"
#include "NetConfig.h"
#include "NetFixture.h"
#include "NetThread.h"
#include "ProficiencyDatabase.h"
#include "SecurityDatabase.h"
#include "SetUIParameter.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

using function::SetUIParameter;
using quvo_test::DmServer;
using quvo_test::InChild;
using quvo_test::MessageRecorder;
using quvo_test::TempRoot;

namespace {

const char* const kParams[13] = {"pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl", "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
// The working documents of the command exchange, by file name. StageDocuments gives each a copy of
// its factory version, so a test can compare against a known start.
const char* const kDmsFiles[] = {"SetInstrumentData.xml", "temp.xml",          "DMSSettingPack.xml",
                                 "SystemIDPack.xml",      "SampleReportAuto.xml", "DMSTransBeginPack.xml",
                                 "DMSTransEndPack.xml"};

// The factory documents copied to their working places, as every start does.
void StageDocuments(const TempRoot& root) {
  // The copies must be in place before a case touches a document singleton, and PresetSetup and
  // PresetState edit these working copies, leaving the factory files under etc to compare with.
  for (const char* f : {"SysSetup", "SampleData", "TempData"}) {
    const std::string etc = std::string("/home/quvo/etc/") + f + ".xml";
    root.Stage(etc);
    root.Write(std::string("/home/quvo/data/") + f + ".xml", root.Read(etc));
  }
  root.Stage("/home/quvo/etc/dms_config");
  for (const char* f : kDmsFiles)
    root.Write(std::string("/home/quvo/data/dms_config/") + f, root.Read(std::string("/home/quvo/etc/dms_config/") + f));
}

// One numbered section of a command document. The number names the slot, while the code picks the
// reader: the tests put code 38 into ROOT1, ROOT3 and ROOT8 with the same effect.
std::string Section(int n, const std::string& code, const std::string& data) {
  const std::string name = "ROOT" + std::to_string(n);
  return "<" + name + "><HDR><Command>" + code + "</Command></HDR><DATA>" + data + "</DATA></" + name + ">";
}

// The text goes in without escaping, so a caller must not pass "<" or "&" unless it means markup.
std::string El(const std::string& tag, const std::string& text) { return "<" + tag + ">" + text + "</" + tag + ">"; }

// A received command document as the receiver stores it.
std::string Command(const std::string& code, const std::string& body = std::string()) {
  return "<?xml version=\"1.0\" ?>\n<ROOT><HDR><Command>" + code + "</Command></HDR>" + body + "</ROOT>\n";
}

// Stands in for the network link: it stores the document where the analyser reads it, applies it,
// then lets the reply step name a file to send. The analysis has to run first, as the reply
// depends on the command it found.
void Receive(const TempRoot& root, const std::string& doc) {
  root.Write(function::SET_INS_FILE_FP, doc);
  SetUIParameter::AnalyseFromDMSPro();
  SetUIParameter::SendCMDFromInstrumentPro();
}

// What the saved file holds (read afresh, not through the singletons).
std::string OnDisk(const std::string& file, const std::string& path) {
  CXmlConfig doc(file);
  // The marker keeps an absent node apart from one that holds an empty text; several tests expect
  // exactly one of the two.
  std::string text = "<missing>";
  if (!doc.GetStringNodeValue(path, text)) text = "<missing>";
  return text;
}
int OptionOnDisk(const std::string& file, const std::string& path) {
  CXmlConfig doc(file);
  // No test expects -99, so an option that cannot be read fails the comparison instead of passing
  // as index 0.
  int index = -99;
  if (!doc.GetCurOptIndex(path, index)) index = -99;
  return index;
}
std::string Saved(const std::string& path) { return OnDisk(xmlfile::kSysSetup, path); }
std::string Pack(const std::string& path) { return OnDisk(function::SET_DMS_FILE_FP, path); }

// Settings written on disk before the case runs (the singleton is not made yet).
void PresetSetup(const std::vector<std::pair<std::string, std::string>>& values,
                 const std::vector<std::pair<std::string, int>>& options = {}) {
  // The changes go into a private copy of the document and reach the disk with one save at the
  // end. A SysSetup singleton made before this call would not have them, so cases call it first.
  CXmlConfig doc(xmlfile::kSysSetup);
  for (const auto& v : values) EXPECT_TRUE(doc.SetStringNodeValue(v.first, v.second)) << v.first;
  for (const auto& o : options) EXPECT_TRUE(doc.SetCurOptIndex(o.first, o.second)) << o.first;
  EXPECT_TRUE(doc.SaveFile());
}
void PresetState(const std::vector<std::pair<std::string, std::string>>& values) {
  // Does for the instrument state what PresetSetup does for the settings. The editor is told to
  // use "|" so that the paths look the same in both.
  YOZ::CXmlEditor doc(xmlfile::kSampleData, '|');
  for (const auto& v : values) EXPECT_TRUE(doc.SetStringNodeValue(v.first, v.second)) << v.first;
  EXPECT_TRUE(doc.SaveFile());
}

template <typename F>
void Case(F body) {
  // Documents, network flags and the bus belong to the process, so every case gets a new child
  // with its own root. The root is staged and the bus started before the body, which may then
  // preset files, create recorders and receive commands.
  InChild([&] {
    TempRoot root;
    StageDocuments(root);
    quvo_test::StartBus();
    body(root);
  });
}

// ---------------------------------------------------------------------------
// Operator accounts

struct Accounts {
  database::SecurityDatabase store;  // the insert goes through the real store
  Accounts() { EXPECT_EQ(objDB.Open("/home/quvo/data/information.db"), 0); }
  ~Accounts() { objDB.Close(); }
  // Adds an account by staging the ID and password in TempData and calling the store's own insert,
  // so the starting rows are not written by hand-made SQL.
  void Add(const std::string& id, const std::string& password) {
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    temp->SetStringNodeValue("SecurityDB|OperatorID", id);
    temp->SetStringNodeValue("SecurityDB|Password", password);
    database::SecurityDatabase::SysSettingUserIdPasswd();
  }
  // "id=password" per row, in row order.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    // Ordering by rowid gives the order of insertion. This is how the tests see that a changed
    // password puts the account at the end: the row is stored anew, not updated in place.
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT OperatorID, Password FROM SecurityDB ORDER BY rowid");
    for (int r = 0; r < t.GetRowCount(); ++r) {
      t.GoRow(r);
      // A password column that is NULL is shown as an empty text, since a std::string must not be
      // built from a null pointer.
      out.push_back(std::string(t.GetValue(0)) + "=" + (t.GetValue(1) ? t.GetValue(1) : ""));
    }
    return out;
  }
};

// Builds a 252 command with one user section. An empty list leaves its element out, so the tests
// cover absent elements and not empty ones.
std::string UserSection(const std::string& ids, const std::string& passwords, const std::string& deletes,
                        int n = 1) {
  std::string data;
  if (!ids.empty()) data += El("UserID", ids);
  if (!passwords.empty()) data += El("Password", passwords);
  if (!deletes.empty()) data += El("DeleteUserID", deletes);
  return Command("252", Section(n, "38", data));
}

using Rows = std::vector<std::string>;

// The administrator comes first with level 2, from the settings and not from the table, and the
// operators follow with level 1. The three lists are matched by position, so the empty password of
// op2 must keep its place between two semicolons.
TEST(DmsUserData, PackListsTheAdministratorThenEveryOperator) {
  Case([](const TempRoot&) {
    Accounts accounts;
    SetUIParameter::SendUserDataSettingPack();
    EXPECT_EQ(Pack("ROOT14|DATA|UserID"), "admin");
    EXPECT_EQ(Pack("ROOT14|DATA|Password"), "804719");
    EXPECT_EQ(Pack("ROOT14|DATA|Level"), "2");
    accounts.Add("op1", "pass1");
    accounts.Add("op2", "");
    accounts.Add("op3", "pass3");
    SetUIParameter::SendUserDataSettingPack();
    EXPECT_EQ(Pack("ROOT14|DATA|UserID"), "admin;op1;op2;op3");
    EXPECT_EQ(Pack("ROOT14|DATA|Password"), "804719;pass1;;pass3");
    EXPECT_EQ(Pack("ROOT14|DATA|Level"), "2;1;1;1");
    struct stat st;
    ASSERT_EQ(::stat(host::Resolve(function::SET_DMS_FILE_FP).c_str(), &st), 0);
    // The pack holds passwords in plain text, so its permission bits must allow its owner alone to
    // read and write it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  });
}

// One exchange: the rows before it, the three received lists joined by semicolons, the rows
// expected after it in insertion order, and the number of entries turned down.
struct UserCase {
  const char* name;
  Rows before;
  std::string ids, passwords, deletes;
  Rows after;
  int refusals;  // "refused" lines on standard error
};

// An ID with a password is added if absent, an ID in the delete list is removed if present, and an
// ID in both lists gets the new password if present. In "mixed", op1 and op3 are added, op4 is
// deleted and op2 is changed, so op2 ends up last. Passwords need 4 to 16 characters and no "-",
// which turns down four of the six in "password rule". Reserved IDs such as "Admin" are refused
// whatever their case, while operator IDs match by exact case.
TEST(DmsUserData, AddChangeAndDeleteLists) {
  const std::vector<UserCase> cases = {
      {"add absent only", {"op3=old"}, "op3;op4", "new3pw;new4pw", "", {"op3=old", "op4=new4pw"}, 0},
      {"delete present only", {"op1=a", "op2=b"}, "", "", "op1;op9", {"op2=b"}, 0},
      {"in both: new password", {"op1=old"}, "op1", "newpw1", "op1", {"op1=newpw1"}, 0},
      {"in both but absent: nothing", {}, "op1", "newpw1", "op1", {}, 0},
      {"mixed", {"op2=b0", "op4=d0"}, "op1;op2;op3", "pwaa;pwbb;pwcc", "op2;op4", {"op1=pwaa", "op3=pwcc", "op2=pwbb"},
       0},
      {"case and prefix", {"op1=a", "op10=b"}, "", "", "OP1;op", {"op1=a", "op10=b"}, 0},
      {"exact match deletes", {"op1=a", "op10=b", "OP1=c"}, "", "", "op1", {"op10=b", "OP1=c"}, 0},
      // A password list shorter than the ID list leaves the last IDs without
      // a password: those accounts are refused, the others stored.
      {"empty entries dropped before positions", {}, "op1;;op2;", ";pw1x", "", {"op1=pw1x"}, 1},
      {"passwords short of the IDs", {}, "opa;opb", "pw1234", "", {"opa=pw1234"}, 1},
      {"password rule", {}, "opc;opd;ope;opf;opg;oph", "x;pw1;pass-wd;abcdefghijklmnopq;abcd;abcdefghijklmnop", "",
       {"opg=abcd", "oph=abcdefghijklmnop"}, 4},
      {"in both, bad password: the old account stays", {"op1=oldpw1"}, "op1", "pw1", "op1", {"op1=oldpw1"}, 1},
      {"refused IDs", {}, "Admin;a b;abcdefghijklmnopq;ok1;service", "xxxx;yyyy;zzzz;wwww;vvvv", "", {"ok1=wwww"}, 4},
      {"refused in both lists", {"op1=a"}, "DEMO", "xxxx", "DEMO;op1", {}, 1},
      {"level ignored", {}, "op7", "pass7", "", {"op7=pass7"}, 0},
  };
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.name);
    Case([&](const TempRoot& root) {
      Accounts accounts;
      for (const std::string& row : c.before) {
        // The row is cut at its first "=", so "op1=a" gives the ID "op1" and the password "a".
        const size_t eq = row.find('=');
        accounts.Add(row.substr(0, eq), row.substr(eq + 1));
      }
      std::string doc = UserSection(c.ids, c.passwords, c.deletes);
      // UserSection has no level argument, so this case builds its section by hand. The sender's
      // Level of 2 must not stop the account from being stored.
      if (std::string(c.name) == "level ignored") doc = Command("252", Section(1, "38", El("UserID", "op7") + El("Password", "pass7") + El("Level", "2")));
      // Capturing starts after the accounts are set up, so the count covers what the received
      // document caused and nothing from the preparation.
      testing::internal::CaptureStderr();
      Receive(root, doc);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(accounts.Rows(), c.after);
      int refusals = 0;
      // Counts the word over the whole captured text, one step past the last hit each time, so two
      // refusals on one line would count as two.
      for (size_t at = err.find("refused"); at != std::string::npos; at = err.find("refused", at + 1)) ++refusals;
      EXPECT_EQ(refusals, c.refusals) << err;
      // No password reaches the log, and none stays staged.
      EXPECT_EQ(err.find("pw1"), std::string::npos);
      EXPECT_EQ(OnDisk(xmlfile::kTempData, "SecurityDB|Password"), "");
      // The administrator's account is never touched.
      EXPECT_EQ(Saved("Security|Login|SysPassword"), "804719");
    });
  }
}

// The first pair has 201 entries, u0 to u200. The second has two IDs, one of them 500 characters
// long. After either the account table must still be empty.
TEST(DmsUserData, ListsOverTheirLimitsAreRefusedWhole) {
  std::string many, pws;
  for (int i = 0; i < 201; ++i) {
    many += "u" + std::to_string(i) + ";";
    pws += "p;";
  }
  std::string longIds = "op1;" + std::string(500, 'x');
  for (const auto& lists : {std::make_pair(many, pws), std::make_pair(longIds, std::string("a;b"))}) {
    Case([&](const TempRoot& root) {
      Accounts accounts;
      Receive(root, UserSection(lists.first, lists.second, ""));
      EXPECT_EQ(accounts.Rows(), Rows());
    });
  }
}

// A new password that cannot be staged keeps the old account.
TEST(DmsUserData, FailedChangeKeepsTheOldRow) {
  Case([](const TempRoot& root) {
    Accounts accounts;
    accounts.Add("op1", "old");
    // The byte 0x01 is not a character that XML 1.0 allows. The ID is in both lists, so this is a
    // password change, and deleting the old row before the new password is known to be usable
    // would lose the account.
    Receive(root, UserSection("op1", "bad\x01text", "op1"));
    EXPECT_EQ(accounts.Rows(), Rows({"op1=old"}));
  });
}

// The store failing under the exchange, by its fault points: nothing is
// taken as done. A write that fails leaves every account as it was (an add,
// a delete of every operator at once, a new password); a read that fails
// adds, deletes and changes nothing it could not look up; and the account
// pack is not rewritten as if there were no operators.
TEST(DmsUserData, AStoreThatFailsLeavesEveryAccountAsItWas) {
  // The point names the operation made to fail, and the lists are those of the user section. All
  // six cases must end with the same two accounts they began with.
  struct FailCase {
    const char* name;
    const char* point;
    std::string ids, passwords, deletes;
  };
  const std::vector<FailCase> cases = {
      {"add, not written", "record-write", "op3", "pass3", ""},
      {"delete all, not written", "record-write", "", "", "op1;op2"},
      {"new password, not written", "record-write", "op1", "newpw1", "op1"},
      {"add, not looked up", "record-read", "op3", "pass3", ""},
      {"delete all, not looked up", "record-read", "", "", "op1;op2"},
      {"new password, not looked up", "record-read", "op1", "newpw1", "op1"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    Case([&](const TempRoot& root) {
      Accounts accounts;
      accounts.Add("op1", "pass1");
      accounts.Add("op2", "pass2");
      // A good pack is written before the fault is set, so the last check can tell a pack left
      // alone from one rewritten without the operators.
      SetUIParameter::SendUserDataSettingPack();
      ASSERT_EQ(Pack("ROOT14|DATA|UserID"), "admin;op1;op2");
      testing::internal::CaptureStderr();
      // The fault is set after the accounts and the first pack are made, and cleared before Rows()
      // runs, because that query reads the same store and would fail too.
      host::fault::Arm(c.point, 1, 1000);
      Receive(root, UserSection(c.ids, c.passwords, c.deletes));
      // Asks for a rebuild of the pack while the store still fails. With reads failing the table
      // must not be taken for empty, which would leave only "admin" in the list.
      SetUIParameter::SendUserDataSettingPack();
      host::fault::Clear();
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(accounts.Rows(), Rows({"op1=pass1", "op2=pass2"}));
      EXPECT_NE(err.find("data manager: operator"), std::string::npos) << err;
      // The log must say that something failed, yet show neither the stored passwords nor those
      // received.
      for (const char* secret : {"pass1", "pass2", "pass3", "newpw1"}) EXPECT_EQ(err.find(secret), std::string::npos);
      EXPECT_EQ(Pack("ROOT14|DATA|UserID"), "admin;op1;op2");
      EXPECT_EQ(OnDisk(xmlfile::kTempData, "SecurityDB|Password"), "");
    });
  }
}

// ---------------------------------------------------------------------------
// Dispatcher

TEST(DmsDispatch, SystemIdQueryRebuildsItsPackAndNamesItForSending) {
  Case([](const TempRoot& root) {
    PresetSetup({{"SystemInfor|SystemID", "Q73-000042"}});
    // The recorder is created before the command is received, so the reply cannot pass unrecorded.
    MessageRecorder rec{300};
    Receive(root, Command("253"));
    ASSERT_TRUE(rec.WaitCount(1));
    EXPECT_STREQ(rec.Payloads()[0].c_str(), function::GET_SystemID_FILE_FP);
    // The message carries the path with its closing zero byte, so the size is one more than
    // strlen. The receiver can then use the payload as a C string.
    EXPECT_EQ(rec.Payloads()[0].size(), std::strlen(function::GET_SystemID_FILE_FP) + 1);
    EXPECT_EQ(OnDisk(function::GET_SystemID_FILE_FP, "ROOT1|DATA|ControlID"), "Q73-000042");
  });
}

TEST(DmsDispatch, SettingCommandsAndUnknownCodesReplyNothing) {
  // The four are the setting command, a zero, a text that is no number, and a code that is used
  // inside sections but not as a command.
  for (const char* code : {"252", "0", "abc", "26"}) {
    SCOPED_TRACE(code);
    Case([&](const TempRoot& root) {
      MessageRecorder rec{171, 287, 300};
      Receive(root, Command(code));
      // Shows that nothing happens by waiting 100 ms for a message and expecting the wait to fail.
      // The recorder listens to the ids of all the replies that the tests in this file expect.
      EXPECT_FALSE(quvo_test::WaitFor([&] { return rec.Count() > 0; }, 100)) << rec.Joined();
    });
  }
}

// A document without a parseable command counts as a setting command.
TEST(DmsDispatch, UnreadableDocumentChangesNothing) {
  Case([](const TempRoot& root) {
    MessageRecorder rec{300};
    // The closing ROOT tag is missing, so the text does not parse, and the 253 inside it must not
    // be acted on. The empty ControlID shows that the pack was not rebuilt.
    Receive(root, "<ROOT><HDR><Command>253</Command></HDR>");
    EXPECT_FALSE(quvo_test::WaitFor([&] { return rec.Count() > 0; }, 100));
    EXPECT_EQ(OnDisk(function::GET_SystemID_FILE_FP, "ROOT1|DATA|ControlID"), "");
  });
}

// Sections ROOT1 and ROOT3 only: each applied exactly once (each refusal
// logs one line); ROOT10 to ROOT19 are other sections, not ROOT1's.
TEST(DmsDispatch, EachPresentSectionIsAppliedOnce) {
  Case([](const TempRoot& root) {
    Accounts accounts;
    const std::string doc =
        Command("252", Section(1, "38", El("UserID", "a b;op1") + El("Password", "xxxx;pass1")) +
                           Section(3, "38", El("UserID", "Admin;op3") + El("Password", "yyyy;pass3")) +
                           Section(13, "22", El("pH", "7.1-7.2")) + Section(25, "34", El("QCLockout", "1")));
    testing::internal::CaptureStderr();
    Receive(root, doc);
    const std::string err = testing::internal::GetCapturedStderr();
    int refusals = 0;
    for (size_t at = err.find("refused"); at != std::string::npos; at = err.find("refused", at + 1)) ++refusals;
    EXPECT_EQ(refusals, 2) << err;
    EXPECT_EQ(accounts.Rows(), Rows({"op1=pass1", "op3=pass3"}));
    // A bare 22 and a section past ROOT24 change nothing.
    EXPECT_EQ(Saved("ReferenceRanges|pH|Range1|RefLow"), OnDisk("/home/quvo/etc/SysSetup.xml", "ReferenceRanges|pH|Range1|RefLow"));
    EXPECT_EQ(Saved("LiquidLockout|EnableLock"), "0");
  });
}

// 254: every pack from the saved settings and the state, nothing dropped.
TEST(DmsDispatch, AllPacksQueryWritesSixteenSectionsFromTheSavedSettings) {
  Case([](const TempRoot& root) {
    // The presets give most packs a value other than the usual zero or empty text, so a section
    // filled from the wrong key or left at its template shows up in the checks.
    PresetSetup({{"SystemInfor|SystemID", "Q73-7"},
                 {"ReferenceRanges|Glu|Range3|RefLow", "3.9"},
                 {"ReferenceRanges|Glu|Range3|RefHigh", "6.1"},
                 {"CorrelationFactors|Na|Slope", "1.02"},
                 {"CorrelationFactors|Na|Offset", "-0.5"},
                 {"PatientInforSelect|AnimalType", "1"},
                 {"Printer|AutoPrint", "1"},
                 {"Printer|CalculatePrint|mOsm", "0"},
                 {"LiquidLockout|EnableLock", "1"},
                 {"CalibrateFailSetup|K", "1"}},
                {{"Unit|Glu", 1}, {"Unit|tHb", 1}});
    PresetState({{"CalibrationInformation|RemainDaysOpen", "1441"},
                 {"CalibrationInformation|RemainTimesOpen", "37"},
                 {"Environment|AnalogBoard|Temperature", "37.1"},
                 {"Environment|AnalogBoard|Pressure", "760"},
                 {"BoardVersion|MainBoard|SoftWare", "M1.2"},
                 {"QCStatus|K|status", "2"},
                 {"SimulatorResult|Result", "1"},
                 {"SimulatorResult|Ca", "3"},
                 {"SystemStatus|Status", "4"}});
    Accounts accounts;
    accounts.Add("op1", "p1");
    // An unsaved change is not what the packs report.
    YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue("Printer|AutoPrint", "0");
    MessageRecorder rec{300};
    testing::internal::CaptureStderr();
    Receive(root, Command("254"));
    SetUIParameter::SendSystemIDPack();
    const std::string err = testing::internal::GetCapturedStderr();
    // The log must not speak of dropped entries.
    EXPECT_EQ(err.find("dropped"), std::string::npos) << err;
    ASSERT_TRUE(rec.WaitCount(1));
    EXPECT_STREQ(rec.Payloads()[0].c_str(), function::SET_DMS_FILE_FP);

    // Sections ROOT1 and ROOT3 carry the reference sets of the same number, each pair of limits
    // joined by "-".
    EXPECT_EQ(Pack("ROOT3|DATA|Glu"), "3.9-6.1");
    EXPECT_EQ(Pack("ROOT1|DATA|pH"), Saved("ReferenceRanges|pH|Range1|RefLow") + "-" + Saved("ReferenceRanges|pH|Range1|RefHigh"));
    // The units travel in groups, not by name: Group4 follows the Glu option and Group9 the tHb
    // option, both preset to 1, while Group1 was not preset and reads 0.
    EXPECT_EQ(Pack("ROOT7|DATA|Group4"), "1");
    EXPECT_EQ(Pack("ROOT7|DATA|Group9"), "1");
    EXPECT_EQ(Pack("ROOT7|DATA|Group1"), "0");
    EXPECT_EQ(Pack("ROOT8|DATA|Na"), "1.02;-0.5");
    // The correlation section has no TCO2 element, although TCO2 is one of the 13 names in
    // kParams.
    EXPECT_EQ(Pack("ROOT8|DATA|TCO2"), "<missing>");
    EXPECT_EQ(Pack("ROOT9|DATA|AnimalType"), "1");
    EXPECT_EQ(Pack("ROOT10|DATA|AutoPrint"), "1");
    EXPECT_EQ(Pack("ROOT11|DATA|mOsm"), "0");
    EXPECT_EQ(Pack("ROOT11|DATA|tHbest"), "1");
    EXPECT_EQ(Pack("ROOT12|DATA|QCLockout"), "1");
    EXPECT_EQ(Pack("ROOT13|DATA|K"), "1");
    EXPECT_EQ(Pack("ROOT14|DATA|UserID"), "admin;op1");
    EXPECT_EQ(Pack("ROOT15|DATA|Present"), "1");
    // 1441 minutes is one minute more than a day of 1440, and a started day counts as a whole one,
    // giving 2.
    EXPECT_EQ(Pack("ROOT15|DATA|Day"), "2");
    EXPECT_EQ(Pack("ROOT15|DATA|Times"), "37");
    EXPECT_EQ(Pack("ROOT16|DATA|Temperature"), "37.1");
    EXPECT_EQ(Pack("ROOT16|DATA|Pressure"), "760");
    // Two sections carry the same QC states, so they are compared name by name; K is then checked
    // to have its preset value, since two equally empty sections would also match.
    for (const char* p : kParams) EXPECT_EQ(Pack(std::string("ROOT17|DATA|") + p), Pack(std::string("ROOT18|DATA|") + p));
    EXPECT_EQ(Pack("ROOT17|DATA|K"), "2");
    EXPECT_EQ(Pack("ROOT19|DATA|Main"), "M1.2");
    EXPECT_EQ(Pack("ROOT19|DATA|Analog"), OnDisk(xmlfile::kSampleData, "BoardVersion|AnalogBoard|SoftWare"));
    EXPECT_EQ(Pack("ROOT19|DATA|ControlID"), "Q73-7");
    // The pack file of its own and the version section must give the same system ID.
    EXPECT_EQ(OnDisk(function::GET_SystemID_FILE_FP, "ROOT1|DATA|ControlID"), "Q73-7");
    EXPECT_EQ(Pack("ROOT20|DATA|Valve"), OnDisk(xmlfile::kSampleData, "InstructureCheck|Valve"));
    EXPECT_EQ(Pack("ROOT21|DATA|Result"), "1");
    EXPECT_EQ(Pack("ROOT21|DATA|Ca"), "3");
    EXPECT_EQ(Pack("ROOT22|DATA|Status"), "4");
  });
}

// ---------------------------------------------------------------------------
// Connect-time announcement

TEST(DmsAnnouncement, CopiesAtMostOneHundredFiftyBytesThenRebuildsTheSystemIdPack) {
  Case([](const TempRoot& root) {
    PresetSetup({{"SystemInfor|SystemID", "Q73-9"}});
    // The factory template is copied whole and announces the system ID.
    const std::string factory = root.Read(function::GET_TEMP_FILE_FP);
    // The template has to fit within the 150 bytes, or the comparison with the whole file below
    // could not hold.
    ASSERT_LE(factory.size(), 150u);
    MessageRecorder rec{300};
    // Puts the template in the place of a received command and prepares the system ID pack, so
    // that the next call replies as if the server had asked for it.
    SetUIParameter::UpdateXMLFunction();
    SetUIParameter::SendCMDFromInstrumentPro();
    EXPECT_EQ(root.Read(function::SET_INS_FILE_FP), factory);
    EXPECT_EQ(OnDisk(function::GET_SystemID_FILE_FP, "ROOT1|DATA|ControlID"), "Q73-9");
    ASSERT_TRUE(rec.WaitCount(1));
    EXPECT_STREQ(rec.Payloads()[0].c_str(), function::GET_SystemID_FILE_FP);
    std::string big(200, 'x');
    // The repeating alphabet makes a copy that starts at a wrong place visible, which 200 equal
    // letters would not. Of the 200 bytes the first 150 must arrive.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    root.Write(function::GET_TEMP_FILE_FP, big);
    SetUIParameter::UpdateXMLFunction();
    EXPECT_EQ(root.Read(function::SET_INS_FILE_FP), big.substr(0, 150));
  });
}

TEST(DmsAnnouncement, WithoutTemplateTheDocumentIsEmptiedAndNoPackRebuilt) {
  Case([](const TempRoot& root) {
    PresetSetup({{"SystemInfor|SystemID", "Q73-9"}});
    // With the template gone the command document must end up empty, not keep its earlier content,
    // so that no old command is answered. No message is sent and the ControlID stays empty.
    host::Unlink(function::GET_TEMP_FILE_FP);
    MessageRecorder rec{300};
    SetUIParameter::UpdateXMLFunction();
    SetUIParameter::SendCMDFromInstrumentPro();
    EXPECT_EQ(root.Read(function::SET_INS_FILE_FP), "");
    EXPECT_EQ(OnDisk(function::GET_SystemID_FILE_FP, "ROOT1|DATA|ControlID"), "");
    EXPECT_FALSE(quvo_test::WaitFor([&] { return rec.Count() > 0; }, 100));
  });
}

// ---------------------------------------------------------------------------
// Automatic transmission

class ProficiencyStub : public database::ProficiencyDatabase {
 public:
  std::vector<std::string> keys;
  int data_export(std::string key, int) override {
    keys.push_back(key);
    return 0;
  }
};

TEST(DmsAutoTransmit, CopiesTypeAndModeSetsTheBitAndAsksForAllRecords) {
  Case([](const TempRoot& root) {
    // The state and the network flags are set before the command, since the command acts
    // differently while a transmission is running.
    PresetState({{"Accession|AutoUpdateBit", "1"}});
    NetConfig::Net_Auto_Transmit = 0;
    NetConfig::Net_DMS_Auto_Status = 0;
    MessageRecorder rec{171, 287, 300};
    Receive(root, Command("10", "<DATA><Type>5</Type><Mode>1</Mode></DATA>"));
    ASSERT_TRUE(rec.WaitCount(2));
    EXPECT_EQ(rec.Ids(), std::vector<int>({171, 287}));
    // The length 6 takes in the zero byte that ends the five characters of "0,ALL", as the payload
    // is sent as a C string.
    EXPECT_EQ(rec.Payloads()[1], std::string("0,ALL", 6));
    EXPECT_EQ(OnDisk(xmlfile::kSampleReportAuto, "ROOT|DATA|Type"), "5");
    EXPECT_EQ(OnDisk(xmlfile::kSampleReportAuto, "ROOT|DATA|Mode"), "1");
    EXPECT_EQ(OnDisk(xmlfile::kSampleData, "Accession|AutoUpdateBit"), "1");
    EXPECT_EQ(NetConfig::Net_DMS_Auto_Status, 1);
    // The network thread then exports the store the server's type names.
    ProficiencyStub proficiency;
    // The stub must be in place before the export, which finds its store through this static
    // pointer. It is cleared at the end so as not to point at a destroyed object.
    ui::DatabaseUI::PCPD = &proficiency;
    NetThread thread;
    thread.DataSendToDM(rec.Payloads()[1].c_str(), 2);
    EXPECT_EQ(proficiency.keys, std::vector<std::string>({"ALL"}));
    // The bit was 1 while the request was waiting; the export puts it back to 0.
    EXPECT_EQ(OnDisk(xmlfile::kSampleData, "Accession|AutoUpdateBit"), "0");
    ui::DatabaseUI::PCPD = nullptr;
  });
}

TEST(DmsAutoTransmit, MissingTypeAndModeAreStoredAsZero) {
  Case([](const TempRoot& root) {
    // The file starts with 3 and 2, so the zeros below prove that both values were written and not
    // merely left alone.
    root.Write(xmlfile::kSampleReportAuto, "<?xml version=\"1.0\" ?>\n<ROOT><DATA><Type>3</Type><Mode>2</Mode></DATA></ROOT>\n");
    NetConfig::Net_Auto_Transmit = 0;
    Receive(root, Command("10"));
    EXPECT_EQ(OnDisk(xmlfile::kSampleReportAuto, "ROOT|DATA|Type"), "0");
    EXPECT_EQ(OnDisk(xmlfile::kSampleReportAuto, "ROOT|DATA|Mode"), "0");
  });
}

TEST(DmsAutoTransmit, WhileATransmissionRunsOnlyTheBitChanges) {
  Case([](const TempRoot& root) {
    PresetState({{"Accession|AutoUpdateBit", "1"}});
    NetConfig::Net_Auto_Transmit = 1;
    NetConfig::Net_DMS_Auto_Status = 0;
    MessageRecorder rec{171, 287, 300};
    // The command asks for type 5, but with a transmission running the request is not stored, no
    // message is sent and the status stays 0. Clearing the bit is the one visible effect.
    Receive(root, Command("10", "<DATA><Type>5</Type><Mode>1</Mode></DATA>"));
    EXPECT_FALSE(quvo_test::WaitFor([&] { return rec.Count() > 0; }, 100));
    EXPECT_EQ(OnDisk(xmlfile::kSampleData, "Accession|AutoUpdateBit"), "0");
    EXPECT_EQ(OnDisk(xmlfile::kSampleReportAuto, "ROOT|DATA|Type"), "0");
    EXPECT_EQ(NetConfig::Net_DMS_Auto_Status, 0);
    NetConfig::Net_Auto_Transmit = 0;
  });
}

TEST(DmsAutoTransmit, StateWithoutTheBitStops) {
  Case([](const TempRoot& root) {
    // The state document is valid but empty, so the bit cannot be read, and the command must end
    // without sending either message.
    root.Write(xmlfile::kSampleData, "<?xml version=\"1.0\" ?>\n<SampleData></SampleData>\n");
    NetConfig::Net_Auto_Transmit = 0;
    MessageRecorder rec{171, 287};
    Receive(root, Command("10", "<DATA><Type>5</Type><Mode>1</Mode></DATA>"));
    EXPECT_FALSE(quvo_test::WaitFor([&] { return rec.Count() > 0; }, 100));
  });
}

// ---------------------------------------------------------------------------
// Reference ranges and units

std::string RangeKey(const char* p, int n, const char* limit) {
  return std::string("ReferenceRanges|") + p + "|Range" + std::to_string(n) + "|" + limit;
}

TEST(DmsRanges, ReceivedSetStoresPositiveLimitsAndChoosesTheSet) {
  Case([](const TempRoot& root) {
    // The Na limits are noted before the command, because "5-0" has one usable half and must still
    // leave both untouched.
    const std::string before = OnDisk(xmlfile::kSysSetup, RangeKey("Na", 5, "RefLow")) + "/" +
                               OnDisk(xmlfile::kSysSetup, RangeKey("Na", 5, "RefHigh"));
    // A pair is stored when both halves are above zero, so "5-0" and "0-5" are skipped. The halves
    // are not put in order: "8-5" is stored as low 8 and high 5. A leading "-" is not taken as a
    // sign, so "-7.31-7.45" gives 7.31 and 7.45.
    const std::string data = El("Glu", "3.9-6.1") + El("Na", "5-0") + El("K", "0-5") + El("Cl", "8-5") +
                             El("pH", "-7.31-7.45") + El("Ca", "5") + El("Lac", "0.5-2.000000000000000") +
                             El("Hct", "abc-40") + El("BUN", "2.5-8.9");
    Receive(root, Command("252", Section(2, "22_5", data)));
    EXPECT_EQ(Saved(RangeKey("Glu", 5, "RefLow")), "3.9");
    EXPECT_EQ(Saved(RangeKey("Glu", 5, "RefHigh")), "6.1");
    EXPECT_EQ(Saved(RangeKey("Na", 5, "RefLow")) + "/" + Saved(RangeKey("Na", 5, "RefHigh")), before);
    EXPECT_EQ(Saved(RangeKey("K", 5, "RefLow")), OnDisk("/home/quvo/etc/SysSetup.xml", RangeKey("K", 5, "RefLow")));
    EXPECT_EQ(Saved(RangeKey("Cl", 5, "RefLow")), "8");
    EXPECT_EQ(Saved(RangeKey("Cl", 5, "RefHigh")), "5");
    EXPECT_EQ(Saved(RangeKey("pH", 5, "RefLow")), "7.31");
    EXPECT_EQ(Saved(RangeKey("pH", 5, "RefHigh")), "7.45");
    // No "-", a text over 19 characters, a part that is no number: skipped.
    for (const char* p : {"Ca", "Lac", "Hct"})
      EXPECT_EQ(Saved(RangeKey(p, 5, "RefLow")), OnDisk("/home/quvo/etc/SysSetup.xml", RangeKey(p, 5, "RefLow"))) << p;
    EXPECT_EQ(Saved(RangeKey("BUN", 5, "RefHigh")), "8.9");
    // Only set 5 changed.
    EXPECT_EQ(Saved(RangeKey("Glu", 4, "RefLow")), OnDisk("/home/quvo/etc/SysSetup.xml", RangeKey("Glu", 4, "RefLow")));
    // The number after "22_" counts from 1 but the stored option from 0, so set 5 is option 4.
    EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, "ReferenceRanges|rangeselect"), 4);
  });
}

TEST(DmsRanges, OtherCodesChangeNothingButASkippedSetIsStillChosen) {
  for (const char* code : {"22_7", "22", "22_0", "22_12"}) {
    SCOPED_TRACE(code);
    Case([&](const TempRoot& root) {
      const std::string file = root.Read(xmlfile::kSysSetup);
      Receive(root, Command("252", Section(1, code, El("Glu", "3.9-6.1"))));
      // Comparing the whole file shows that neither a limit nor the chosen set changed for these
      // codes.
      EXPECT_EQ(root.Read(xmlfile::kSysSetup), file);
    });
  }
  Case([](const TempRoot& root) {
    // Both limits are zero, so no range is stored, yet set 2 becomes current as option 1: the
    // choice does not depend on a usable pair.
    Receive(root, Command("252", Section(1, "22_2", El("Glu", "0-0"))));
    EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, "ReferenceRanges|rangeselect"), 1);
  });
}

TEST(DmsUnits, EveryGroupIsWrittenMissingOnesAsZero) {
  const char* const grouped[] = {"pCO2", "pO2", "pO2A_a", "pCO2T", "pO2T", "pO2A_aT", "BarometricPressure",
                                 "Ca", "Ca74", "Temperature", "Glu", "Lac", "Hct", "Cre", "BUN", "RI", "RIT",
                                 "pO2FIO2", "pO2TFIO2", "pO2aA", "pO2aAT", "FIO2", "sO2est", "K", "Na", "Cl"};
  Case([&](const TempRoot& root) {
    std::vector<std::pair<std::string, int>> ones;
    // All these units start at option 1, so finding 0 afterwards proves that the groups absent
    // from the command were written and not just skipped.
    for (const char* u : grouped) ones.push_back({std::string("Unit|") + u, 1});
    PresetSetup({}, ones);
    // One group can drive several parameters: Group9 sets tHb and tHbest together.
    Receive(root, Command("252", Section(4, "24", El("Group9", "1"))));
    EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, "Unit|tHb"), 1);
    EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, "Unit|tHbest"), 1);
    for (const char* u : grouped) EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, std::string("Unit|") + u), 0) << u;
  });
  Case([&](const TempRoot& root) {
    // A positive number is stored as option 1 whatever its size, so the 9 sent for Group15 gives K
    // option 1. The negative number sent for Group3 leaves Temperature at 0.
    Receive(root, Command("252", Section(4, "24", El("Group15", "9") + El("Group1", "1") + El("Group3", "-2"))));
    EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, "Unit|K"), 1);
    for (const char* u : {"pCO2", "pO2", "pO2A_a", "pCO2T", "pO2T", "pO2A_aT", "BarometricPressure"})
      EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, std::string("Unit|") + u), 1) << u;
    EXPECT_EQ(OptionOnDisk(xmlfile::kSysSetup, "Unit|Temperature"), 0);
  });
}

TEST(DmsCorrelation, ReaderStoresSlopeAndOffsetAsText) {
  Case([](const TempRoot& root) {
    // The reader is called directly here, since the dispatcher does not lead to it. It takes its
    // section from root_num_cfg and its data from the SetInstrumentData singleton, so both must be
    // set first. "1.05;-2.5" is split at the semicolon, and "junk", which has none, leaves K as it
    // was.
    root.Write(function::SET_INS_FILE_FP, Command("252", Section(8, "26", El("Na", "1.05;-2.5") + El("K", "junk"))));
    YOZ::CYozSingleton<SetInstrumentData>::Instance()->LoadFromOtherFile(function::SET_INS_FILE_FP);
    function::root_num_cfg = "ROOT8";
    SetUIParameter::CorrelationSettingPackage();
    EXPECT_EQ(Saved("CorrelationFactors|Na|Slope"), "1.05");
    EXPECT_EQ(Saved("CorrelationFactors|Na|Offset"), "-2.5");
    EXPECT_EQ(Saved("CorrelationFactors|K|Slope"), OnDisk("/home/quvo/etc/SysSetup.xml", "CorrelationFactors|K|Slope"));
    // Code 26 reaches no reader.
    Receive(root, Command("252", Section(8, "26", El("Na", "9;9"))));
    EXPECT_EQ(Saved("CorrelationFactors|Na|Slope"), "1.05");
  });
}

// ---------------------------------------------------------------------------
// Option packs

TEST(DmsOptions, PatientFieldsDeriveTheFirstTabFlag) {
  const char* const fields[27] = {"PatientID", "OperatorID", "SampleID", "Sex", "Temperature", "FIO2", "RQ",
                                  "tHb", "MCHC", "AnimalType", "DateOfBirth", "HbType", "PunctureSite", "Bypass",
                                  "O2Mode", "IERatio", "MVol", "LiterFlow", "TVol", "PS", "Pplat", "PEEP",
                                  "Rate", "CPAP", "BiLevelPressure", "PIP", "VentMode"};
  for (int dob : {1, 0}) {
    Case([&](const TempRoot& root) {
      std::string data;
      // The first 11 fields, up to DateOfBirth at index 10, are sent as 1 and the rest as 0.
      // Info1All must then be 1 although the later fields are off, and must fall to 0 when
      // DateOfBirth alone is 0.
      for (int i = 0; i < 27; ++i) data += El(fields[i], i < 11 ? (i == 10 ? std::to_string(dob) : "1") : "0");
      Receive(root, Command("252", Section(9, "28", data)));
      EXPECT_EQ(Saved("PatientInforSelect|Info1All"), dob == 1 ? "1" : "0");
      EXPECT_EQ(Saved("PatientInforSelect|DateOfBirth"), std::to_string(dob));
      EXPECT_EQ(Saved("PatientInforSelect|VentMode"), "0");
    });
  }
}

TEST(DmsOptions, EveryEntryIsStoredAsReceivedAndFlagsNeedExactOnes) {
  const char* const calc[24] = {"tHbest", "cH", "HCO3act", "HCO3std", "BEecf", "BEB", "BBB", "ctCO2",
                                "sO2est", "pO2A_a", "pO2aA", "RI", "pO2FIO2", "Ca74", "AnGap", "pHT",
                                "cHT", "pCO2T", "pO2T", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2", "mOsm"};
  Case([&](const TempRoot& root) {
    std::string cal, calcAll, calcTwo;
    for (const char* p : kParams) cal += El(p, "1");
    for (int i = 0; i < 24; ++i) {
      // One list is all ones; the other differs in BEB at index 5, sent as 2. The 2 is stored as
      // it came, but it is not a 1, so SelectAll falls to 0.
      calcAll += El(calc[i], "1");
      calcTwo += El(calc[i], i == 5 ? "2" : "1");
    }
    // The flags take the number at the start of the text: "1abc" counts as 1 and "x" as 0.
    // AutoPrint is not sent at all and is stored as 0.
    Receive(root, Command("252", Section(1, "36", cal) + Section(2, "32", calcAll) + Section(3, "34", El("QCLockout", "1abc")) +
                                     Section(4, "30", El("ThermoPrinter", "1") + El("USBPrinter", "1") + El("PatientReport", "x"))));
    EXPECT_EQ(Saved("CalibrateFailSetup|SelectAll"), "1");
    EXPECT_EQ(Saved("CalibrateFailSetup|TCO2"), "1");
    EXPECT_EQ(Saved("Printer|CalculatePrint|SelectAll"), "1");
    EXPECT_EQ(Saved("LiquidLockout|EnableLock"), "1");
    EXPECT_EQ(Saved("Printer|ThermoPrinter"), "1");
    EXPECT_EQ(Saved("Printer|USBPrinter"), "1");
    EXPECT_EQ(Saved("Printer|AutoPrint"), "0");
    EXPECT_EQ(Saved("Printer|PatientReport"), "0");
    // The second command shows that SelectAll and the lockout are worked out again and can go back
    // from 1 to 0.
    Receive(root, Command("252", Section(2, "32", calcTwo) + Section(3, "34", El("QCLockout", "0"))));
    EXPECT_EQ(Saved("Printer|CalculatePrint|BEB"), "2");
    EXPECT_EQ(Saved("Printer|CalculatePrint|SelectAll"), "0");
    EXPECT_EQ(Saved("LiquidLockout|EnableLock"), "0");
  });
}

// ---------------------------------------------------------------------------
// Status packs

TEST(DmsStatus, CalibrantPackDaysAndUses) {
  // Minutes become days of 1440, rounded up: 1441 gives 2 and 2881 gives 3, while 4320 is exactly
  // 3 days and stays 3. With the abnormal flag set, day, times and present are all 0, however much
  // is left.
  struct Row {
    const char* minutes;
    const char* abnormal;
    const char* day;
    const char* times;
    const char* present;
  } rows[] = {{"1441", "0", "2", "12", "1"}, {"4320", "0", "3", "12", "1"}, {"2881", "0", "3", "12", "1"},
              {"4320", "1", "0", "0", "0"}};
  for (const Row& r : rows) {
    Case([&](const TempRoot&) {
      PresetState({{"CalibrationInformation|RemainDaysOpen", r.minutes},
                   {"CalibrationInformation|RemainTimesOpen", "12"},
                   {"CaliOutAbnormal", r.abnormal}});
      SetUIParameter::SendCaliChangeStatusPack();
      EXPECT_EQ(Pack("ROOT15|DATA|Day"), r.day) << r.minutes;
      EXPECT_EQ(Pack("ROOT15|DATA|Times"), r.times);
      EXPECT_EQ(Pack("ROOT15|DATA|Present"), r.present);
    });
  }
}

TEST(DmsStatus, MissingStateKeysGiveEmptyTextsAndZeros) {
  Case([](const TempRoot& root) {
    root.Write(xmlfile::kSampleData, "<?xml version=\"1.0\" ?>\n<SampleData></SampleData>\n");
    // The pack starts with old values, so a missing state key that was merely skipped would leave
    // "old" or 5 in place and be noticed. Version texts must become empty and check results 0.
    root.Write(function::SET_DMS_FILE_FP,
               "<?xml version=\"1.0\" ?>\n<ROOT><ROOT19><DATA><Main>old</Main><Analog>old</Analog><Power>old</Power>"
               "<ControlID>old</ControlID></DATA></ROOT19><ROOT20><DATA><Valve>5</Valve><Pump>5</Pump></DATA></ROOT20></ROOT>\n");
    SetUIParameter::SendInstrumentVersionPack();
    SetUIParameter::SendStructureSelfCheckPack();
    EXPECT_EQ(Pack("ROOT19|DATA|Main"), "");
    EXPECT_EQ(Pack("ROOT19|DATA|Power"), "");
    EXPECT_EQ(Pack("ROOT20|DATA|Valve"), "0");
    EXPECT_EQ(Pack("ROOT20|DATA|Pump"), "0");
  });
}

// ---------------------------------------------------------------------------
// Through the server stand-in: a document pushed on the kept-open link.

class LinkThread : public NetThread {
 public:
  using NetThread::_KeepLink;
  using NetThread::_ReceivePoll;
  using NetThread::_SendFile;
  // The handler takes a char pointer that is not const, so the const is cast away; the text lets a
  // test play a server reply without the socket.
  int Feed(const std::string& text) { return ReceiveHandleEvent(const_cast<char*>(text.c_str())); }
};

// Both timer hooks are replaced by this empty function, so no transfer timer is started during the
// test.
void NoTimer() {}

TEST(DmsLink, PushedQueriesAreAnsweredAndSettingCommandsOnlyAcknowledged) {
  Case([](const TempRoot& root) {
    socket_connect_attribute = -1;
    NetThread::SetTransferTimer(NoTimer, NoTimer);
    DmServer server(DmServer::kPassive);
    net_test::WriteSetup(root, net_test::SetupDoc(net_test::Comms(0, 1, 0), net_test::LoopbackServer(server.Port()),
                                                  "<SystemInfor><SystemID>Q73-LINK</SystemID></SystemInfor>"
                                                  "<LiquidLockout><EnableLock>0</EnableLock></LiquidLockout>"));
    MessageRecorder rec{300};
    LinkThread thread;
    thread._KeepLink();
    // The first bytes on the new connection are three blanks, so waiting for them tells that the
    // link is up.
    ASSERT_TRUE(server.Wait([&] { return server.Received(0).find("   ") == 0; })) << server.Received(0);
    // The connection announced itself: 253 from the template.
    ASSERT_TRUE(rec.WaitCount(1));
    EXPECT_STREQ(rec.Payloads()[0].c_str(), function::GET_SystemID_FILE_FP);
    rec.Clear();
    // Sends a document the way the server does. First goes "UNCOMPRESSED" with the byte count
    // directly behind it, answered by START; then goes the document, answered by SUCCESS. The
    // waits in between matter: the document must not be sent before START has come, or both could
    // reach the receiver in one read. The return value is what the instrument sent during this
    // exchange, "STARTSUCCESS" when all went well.
    auto push = [&](const std::string& doc) {
      const size_t before = server.Received(0).size();
      EXPECT_TRUE(server.Push(0, "UNCOMPRESSED" + std::to_string(doc.size())));
      EXPECT_TRUE(server.Wait([&] { return server.Sent(0).size() > 0; }));
      thread._ReceivePoll();
      EXPECT_TRUE(server.Wait([&] { return server.Received(0).size() > before; }));
      const size_t mid = server.Received(0).size();
      EXPECT_TRUE(server.Push(0, doc));
      thread._ReceivePoll();
      EXPECT_TRUE(server.Wait([&] { return server.Received(0).size() > mid; }));
      return server.Received(0).substr(before);
    };
    EXPECT_EQ(push(Command("252", Section(1, "34", El("QCLockout", "1")))), "STARTSUCCESS");
    // The setting command is acknowledged on the link but puts no file up for sending.
    EXPECT_FALSE(quvo_test::WaitFor([&] { return rec.Count() > 0; }, 150));
    EXPECT_EQ(Saved("LiquidLockout|EnableLock"), "1");

    EXPECT_EQ(push(Command("253")), "STARTSUCCESS");
    ASSERT_TRUE(rec.WaitCount(1));
    const std::string pack = root.Read(function::GET_SystemID_FILE_FP);
    EXPECT_NE(pack.find("<ControlID>Q73-LINK</ControlID>"), std::string::npos);
    const size_t before = server.Received(0).size();
    // The other direction works in the same two steps: _SendFile announces just the size, and the
    // pack itself follows after the server's START, handed in here by Feed.
    thread._SendFile(rec.Payloads()[0].c_str());
    const std::string announce = "UNCOMPRESSED" + std::to_string(pack.size());
    // Data may arrive in pieces, so the test waits for the full expected length before it
    // compares.
    EXPECT_TRUE(server.Wait([&] { return server.Received(0).size() >= before + announce.size(); }));
    EXPECT_EQ(server.Received(0).substr(before), announce);
    thread.Feed("START");
    EXPECT_TRUE(server.Wait([&] { return server.Received(0).size() >= before + announce.size() + pack.size(); }));
    EXPECT_EQ(server.Received(0).substr(before + announce.size()), pack);
  });
}

// Every kind of document received over the link, then the whole root walked:
// no file that holds a password or key may be readable by anyone but its owner.
TEST(DmsLink, NoFileHoldingASecretIsReadableByOthers) {
  Case([](const TempRoot& root) {
    socket_connect_attribute = -1;
    NetThread::SetTransferTimer(NoTimer, NoTimer);
    DmServer server(DmServer::kPassive);
    // Four texts that are unlikely to occur by chance, so that a plain search of the files shows
    // where a password or key has been written. They cover the administrator, the wireless network
    // and two operators.
    const std::vector<std::string> secrets = {"Sys-Pw-5512", "Wifi-Key-8807", "OpPw7731", "OpPw9944"};
    PresetSetup({{"Net|DMIP|IP1", "127"}, {"Net|DMIP|IP2", "0"}, {"Net|DMIP|IP3", "0"}, {"Net|DMIP|IP4", "1"},
                 {"Net|DMIP|Port", std::to_string(server.Port())}, {"Security|Login|SysPassword", secrets[0]},
                 {"Net|ConnectWifi|psk", secrets[1]}, {"Net|WiFi|psk", secrets[1]}},
                {{"Communications|port", 0}, {"Communications|mode", 1}, {"Communications|format", 0}});
    Accounts accounts;
    MessageRecorder rec{300};
    LinkThread thread;
    thread._KeepLink();
    ASSERT_TRUE(server.Wait([&] { return server.Received(0).find("   ") == 0; })) << server.Received(0);
    // The same exchange as in the test before. The count of bytes already sent is noted first, so
    // that on later calls the wait is for the new announcement and not for an earlier one.
    auto push = [&](const std::string& doc) {
      const size_t before = server.Received(0).size();
      const size_t pushed = server.Sent(0).size();
      EXPECT_TRUE(server.Push(0, "UNCOMPRESSED" + std::to_string(doc.size())));
      EXPECT_TRUE(server.Wait([&] { return server.Sent(0).size() > pushed; }));
      thread._ReceivePoll();
      EXPECT_TRUE(server.Wait([&] { return server.Received(0).size() > before; }));
      const size_t mid = server.Received(0).size();
      EXPECT_TRUE(server.Push(0, doc));
      thread._ReceivePoll();
      EXPECT_TRUE(server.Wait([&] { return server.Received(0).size() > mid; }));
      return server.Received(0).substr(before);
    };
    // One document with a section of every kind the dispatcher knows, so that each reader has
    // saved its part before the files are searched.
    const std::string settings =
        Command("252", Section(1, "22_1", El("pH", "7.1-7.2")) + Section(2, "24", "") + Section(3, "28", "") +
                           Section(4, "30", "") + Section(5, "32", "") + Section(6, "34", El("QCLockout", "1")) +
                           Section(7, "36", "") +
                           Section(8, "38", El("UserID", "op1;op2") + El("Password", secrets[2] + ";" + secrets[3])));
    EXPECT_EQ(push(settings), "STARTSUCCESS");
    EXPECT_EQ(accounts.Rows(), Rows({"op1=" + secrets[2], "op2=" + secrets[3]}));
    // The two queries and the transmission command write their own files, among them the full pack
    // with the operators' passwords.
    for (const char* code : {"253", "254", "10"}) {
      SCOPED_TRACE(code);
      rec.Clear();
      EXPECT_EQ(push(Command(code)), "STARTSUCCESS");
    }
    // The last settings document stays on disk until the next one arrives.
    EXPECT_EQ(push(settings), "STARTSUCCESS");
    // Confirms that the pack does hold a password, as the search below would say nothing about a
    // pack without one.
    EXPECT_NE(Pack("ROOT14|DATA|Password").find(secrets[2]), std::string::npos);
    server.Stop();

    std::vector<std::string> exposed;
    int holders = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.host())) {
      struct stat st;
      // lstat does not follow links, so the mode is that of the entry itself; directories, links
      // and sockets are passed over.
      if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      std::ifstream in(e.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      bool holds = false;
      // The raw bytes are searched, not the parsed content, so the database file is covered as
      // well as the XML documents.
      for (const std::string& s : secrets) holds = holds || bytes.find(s) != std::string::npos;
      if (!holds) continue;
      ++holders;
      // The mask covers all rights of the group and of others, so a file that others may write or
      // execute is listed too, not just one they may read.
      if ((st.st_mode & 0077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        // The path is cut to the part below the temporary root and followed by the four octal
        // digits of the mode, so a failure names the file and its rights.
        exposed.push_back(e.path().string().substr(root.host().size()) + " " + mode);
      }
    }
    // The settings, the packs, the received document and the account store.
    EXPECT_GE(holders, 4);
    EXPECT_EQ(exposed, std::vector<std::string>());
  });
}

}  // namespace
