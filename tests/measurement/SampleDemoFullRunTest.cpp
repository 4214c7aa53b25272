// One whole demonstration on its real one-second timer, from the card to the
// result screen: a demonstration leaves the record database, the report folder
// and the command journal exactly as they were and exports nothing.
#include "SampleDemoFixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using namespace demo_test;
namespace fs = std::filesystem;

std::string Bytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return "<absent>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file under a folder with its bytes ("<absent>" for no folder).
std::map<std::string, std::string> Tree(const std::string& hostPath) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::is_directory(hostPath, ec)) return {{"", "<absent>"}};
  for (const auto& e : fs::recursive_directory_iterator(hostPath, ec))
    files[e.path().string()] = e.is_regular_file() ? Bytes(e.path().string()) : "<dir>";
  return files;
}

class SampleDemoFullRunTest : public SampleDemoTest {
 protected:
  std::string Db() { return Bytes(root_.Path("/home/quvo/data/information.db")); }
  std::map<std::string, std::string> Reports() { return Tree(root_.Path("/home/quvo/database/SampleReport")); }
  std::string Journal() { return Bytes(root_.host() + "/.host/commands.journal"); }
};

TEST_F(SampleDemoFullRunTest, AWholeRunOnItsTimerStoresExportsAndCommandsNothing) {
  InChild([this] {
    Begin();
    // A stored record and an earlier report, so that "unchanged" is tested on
    // real content rather than on nothing.
    StoreSampleID("S-0001");
    root_.Write("/home/quvo/database/SampleReport/SampleReport_1.xml", "<SampleReport/>\n");
    const std::string db = Db();
    const auto reports = Reports();
    const std::string journal = Journal();
    ASSERT_NE(db, "<absent>");

    Send(233);
    Send(72);
    ASSERT_EQ(SD::_m_iState, 4);
    ASSERT_NE(Fl::has_timeout(SD::_Timer, nullptr), 0);
    Show();
    const auto started = std::chrono::steady_clock::now();
    // The run is 67 one-second ticks; the bound leaves room for a loaded machine.
    const bool done = quvo_test::WaitFor(
        [this] {
          Fl::wait(0.05);
          return SD::_m_iState == 10 && Shown() == kDir + "SampleDemoResult.xml";
        },
        240000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(done) << "state " << SD::_m_iState << " screen " << Shown() << " t " << function::time;
    quvo_test::WaitFor([] { return false; }, 50);
    Show();
    quvo_test::SaveScreenshot("demo_full_run_result");

    // Driven by the real timer, not by hand: the ticks took their time.
    EXPECT_GE(seconds, 60.0);
    EXPECT_EQ(function::time, 67);
    EXPECT_EQ(Fl::has_timeout(SD::_Timer, nullptr), 0) << "the result screen stops the timer";
    EXPECT_EQ(Stages(), (std::vector<int>{74, 75, 76, 77, 79}));
    EXPECT_EQ(rec_->Count(162), 1);
    EXPECT_EQ(rec_->Count(163), 1);
    EXPECT_EQ(rec_->Count(254), 1);
    EXPECT_EQ(rec_->Count(285), 0) << "a demonstration is never exported";
    EXPECT_EQ(rec_->Count(275), 0) << "nor printed unasked";
    EXPECT_FALSE(Rows(ResultList(0)).empty()) << "the result lists are filled";

    EXPECT_TRUE(Db() == db) << "the record database file changed";
    EXPECT_EQ(Reports(), reports);
    EXPECT_EQ(Journal(), journal);
  });
}

}  // namespace
