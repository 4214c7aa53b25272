// The patient store's exports in a fresh root: archives listed with tar,
// transfers to the data-manager stand-in on loopback, and the HL7 message to
// python-hl7's MLLP server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CYozSingleton.h"
#include "DmServer.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "HostFile.h"
#include "HL7MsgDeal.h"
#include "LocalInstant.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "NetworkHooks.h"
#include "PatientDatDatabase.h"
#include "CalverDatabase.h"
#include "LiquidCtlDatabase.h"
#include "StoreFixture.h"
#include "WaitUntil.h"
#include "XmlDocuments.h"

namespace {

using database::PatientDatDatabase;
using quvo_test::DmServer;
using quvo_test::InChild;
using Names = std::vector<std::string>;

const std::string kFolder = "/home/quvo/database/SampleReport/";

std::string Option(const std::string& tag, int current) {
  return "<" + tag + " CurrentOption=\"" + std::to_string(current) + "\"><Opt0>a</Opt0><Opt1>b</Opt1></" + tag + ">";
}

class PatientExportTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    // The server exports go through the link the network layer gives the store.
    RegisterNetworkHooks();
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    Setup(0, 0, 8000);
    Auto(0, 0, 1);
    root_.Write("/dev/usb", "");
    root_.MakeDir("/mnt/usb");
    root_.MakeDir("/tmp");
    root_.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  }
  // Connection kind option (0 a connection per transfer, 1 kept open),
  // format (0 file, 1 HL7), server port on loopback.
  // units: a "Unit" section of the settings, none when empty.
  void Setup(int mode, int format, int port, const std::string& units = "") {
    root_.Write("/home/quvo/data/SysSetup.xml",
                "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><Communications>" + Option("port", 0) +
                    Option("mode", mode) + Option("format", format) +
                    "</Communications><Net><DMIP><IP1>127</IP1><IP2>0</IP2><IP3>0</IP3><IP4>1</IP4><Port>" +
                    std::to_string(port) + "</Port></DMIP></Net>" + units + "</SysSetup>\n");
  }
  void Auto(int maxNum, int autoBit, int serverMode) {
    root_.Write("/home/quvo/data/SampleData.xml",
                "<?xml version=\"1.0\" ?>\n<SampleData><Accession><AutoUpdateBit>" + std::to_string(autoBit) +
                    "</AutoUpdateBit><SampleMaxNum>" + std::to_string(maxNum) +
                    "</SampleMaxNum></Accession></SampleData>\n");
    root_.Write("/home/quvo/data/dms_config/SampleReportAuto.xml",
                "<?xml version=\"1.0\" ?>\n<ROOT><DATA><Type>1</Type><Mode>" + std::to_string(serverMode) +
                    "</Mode></DATA></ROOT>\n");
  }
};

// n stored records 1..n with both compressed reports each (uncompressed when
// plain), in insertion order. The report files are plain writes: a durable
// save flushes each to disk, thousands of flushes on a busy disk for nothing
// the cases look at.
void Records(const quvo_test::TempRoot& root, int n, bool plain = false) {
  for (const char* t : {"PatientInforDB", "PatientMeasureDB", "PatientCalculateDB"})
    ASSERT_EQ(PatientDatDatabase::self->creat_table(t), 0);
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= n; ++i) {
    std::vector<std::string> row(75, "1");
    row[0] = store_test::SecondOfDay(i);
    row[3] = std::to_string(i);
    rows.push_back(row);
    const std::string ext = plain ? ".xml" : ".xml.gz";
    root.Write(kFolder + "SampleReport_" + std::to_string(i) + ext, "s" + std::to_string(i));
    root.Write(kFolder + "PatientInforReport_" + std::to_string(i) + ext, "p" + std::to_string(i));
  }
  store_test::Seed("PatientMeasureDB", rows);
}

// What tar lists of an archive (host path), sorted.
Names TarList(const std::string& hostPath) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    execl("/bin/tar", "tar", "-tzf", hostPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(got));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Names names;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) names.push_back(line);
  std::sort(names.begin(), names.end());
  return names;
}

Names TarListBytes(const quvo_test::TempRoot& root, const std::string& bytes) {
  root.Write("/tmp/received.tar.gz", bytes);
  return TarList(root.Path("/tmp/received.tar.gz"));
}

int SampleInt(const std::string& key) {
  int v = -99;
  YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue<int>(key, v);
  return v;
}

template <typename F>
void Case(F body) {
  InChild([&] {
    socket_connect_attribute = -1;
    database::DataAbstract::SetTransferWaits(1, 1);
    store_test::OpenDb();
    PatientDatDatabase store;
    host::MkdirP("/home/quvo/database/SampleReport", 0700);
    body(store);
  });
}

