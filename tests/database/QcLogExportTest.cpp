// The QC stores' and the logs' record archives in a fresh root: the shell
// lines as journaled, the archives listed by tar, the time-stamped moves to
// the USB disk and the transfer to the data-manager stand-in on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CalverDatabase.h"
#include "DatabaseUI.h"
#include "DmServer.h"
#include "ErrorDatabase.h"
#include "HexText.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "HostFile.h"
#include "LiquidCtlDatabase.h"
#include "LocalInstant.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "NetworkHooks.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "ProficiencyDatabase.h"
#include "SimulatorDatabase.h"
#include "StoreFixture.h"

namespace {

using quvo_test::DmServer;
using quvo_test::InChild;
using store_test::TarMembers;
using Names = std::vector<std::string>;

// Option("port", 0) gives <port CurrentOption="0"><Opt0>a</Opt0><Opt1>b</Opt1></port>. The option
// texts are mere fillers; the tests depend on the index alone.
std::string Option(const std::string& tag, int current) {
  return "<" + tag + " CurrentOption=\"" + std::to_string(current) + "\"><Opt0>a</Opt0><Opt1>b</Opt1></" + tag + ">";
}

// The USB disk is played by three things in the root: the marker file /dev/usb, the folder
// /mnt/usb and a line in /proc/mounts. Deleting the marker alone is how a test pulls the disk; the
// folder stays writable, so a move can succeed and still fail its check.
class QcLogExportTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    // The server exports go through the link the network layer gives the store.
    RegisterNetworkHooks();
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    Server(8000);
    root_.Write("/dev/usb", "");
    root_.MakeDir("/mnt/usb");
    root_.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  }
  // The data manager on loopback at port, file protocol, a connection per transfer.
  void Server(int port) {
    // Writes the whole settings file anew, so a second call replaces the earlier port and leaves
    // nothing of the old settings. It has to run before the export that should use the port.
    root_.Write("/home/quvo/data/SysSetup.xml",
                "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><Communications>" + Option("port", 0) +
                    Option("mode", 0) + Option("format", 0) +
                    "</Communications><Net><DMIP><IP1>127</IP1><IP2>0</IP2><IP3>0</IP3><IP4>1</IP4><Port>" +
                    std::to_string(port) + "</Port></DMIP></Net></SysSetup>\n");
  }
  // Mode bits of a folder of the root.
  int Mode(const std::string& logical) const {
    struct stat st;
    // -1 can never equal real mode bits, so a missing folder fails the comparison with 0700.
    if (::stat(root_.Path(logical).c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
  }
};

// Shape of a store's table and report files, used by Records() to build rows without knowing the
// store. accessionAt must be below columns, because Records() writes to it unchecked.
struct Kind {
  const char* table;
  const char* prefix;  // report file prefix
  int columns;
  int accessionAt;
};
// 85 columns are 6 leading ones, 13 parameters of 6 and 1 last one; the 44 of the proficiency
// table are 4 + 13 * 3 + 1.
const Kind kLiquid = {"LiquidCtlDB", "LiquidReport", 85, 5};
const Kind kProficiency = {"ProficiencyMeasureDB", "ProficiencyReport", 44, 2};
const Kind kSimulator = {"SimulatorDB", "SimulatorReport", 5, 2};
const Kind kNote = {"NoteDB", "NoteReport", 4, 3};
const Kind kError = {"ErrorDB", "ErrorReport", 4, 3};

// Ends in a slash so that a file name can be appended directly; code that needs the bare folder
// has to cut it off.
std::string Folder(const Kind& k) { return std::string("/home/quvo/database/") + k.prefix + "/"; }

// Records 1..n in insertion order, each with its uncompressed report file of
// `body` (default: its own name).
void Records(database::DataAbstract& store, const Kind& k, int n, const std::string& body = std::string()) {
  // A failure here leaves only Records(), so the calling test goes on without rows.
  ASSERT_EQ(store.creat_table(k.table), 0);
  host::MkdirP(std::string(Folder(k)).substr(0, Folder(k).size() - 1), 0700);
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= n; ++i) {
    // Every column starts as "0"; just the time and the accession matter to an export.
    std::vector<std::string> row(static_cast<size_t>(k.columns), "0");
    // Gives each record its own second, so time order and accession order agree. This holds up to
    // 86400 records, where the times would start to repeat.
    row[0] = store_test::SecondOfDay(i % 86400);
    row[static_cast<size_t>(k.accessionAt)] = std::to_string(i);
    rows.push_back(row);
    const std::string name = std::string(k.prefix) + "_" + std::to_string(i) + ".xml";
    // The number is appended to a given body so that no two reports are equal: body "e" gives
    // "e1", "e2" and so on.
    host::WriteFileAtomic(Folder(k) + name, body.empty() ? name : body + std::to_string(i));
  }
  store_test::Seed(k.table, rows);
}

