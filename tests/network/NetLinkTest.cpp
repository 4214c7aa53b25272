// The data-manager link against the server stand-in on loopback: the file
// transfer receiver and sender of the network thread on the kept-open
// socket, the record transmission through stub stores that send with the
// real store transfer, the automatic-transmission rule, HL7, the link probe
// and the kept-open link's heartbeats. Each case runs in a child of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BusRecorder.h"
#include "CYozSingleton.h"
#include "CalverDatabase.h"
#include "DataAbstract.h"
#include "DatabaseUI.h"
#include "DmServer.h"
#include "ErrorDatabase.h"
#include "HostFault.h"
#include "HostFile.h"
#include "InChild.h"
#include "LiquidCtlDatabase.h"
#include "NetConfig.h"
#include "NetFixture.h"
#include "NetworkHooks.h"
#include "NetThread.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "ProficiencyDatabase.h"
#include "SimulatorDatabase.h"
#include "WaitUntil.h"
#include "XmlDocuments.h"

using namespace net_test;
using quvo_test::DmServer;
using quvo_test::InChild;
using quvo_test::MessageRecorder;

namespace {

// The recorded payloads carry their terminating NUL, so the expected text has to carry it too:
// T("SendFileOK") is 11 bytes long, and a plain std::string of 10 would never compare equal.
std::string T(const char* text) { return std::string(text, std::strlen(text) + 1); }

// The thread's members called directly, one at a time, as its queue would.
class LinkThread : public NetThread {
 public:
  using NetThread::_KeepLink;
  using NetThread::_LinkProbe;
  using NetThread::_ReceivePoll;
  using NetThread::_SendFile;
  using NetThread::_TransferTimeout;
  using NetThread::m_pSendData;
  using NetThread::m_strRecvData;
  // Hands the text straight to the handler and bypasses the socket, so a case decides exactly
  // which bytes arrive together. The pointer is into the caller's string and holds for this call
  // alone.
  int Feed(const std::string& text) { return ReceiveHandleEvent(const_cast<char*>(text.c_str())); }
};

// The timer hooks take no arguments, so their counts have to live in globals. Each case runs in
// its own child and therefore starts counting from 0.
int g_armed = 0, g_cancelled = 0;
void CountArm() { ++g_armed; }
void CountCancel() { ++g_cancelled; }

// A store that packs a fixed archive and sends it with the real transfer.
template <class Base>
class StubStore : public Base {
 public:
  // With hl7 false, data_export_HL7 falls through to the real store class; size is the length in
  // bytes of the archive that data_export packs.
  StubStore(std::string folder, size_t size, bool hl7) : folder_(std::move(folder)), size_(size), hl7_(hl7) {}
  std::vector<std::string> keys;
  // The folder name serves twice: "Control" gives /home/quvo/database/Control/Control.tar.gz.
  std::string Archive() const { return "/home/quvo/database/" + folder_ + "/" + folder_ + ".tar.gz"; }
  // The alphabet repeats every 26 bytes, so byte 25 is 'Z' and byte 26 is 'A' again. A piece lost
  // or moved by anything but a multiple of 26 bytes changes the text, which a run of one letter
  // would hide.
  std::string Content() const {
    std::string s(size_, '\0');
    for (size_t i = 0; i < size_; ++i) s[i] = static_cast<char>('A' + i % 26);
    return s;
  }
  // The key is recorded before the mode is looked at, so a call with a non-zero mode still counts
  // in Calls() although it packs nothing and returns -1. The archive is written anew on each call,
  // and the result is whatever the real transfer returns.
  int data_export(std::string key, int mode) override {
    keys.push_back(key);
    if (mode != 0) return -1;
    host::MkdirP("/home/quvo/database/" + folder_);
    host::WriteFileAtomic(Archive(), Content());
    return database::DataAbstract::export_trans(Archive(), database::IS_DATA_COMPRESSED);
  }
  // The key becomes the message control id, MSH-10, so a case can find it on the wire: request
  // "1,25" shows up as "ORU^R01|25|". A store built without HL7 leaves keys untouched and gives
  // the real class's result.
  int data_export_HL7(std::string key) override {
    if (!hl7_) return Base::data_export_HL7(key);
    keys.push_back(key);
    std::string message = "MSH|^~\\&|QUVO||||||ORU^R01|" + key + "|P|2.4\r";
    int length = static_cast<int>(message.size());
    return database::DataAbstract::export_trans_HL7(message.c_str(), length);
  }