TEST_F(PatientExportTest, OneRecordToTheUsbDiskIsNamedByTheTimeAndHoldsBothReports) {
  Case([&](PatientDatDatabase& store) {
    host::Clock::Freeze(quvo_test::LocalInstant(2024, 11, 2, 17, 45, 30));
    Records(root_, 3, true);
    host::CommandSeam::ClearJournal();
    EXPECT_EQ(store.data_export("2", 1), 0);
    const std::string archive = "/mnt/usb/POCT/PatientSample/PatientSample_20241102174530.tar.gz";
    ASSERT_TRUE(host::Exists(archive));
    EXPECT_EQ(TarList(root_.Path(archive)), (Names{"PatientInforReport_2.xml.gz", "SampleReport_2.xml.gz"}));
    // Every report was compressed in place; the archive left the folder.
    EXPECT_TRUE(host::Exists(kFolder + "SampleReport_3.xml.gz"));
    EXPECT_FALSE(host::Exists(kFolder + "SampleReport_3.xml"));
    EXPECT_FALSE(host::Exists(kFolder + "PatientSample.tar.gz"));
    const Names journal = host::CommandSeam::Journal();
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(journal[0].rfind("gzip -f ", 0), 0u) << journal[0];
    EXPECT_EQ(journal[1], "tar -zcf " + kFolder + "PatientSample.tar.gz -C " + kFolder +
                              " SampleReport_2.xml.gz PatientInforReport_2.xml.gz");

    // Without its patient report the record goes with its other file alone.
    host::Unlink(kFolder + "PatientInforReport_3.xml.gz");
    host::Clock::Freeze(quvo_test::LocalInstant(2024, 11, 2, 17, 45, 31));
    EXPECT_EQ(store.data_export("3", 1), 0);
    EXPECT_EQ(TarList(root_.Path("/mnt/usb/POCT/PatientSample/PatientSample_20241102174531.tar.gz")),
              (Names{"SampleReport_3.xml.gz"}));
    // A key that is no accession names no file and runs nothing.
    host::CommandSeam::ClearJournal();
    EXPECT_EQ(store.data_export("3 /etc/passwd", 1), -1);
    EXPECT_EQ(store.data_export("../3", 0), -1);
    for (const std::string& line : host::CommandSeam::Journal()) EXPECT_EQ(line.find("passwd"), std::string::npos);
    // Disk pulled: -1.
    host::Unlink("/dev/usb");
    EXPECT_EQ(store.data_export("1", 1), -1);
  });
}

// Exporting all packs what the folder holds for each record: a report that
// is gone is left out, a report that is a link inside the root goes as the
// link, one that leads nowhere is left out.
TEST_F(PatientExportTest, AllRecordsPackTheReportsThatAreThere) {
  Case([&](PatientDatDatabase& store) {
    Records(root_, 4);
    root_.Write("/home/quvo/kept/SampleReport_3.xml.gz", "s3");
    host::Unlink(kFolder + "PatientInforReport_2.xml.gz");
    host::Unlink(kFolder + "SampleReport_3.xml.gz");
    ASSERT_EQ(::symlink("../../kept/SampleReport_3.xml.gz", root_.Path(kFolder + "SampleReport_3.xml.gz").c_str()), 0);
    host::Unlink(kFolder + "SampleReport_4.xml.gz");
    ASSERT_EQ(::symlink("gone.xml.gz", root_.Path(kFolder + "SampleReport_4.xml.gz").c_str()), 0);
    host::Clock::Freeze(quvo_test::LocalInstant(2024, 11, 2, 17, 45, 30));
    EXPECT_EQ(store.data_export("ALL", 1), 0);
    EXPECT_EQ(TarList(root_.Path("/mnt/usb/POCT/PatientSample/PatientSample_1_1_20241102174530.tar.gz")),
              (Names{"PatientInforReport_1.xml.gz", "PatientInforReport_3.xml.gz", "PatientInforReport_4.xml.gz",
                     "SampleReport_1.xml.gz", "SampleReport_2.xml.gz", "SampleReport_3.xml.gz"}));
  });
}

TEST_F(PatientExportTest, AllRecordsToTheServerGoAsPagesOfAThousand) {
  Case([&](PatientDatDatabase& store) {
    DmServer server(DmServer::kFileReceiver);
    Setup(0, 0, server.Port());
    NetConfig::Net_DM_OK = 1;
    Records(root_, 1200);
    host::CommandSeam::ClearJournal();
    EXPECT_EQ(store.data_export("ALL", 0), 0);
    const auto files = server.Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(TarListBytes(root_, files[0]).size(), 2000u);
    const Names second = TarListBytes(root_, files[1]);
    ASSERT_EQ(second.size(), 400u);
    EXPECT_TRUE(std::binary_search(second.begin(), second.end(), "SampleReport_1001.xml.gz"));
    EXPECT_TRUE(std::binary_search(second.begin(), second.end(), "PatientInforReport_1200.xml.gz"));
    Names tars;
    for (const std::string& line : host::CommandSeam::Journal())
      if (line.rfind("tar ", 0) == 0) tars.push_back(line.substr(9, line.find(' ', 9) - 9));
    EXPECT_EQ(tars, (Names{kFolder + "PatientSample_1_2.tar.gz", kFolder + "PatientSample_2_2.tar.gz"}));
    EXPECT_FALSE(host::Exists(kFolder + "PatientSample_1_2.tar.gz"));
    EXPECT_FALSE(host::Exists(kFolder + "PatientSample_2_2.tar.gz"));
    EXPECT_EQ(socket_transmit_status, 0);
    EXPECT_EQ(socket_recv_status, 0);
    EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), 1200) << "the first export of all stores the count";
  });
}