// Runs body in a child with a new store. The database is opened before the store is constructed,
// and the transfer waits are set before body can start an export.
template <typename Store, typename F>
void Case(F body) {
  InChild([&] {
    socket_connect_attribute = -1;
    database::DataAbstract::SetTransferWaits(2, 2);
    store_test::OpenDb();
    Store store;
    body(store);
  });
}

TEST_F(QcLogExportTest, OneProficiencyRecordGoesStampedIntoTheBackupFolder) {
  Case<database::ProficiencyDatabase>([&](database::ProficiencyDatabase& store) {
    // The frozen time becomes the stamp in each archive name: 2025-05-06 07:08:09 gives
    // 20250506070809.
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 5, 6, 7, 8, 9));
    Records(store, kProficiency, 4);
    // Cleared after the records are in place, so the journal holds the export's own commands and
    // nothing else.
    host::CommandSeam::ClearJournal();
    EXPECT_EQ(store.data_export("3", 2), 0);
    const Names journal = host::CommandSeam::Journal();
    // The fixed order is compress, pack, move. ASSERT guards the indexes below, and the count also
    // shows that the folders on the disk are made without a shell line of their own.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0], "cd /home/quvo/database/ProficiencyReport/;gzip *.xml");
    // tar runs inside the report folder, so the archive holds bare file names without a path. The
    // packed name is the compressed one, which is why gzip has to come first.
    EXPECT_EQ(journal[1],
              "cd /home/quvo/database/ProficiencyReport/;tar -zcvf Proficiency.tar.gz 'ProficiencyReport_3.xml.gz'");
    const std::string archive = "/mnt/usb/POCT/Backup/Proficiency/Proficiency_20250506070809.tar.gz";
    EXPECT_EQ(journal[2], "mv /home/quvo/database/ProficiencyReport/Proficiency.tar.gz " + archive);
    ASSERT_TRUE(host::Exists(archive));
    EXPECT_EQ(TarMembers(root_.Path(archive)), (Names{"ProficiencyReport_3.xml.gz"}));
    for (const char* f : {"/mnt/usb/POCT", "/mnt/usb/POCT/Backup", "/mnt/usb/POCT/Backup/Proficiency",
                          "/home/quvo/database/ProficiencyReport"})
      EXPECT_EQ(Mode(f), 0700) << f;
    // The whole folder is compressed, exported or not; the archive left it.
    EXPECT_TRUE(host::Exists(Folder(kProficiency) + "ProficiencyReport_1.xml.gz"));
    // gzip replaces a file by its compressed form, so record 1 has lost its .xml although only
    // record 3 was exported.
    EXPECT_FALSE(host::Exists(Folder(kProficiency) + "ProficiencyReport_1.xml"));
    EXPECT_FALSE(host::Exists(Folder(kProficiency) + "Proficiency.tar.gz"));

    // Mode 1: the USB folder of the store.
    EXPECT_EQ(store.data_export("4", 1), 0);
    // The first export left no .xml in the folder, so gzip finds nothing to do this time, and the
    // export still reports 0.
    EXPECT_EQ(TarMembers(root_.Path("/mnt/usb/POCT/Proficiency/Proficiency_20250506070809.tar.gz")),
              (Names{"ProficiencyReport_4.xml.gz"}));
    // A key that is neither decimal nor "ALL" runs nothing.
    host::CommandSeam::ClearJournal();
    // The key ends up in a file name within a shell line, so it has to be refused before any
    // command is built. The list covers shell characters, a path, an empty key, a space, the wrong
    // letter case and a number of eleven digits.
    for (const char* key : {"3;rm -rf /home", "../3", "", "3 4", "all", "12345678901"})
      EXPECT_EQ(store.data_export(key, 1), -1) << key;
    EXPECT_EQ(store.data_export("3", 3), -1) << "no such mode";
    // Not even the gzip line was issued, so both the key and the mode are checked before the first
    // command.
    EXPECT_TRUE(host::CommandSeam::Journal().empty());
    EXPECT_TRUE(host::Exists("/home/quvo/database"));
    // Disk pulled: the move is not confirmed.
    host::Unlink("/dev/usb");
    // Record 3 exists and the key is valid; the missing marker alone turns the result into -1.
    EXPECT_EQ(store.data_export("3", 1), -1);
  });
}