 private:
  std::string folder_;
  size_t size_;
  bool hl7_;
};

// Points the seven global store pointers at its own members and never puts them back, so the
// object must outlive every request the case makes. That the pointers dangle afterwards does not
// reach the next case, which has its own child. The 2500-byte stores need three chunks in the file
// protocol.
struct Stores {
  StubStore<database::PatientDatDatabase> patient{"SampleReport", 2500, true};
  StubStore<database::CalverDatabase> calver{"CalVer", 900, true};
  StubStore<database::LiquidCtlDatabase> liquid{"Control", 900, true};
  StubStore<database::SimulatorDatabase> simulator{"Simulator", 2500, false};
  StubStore<database::ProficiencyDatabase> proficiency{"Proficiency", 900, false};
  StubStore<database::NoteDatabase> note{"EventsLog", 900, false};
  StubStore<database::ErrorDatabase> error{"Diagnosis", 900, false};
  Stores() {
    ui::DatabaseUI::PDDB = &patient;
    ui::DatabaseUI::CDB = &calver;
    ui::DatabaseUI::LCDB = &liquid;
    ui::DatabaseUI::SDB = &simulator;
    ui::DatabaseUI::PCPD = &proficiency;
    ui::DatabaseUI::NDB = &note;
    ui::DatabaseUI::ERRDB = &error;
  }
  // Adds up the calls of all seven stores. Together with a check of one store's keys, a total of 1
  // shows that no second store was asked as well.
  size_t Calls() const {
    return patient.keys.size() + calver.keys.size() + liquid.keys.size() + simulator.keys.size() +
           proficiency.keys.size() + note.keys.size() + error.keys.size();
  }
};

// Documents go through root_, the test's own root directory. A case writes them before it runs the
// code that reads them.
class NetLinkTest : public quvo_test::RootTest {
 protected:
  // The stores send through the link the network layer gives them.
  NetLinkTest() { RegisterNetworkHooks(); }
  // Connection kind option: 0 a connection per transfer, 1 kept open;
  // format 0 the file protocol, 1 HL7. The server is the stand-in's port.
  void Settings(int mode, int format, int port) {
    // Needs the server's port, so the DmServer has to exist first, and it has to come before
    // KeptLink, whose constructor already connects. Stopping the server afterwards leaves a port
    // in the settings where nothing listens.
    WriteSetup(root_, SetupDoc(net_test::Comms(0, mode, format), LoopbackServer(port)));
  }
  // The two documents work as a pair: bit 1 lets type choose the store in place of the request's
  // own kind, bit 0 leaves the choice to the request. AutoDocs(1, 3) with request "0,ALL"
  // therefore goes to the calver store with key "ALL".
  void AutoDocs(int bit, int type) {
    root_.Write("/home/quvo/data/SampleData.xml",
                "<?xml version=\"1.0\" ?>\n<SampleData><Accession><AutoUpdateBit>" + std::to_string(bit) +
                    "</AutoUpdateBit></Accession></SampleData>\n");
    root_.Write("/home/quvo/data/dms_config/SampleReportAuto.xml",
                "<?xml version=\"1.0\" ?>\n<ROOT><DATA><Type>" + std::to_string(type) +
                    "</Type><Mode>1</Mode></DATA></ROOT>\n");
  }
};

// Looks at the file itself, since the loaded document could already be changed without having been
// saved. Gives -1 when the element is missing, which no expected bit equals.
int AutoBitOnDisk(const quvo_test::TempRoot& root) {
  const std::string doc = root.Read("/home/quvo/data/SampleData.xml");
  const size_t at = doc.find("<AutoUpdateBit>");
  // 15 is the length of "<AutoUpdateBit>", so at + 15 is the first character of the value. One
  // digit is read, which is enough for a bit of 0 or 1.
  return at == std::string::npos ? -1 : doc[at + 15] - '0';
}

// Runs the body in a child with a fixed starting state: bus running, no kept-open socket, short
// transfer waits, counting timer hooks. The body runs last and may override any of these, as the
// HL7 answer cases do with their waits. An ASSERT_ inside the body leaves the body's lambda, not
// the enclosing test function.
template <typename F>
void Case(F body) {
  InChild([&] {
    quvo_test::StartBus();
    socket_connect_attribute = -1;
    database::DataAbstract::SetTransferWaits(1, 1);
    // The hooks just count, so no transfer timeout fires by itself; a case that needs one calls
    // _TransferTimeout at the moment it wants.
    NetThread::SetTransferTimer(CountArm, CountCancel);
    body();
  });
}

// The kept-open link connected to the stand-in: the thread, its recorder.
struct KeptLink {
  // Declared before the thread, and so built before the constructor body calls _KeepLink;
  // otherwise the 293 of the first connection could be missed. Members are built in the order of
  // declaration, so keep this one first.
  MessageRecorder rec{173, 293, 301, 307, 308, 319};
  LinkThread thread;
  DmServer& server;
  // The first _KeepLink connects and sends a heartbeat of three spaces. Waiting for it here means
  // that Received(0) starts with exactly these 3 bytes in every case, which is why later sizes and
  // offsets count from 3.
  explicit KeptLink(DmServer& s) : server(s) {
    thread._KeepLink();
    EXPECT_TRUE(server.Wait([&] { return server.Received(0) == "   "; })) << server.Received(0);
  }
  // Pushes a text from the server, has it polled, and returns the reply the
  // server then got (empty when none came).
  std::string Exchange(const std::string& text, bool expectReply = true) {
    // Remembers how much the server had already, so that the result holds this exchange's reply
    // without the heartbeat and earlier replies.
    const size_t before = server.Received(0).size();
    EXPECT_TRUE(server.Push(0, text));
    EXPECT_TRUE(server.Wait([&] { return server.Sent(0).size() > 0; }));
    // Exactly one poll per exchange: input longer than one poll takes stays in the socket until
    // the caller polls again.
    thread._ReceivePoll();
    // The outcome of the wait is deliberately not checked. When no reply is expected, running out
    // of the shorter time is the normal course, and the substr below then yields an empty string.
    server.Wait([&] { return server.Received(0).size() > before; }, expectReply ? 2000 : 150);
    return server.Received(0).substr(before);
  }
};

// ---------------------------------------------------------------------------
// Receiver

struct ReceiveCase {
  const char* name;
  // Each entry is one push followed by one poll, so the split into entries is the split the
  // receiver sees.
  std::vector<std::string> texts;
  std::vector<std::string> replies;  // one per text, "" for none
  int document;                      // bytes of SetInstrumentData.xml, -1 none
};

// An announcement gives the length and the bytes that follow are added up against it. In "whole",
// 12 bytes leave the 30 unfilled and get CONTINUE, 12 + 18 = 30 gets SUCCESS and the document is
// written. In "too long", 12 + 20 = 32 overshoots, gets FAIL and leaves no document. A length of 0
// or a missing keyword gets no reply at all, while a number too big for an int, or 1048577, one
// above 1024 * 1024, is answered with FAIL.
TEST_F(NetLinkTest, ReceiverTable) {
  const std::string twelve(12, 'a'), eighteen(18, 'b'), twenty(20, 'c');
  const std::vector<ReceiveCase> cases = {
      {"whole", {"UNCOMPRESSED30", twelve, eighteen}, {"START", "CONTINUE", "SUCCESS"}, 30},
      {"too long", {"UNCOMPRESSED30", twelve, twenty}, {"START", "CONTINUE", "FAIL"}, -1},
      {"length 0", {"UNCOMPRESSED0"}, {""}, -1},
      {"no keyword", {"LENGTH30"}, {""}, -1},
      {"data behind", {"UNCOMPRESSED5<xml>", "12345"}, {"START", "SUCCESS"}, 5},
      {"no int", {"UNCOMPRESSED99999999999999"}, {"FAIL"}, -1},
      {"above cap", {"UNCOMPRESSED1048577"}, {"FAIL"}, -1},
  };
  for (const ReceiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Case([&] {
      DmServer server(DmServer::kPassive);
      Settings(1, 0, server.Port());
      KeptLink link(server);
      // The connection's announcement copy has written the document: only a
      // received one may stand there now.
      host::Unlink("/home/quvo/data/dms_config/SetInstrumentData.xml");
      for (size_t i = 0; i < c.texts.size(); ++i)
        EXPECT_EQ(link.Exchange(c.texts[i], !c.replies[i].empty()), c.replies[i]) << i;
      // State 1 is the resting state. Refused and failed receptions must come back to it just like
      // completed ones, or the next announcement would not be taken as one.
      EXPECT_EQ(NetThread::m_iState, 1);
      const bool exists = host::Exists("/home/quvo/data/dms_config/SetInstrumentData.xml");
      EXPECT_EQ(exists, c.document >= 0);
      if (c.document >= 0) {
        const std::string doc = root_.Read("/home/quvo/data/dms_config/SetInstrumentData.xml");
        EXPECT_EQ(static_cast<int>(doc.size()), c.document);
        // The dropped "<xml>" and the wanted "12345" are both 5 bytes long, so the size alone
        // could not tell which of them was stored.
        if (c.document == 5) {
          EXPECT_EQ(doc, "12345");
        }
      }
    });
  }
}

// One receive poll takes at most 1000 bytes; the rest waits for the next.
TEST_F(NetLinkTest, ReceivePollTakesAThousandBytesAtMost) {
  Case([&] {
    DmServer server(DmServer::kPassive);
    Settings(1, 0, server.Port());
    KeptLink link(server);
    EXPECT_EQ(link.Exchange("UNCOMPRESSED1500"), "START");
    // The first poll takes 1000 of the 1500 bytes and answers CONTINUE; the other 500 are still in
    // the socket.
    EXPECT_EQ(link.Exchange(std::string(1500, 'd')), "CONTINUE");
    // Nothing new is pushed here: this poll fetches the remaining 500 bytes, reaches 1500 and
    // completes the document.
    link.thread._ReceivePoll();
    EXPECT_TRUE(server.Wait([&] { return server.Received(0) == "   STARTCONTINUESUCCESS"; }));
    EXPECT_EQ(root_.Read("/home/quvo/data/dms_config/SetInstrumentData.xml"), std::string(1500, 'd'));
    // Both flags must be back at 0 once a transfer has ended; the cases below check the same after
    // successes and failures.
    EXPECT_EQ(socket_recv_status, 0);
    EXPECT_EQ(socket_transmit_status, 0);
  });
}

// States 2 and 3 by substring: a heartbeat is no "START", "xxSTARTyy" is;
// "SUCCESS" wins over "CONTINUE", "CONTINUE" over "FAIL".
TEST_F(NetLinkTest, SenderGoesInChunksOfEightThousand) {
  Case([&] {
    DmServer server(DmServer::kPassive);
    Settings(1, 0, server.Port());
    KeptLink link(server);
    // 16001 bytes make chunks of 8000, 8000 and 1. The 'y' is the first byte of the second chunk
    // and the 'z' the whole third one, so an offset that is wrong by a single byte shows in the
    // comparison.
    std::string doc(16001, 'x');
    doc[8000] = 'y';
    doc[16000] = 'z';
    root_.Write("/home/quvo/data/dms_config/DMSSettingPack.xml", doc);
    const size_t base = std::string("   ").size();
    // Waits for exactly n bytes after the heartbeat. The comparison is for equality, so sending
    // too much fails as surely as sending too little.
    auto got = [&](size_t n) { return server.Wait([&] { return server.Received(0).size() == base + n; }); };

    link.thread._SendFile("/home/quvo/data/dms_config/DMSSettingPack.xml");
    // "UNCOMPRESSED" has 12 characters and "16001" has 5, which makes 17. No document byte may
    // follow before the server's START.
    ASSERT_TRUE(got(17));
    EXPECT_EQ(server.Received(0).substr(base), "UNCOMPRESSED16001");
    EXPECT_EQ(NetThread::m_iState, 2);
    // Three spaces are what a heartbeat looks like; in state 2 they must neither start nor end the
    // transfer.
    link.thread.Feed("   ");
    EXPECT_EQ(NetThread::m_iState, 2);
    link.thread.Feed("xxSTARTyy");
    ASSERT_TRUE(got(17 + 8000));
    EXPECT_EQ(NetThread::m_iState, 3);
    link.thread.Feed("CONTINUE FAIL");  // counts as CONTINUE
    ASSERT_TRUE(got(17 + 16000));
    link.thread.Feed("CONTINUE");
    ASSERT_TRUE(got(17 + 16001));
    EXPECT_EQ(server.Received(0).substr(base + 17), doc);
    // Taken after the last chunk, so the difference below belongs to the one extra CONTINUE: it
    // arms the timer once more and the sender goes on waiting in state 3 for the final word.
    const int armed = g_armed;
    link.thread.Feed("CONTINUE");  // after the last chunk: nothing on the wire
    // 16018 is the 17-byte announcement plus the 16001 bytes of the document, so anything beyond
    // it would be a surplus chunk.
    EXPECT_FALSE(server.Wait([&] { return server.Received(0).size() > base + 16018; }, 150));
    EXPECT_EQ(g_armed, armed + 1);
    EXPECT_EQ(NetThread::m_iState, 3);
    // Both words arrive together and SUCCESS decides: the state returns to 1, the send buffer is
    // given up and no 301 is posted.
    link.thread.Feed("CONTINUESUCCESS");
    EXPECT_EQ(NetThread::m_iState, 1);
    EXPECT_EQ(link.thread.m_pSendData, nullptr);
    EXPECT_EQ(link.rec.Count(301), 0);
  });
}

TEST_F(NetLinkTest, SilenceEndsTheSendAndALateContinueIsIgnored) {
  Case([&] {
    DmServer server(DmServer::kPassive);
    Settings(1, 0, server.Port());
    KeptLink link(server);
    // 9000 bytes leave 1000 unsent after the first chunk. A CONTINUE that still counted after the
    // timeout would put them on the wire and be noticed.
    root_.Write("/home/quvo/data/dms_config/SystemIDPack.xml", std::string(9000, 'q'));
    link.thread._SendFile("/home/quvo/data/dms_config/SystemIDPack.xml");
    link.thread.Feed("START");
    // 3 bytes of heartbeat, 16 of "UNCOMPRESSED9000" and the first chunk of 8000.
    ASSERT_TRUE(server.Wait([&] { return server.Received(0).size() == 3 + 16 + 8000; }));
    link.thread._TransferTimeout();  // the clock's 303
    EXPECT_EQ(NetThread::m_iState, 1);
    link.thread.Feed("CONTINUE");
    EXPECT_FALSE(server.Wait([&] { return server.Received(0).size() > 3 + 16 + 8000; }, 150));
    // Running into silence ends the send without a 301; that message belongs to an announcement
    // that could not be sent at all.
    EXPECT_EQ(link.rec.Count(301), 0);
  });
}

TEST_F(NetLinkTest, AnnouncementThatCannotBeSentEndsWith301) {
  Case([&] {
    // Built without KeptLink, because that would open the very socket this case has to be without.
    MessageRecorder rec{301};
    LinkThread thread;
    root_.Write("/home/quvo/data/dms_config/SystemIDPack.xml", "<a/>");
    socket_connect_attribute = -1;  // no kept-open socket: every try fails
    thread._SendFile("/home/quvo/data/dms_config/SystemIDPack.xml");
    EXPECT_EQ(NetThread::m_iState, 1);
    EXPECT_TRUE(rec.WaitCount(1));
    EXPECT_EQ(thread.m_pSendData, nullptr);
  });
}

TEST_F(NetLinkTest, SendDuringAReceptionSwitchesToSending) {
  Case([&] {
    DmServer server(DmServer::kPassive);
    Settings(1, 0, server.Port());
    KeptLink link(server);
    EXPECT_EQ(link.Exchange("UNCOMPRESSED30"), "START");
    // 10 of the 30 announced bytes are in when the send begins, so there is a half-filled
    // reception to give up.
    EXPECT_EQ(link.Exchange("0123456789"), "CONTINUE");
    root_.Write("/home/quvo/data/dms_config/SystemIDPack.xml", "<ID/>");
    link.thread._SendFile("/home/quvo/data/dms_config/SystemIDPack.xml");
    EXPECT_EQ(NetThread::m_iState, 2);
    EXPECT_TRUE(server.Wait([&] { return server.Received(0).find("UNCOMPRESSED5") != std::string::npos; }));
    // The passive server never answers the announcement, so the timeout has to end the send before
    // the link can receive again.
    link.thread._TransferTimeout();
    // The next announcement starts afresh.
    EXPECT_EQ(link.Exchange("UNCOMPRESSED3"), "START");
    // Were the 10 bytes of the abandoned reception or its length of 30 still in use, "abc" would
    // not complete the document, nor would it stand there alone.
    EXPECT_EQ(link.Exchange("abc"), "SUCCESS");
    EXPECT_EQ(root_.Read("/home/quvo/data/dms_config/SetInstrumentData.xml"), "abc");
  });
}

// The server's answer to the instrument's last chunk and its next
// announcement written at once reach the instrument in one read: the reply
// ends the send and what follows it is the next input.
TEST_F(NetLinkTest, AnnouncementBehindTheEndOfASendIsTaken) {
  // Every text holds a word that ends the send and a complete announcement of 3 bytes. A handler
  // that threw away the rest of the read after the word would leave the server waiting for START.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"SUCCESS", "SUCCESSUNCOMPRESSED3"},
      {"CONTINUE then SUCCESS", "CONTINUESUCCESSUNCOMPRESSED3"},
      {"FAIL", "FAILUNCOMPRESSED3"},
      {"a heartbeat between", "SUCCESS   UNCOMPRESSED3"},
      {"data behind the announcement dropped", "SUCCESSUNCOMPRESSED3xyz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Case([&] {
      DmServer server(DmServer::kPassive);
      Settings(1, 0, server.Port());
      KeptLink link(server);
      root_.Write("/home/quvo/data/dms_config/SystemIDPack.xml", "<ID/>");
      link.thread._SendFile("/home/quvo/data/dms_config/SystemIDPack.xml");
      EXPECT_TRUE(server.Wait([&] { return server.Received(0) == "   UNCOMPRESSED5"; })) << server.Received(0);
      // The document is 5 bytes long and fits in one chunk, so the answer to START is the whole
      // document and what remains is the server's final word.
      EXPECT_EQ(link.Exchange("START"), "<ID/>");
      EXPECT_EQ(link.Exchange(c.second), "START");
      EXPECT_EQ(link.thread.m_pSendData, nullptr);
      EXPECT_EQ(link.Exchange("abc"), "SUCCESS");
      EXPECT_EQ(NetThread::m_iState, 1);
      EXPECT_EQ(root_.Read("/home/quvo/data/dms_config/SetInstrumentData.xml"), "abc");
      // Holds for the FAIL row as well: a send that the server refuses at the end posts no 301.
      EXPECT_EQ(link.rec.Count(301), 0);
    });
  }
}