TEST_F(PatientExportTest, TheServerGetsEightArchivesTheUsbDiskEveryPage) {
  Case([&](PatientDatDatabase& store) {
    DmServer server(DmServer::kFileReceiver);
    Setup(0, 0, server.Port());
    NetConfig::Net_DM_OK = 1;
    Records(root_, 9500);
    EXPECT_EQ(store.data_export("ALL", 0), 0);
    EXPECT_EQ(server.Files().size(), 8u);
    EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), 8000) << "the mark counts only the records sent";
    // The server's transfer of the new records then sends those held back.
    YOZ::CYozSingleton<SampleData>::Instance()->SetNumericalNodeValue<int>("Accession|AutoUpdateBit", 1);
    YOZ::CYozSingleton<SampleReportAutoPack>::Instance()->SetNumericalNodeValue<int>("ROOT|DATA|Mode", 2);
    EXPECT_EQ(store.data_export("ALL", 0), 0);
    ASSERT_EQ(server.Files().size(), 9u);
    const Names rest = TarListBytes(root_, server.Files()[8]);
    EXPECT_EQ(rest.size(), 3000u);
    EXPECT_TRUE(std::binary_search(rest.begin(), rest.end(), "SampleReport_8001.xml.gz"));
    EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), 9500);
    host::Clock::Freeze(quvo_test::LocalInstant(2024, 11, 2, 17, 45, 30));
    EXPECT_EQ(store.data_export("ALL", 1), 0);
    Names usb = host::ListDir("/mnt/usb/POCT/PatientSample");
    ASSERT_EQ(usb.size(), 10u);
    EXPECT_NE(std::find(usb.begin(), usb.end(), "PatientSample_10_10_20241102174530.tar.gz"), usb.end());
    EXPECT_EQ(TarList(root_.Path("/mnt/usb/POCT/PatientSample/PatientSample_10_10_20241102174530.tar.gz")).size(),
              1000u);
    EXPECT_EQ(store.data_export("ALL", 2), 0);
    EXPECT_EQ(host::ListDir("/mnt/usb/POCT/Backup/PatientSample").size(), 10u);
  });
}

TEST_F(PatientExportTest, AutomaticTransferOfNewRecordsOnly) {
  struct Row {
    int records;
    size_t archives;
    std::vector<size_t> members;
  } rows[] = {{100, 0, {}}, {250, 2, {200, 100}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.records);
    Auto(100, 1, 2);
    host::RemovePath("/home/quvo/data/information.db", false);
    Case([&](PatientDatDatabase& store) {
      DmServer server(DmServer::kFileReceiver);
      Setup(0, 0, server.Port());
      NetConfig::Net_DM_OK = 1;
      Records(root_, r.records);
      EXPECT_EQ(store.data_export("ALL", 0), 0);
      const auto files = server.Files();
      ASSERT_EQ(files.size(), r.archives);
      for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(TarListBytes(root_, files[i]).size(), r.members[i]);
      if (r.archives == 2) {
        const Names page = TarListBytes(root_, files[0]);
        EXPECT_TRUE(std::binary_search(page.begin(), page.end(), "SampleReport_101.xml.gz"));
        EXPECT_FALSE(std::binary_search(page.begin(), page.end(), "SampleReport_100.xml.gz"));
      }
      EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), r.records);
      EXPECT_EQ(SampleInt("Accession|AutoUpdateBit"), 0);
    });
  }
}

// The mark of the last transfer of all records moves only when the server
// took every page: a transfer that failed, was refused or met silence leaves
// it, and the next transfer of the new records sends what the failed one missed.
TEST_F(PatientExportTest, TheMarkMovesOnlyWhenTheServerTookEveryPage) {
  struct Row {
    const char* name;
    int mark;  // the mark before; 0: never transferred
    bool linkUp;
    int reply;  // the reply of the server that takes the script's step
    DmServer::Step step;
    int result;
  } rows[] = {
      {"no link", 100, false, 0, {DmServer::kReply, "", 0}, -4},
      {"refused at the announcement", 100, true, 0, {DmServer::kWrong, "FAIL", 0}, -1},
      {"refused at a chunk", 100, true, 1, {DmServer::kWrong, "FAIL", 0}, -1},
      {"refused at the end", 100, true, 2, {DmServer::kWrong, "FAIL", 0}, -1},
      {"silent server", 100, true, 0, {DmServer::kSilence, "", 0}, -1},
      {"gone after the first chunk", 100, true, 2, {DmServer::kClose, "", 0}, -1},
      {"first transfer ever, refused", 0, true, 0, {DmServer::kWrong, "FAIL", 0}, -1},
      {"whole", 100, true, 0, {DmServer::kReply, "", 0}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Auto(r.mark, 1, 2);
    host::RemovePath("/home/quvo/data/information.db", false);
    Case([&](PatientDatDatabase& store) {
      Records(root_, 250);
      DmServer server(DmServer::kFileReceiver);
      server.Script(r.reply, r.step);
      Setup(0, 0, server.Port());
      NetConfig::Net_DM_OK = r.linkUp ? 1 : 0;
      EXPECT_EQ(store.data_export("ALL", 0), r.result);
      EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), r.result == 0 ? 250 : r.mark);
      EXPECT_EQ(SampleInt("Accession|AutoUpdateBit"), r.mark >= 1 ? 0 : 1) << "the request was taken";
      if (r.result == 0) return;
      // The server answers again and asks for the new records: those the
      // failed transfer missed go now.
      const size_t before = server.Files().size();
      server.Script(r.reply, {DmServer::kReply, "", 0});
      NetConfig::Net_DM_OK = 1;
      YOZ::CYozSingleton<SampleData>::Instance()->SetNumericalNodeValue<int>("Accession|AutoUpdateBit", 1);
      EXPECT_EQ(store.data_export("ALL", 0), 0);
      Names sent;
      const auto files = server.Files();
      for (size_t i = before; i < files.size(); ++i)
        for (const std::string& name : TarListBytes(root_, files[i])) sent.push_back(name);
      std::sort(sent.begin(), sent.end());
      const size_t from = r.mark >= 1 ? static_cast<size_t>(r.mark) + 1 : 1;
      EXPECT_EQ(sent.size(), 2 * (251 - from));
      for (size_t k : {from, static_cast<size_t>(250)}) {
        EXPECT_TRUE(std::binary_search(sent.begin(), sent.end(), "SampleReport_" + std::to_string(k) + ".xml.gz"))
            << k;
      }
      if (from > 1) {
        EXPECT_FALSE(std::binary_search(sent.begin(), sent.end(), "SampleReport_100.xml.gz"));
      }
      EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), 250);
    });
  }
}