TEST_F(QcLogExportTest, EveryEventLogRecordGoesInPagesOfTwoThousand) {
  Case<database::NoteDatabase>([&](database::NoteDatabase& store) {
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 5, 6, 7, 8, 9));
    // One record more than a page holds: page 1 takes 2000 and page 2 the single one left. The
    // page number and the page count go into the name, as in EventsLog_1_2.
    Records(store, kNote, 2001);
    EXPECT_EQ(store.data_export("ALL", 1), 0);
    const Names usb = host::ListDir("/mnt/usb/POCT/EventsLog");
    EXPECT_EQ(usb.size(), 2u);
    const Names first = TarMembers(root_.Path("/mnt/usb/POCT/EventsLog/EventsLog_1_2_20250506070809.tar.gz"));
    EXPECT_EQ(first.size(), 2000u);
    // binary_search needs sorted input, so this relies on TarMembers() returning the names in
    // order.
    EXPECT_TRUE(std::binary_search(first.begin(), first.end(), "NoteReport_1.xml.gz"));
    EXPECT_TRUE(std::binary_search(first.begin(), first.end(), "NoteReport_2000.xml.gz"));
    EXPECT_EQ(TarMembers(root_.Path("/mnt/usb/POCT/EventsLog/EventsLog_2_2_20250506070809.tar.gz")),
              (Names{"NoteReport_2001.xml.gz"}));
    // One record: "EventsLog.tar.gz" on the disk.
    EXPECT_EQ(store.data_export("17", 1), 0);
    EXPECT_EQ(TarMembers(root_.Path("/mnt/usb/POCT/EventsLog/EventsLog_20250506070809.tar.gz")),
              (Names{"NoteReport_17.xml.gz"}));
    // Mode 0 sends nothing: the page archives stay in the report folder.
    NetConfig::Net_DM_OK = 1;
    // The link is marked up just above, so it is the kind of store that keeps the logs from being
    // sent. The call still returns 0, and the archives have no stamp in their names since the
    // stamp comes with the move.
    EXPECT_EQ(store.data_export("ALL", 0), 0);
    EXPECT_TRUE(host::Exists(Folder(kNote) + "EventsLog_1_2.tar.gz"));
    EXPECT_TRUE(host::Exists(Folder(kNote) + "EventsLog_2_2.tar.gz"));
    // The backup takes every page too.
    EXPECT_EQ(store.data_export("ALL", 2), 0);
    // The page archives of the mode 0 call are still in the report folder under the same names;
    // tar -c writes them anew, so they do not disturb the backup.
    EXPECT_EQ(host::ListDir("/mnt/usb/POCT/Backup/EventsLog").size(), 2u);
  });
}