TEST_F(NetLinkTest, OnlyDataManagerDocumentsAreSent) {
  // The first path names a file that exists, since Settings has just written it, so it is refused
  // for its place and not for being absent. The second starts with the permitted folder but climbs
  // out of it, which a comparison of the prefix alone would let through. The third is in the right
  // folder but has no file.
  for (const char* path : {"/home/quvo/data/SysSetup.xml", "/home/quvo/data/dms_config/../SysSetup.xml",
                           "/home/quvo/data/dms_config/missing.xml"}) {
    SCOPED_TRACE(path);
    Case([&] {
      DmServer server(DmServer::kPassive);
      Settings(1, 0, server.Port());
      KeptLink link(server);
      testing::internal::CaptureStderr();
      link.thread._SendFile(path);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(NetThread::m_iState, 1);
      // More than 3 bytes would mean that something followed the heartbeat, be it just an
      // announcement.
      EXPECT_FALSE(server.Wait([&] { return server.Received(0).size() > 3; }, 150));
    });
  }
}

// ---------------------------------------------------------------------------
// Records by the file protocol

TEST_F(NetLinkTest, RecordGoesAsArchiveAndReports307) {
  Case([&] {
    DmServer server(DmServer::kFileReceiver);
    Settings(0, 0, server.Port());
    AutoDocs(0, 0);
    Stores stores;
    // Message 319 is recorded so that its absence counts: the exact list of ids below would show a
    // wait box opened for a request with second argument 1.
    MessageRecorder rec{173, 307, 308, 319};
    LinkThread thread;
    // The link must be marked up beforehand. With 0 the transfer is refused with "NetSetErr" and
    // no connection is tried, as a row of the outcome table shows.
    NetConfig::Net_DM_OK = 1;
    // Kind 3 picks the simulator store here because the automatic bit is 0; what follows the comma
    // is handed to the store as its key.
    thread.DataSendToDM("3,17", 1);
    ASSERT_TRUE(rec.WaitCount(2));
    EXPECT_EQ(rec.Ids(), (std::vector<int>{307, 173}));
    EXPECT_EQ(rec.Payloads()[0], T("SendFileOK"));
    EXPECT_EQ(stores.simulator.keys, std::vector<std::string>{"17"});
    ASSERT_EQ(server.Files().size(), 1u);
    EXPECT_EQ(server.Files()[0], stores.simulator.Content());
    // A record's length goes out as plain decimal digits at the very start, without the
    // "UNCOMPRESSED" keyword that documents use.
    EXPECT_EQ(server.Received(0).substr(0, 4), "2500");
    // The archive is temporary and has to be gone after the transfer; the outcome table checks the
    // same for failed ones.
    EXPECT_FALSE(host::Exists(stores.simulator.Archive()));
    EXPECT_EQ(socket_recv_status, 0);
    EXPECT_EQ(socket_transmit_status, 0);
    EXPECT_EQ(NetConfig::Net_DM_OK, 1);
  });
}