TEST_F(PatientExportTest, FailedTransfersEndTheExportWithTheirCode) {
  Case([&](PatientDatDatabase& store) {
    Records(root_, 1500);
    {
      DmServer server(DmServer::kFileReceiver);
      server.Script(2, {DmServer::kClose, "", 0});  // gone after the first chunk
      Setup(0, 0, server.Port());
      NetConfig::Net_DM_OK = 1;
      EXPECT_EQ(store.data_export("ALL", 0), -1);
      EXPECT_EQ(server.Connections(), 1) << "later pages are not sent";
      EXPECT_FALSE(host::Exists(kFolder + "PatientSample_1_2.tar.gz"));
      EXPECT_EQ(socket_transmit_status, 0);
      EXPECT_EQ(socket_recv_status, 0);
    }
    int closedPort = 0;
    {
      DmServer gone(DmServer::kFileReceiver);
      closedPort = gone.Port();
    }
    Setup(0, 0, closedPort);
    EXPECT_EQ(store.data_export("7", 0), -4);
    EXPECT_FALSE(host::Exists(kFolder + "PatientSample.tar.gz"));
    NetConfig::Net_DM_OK = 0;
    EXPECT_EQ(store.data_export("7", 0), -4);
    EXPECT_EQ(socket_transmit_status, 0);
  });
}

// A page whose rows cannot be read or whose archive cannot be packed fails the
// transfer, the USB export and the backup: the data manager's mark stays, and
// that page's archive reaches neither the server nor the disk.
TEST_F(PatientExportTest, APageThatCannotBeReadOrPackedFailsTheExport) {
  struct Row {
    const char* name;
    int mode;
    const char* point;
    int nth;  // of the point's hits in the export of two pages
  } rows[] = {
      {"transfer, the count", 0, "record-read", 1},
      {"transfer, the second page's rows", 0, "record-read", 3},
      {"transfer, the second page's tar", 0, "command", 2},
      {"USB export, the first page's rows", 1, "record-read", 2},
      {"USB export, the second page's rows", 1, "record-read", 3},
      {"USB export, the second page's tar", 1, "command", 3},
      {"backup, the second page's rows", 2, "record-read", 3},
      {"backup, the first page's tar", 2, "command", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Auto(100, 0, 1);
    host::RemovePath("/home/quvo/data/information.db", false);
    host::RemovePath("/mnt/usb/POCT", true);
    Case([&](PatientDatDatabase& store) {
      DmServer server(DmServer::kFileReceiver);
      Setup(0, 0, server.Port());
      NetConfig::Net_DM_OK = 1;
      Records(root_, 1500);
      host::Clock::Freeze(quvo_test::LocalInstant(2024, 11, 2, 17, 45, 30));
      host::fault::Arm(r.point, r.nth);
      EXPECT_EQ(store.data_export("ALL", r.mode), -1);
      host::fault::Clear();
      EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), 100) << "the mark stays";
      EXPECT_FALSE(host::Exists(kFolder + "PatientSample_2_2.tar.gz"));
      const std::string disk = r.mode == 1 ? "/mnt/usb/POCT/PatientSample" : "/mnt/usb/POCT/Backup/PatientSample";
      for (const std::string& name : host::ListDir(disk))
        EXPECT_EQ(name.find("PatientSample_2_2"), std::string::npos) << name;
      for (const std::string& bytes : server.Files()) EXPECT_EQ(TarListBytes(root_, bytes).size(), 2000u);
      // The store read again, the same export goes whole.
      EXPECT_EQ(store.data_export("ALL", r.mode), 0);
      if (r.mode == 0) {
        EXPECT_EQ(SampleInt("Accession|SampleMaxNum"), 1500);
      }
    });
  }
}