TEST_F(QcLogExportTest, AnEmptyLogExportsNothing) {
  Case<database::ErrorDatabase>([&](database::ErrorDatabase& store) {
    // The table exists but has no rows, so the query succeeds with an empty result and does not
    // fail.
    ASSERT_EQ(store.creat_table("ErrorDB"), 0);
    host::CommandSeam::ClearJournal();
    EXPECT_EQ(store.data_export("ALL", 1), 0);
    // Compressing comes before the records are looked up, so its line appears even for an empty
    // log. With no page to pack there is neither a tar nor a move, and no folder is made on the
    // disk.
    EXPECT_EQ(host::CommandSeam::Journal(), (Names{"cd /home/quvo/database/ErrorReport/;gzip *.xml"}));
    EXPECT_FALSE(host::Exists("/mnt/usb/POCT/Diagnosis"));
  });
}

TEST_F(QcLogExportTest, ADiskPulledDuringPageTwoEndsTheExportBeforePageThree) {
  // A tar in front of the real one that pulls the disk while page 2 is packed.
  root_.Write("/tmp/bin/tar",
              "#!/bin/sh\ncase \"$*\" in *ErrorReport_2_3.tar.gz*) rm -f \"$QUVO_TEST_USB_MARKER\";; esac\n"
              "exec /bin/tar \"$@\"\n");
  // Without the execute bit the PATH search would pass over the script and run the system's tar,
  // and the disk would never be pulled.
  ASSERT_EQ(::chmod(root_.Path("/tmp/bin/tar").c_str(), 0755), 0);
  Case<database::ErrorDatabase>([&](database::ErrorDatabase& store) {
    // The script is an ordinary program that knows nothing of the test root, so it gets the real
    // path of the marker through the environment. Both variables are set inside the child and do
    // not leak into other tests.
    setenv("QUVO_TEST_USB_MARKER", root_.Path("/dev/usb").c_str(), 1);
    setenv("PATH", (root_.Path("/tmp/bin") + ":" + std::getenv("PATH")).c_str(), 1);
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 5, 6, 7, 8, 9));
    // 4001 records make three pages of 2000, 2000 and 1, so there is a page left to skip after the
    // disk goes during page 2.
    Records(store, kError, 4001, "e");
    host::CommandSeam::ClearJournal();
    EXPECT_EQ(store.data_export("ALL", 1), -1);
    // Pulling removes only the marker, so the move of page 2 still lands in the folder. The export
    // fails on the check after the move and takes back neither page.
    EXPECT_EQ(host::ListDir("/mnt/usb/POCT/Diagnosis"),
              (Names{"ErrorReport_1_3_20250506070809.tar.gz", "ErrorReport_2_3_20250506070809.tar.gz"}))
        << "page 2 moved, but the disk was gone";
    Names tars;
    // The archive name runs from behind "-zcvf " (6 characters) to the end of the first ".tar.gz"
    // (7 characters), so "-zcvf ErrorReport_1_3.tar.gz" yields ErrorReport_1_3.tar.gz.
    for (const std::string& line : host::CommandSeam::Journal())
      if (line.find(";tar -zcvf ") != std::string::npos)
        tars.push_back(line.substr(line.find("-zcvf ") + 6, line.find(".tar.gz") + 7 - line.find("-zcvf ") - 6));
    // The journal, and not just the disk, shows the stop: packing of page 3 was never started.
    EXPECT_EQ(tars, (Names{"ErrorReport_1_3.tar.gz", "ErrorReport_2_3.tar.gz"}));
    EXPECT_FALSE(host::Exists(Folder(kError) + "ErrorReport_3_3.tar.gz"));
  });
}