struct TransferCase {
  const char* name;
  int step;  // reply number scripted, -1 none
  DmServer::Step act;
  // When false, the server is stopped after its port has gone into the settings, so the connection
  // attempt itself fails.
  bool listening;
  // The value of Net_DM_OK before the request; dmOkAfter is the one expected once the outcome has
  // been reported.
  int dmOk;
  const char* report;
  int dmOkAfter;
};

// Two kinds of failure are kept apart. When the server was reached but the exchange broke off, the
// report is "ErrorSendFile" and the link stays marked up; when there was no connection, it is
// "NetSetErr" and Net_DM_OK ends at 0. Replies that come late or in two parts are no failure.
// Reply 0 is the START, reply 1 answers the first chunk.
TEST_F(NetLinkTest, TransferOutcomes) {
  const std::vector<TransferCase> cases = {
      {"closed after chunk 2 of 3", 2, {DmServer::kClose, "", 0}, true, 1, "ErrorSendFile", 1},
      {"FAIL for a chunk", 1, {DmServer::kWrong, "FAIL", 0}, true, 1, "ErrorSendFile", 1},
      {"silence for START", 0, {DmServer::kSilence, "", 0}, true, 1, "ErrorSendFile", 1},
      {"split START", 0, {DmServer::kSplit, "", 0}, true, 1, "SendFileOK", 1},
      {"split SUCCESS", 4, {DmServer::kSplit, "", 0}, true, 1, "SendFileOK", 1},
      {"late CONTINUE", 2, {DmServer::kDelay, "", 300}, true, 1, "SendFileOK", 1},
      {"nothing listening", -1, {}, false, 1, "NetSetErr", 0},
      {"link marked down", -1, {}, true, 0, "NetSetErr", 0},
  };
  for (const TransferCase& c : cases) {
    SCOPED_TRACE(c.name);
    Case([&] {
      DmServer server(DmServer::kFileReceiver);
      if (c.step >= 0) server.Script(c.step, c.act);
      Settings(0, 0, server.Port());
      if (!c.listening) server.Stop();
      AutoDocs(0, 0);
      Stores stores;
      MessageRecorder rec{173, 307, 308};
      LinkThread thread;
      NetConfig::Net_DM_OK = static_cast<unsigned char>(c.dmOk);
      thread.DataSendToDM("0,ALL", 1);
      ASSERT_TRUE(rec.WaitCount(2));
      // Success is reported as 307 and both failures as 308, told apart by the payload; 173
      // follows in every case.
      EXPECT_EQ(rec.Ids(), (std::vector<int>{std::string(c.report) == "SendFileOK" ? 307 : 308, 173}));
      EXPECT_EQ(rec.Payloads()[0], T(c.report));
      EXPECT_EQ(NetConfig::Net_DM_OK, c.dmOkAfter);
      EXPECT_FALSE(host::Exists(stores.patient.Archive()));
      EXPECT_EQ(socket_recv_status, 0);
      EXPECT_EQ(socket_transmit_status, 0);
      // A link marked down must be refused before any connection is opened, not after a failed
      // try.
      if (c.dmOk == 0) {
        EXPECT_EQ(server.Connections(), 0);
      }
    });
  }
}