TEST_F(PatientExportTest, NoRecordsNoArchive) {
  Case([&](PatientDatDatabase& store) {
    Records(root_, 0);
    host::CommandSeam::ClearJournal();
    EXPECT_EQ(store.data_export("ALL", 0), 0);
    for (const std::string& line : host::CommandSeam::Journal()) EXPECT_EQ(line.rfind("tar ", 0), std::string::npos);
  });
}

// ---------------------------------------------------------------------------
// HL7

struct MllpPeer {
  pid_t pid = -1;
  int port = 0;
  std::string out;
  // script: how the peer answers ("aa", "ae", "byte", "close", "delay").
  explicit MllpPeer(const quvo_test::TempRoot& root, const char* script = "aa") {
    const std::string portFile = root.Path("/tmp/mllp.port");
    out = root.Path("/tmp/mllp.txt");
    // A peer before this one left its port and frames.
    unlink(portFile.c_str());
    unlink(out.c_str());
    pid = fork();
    if (pid == 0) {
      execl("/usr/bin/python3", "python3", QUVO_MLLP_SERVER_SCRIPT, "0", portFile.c_str(), out.c_str(), script,
            "2.5", static_cast<char*>(nullptr));
      _exit(127);
    }
    quvo_test::WaitUntil([&] { return access(portFile.c_str(), R_OK) == 0; }, 10000);
    std::ifstream f(portFile);
    f >> port;
  }
  ~MllpPeer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  // Segments of the messages received: name and field texts.
  std::vector<std::vector<std::pair<std::string, Names>>> Messages() {
    std::vector<std::vector<std::pair<std::string, Names>>> all(1);
    std::ifstream f(out);
    for (std::string line; std::getline(f, line);) {
      std::istringstream ls(line);
      std::string kind, a, b;
      ls >> kind >> a >> b;
      if (kind == "END") {
        all.emplace_back();
      } else if (kind == "SEG") {
        all.back().push_back({a, {}});
      } else if (kind == "FLD" && !all.back().empty()) {
        std::string v;
        for (size_t i = 0; i + 1 < b.size(); i += 2) v += static_cast<char>(std::stoi(b.substr(i, 2), nullptr, 16));
        all.back().back().second.push_back(v);
      }
    }
    all.pop_back();
    return all;
  }
};

void StageSample(const std::string& accession) {
  TempData* t = YOZ::CYozSingleton<TempData>::Instance();
  auto set = [&](const std::string& k, const std::string& v) { t->SetStringNodeValue(k, v); };
  set("PatientMeasureDB|Date", "2023-07-05 14:03:09");
  set("PatientMeasureDB|OperatorID", "op1");
  set("PatientMeasureDB|Accession", accession);
  for (int i = 0; i < 13; ++i) {
    set("PatientMeasureDB|" + measure_para[i] + "|Result", "7.5");
    set("PatientMeasureDB|" + measure_para[i] + "|Lock", i < 3 ? "0" : "1");
  }
  set("PatientMeasureDB|Na|Lock", "8");
  set("PatientCalculateDB|Accession", accession);
  for (int i = 0; i < 24; ++i) set("PatientCalculateDB|" + calculate_para[i] + "|Lock", i < 2 ? "0" : "1");
  set("PatientInforDB|Date", "2023-07-05 14:03:09");
  set("PatientInforDB|Accession", accession);
  for (int i = 0; i < 29; ++i) set("PatientInforDB|" + patient_infor_para[i] + "|Lock", "1");
  set("PatientInforDB|PatientID|Result", "PAT-7");
  set("PatientInforDB|PatientID|Lock", "0");
  set("PatientInforDB|AnimalType|Result", "Dog");
  set("PatientInforDB|AnimalType|Lock", "0");
}

TEST_F(PatientExportTest, OneSampleAsAnHl7MessageToAnMllpServer) {
  root_.Stage("/home/quvo/HL7v24");
  Case([&](PatientDatDatabase& store) {
    MllpPeer peer(root_);
    ASSERT_GT(peer.port, 0);
    Setup(0, 1, peer.port);
    StageSample("31");
    PatientDatDatabase::patientdat_insert();
    EXPECT_EQ(store.data_export_HL7("31"), 0);
    auto messages = peer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    Names segs;
    for (const auto& s : messages[0]) segs.push_back(s.first);
    // Four measured rows (three unmarked, Na low), two calculated, one entry.
    EXPECT_EQ(segs, (Names{"MSH", "PID", "OBR", "OBX", "OBX", "OBX", "OBX", "OBX", "OBX", "OBX"}));
    ASSERT_EQ(segs.size(), 10u);
    EXPECT_EQ(messages[0][0].second[8], "ORU^R01");
    EXPECT_EQ(messages[0][1].second[2], "PAT-7");
    EXPECT_EQ(messages[0][3 + 3].second[7], "\xE2\x86\x93") << "Na flagged low";
    EXPECT_EQ(messages[0][9].second[0], "6");
    EXPECT_EQ(messages[0][9].second[2], "2");
    EXPECT_EQ(messages[0][9].second[3], "AnimalType");
    EXPECT_EQ(socket_transmit_status, 0);

    // Results that cannot be read send no message without them; read again,
    // the next message is the whole record.
    for (int nth : {2, 3}) {
      SCOPED_TRACE(nth == 2 ? "measured rows" : "calculated rows");
      host::fault::Arm("record-read", nth);
      EXPECT_EQ(store.data_export_HL7("31"), -1);
      host::fault::Clear();
    }
    EXPECT_EQ(store.data_export_HL7("31"), 0);
    messages = peer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].size(), 10u);

    // Deleted accession, "ALL": nothing is sent.
    PatientDatDatabase::delete_patdat_item("31");
    EXPECT_EQ(store.data_export_HL7("31"), -1);
    EXPECT_EQ(store.data_export_HL7("ALL"), -1);
    // Unreadable rule files: nothing is sent.
    StageSample("32");
    PatientDatDatabase::patientdat_insert();
    host::RemovePath("/home/quvo/HL7v24/rules", true);
    EXPECT_EQ(store.data_export_HL7("32"), -1);
    usleep(200 * 1000);
    EXPECT_EQ(peer.Messages().size(), 2u);
  });
}

