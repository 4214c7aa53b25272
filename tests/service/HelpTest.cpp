// The help screen and its video player in real windows: the language's video
// folder, one window for two requests, a missing clip, and a fake player
// program that logs every FIFO line (forward limit, backward, pause, stop).
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CLanguageManager.h"
#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "HelpFunction.h"
#include "HostFile.h"
#include "HostPath.h"
#include "InChild.h"
#include "MediaPlayerUI.h"
#include "QuvoWindow.h"
#include "Screenshot.h"
#include "TempRoot.h"

namespace {

using quvo_test::InChild;
using Strings = std::vector<std::string>;

void Pump(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::wait(0.02);
  }
}

std::string SysSetupXml(const char* option0, int current) {
  return std::string("<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><System><Language CurrentOption=\"") +
         std::to_string(current) + "\"><Opt0>" + option0 + "</Opt0><Opt1>En</Opt1></Language></System></SysSetup>\n";
}

// Logs its arguments and every line read from the FIFO named by -input.
const char kFakePlayer[] =
    "#!/bin/sh\n"
    "log=\"$(dirname \"$0\")/player.log\"\n"
    "for a in \"$@\"; do case \"$a\" in file=*) f=\"${a#file=}\";; esac; done\n"
    "echo \"start $*\" >> \"$log\"\n"
    "exec 3<>\"$f\"\n"
    "while read -r line <&3; do echo \"$line\" >> \"$log\"; done\n";

// Never opens the FIFO.
const char kDeafPlayer[] = "#!/bin/sh\nexec sleep 30\n";

class HelpTest : public quvo_test::RootTest {
 protected:
  void Stage(const char* option0, int current, const char* player = kFakePlayer) {
    root_.Write("/home/quvo/data/SysSetup.xml", SysSetupXml(option0, current));
    root_.Write("/home/quvo/etc/En.xml",
                "<?xml version=\"1.0\" ?>\n<Language><OK>OK</OK><Help>Help</Help><ButtonReturn>Return</ButtonReturn>"
                "<AmpouleHelp>Ampoule</AmpouleHelp><AmpouleHelpComment>Open the ampoule and fill the card."
                "</AmpouleHelpComment></Language>\n");
    root_.Write("/home/quvo/video/mplayer", player);
    ::chmod(root_.Path("/home/quvo/video/mplayer").c_str(), 0755);
    root_.Stage("/home/quvo/pics");
    root_.MakeDir("/tmp");
  }
  Strings PlayerLog() const {
    Strings lines;
    if (!root_.Exists("/home/quvo/video/player.log")) return lines;
    std::string text = root_.Read("/home/quvo/video/player.log"), line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
  static void Begin() {
    YOZ::YozInit("");
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
  }
};

TEST_F(HelpTest, TwoRequestsOneWindowAndTheLanguagesFolder) {
  Stage("Chinese", 0);
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    HelpFunction help;
    YOZ::CYozMessageCenter::SendMessage(268);
    YOZ::CYozMessageCenter::SendMessage(268);
    Pump(0.3);
    ASSERT_NE(HelpFunction::_m_pHelpWin, nullptr);
    widget::QuvoWindow* first = HelpFunction::_m_pHelpWin;
    EXPECT_EQ(HelpFunction::_m_strFilePath, "/home/quvo/video/Chinese/");
    int windows = 0;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) windows += w->shown();
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(first->w(), 800);
    EXPECT_EQ(first->h(), 430);
    quvo_test::SaveScreenshot("service_help_screen");
    // No clips in the folder: the warning, no player.
    HelpFunction::_AmpouleHelpCB(nullptr, nullptr);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, "MediaFileNotExist");
    HelpFunction::_HelpBackCB(nullptr, nullptr);
    Pump(0.1);
    EXPECT_EQ(HelpFunction::_m_pHelpWin, nullptr);
  });
}

TEST_F(HelpTest, EveryOtherLanguageTakesTheEnglishFolder) {
  Stage("Ch", 0);
  InChild([] {
    Begin();
    HelpFunction help;
    YOZ::CYozMessageCenter::SendMessage(268);
    Pump(0.2);
    EXPECT_EQ(HelpFunction::_m_strFilePath, "/home/quvo/video/English/");
    // A request under a modal box is dropped.
    HelpFunction::_HelpBackCB(nullptr, nullptr);
    Pump(0.1);
    Fl_Window modal(0, 0, 100, 100);
    modal.set_modal();
    modal.show();
    YOZ::CYozMessageCenter::SendMessage(268);
    Pump(0.2);
    EXPECT_EQ(HelpFunction::_m_pHelpWin, nullptr);
  });
}