TEST_F(NetLinkTest, ServerRequestOpensTheWaitBoxFirst) {
  Case([&] {
    DmServer server(DmServer::kFileReceiver);
    Settings(0, 0, server.Port());
    AutoDocs(1, 3);
    Stores stores;
    MessageRecorder rec{173, 307, 308, 319};
    LinkThread thread;
    NetConfig::Net_DM_OK = 1;
    // The second argument tells who asked: 2 adds the 319 with "TransWait" ahead of the result,
    // where 1 goes straight to the result.
    thread.DataSendToDM("0,ALL", 2);
    ASSERT_TRUE(rec.WaitCount(3));
    EXPECT_EQ(rec.Ids(), (std::vector<int>{319, 307, 173}));
    EXPECT_EQ(rec.Payloads()[0], T("TransWait"));
    // The request names kind 0, but the bit is 1 and type 3 stands for the calver store, so the
    // patient store must stay untouched.
    EXPECT_EQ(stores.calver.keys, std::vector<std::string>{"ALL"});
    EXPECT_TRUE(stores.patient.keys.empty());
    EXPECT_EQ(AutoBitOnDisk(root_), 0);
  });
}

// While the bit is 1 the server's type picks the store, with the request's
// accession; the bit is 0 afterwards, success or not.
TEST_F(NetLinkTest, AutomaticTransmissionTable) {
  struct AutoCase {
    int type;
    bool listening;
    const char* store;
  };
  // Types 1 to 5 stand for patient, liquid, calver, simulator and proficiency; 0, 6 and -1 lie
  // outside and fall back to patient. These numbers are not the kinds used in requests: type 3 is
  // calver, whereas request kind 3 is the simulator.
  const std::vector<AutoCase> cases = {{4, true, "simulator"}, {4, false, "simulator"}, {1, true, "patient"},
                                       {2, true, "liquid"},    {3, true, "calver"},     {5, true, "proficiency"},
                                       {0, true, "patient"},   {6, true, "patient"},    {-1, true, "patient"}};
  for (const AutoCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.listening ? "" : " nothing listening"));
    Case([&] {
      DmServer server(DmServer::kFileReceiver);
      Settings(0, 0, server.Port());
      if (!c.listening) server.Stop();
      AutoDocs(1, c.type);
      Stores stores;
      MessageRecorder rec{173, 307, 308};
      LinkThread thread;
      NetConfig::Net_DM_OK = 1;
      thread.DataSendToDM("2,7", 1);
      ASSERT_TRUE(rec.WaitCount(2));
      const std::string s = c.store;
      auto& keys = s == "simulator" ? stores.simulator.keys
                   : s == "patient" ? stores.patient.keys
                   : s == "liquid"  ? stores.liquid.keys
                   : s == "calver"  ? stores.calver.keys
                                    : stores.proficiency.keys;
      EXPECT_EQ(keys, std::vector<std::string>{"7"});
      EXPECT_EQ(stores.Calls(), 1u);
      EXPECT_EQ(rec.Payloads()[0], T(c.listening ? "SendFileOK" : "NetSetErr"));
      EXPECT_EQ(AutoBitOnDisk(root_), 0);
      int bit = -1;
      // The loaded document has to agree with the file, or a later save could bring the old bit
      // back. Starting from -1 keeps a failed read from passing as 0.
      YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue<int>("Accession|AutoUpdateBit", bit);
      EXPECT_EQ(bit, 0);
    });
  }
}