// A stored patient ID holding the delimiters or the frame's bytes stays
// inside PID-3, escaped; a sample ID too long for OBR-3 fails the export, and
// the laboratory gets no results under no sample: the next message is the
// first it receives.
TEST_F(PatientExportTest, StoredIdentifiersReachTheLaboratoryWholeOrNotAtAll) {
  root_.Stage("/home/quvo/HL7v24");
  Case([&](PatientDatDatabase& store) {
    MllpPeer peer(root_);
    ASSERT_GT(peer.port, 0);
    Setup(0, 1, peer.port);
    TempData* t = YOZ::CYozSingleton<TempData>::Instance();
    StageSample("41");
    t->SetStringNodeValue("PatientInforDB|SampleID|Result", std::string(36, 'S'));
    t->SetStringNodeValue("PatientInforDB|SampleID|Lock", "0");
    PatientDatDatabase::patientdat_insert();
    EXPECT_EQ(store.data_export_HL7("41"), -1);
    StageSample("42");
    t->SetStringNodeValue("PatientInforDB|PatientID|Result", "A|B^C~D\\E&F");
    t->SetStringNodeValue("PatientInforDB|SampleID|Result", "S-42");
    PatientDatDatabase::patientdat_insert();
    EXPECT_EQ(store.data_export_HL7("42"), 0);
    auto messages = peer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    Names segs;
    for (const auto& s : messages[0]) segs.push_back(s.first);
    EXPECT_EQ(segs, (Names{"MSH", "PID", "OBR", "OBX", "OBX", "OBX", "OBX", "OBX", "OBX", "OBX"}));
    ASSERT_GE(segs.size(), 3u);
    EXPECT_EQ(messages[0][1].second[2], "A\\F\\B\\S\\C\\R\\D\\E\\E\\T\\F");
    EXPECT_EQ(messages[0][1].second[3], "");
    EXPECT_EQ(messages[0][2].second[2], "S-42");

    // The frame's own bytes in an ID another program stored: escaped, the
    // message stays one frame and the ID reads back as stored.
    StageSample("43");
    t->SetStringNodeValue("PatientInforDB|SampleID|Result", "S-43");
    PatientDatDatabase::patientdat_insert();
    const std::string framed = std::string("R\x0bP\x1c") + "1";
    ASSERT_EQ(objDB.ExecSQL("UPDATE PatientInforDB SET PatientIDResult = ?1 WHERE Accession = '43'", {framed}), 0);
    ASSERT_EQ(objDB.ExecSQL("UPDATE PatientMeasureDB SET PatientID = ?1 WHERE Accession = '43'", {framed}), 0);
    EXPECT_EQ(store.data_export_HL7("43"), 0);
    messages = peer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    segs.clear();
    for (const auto& s : messages[1]) segs.push_back(s.first);
    EXPECT_EQ(segs, (Names{"MSH", "PID", "OBR", "OBX", "OBX", "OBX", "OBX", "OBX", "OBX", "OBX"}));
    ASSERT_GE(segs.size(), 3u);
    EXPECT_EQ(messages[1][1].second[2], "R\\X0B\\P\\X1C\\1");
    EXPECT_EQ(CHL7MsgDeal::UnescapeText(messages[1][1].second[2]), framed);
    EXPECT_EQ(messages[1][2].second[2], "S-43");
    for (const auto& seg : messages[1])
      for (const std::string& f : seg.second) EXPECT_EQ(f.find_first_of("\x0b\x1c"), std::string::npos) << seg.first;

    // A sample ID another program stored with a byte of no UTF-8 character
    // (OBR-3 as 53 FF): escaped, so the peer decodes the message as the UTF-8
    // its header says, and the ID reads back as stored.
    StageSample("44");
    t->SetStringNodeValue("PatientInforDB|SampleID|Result", "S-44");
    PatientDatDatabase::patientdat_insert();
    const std::string foreign = "S\xff";
    ASSERT_EQ(objDB.ExecSQL("UPDATE PatientInforDB SET SampleIDResult = ?1 WHERE Accession = '44'", {foreign}), 0);
    EXPECT_EQ(store.data_export_HL7("44"), 0);
    messages = peer.Messages();
    ASSERT_EQ(messages.size(), 3u);
    ASSERT_GE(messages[2].size(), 3u);
    EXPECT_EQ(messages[2][0].second[17], "UNICODE UTF-8");
    EXPECT_EQ(messages[2][2].second[2], "S\\XFF\\");
    EXPECT_EQ(CHL7MsgDeal::UnescapeText(messages[2][2].second[2]), foreign);
  });
}