// A tar that ends in error (as one whose member changed or vanished under it)
// leaves no archive to place: the USB export and the backup fail there and
// the disk gets nothing of that archive.
TEST_F(QcLogExportTest, AnArchiveTarCouldNotPackFailsTheExport) {
  // The real tar runs first and writes a complete archive, then the script ends with 2. The file
  // is there and readable, so only the exit status tells the export that packing failed.
  root_.Write("/tmp/bin/tar",
              "#!/bin/sh\ncase \"$*\" in *EventsLog_2_2.tar.gz*|*Simulator.tar.gz*) /bin/tar \"$@\"; exit 2;; esac\n"
              "exec /bin/tar \"$@\"\n");
  ASSERT_EQ(::chmod(root_.Path("/tmp/bin/tar").c_str(), 0755), 0);
  // log selects the event log, which exports in pages, or the simulator store, which makes a
  // single archive; mode is 1 for the USB folder and 2 for the backup.
  struct Row {
    const char* name;
    bool log;
    int mode;
    const char* disk;
    Names left;  // on the disk after the failed export
  } rows[] = {
      {"event log to the USB disk", true, 1, "/mnt/usb/POCT/EventsLog", {"EventsLog_1_2_20250506070809.tar.gz"}},
      {"event log backup", true, 2, "/mnt/usb/POCT/Backup/EventsLog", {"EventsLog_1_2_20250506070809.tar.gz"}},
      {"simulator to the USB disk", false, 1, "/mnt/usb/POCT/Simulator", {}},
      {"simulator backup", false, 2, "/mnt/usb/POCT/Backup/Simulator", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Both removals happen before the child opens the database, so each row starts with an empty
    // disk and can create its table and insert records 1 to 2001 again.
    host::RemovePath("/mnt/usb/POCT", true);
    host::RemovePath("/home/quvo/data/information.db", false);
    InChild([&] {
      setenv("PATH", (root_.Path("/tmp/bin") + ":" + std::getenv("PATH")).c_str(), 1);
      store_test::OpenDb();
      std::unique_ptr<database::DataAbstract> store;
      if (r.log) store.reset(new database::NoteDatabase);
      else store.reset(new database::SimulatorDatabase);
      host::Clock::Freeze(quvo_test::LocalInstant(2025, 5, 6, 7, 8, 9));
      // For the event log 2001 records mean two pages, and the script fails the second. For the
      // simulator store the one archive fails.
      Records(*store, r.log ? kNote : kSimulator, 2001);
      EXPECT_EQ(store->data_export("ALL", r.mode), -1);
      // Pages placed before the failure stay: the logs keep page 1 on the disk, while the
      // simulator store has nothing there.
      EXPECT_EQ(host::ListDir(r.disk), r.left);
      // The archive that tar did write is removed from the report folder too, so it cannot be
      // taken for a good one later.
      EXPECT_FALSE(host::Exists(Folder(r.log ? kNote : kSimulator) + (r.log ? "EventsLog_2_2.tar.gz" : "Simulator.tar.gz")));
    });
  }
}

TEST_F(QcLogExportTest, AllRecordsOfAQcStoreMakeOneArchiveOfItsCount) {
  // records is how many rows are seeded, listed how many the archive may hold: 2000 for the
  // simulator store and 1000 for liquid QC. Unlike the logs, these stores do not go on to a second
  // page.
  struct Row {
    Kind kind;
    int records;
    size_t listed;
    const char* usb;
  } rows[] = {{kSimulator, 2500, 2000, "/mnt/usb/POCT/Simulator/Simulator_20250506070809.tar.gz"},
              {kLiquid, 1001, 1000, "/mnt/usb/POCT/Control/Control_20250506070809.tar.gz"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.kind.table);
    InChild([&] {
      store_test::OpenDb();
      std::unique_ptr<database::DataAbstract> store;
      // Compares addresses and not text. It works because r.kind is a copy of kSimulator and
      // carries the same pointer; a row with its own string literal might not match.
      if (r.kind.table == kSimulator.table) store.reset(new database::SimulatorDatabase);
      else store.reset(new database::LiquidCtlDatabase);
      host::Clock::Freeze(quvo_test::LocalInstant(2025, 5, 6, 7, 8, 9));
      Records(*store, r.kind, r.records);
      EXPECT_EQ(store->data_export("ALL", 1), 0);
      const Names listed = TarMembers(root_.Path(r.usb));
      EXPECT_EQ(listed.size(), r.listed);
      // The two names sit on either side of the limit. For the simulator store
      // SimulatorReport_2000 must be in the archive and SimulatorReport_2001 must not, so the
      // count cuts from the end of the numbering.
      const std::string last = std::string(r.kind.prefix) + "_" + std::to_string(r.listed) + ".xml.gz";
      const std::string beyond = std::string(r.kind.prefix) + "_" + std::to_string(r.listed + 1) + ".xml.gz";
      EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), last));
      EXPECT_FALSE(std::binary_search(listed.begin(), listed.end(), beyond));
    });
  }
}