TEST_F(NetLinkTest, ExportRequestsAreParsedStrictly) {
  struct Row {
    std::string request;
    bool taken;
  };
  // A request is one digit from 0 to 6, a comma, and either "ALL" in capitals or 1 to 10 digits,
  // with nothing before, between or behind. "6,1234567890" has 10 digits and is taken;
  // "0,12345678901" has 11 and is not.
  const std::vector<Row> rows = {
      {"0,ALL", true},        {"6,1234567890", true}, {"2,7", true},         {"7,1", false},
      {"0;1", false},         {"0,", false},          {"0,12345678901", false}, {"0,1 OR 1=1", false},
      {"0,ALL ", false},      {"00,1", false},        {"0,-1", false},       {"0,../1", false},
      {"", false},            {"0,all", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.request);
    Case([&] {
      AutoDocs(1, 1);  // a pending automatic transfer must not bypass the check
      Stores stores;
      MessageRecorder rec{173, 307, 308};
      LinkThread thread;
      testing::internal::CaptureStderr();
      thread.DataSendToDM(r.request, 1);
      const std::string diagnostics = testing::internal::GetCapturedStderr();
      ASSERT_TRUE(rec.WaitCount(2));
      // There is no server in this case, so the call to the store, not a successful transfer, is
      // the sign that a request was taken.
      EXPECT_EQ(stores.Calls(), r.taken ? 1u : 0u);
      if (!r.taken) {
        EXPECT_EQ(rec.Payloads()[0], T("ErrorSendFile"));
        EXPECT_NE(diagnostics.find("malformed"), std::string::npos);
      }
    });
  }
}

TEST_F(NetLinkTest, RequestOfAnUnknownKindReportsFailure) {
  Case([&] {
    AutoDocs(0, 0);
    Stores stores;
    MessageRecorder rec{173, 307, 308};
    LinkThread thread;
    testing::internal::CaptureStderr();
    thread.DataSendToDM("9,1", 1);
    thread.DataSendToDM("x,1", 1);
    testing::internal::GetCapturedStderr();
    // Each request posts a report and then 173, so two requests give four messages and the reports
    // stand at positions 0 and 2.
    ASSERT_TRUE(rec.WaitCount(4));
    EXPECT_EQ(rec.Payloads()[0], T("ErrorSendFile"));
    EXPECT_EQ(rec.Payloads()[2], T("ErrorSendFile"));
    EXPECT_EQ(stores.Calls(), 0u);
  });
}

// ---------------------------------------------------------------------------
// HL7