TEST_F(HelpTest, ShortReturnTextsArePaddedToTheTarget) {
  Stage("Ch", 1);
  InChild([] {
    Begin();
    Fl_Window w(0, 0, 10, 10);
    w.show();
    const std::string padded = HelpFunction::_PaddedReturnLabel("Back");
    EXPECT_GT(padded.size(), 4u);
    EXPECT_EQ(padded.substr(0, 4), "Back");
    EXPECT_EQ(padded.find_first_not_of(' ', 4), std::string::npos);
    const std::string wide(60, 'W');
    EXPECT_EQ(HelpFunction::_PaddedReturnLabel(wide), wide);
  });
}

TEST_F(HelpTest, PlayerSeeksWithinItsLimitAndStopLeavesNothing) {
  Stage("Ch", 1);
  root_.Write("/home/quvo/video/English/AmpouleHelp.avi", "clip");
  InChild([this] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder posted({171, 172});
    std::vector<int> sounds;
    YOZ::MxSetSoundRequestHook([](int id, void* d) { static_cast<std::vector<int>*>(d)->push_back(id); }, &sounds);
    HelpFunction help;
    YOZ::CYozMessageCenter::SendMessage(268);
    Pump(0.2);
    HelpFunction::_AmpouleHelpCB(nullptr, nullptr);
    Pump(0.3);
    EXPECT_TRUE(hook.boxes().empty());
    EXPECT_EQ(iNextTimes, 5);
    MediaPlayerUI* player = nullptr;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (auto* p = dynamic_cast<MediaPlayerUI*>(w)) player = p;
    ASSERT_NE(player, nullptr);
    const pid_t pid = player->PlayerPid();
    ASSERT_GT(pid, 0);
    quvo_test::SaveScreenshot("service_help_player");
    player->SetNextTimes(3);
    for (int i = 0; i < 5; ++i) MediaPlayerUI::_ForwardButtonCB(nullptr, player);
    MediaPlayerUI::_BackwardButtonCB(nullptr, player);
    MediaPlayerUI::_ForwardButtonCB(nullptr, player);
    MediaPlayerUI::_ForwardButtonCB(nullptr, player);
    Fl_Button* pause = player->PauseButton();
    Strings labels = {pause->label()};
    MediaPlayerUI::_PauseButtonCB(pause, player);
    labels.push_back(pause->label());
    MediaPlayerUI::_PauseButtonCB(pause, player);
    labels.push_back(pause->label());
    EXPECT_EQ(labels, (Strings{"@>", "@||", "@>"}));
    Pump(0.5);
    Strings log = PlayerLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].find("start "), 0u);
    EXPECT_NE(log[0].find("/home/quvo/video/English/AmpouleHelp.avi -msglevel global=0 -loop 0 -really-quiet "
                          "-nosound -framedrop -geometry +10+75 -vf scale=400:240,format=rgb24,scale -slave -input "
                          "file="),
              std::string::npos)
        << log[0];
    log.erase(log.begin());
    const std::string fwd = "pausing_keep seek +2 0/n", back = "pausing_keep seek -2 0/n";
    EXPECT_EQ(log, (Strings{"pause", fwd, fwd, fwd, back, fwd, "pause", "pause"}));
    EXPECT_EQ(posted.Joined(), "171");
    // Stop: the program is ended and reaped, the FIFO removed, idle posted,
    // sounds back.
    MediaPlayerUI::_StopButtonCB(player->PauseButton(), player);
    Pump(0.3);
    EXPECT_EQ(::kill(pid, 0), -1) << "no player process left";
    EXPECT_FALSE(root_.Exists("/tmp/fifo"));
    EXPECT_EQ(posted.Joined(), "171, 172");
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), -1) << "sounds stopped for the video";
    EXPECT_EQ(sounds.back(), -2) << "and restarted after it";
    YOZ::MxSetSoundRequestHook(nullptr, nullptr);
  });
}

TEST_F(HelpTest, APlayerThatNeverListensDoesNotHangTheScreen) {
  Stage("Ch", 1, kDeafPlayer);
  root_.Write("/home/quvo/video/English/InjectorHelp.avi", "clip");
  InChild([] {
    Begin();
    quvo_test::MessageRecorder posted({171, 172});
    const auto start = std::chrono::steady_clock::now();
    std::string path = host::Resolve("/home/quvo/video/English/InjectorHelp.avi");
    MediaPlayerUI* player = new MediaPlayerUI(&path[0], 0, 0, 800, 480);
    player->SetNextTimes(3);
    player->StartPlay();  // its pause line gives up
    EXPECT_FALSE(MediaPlayerUI::WriteCommand("pause"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const pid_t pid = player->PlayerPid();
    delete player;
    Pump(0.1);
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(posted.Joined(), "171, 172");
  });
}

}  // namespace