TEST_F(QcLogExportTest, LiquidQcToTheDataManagerInThousandBytePieces) {
  Case<database::LiquidCtlDatabase>([&](database::LiquidCtlDatabase& store) {
    // The server has to exist before the settings are written, because its port is known only
    // then.
    DmServer server(DmServer::kFileReceiver);
    Server(server.Port());
    NetConfig::Net_DM_OK = 1;
    // Reports of bytes that do not compress, so the archive takes several pieces.
    std::string noise;
    // A fixed start value makes the same letters in each run. The arithmetic is unsigned, so its
    // overflow wraps in a defined way, and the shift takes the better mixed upper bits.
    unsigned x = 12345;
    for (int i = 0; i < 1500; ++i) noise += static_cast<char>('a' + ((x = x * 1103515245u + 12345u) >> 16) % 26);
    Records(store, kLiquid, 3, noise);
    EXPECT_EQ(store.data_export("ALL", 0), 0);
    const auto files = server.Files();
    ASSERT_EQ(files.size(), 1u);
    // The received bytes are written back to a file so that tar itself can prove the transfer
    // whole.
    root_.Write("/tmp/got.tar.gz", files[0]);
    EXPECT_EQ(TarMembers(root_.Path("/tmp/got.tar.gz")),
              (Names{"LiquidReport_1.xml.gz", "LiquidReport_2.xml.gz", "LiquidReport_3.xml.gz"}));
    const std::string size = std::to_string(files[0].size());
    const std::string received = server.Received(0);
    // The stream is the length in decimal digits followed directly by the archive. For an archive
    // of 2345 bytes it starts with "2345" and is 4 + 2345 = 2349 bytes long.
    EXPECT_EQ(received.substr(0, size.size()), size) << "the bare length announces a compressed archive";
    EXPECT_EQ(received.size(), size.size() + files[0].size());
    // Rounds up, as the last piece may be short: 2345 bytes give (2345 + 999) / 1000 = 3 pieces.
    const size_t pieces = (files[0].size() + 999) / 1000;
    ASSERT_GT(pieces, 1u);
    // START answers the length, CONTINUE each piece including the last, and SUCCESS the complete
    // file. Three pieces therefore give START, three times CONTINUE, then SUCCESS.
    std::string replies = "START";
    for (size_t i = 0; i < pieces; ++i) replies += "CONTINUE";
    EXPECT_EQ(server.Sent(0), replies + "SUCCESS");
    // After a transfer the archive has no further use and is deleted; the compressed reports it
    // was made of are the lasting copies.
    EXPECT_FALSE(host::Exists(Folder(kLiquid) + "Control.tar.gz"));

    // Link down: -4 at once and the archive is gone.
    NetConfig::Net_DM_OK = 0;
    EXPECT_EQ(store.data_export("2", 0), -4);
    EXPECT_FALSE(host::Exists(Folder(kLiquid) + "Control.tar.gz"));
    // Still the one connection of the first transfer, so with the link down the server is not even
    // tried.
    EXPECT_EQ(server.Connections(), 1);

    // The server answers "FAIL": -1, and the archive is gone as well.
    NetConfig::Net_DM_OK = 1;
    // Connections count from 0, and number 0 was the good transfer. Scripts 1 to 3 make any
    // repeated attempt fail as well; the count of 2 below shows that a single attempt was made.
    for (int n = 1; n < 4; ++n) server.Script(n, {DmServer::kWrong, "FAIL", 0});
    EXPECT_EQ(store.data_export("1", 0), -1);
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_TRUE(server.Files().size() == 1u) << "nothing more received whole";
    EXPECT_FALSE(host::Exists(Folder(kLiquid) + "Control.tar.gz"));
    server.Stop();
  });
}