TEST_F(NetLinkTest, Hl7Outcomes) {
  struct Hl7Case {
    const char* name;
    const char* request;
    DmServer::Step answer;
    const char* report;
    // 0 for the event log, which is reported as sent although no connection is made for it.
    int connections;
  };
  const std::vector<Hl7Case> cases = {
      {"acknowledged", "1,25", {DmServer::kReply, "", 0}, "SendFileOK", 1},
      {"silence", "1,25", {DmServer::kSilence, "", 0}, "ErrorSendFile", 1},
      {"answered with a NAK", "1,25", {DmServer::kWrong, "\x15", 0}, "ErrorSendFile", 1},
      {"answered with no acknowledgement", "1,25", {DmServer::kWrong, "\x0bMSH|^~\\&|LIS|||||||ORU^R01|9|P|2.4\r\x1c\x0d", 0},
       "ErrorSendFile", 1},
      {"event log", "5,ALL", {DmServer::kReply, "", 0}, "SendFileOK", 0},
  };
  for (const Hl7Case& c : cases) {
    SCOPED_TRACE(c.name);
    Case([&] {
      DmServer server(DmServer::kHl7);
      server.Script(0, c.answer);
      Settings(0, 1, server.Port());
      Stores stores;
      MessageRecorder rec{173, 307, 308};
      LinkThread thread;
      thread.DataSendToHL7(c.request);
      ASSERT_TRUE(rec.WaitCount(2));
      EXPECT_EQ(rec.Payloads()[0], T(c.report));
      EXPECT_EQ(rec.Ids()[1], 173);
      EXPECT_EQ(server.Connections(), c.connections);
      // The message travels between a start byte 0x0b and the end pair 0x1c 0x0d, and the server
      // must have received both ends of that frame.
      if (c.connections == 1) {
        EXPECT_TRUE(server.Wait([&] { return server.Received(0).size() > 3; }));
        const std::string got = server.Received(0);
        EXPECT_EQ(got.front(), '\x0b');
        EXPECT_EQ(got.substr(got.size() - 2), "\x1c\x0d");
        EXPECT_NE(got.find("ORU^R01|25|"), std::string::npos);
      }
      EXPECT_EQ(socket_transmit_status, 0);
    });
  }
}

TEST_F(NetLinkTest, Hl7OnTheKeptOpenLink) {
  Case([&] {
    DmServer server(DmServer::kHl7);
    Settings(1, 1, server.Port());
    Stores stores;
    KeptLink link(server);
    EXPECT_EQ(socket_connect_status, 1);
    link.thread.DataSendToHL7("2,4");
    ASSERT_TRUE(quvo_test::WaitFor([&] { return link.rec.Count(307) == 1; }));
    // Still one connection: the message went over the kept-open socket and did not open another.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_NE(server.Received(0).find("ORU^R01|4|"), std::string::npos);
    // The kept-open link down: refused at once.
    socket_connect_status = 0;
    link.thread.DataSendToHL7("2,5");
    ASSERT_TRUE(quvo_test::WaitFor([&] { return link.rec.Count(308) == 1; }));
    // Refusing a message because the kept-open link is down also marks the data manager as
    // unreachable.
    EXPECT_EQ(NetConfig::Net_DM_OK, 0);
  });
}