// ---------------------------------------------------------------------------
// QC records as HL7

// One QC row by position: parameter 0 measured and in control, parameter 1
// with a failed calibration, the others locked out.
void SeedQc(const std::string& table, const std::string& accession, const std::string& type) {
  YOZ::CSqlite3Table cols = objDB.QuerySQL(("PRAGMA table_info(" + table + ")").c_str());
  ASSERT_GE(cols.GetRowCount(), 6 + 6 * 13);
  std::vector<std::string> row(static_cast<size_t>(cols.GetRowCount()), "");
  row[0] = "2026-03-10 10:00:05";
  row[1] = "op2";
  row[2] = "Low";
  row[3] = type;
  row[4] = "L9";
  row[5] = accession;
  for (int p = 0; p < 13; ++p) {
    const size_t b = 6 + 6 * static_cast<size_t>(p);
    row[b] = "7.412";
    row[b + 1] = "7.5";
    row[b + 2] = "7.3";
    row[b + 3] = p == 0 ? "Pass" : "Fail";
    row[b + 4] = p == 0 ? "0" : p == 1 ? "2" : "1";
  }
  store_test::Seed(table, {row});
}

TEST_F(PatientExportTest, QcRecordsAsHl7MessagesAndThePatientItemsBetweenThem) {
  root_.Stage("/home/quvo/HL7v24");
  Case([&](PatientDatDatabase& store) {
    MllpPeer peer(root_);
    ASSERT_GT(peer.port, 0);
    Setup(0, 1, peer.port);
    database::LiquidCtlDatabase liquid;
    database::CalverDatabase calver;
    ASSERT_EQ(liquid.creat_table("LiquidCtlDB"), 0);
    ASSERT_EQ(calver.creat_table("CalverDB"), 0);
    SeedQc("LiquidCtlDB", "4711", "HctQC");
    SeedQc("CalverDB", "4712", "OtherQC");
    EXPECT_EQ(liquid.data_export_HL7("ALL"), -1);
    EXPECT_EQ(liquid.data_export_HL7("99"), -1);
    EXPECT_EQ(liquid.data_export_HL7("4711"), 0);
    StageSample("31");
    PatientDatDatabase::patientdat_insert();
    EXPECT_EQ(store.data_export_HL7("31"), 0);
    EXPECT_EQ(calver.data_export_HL7("4712"), 0);
    auto messages = peer.Messages();
    ASSERT_EQ(messages.size(), 3u);
    auto field = [](const std::pair<std::string, Names>& seg, size_t n) {
      return n >= 1 && n <= seg.second.size() ? seg.second[n - 1] : std::string();
    };
    const char* names[2] = {"Control", "CalVer"};
    const char* types[2] = {"HctQc", "OtherQC"};
    for (int k = 0; k < 2; ++k) {
      const auto& m = messages[k == 0 ? 0 : 2];
      ASSERT_EQ(m.size(), 5u) << "MSH PID OBR and two OBX";
      EXPECT_EQ(field(m[0], 9), "ORU^R01");
      EXPECT_EQ(field(m[0], 16), "1");
      EXPECT_EQ(field(m[1], 3), "") << "no patient in a QC message";
      EXPECT_EQ(field(m[1], 8), "");
      EXPECT_EQ(field(m[2], 2), "Low");
      EXPECT_EQ(field(m[2], 3), names[k]);
      EXPECT_EQ(field(m[2], 4), "QUVO^q73");
      EXPECT_EQ(field(m[2], 7), "20260310100005");
      EXPECT_EQ(field(m[2], 13), types[k]);
      EXPECT_EQ(field(m[2], 14), "L9");
      EXPECT_EQ(field(m[2], 15), "");
      EXPECT_EQ(field(m[2], 16), "op2");
      EXPECT_EQ(field(m[3], 1), "0");
      EXPECT_EQ(field(m[4], 1), "1");
      EXPECT_EQ(field(m[3], 3), "0");
      EXPECT_EQ(field(m[3], 5), "7.412");
      EXPECT_EQ(field(m[3], 7), "7.300^7.500") << "limits in the display form";
      EXPECT_EQ(field(m[3], 13), "Pass");
      EXPECT_EQ(field(m[3], 14), "20260310100005");
      EXPECT_EQ(field(m[3], 16), "op2");
      EXPECT_EQ(field(m[4], 5), "---") << "failed calibration";
      EXPECT_EQ(field(m[4], 13), "Fail");
      for (const auto& seg : m)
        for (const std::string& f : seg.second) EXPECT_EQ(f.find(k == 0 ? "4711" : "4712"), std::string::npos);
    }
    // The patient message in between carries no QC items.
    const auto& p = messages[1];
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(field(p[1], 3), "PAT-7");
    EXPECT_EQ(field(p[2], 2), "");
    EXPECT_EQ(field(p[2], 3), "");
    EXPECT_EQ(field(p[2], 13), "");
    EXPECT_EQ(field(p[2], 14), "");
    EXPECT_EQ(field(p[0], 16), "0");
    // Unreadable rule files: empty text, nothing sent.
    host::RemovePath("/home/quvo/HL7v24/rules", true);
    EXPECT_EQ(liquid.data_export_HL7("4711"), -1);
    usleep(200 * 1000);
    EXPECT_EQ(peer.Messages().size(), 3u);
  });
}