// Every record kind's USB export through the network thread, for one record
// and for all: the archive's move meets a disk that fills up, the disk is gone
// when the move is checked, or it goes whole. Only an archive whole on the disk
// is "ExportFileOK"; a cut one is taken off the disk, the report folder keeps
// it, and the operator reads "ErrorExportFile".
TEST_F(QcLogExportTest, AUsbExportCutShortSaysSoAndLeavesNothingOfItOnTheDisk) {
  // kind is the number that goes in front of the comma in the request to the network thread, and
  // usb the folder below POCT where that kind's archive is placed.
  struct Store {
    int kind;
    const char* table;
    const char* prefix;
    int accessionAt;
    const char* usb;
  };
  const Store stores[] = {{0, "PatientMeasureDB", "SampleReport", 3, "PatientSample"},
                          {1, "CalverDB", "CalverReport", 5, "CalVer"},
                          {2, "LiquidCtlDB", "LiquidReport", 5, "Control"},
                          {3, "SimulatorDB", "SimulatorReport", 2, "Simulator"},
                          {4, "ProficiencyMeasureDB", "ProficiencyReport", 2, "Proficiency"},
                          {5, "NoteDB", "NoteReport", 3, "EventsLog"},
                          {6, "ErrorDB", "ErrorReport", 3, "Diagnosis"}};
  // The values index kWays and drive the loop from kFull to kWhole, so the order of the two lists
  // has to stay the same.
  enum Way { kFull, kPulled, kWhole };
  const char* const kWays[] = {"disk full at the move", "disk gone after the move", "whole"};
  root_.Write("/home/quvo/data/SampleData.xml",
              "<?xml version=\"1.0\" ?>\n<SampleData><Accession><AutoUpdateBit>0</AutoUpdateBit><SampleMaxNum>0"
              "</SampleMaxNum></Accession></SampleData>\n");
  root_.Write("/home/quvo/data/dms_config/SampleReportAuto.xml",
              "<?xml version=\"1.0\" ?>\n<ROOT><DATA><Type>1</Type><Mode>1</Mode></DATA></ROOT>\n");
  for (const Store& st : stores) {
    for (const char* selection : {"2", "ALL"}) {
      for (int way = kFull; way <= kWhole; ++way) {
        SCOPED_TRACE(std::string(st.table) + " " + selection + ": " + kWays[way]);
        // Each round starts from nothing: empty disk, no reports, no database. The marker is
        // written again because the kPulled round before has deleted it.
        host::RemovePath("/mnt/usb/POCT", true);
        host::RemovePath("/home/quvo/database", true);
        host::Unlink("/home/quvo/data/information.db");
        root_.Write("/dev/usb", "");
        InChild([&] {
          quvo_test::StartBus();
          store_test::OpenDb();
          database::PatientDatDatabase patient;
          database::CalverDatabase calver;
          database::LiquidCtlDatabase liquid;
          database::SimulatorDatabase simulator;
          database::ProficiencyDatabase proficiency;
          database::NoteDatabase note;
          database::ErrorDatabase error;
          // The network thread finds the stores through these static pointers. They point at
          // objects on this stack, which is fine because net is declared later and so is destroyed
          // before them.
          ui::DatabaseUI::PDDB = &patient;
          ui::DatabaseUI::CDB = &calver;
          ui::DatabaseUI::LCDB = &liquid;
          ui::DatabaseUI::SDB = &simulator;
          ui::DatabaseUI::PCPD = &proficiency;
          ui::DatabaseUI::NDB = &note;
          ui::DatabaseUI::ERRDB = &error;
          // The patient export needs two more tables beside its main one; for the other kinds the
          // loop ends before creating anything.
          for (const char* t : {"PatientInforDB", "PatientCalculateDB"}) {
            if (st.kind != 0) break;
            ASSERT_EQ(patient.creat_table(t), 0);
          }
          // The patient store creates the table for whichever kind is under test, since
          // creat_table goes by the name it is given and not by the class.
          ASSERT_EQ(patient.creat_table(st.table), 0);
          // Counted from the table just created, so no column number has to be kept in the list
          // above.
          const size_t columns = store_test::Columns(st.table).size();
          ASSERT_GT(columns, static_cast<size_t>(st.accessionAt));
          const std::string folder = std::string("/home/quvo/database/") + st.prefix + "/";
          host::MkdirP(folder.substr(0, folder.size() - 1), 0700);
          std::vector<std::vector<std::string>> rows;
          for (int i = 1; i <= 3; ++i) {
            std::vector<std::string> row(columns, "0");
            row[0] = store_test::SecondOfDay(i);
            row[static_cast<size_t>(st.accessionAt)] = std::to_string(i);
            rows.push_back(row);
            const std::string key = std::to_string(i);
            // 4000 equal bytes, with a different letter per record: b, c and d for 1 to 3.
            root_.Write(folder + st.prefix + "_" + key + ".xml", std::string(4000, 'a' + static_cast<char>(i)));
            // A patient record has a second report file, which is why its archives hold two
            // members per record.
            if (st.kind == 0) root_.Write(folder + "PatientInforReport_" + key + ".xml", "p" + key);
          }
          store_test::Seed(st.table, rows);
          // Listens before the request is sent. 307 carries the good result, 308 the failure, and
          // 172 follows either of them.
          quvo_test::MessageRecorder rec{172, 307, 308};
          // The fault below is armed only now, after the seeding and the report files, so that it
          // is left for the export's move and not used up by the setup.
          NetThread net;
          // The archive's move is the one file the export's commands write.
          if (way == kFull) host::fault::Arm("disk-full", 1);
          // The marker goes before the export begins, yet the folder still accepts the move; the
          // loss shows when the result is checked.
          if (way == kPulled) host::Unlink("/dev/usb");
          // The request is the kind, a comma and the selection, for example "2,ALL" for all liquid
          // QC records.
          net.DataSendToUSB(std::to_string(st.kind) + "," + selection);
          // Cleared before the checks, so that a fault left over cannot hit the listing and the
          // tar runs that follow.
          host::fault::Clear();
          ASSERT_TRUE(rec.WaitCount(2));
          const std::string usb = std::string("/mnt/usb/POCT/") + st.usb;
          const Names placed = host::ListDir(usb);
          if (way == kWhole) {
            // Joined() keeps the order of arrival, so this also fixes that the result comes before
            // 172. The text is compared in its hex form, as the message carries it.
            EXPECT_EQ(rec.Joined(), "307{" + quvo_test::TextHex("ExportFileOK") + "}, 172");
            ASSERT_EQ(placed.size(), 1u);
            const Names members = TarMembers(root_.Path(usb + "/" + placed[0]));
            // Three records or one, times two files for a patient record: 6 for all patients, 2
            // for one, and 3 or 1 for the other kinds.
            EXPECT_EQ(members.size(), (std::string(selection) == "ALL" ? 3u : 1u) * (st.kind == 0 ? 2u : 1u));
          } else {
            // Both failures give the operator the same message; what stays on the disk is checked
            // for the full disk only.
            EXPECT_EQ(rec.Joined(), "308{" + quvo_test::TextHex("ErrorExportFile") + "}, 172");
          }
          if (way == kFull) {
            // placed[0] is evaluated only when the check fails, and then the list has an entry, so
            // an empty list is never indexed.
            EXPECT_TRUE(placed.empty()) << "a cut archive stays on the disk: " << placed[0];
            // The whole archive is still in the report folder.
            size_t archives = 0;
            for (const std::string& name : host::ListDir(folder)) {
              // ".tar.gz" has 7 characters. The size test comes first so that size() - 7 cannot
              // wrap around; the compressed reports end in ".xml.gz" and are passed over.
              if (name.size() <= 7 || name.compare(name.size() - 7, 7, ".tar.gz") != 0) continue;
              ++archives;
              EXPECT_FALSE(TarMembers(root_.Path(folder + name)).empty()) << name;
            }
            // Exactly one: the export's own archive was kept, and no second copy was made when the
            // cut one was removed from the disk.
            EXPECT_EQ(archives, 1u);
          }
        });
      }
    }
  }
}

}  // namespace