// The answer taken is this message's, and it is taken once it is whole or
// has paused: a peer that leaves out the frame's end and keeps the
// connection open does not hold the sender for the whole receive wait.
TEST_F(NetLinkTest, Hl7AnswerIsThisMessagesAndTakenWhenWhole) {
  // The two literals join into one control id of 18 digits, which the answer must name for it to
  // count.
  const std::string id = "20261227213000" "0007";
  const std::string message = "MSH|^~\\&|QUVO|q73^Q7|LIS||20261227213000||ORU^R01|" + id +
                              "|P|2.4\rOBX|0|ST|0|pH|7.40||||||F\r";
  // The id being acknowledged goes into MSA-2, while the answer's own control id in MSH-10 is that
  // id with "L-" in front. A sender that compared the wrong field would find no match.
  auto ack = [](const std::string& code, const std::string& names) {
    return "MSH|^~\\&|LIS||QUVO||20261227213001||ACK|L-" + names + "|P|2.4\rMSA|" + code + "|" + names + "\r";
  };
  auto framed = [](const std::string& text) { return "\x0b" + text + "\x1c\x0d"; };
  struct Row {
    const char* name;
    DmServer::Step step;
    int hl7Wait;  // seconds; the long one the sender must not sit out
    // 0 when the message was accepted, -1 for a refusal, an unusable answer or none in time.
    int result;
  };
  // AA, CA and the bare ACK forms accept; every other code, even an empty or unknown one, refuses.
  // An answer that names another message is passed over and the wait goes on, so when it comes
  // alone the row ends by its wait of 1 second. In the last two rows the foreign answer says the
  // opposite of the right one, so a sender that took the first answer would return the wrong
  // result.
  const Row rows[] = {
      {"framed AA", {DmServer::kWrong, framed(ack("AA", id))}, 30, 0},
      {"framed AE", {DmServer::kWrong, framed(ack("AE", id))}, 30, -1},
      {"framed AR", {DmServer::kWrong, framed(ack("AR", id))}, 30, -1},
      {"framed CE", {DmServer::kWrong, framed(ack("CE", id))}, 30, -1},
      {"framed CR", {DmServer::kWrong, framed(ack("CR", id))}, 30, -1},
      {"framed CA", {DmServer::kWrong, framed(ack("CA", id))}, 30, 0},
      {"framed empty MSA-1", {DmServer::kWrong, framed(ack("", id))}, 30, -1},
      {"framed unknown MSA-1", {DmServer::kWrong, framed(ack("XX", id))}, 30, -1},
      {"framed message with no MSA",
       {DmServer::kWrong, framed("MSH|^~\\&|LIS||QUVO||20261227213001||ACK|L-1|P|2.4\r")}, 30, -1},
      {"framed text that is no acknowledgement", {DmServer::kWrong, framed("OK")}, 30, -1},
      {"lone ACK byte", {DmServer::kWrong, "\x06"}, 30, 0},
      {"framed ACK byte", {DmServer::kWrong, framed("\x06")}, 30, 0},
      {"lone NAK byte", {DmServer::kWrong, "\x15"}, 30, -1},
      {"framed NAK byte", {DmServer::kWrong, framed("\x15")}, 30, -1},
      {"unframed ACK, connection kept open", {DmServer::kWrong, "ACK"}, 30, 0},
      {"unframed acknowledgement, connection kept open", {DmServer::kWrong, ack("AA", id)}, 30, 0},
      {"unframed refusal, connection kept open", {DmServer::kWrong, ack("AR", id)}, 30, -1},
      {"silence", {DmServer::kSilence, ""}, 1, -1},
      {"another message's acknowledgement alone", {DmServer::kWrong, framed(ack("AA", "OTHER-1"))}, 1, -1},
      {"another message's refusal, then this one's acceptance",
       {DmServer::kWrong, framed(ack("AE", "OTHER-1")) + framed(ack("AA", id))}, 30, 0},
      {"another message's acceptance, then this one's refusal",
       {DmServer::kWrong, framed(ack("AA", "OTHER-1")) + framed(ack("AE", id))}, 30, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Case([&] {
      // Replaces the waits set by Case. With 30 seconds the row can finish in time only if the
      // sender recognises a usable answer as soon as it is there.
      database::DataAbstract::SetTransferWaits(1, r.hl7Wait);
      // The pause after which an answer without a frame end is taken as complete; the unframed
      // rows depend on it.
      database::DataAbstract::SetHl7QuietWait(100);
      DmServer server(DmServer::kHl7);
      server.Script(0, r.step);
      Settings(0, 1, server.Port());
      std::atomic<bool> done{false};
      int result = 1;
      // The export blocks until it has its answer, so it runs in a thread of its own while this
      // one watches the clock.
      std::thread sender([&] {
        int length = static_cast<int>(message.size());
        result = database::DataAbstract::export_trans_HL7(message.c_str(), length);
        done = true;
      });
      // Well inside the long wait: a sender sitting it out fails here.
      EXPECT_TRUE(quvo_test::WaitUntil([&] { return done.load(); }, 10000));
      // result is a plain int and may be read only after the join. The join also keeps the
      // captured locals alive for a sender that overran the limit.
      sender.join();
      EXPECT_EQ(result, r.result);
      // Equality with the one framed message also shows that nothing was sent a second time while
      // the sender waited.
      EXPECT_EQ(server.Received(0), "\x0b" + message + "\x1c\x0d");
      EXPECT_EQ(socket_transmit_status, 0);
    });
  }
}

// ---------------------------------------------------------------------------
// Supervision

TEST_F(NetLinkTest, ProbeFollowsTheServer) {
  Case([&] {
    DmServer server(DmServer::kPassive);
    Settings(0, 0, server.Port());
    MessageRecorder rec{293};
    LinkThread thread;
    thread._LinkProbe();
    ASSERT_TRUE(rec.WaitCount(1));
    EXPECT_EQ(rec.Payloads()[0], T("NETWORK_CONNECT"));
    EXPECT_EQ(NetConfig::Net_DM_OK, 1);
    // The server counts the connection on its own side, possibly later than the probe reports it,
    // so this is waited for before the server is stopped.
    EXPECT_TRUE(server.Wait([&] { return server.Connections() == 1; }));
    server.Stop();
    thread._LinkProbe();
    ASSERT_TRUE(rec.WaitCount(2));
    EXPECT_EQ(rec.Payloads()[1], T("NETWORK_NOT_CONNECT"));
    EXPECT_EQ(NetConfig::Net_DM_OK, 0);
    // A kept-open link is never probed.
    YOZ::CYozSingleton<SysSetup>::Instance()->SetCurOptIndex("Communications|mode", 1);
    thread._LinkProbe();
    EXPECT_FALSE(rec.WaitCount(3, 150));
  });
}

TEST_F(NetLinkTest, KeptOpenLinkBeatsAndIsRebuiltAfterARestart) {
  Case([&] {
    DmServer server(DmServer::kPassive);
    Settings(1, 0, server.Port());
    KeptLink link(server);
    ASSERT_TRUE(link.rec.WaitCount(1));
    link.thread._KeepLink();
    // The second beat goes over the same socket, so the two times three spaces add up in the first
    // connection.
    EXPECT_TRUE(server.Wait([&] { return server.Received(0) == "      "; }));
    ASSERT_TRUE(link.rec.WaitCount(2));
    for (const std::string& p : link.rec.Payloads()) EXPECT_EQ(p, T("NETWORK_CONNECT"));
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(socket_transmit_status, 0);

    ASSERT_TRUE(server.Restart());
    // The gone peer shows at the latest on the second heartbeat.
    for (int i = 0; i < 3; ++i) {
      // Counted before the beat, so that the message looked at afterwards is the one this beat
      // posted and not an earlier one.
      const size_t before = link.rec.Count();
      // Writing to a peer that has gone can still succeed once, because the reset comes back
      // later. That is why a beat may report the link as up after the restart and the loop tries
      // again.
      link.thread._KeepLink();
      ASSERT_TRUE(link.rec.WaitCount(before + 1));
      if (link.rec.Payloads().back() == T("NETWORK_NOT_CONNECT")) break;
      usleep(50 * 1000);  // the reset of the gone peer arrives
    }
    ASSERT_EQ(link.rec.Payloads().back(), T("NETWORK_NOT_CONNECT"));
    // The dead socket has been given up, and the next call can create a new one; giving up and
    // reconnecting take two separate calls of _KeepLink.
    EXPECT_EQ(socket_connect_attribute, -1);
    EXPECT_EQ(NetConfig::Net_SocketCreateSW, 0);
    link.thread._KeepLink();
    // The new connection has index 1 at the server and opens with a heartbeat of its own.
    EXPECT_TRUE(server.Wait([&] { return server.Connections() == 2 && server.Received(1) == "   "; }));
    EXPECT_TRUE(quvo_test::WaitFor([&] { return link.rec.Payloads().back() == T("NETWORK_CONNECT"); }));
  });
}

TEST_F(NetLinkTest, KeptOpenLinkWithTheCableOutIsDown) {
  Case([&] {
    DmServer server(DmServer::kPassive);
    Settings(1, 0, server.Port());
    // KeptLink cannot be used here, since its constructor expects a heartbeat to arrive and with
    // the cable out none does.
    MessageRecorder rec{159, 293};
    LinkThread thread;
    // Armed before the first _KeepLink, so the link never comes up and no connection reaches the
    // server.
    host::fault::Arm("cable-link", 1, 1000);
    thread._KeepLink();
    ASSERT_TRUE(rec.WaitCount(2));
    EXPECT_EQ(rec.Payloads()[1], T("NETWORK_NOT_CONNECT"));
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(socket_transmit_status, 0);
  });
}

}  // namespace