// A calibration-verification record of pH and pCO2 with pCO2 shown in kPa: the
// value, both limits and the unit leave in the display unit (stored in mmHg).
TEST_F(PatientExportTest, QcValuesLimitsAndUnitLeaveInTheDisplayUnit) {
  root_.Stage("/home/quvo/HL7v24");
  Case([&](PatientDatDatabase&) {
    MllpPeer peer(root_);
    ASSERT_GT(peer.port, 0);
    Setup(0, 1, peer.port,
          "<Unit><pH CurrentOption=\"0\"><Opt0></Opt0></pH><pHDefault></pHDefault>"
          "<pCO2 CurrentOption=\"1\"><Opt0>mmHg</Opt0><Opt1>kPa</Opt1></pCO2><pCO2Default>mmHg</pCO2Default>"
          "<Resolution CurrentOption=\"3\"><Opt0>1</Opt0><Opt1>0.1</Opt1><Opt2>0.01</Opt2><Opt3>0.001</Opt3>"
          "</Resolution></Unit>");
    database::CalverDatabase calver;
    ASSERT_EQ(calver.creat_table("CalverDB"), 0);
    YOZ::CSqlite3Table cols = objDB.QuerySQL("PRAGMA table_info(CalverDB)");
    ASSERT_GE(cols.GetRowCount(), 6 + 6 * 13);
    std::vector<std::string> row(static_cast<size_t>(cols.GetRowCount()), "");
    const std::string head[6] = {"2026-03-10 10:00:05", "op2", "High", "CommonQC", "L7", "4800"};
    for (int i = 0; i < 6; ++i) row[static_cast<size_t>(i)] = head[i];
    // value, high, low, status, lock per parameter; only pH (0) and pCO2 (2) unlocked.
    for (int p = 0; p < 13; ++p) {
      const size_t b = 6 + 6 * static_cast<size_t>(p);
      const bool used = p == 0 || p == 2;
      row[b] = p == 0 ? "7.412" : "40";
      row[b + 1] = p == 0 ? "7.5" : "45";
      row[b + 2] = p == 0 ? "7.3" : "35";
      row[b + 3] = "Pass";
      row[b + 4] = used ? "0" : "1";
    }
    store_test::Seed("CalverDB", {row});
    EXPECT_EQ(calver.data_export_HL7("4800"), 0);
    auto messages = peer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const auto& m = messages[0];
    ASSERT_EQ(m.size(), 5u) << "MSH PID OBR and two OBX";
    auto field = [](const std::pair<std::string, Names>& seg, size_t n) {
      return n >= 1 && n <= seg.second.size() ? seg.second[n - 1] : std::string();
    };
    EXPECT_EQ(field(m[2], 13), "BGQc");
    EXPECT_EQ(field(m[3], 5), "7.412");
    EXPECT_EQ(field(m[3], 6), "") << "pH has no unit";
    EXPECT_EQ(field(m[3], 7), "7.300^7.500");
    // 40 mmHg = 5.33 kPa; limits 35 and 45 mmHg = 4.67 and 6.00 kPa, low first.
    EXPECT_EQ(field(m[4], 5), "5.33");
    EXPECT_EQ(field(m[4], 6), "kPa");
    EXPECT_EQ(field(m[4], 7), "4.67^6.00");
    EXPECT_EQ(field(m[4], 13), "Pass");
  });
}

// How the peer's answer decides the transfer's result: only an acceptance is
// one; a lone byte that is no acknowledgement is not.
TEST_F(PatientExportTest, Hl7AnswersDecideTheResult) {
  root_.Stage("/home/quvo/HL7v24");
  const std::pair<const char*, int> cases[] = {{"aa", 0}, {"ae", -1}, {"byte", -1}, {"close", -1}, {"delay", -1}};
  int accession = 40;
  for (const auto& c : cases) {
    // The database lasts across the cases: a new record each time.
    const std::string key = std::to_string(++accession);
    Case([&](PatientDatDatabase& store) {
      MllpPeer peer(root_, c.first);
      ASSERT_GT(peer.port, 0);
      Setup(0, 1, peer.port);
      StageSample(key);
      PatientDatDatabase::patientdat_insert();
      EXPECT_EQ(store.data_export_HL7(key), c.second) << c.first;
      EXPECT_EQ(peer.Messages().size(), 1u) << c.first << ": one ORU^R01 recorded";
    });
  }
}

}  // namespace
