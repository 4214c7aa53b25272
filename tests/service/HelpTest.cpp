// The help screen and its video player in real windows: the language's video
// folder, one window for two requests, a missing clip, a fake player program
// that logs every FIFO line (forward limit, backward, pause, stop) and what it
// was given, player programs that cannot start, the player's look and its
// place under the video, and the clips' step frames.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BoxHook.h"
#include "BusPump.h"
#include "BusRecorder.h"
#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "HelpFunction.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "InChild.h"
#include "MediaPlayerUI.h"
#include "QuvoWindow.h"
#include "Screenshot.h"
#include "Spawn.h"
#include "TempRoot.h"

namespace {

using quvo_test::bus::Pump;
using quvo_test::InChild;
using Strings = std::vector<std::string>;

// player: the "System|HelpVideoPlayer" setting, none when null.
std::string SysSetupXml(const char* option0, int current, const char* player = nullptr) {
  return std::string("<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><System><Language CurrentOption=\"") +
         std::to_string(current) + "\"><Opt0>" + option0 + "</Opt0><Opt1>En</Opt1></Language>" +
         (player ? std::string("<HelpVideoPlayer>") + player + "</HelpVideoPlayer>" : std::string()) +
         "</System></SysSetup>\n";
}

// The start line the instrument runs for a clip, in instrument paths.
std::string StartLine(const std::string& program, const std::string& clip) {
  return program + " " + clip +
         " -msglevel global=0 -loop 0 -really-quiet -nosound -framedrop -geometry +10+75 -vf "
         "scale=400:240,format=rgb24,scale -slave -input file=/tmp/fifo";
}

uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= s.size()) std::memcpy(&v, s.data() + at, 4);
  return v;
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
    host::CommandSeam::ClearJournal();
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
    // The journal keeps the instrument's command lines, in order.
    const std::string f = "echo pausing_keep seek +2 0/n > /tmp/fifo", b = "echo pausing_keep seek -2 0/n > /tmp/fifo";
    EXPECT_EQ(host::CommandSeam::Journal(),
              (Strings{StartLine("/home/quvo/video/mplayer", "/home/quvo/video/English/AmpouleHelp.avi"),
                       "echo pause >/tmp/fifo", f, f, f, b, f, "echo pause >/tmp/fifo", "echo pause >/tmp/fifo",
                       "killall -9 mplayer", "rm -f /tmp/fifo"}));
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
    std::string path = "/home/quvo/video/English/InjectorHelp.avi";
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

// Tells what it was given (its input, its home, its pid), then listens as the
// fake player does.
const char kTellingPlayer[] =
    "#!/bin/sh\n"
    "log=\"$(dirname \"$0\")/player.log\"\n"
    "for a in \"$@\"; do case \"$a\" in file=*) f=\"${a#file=}\";; esac; done\n"
    "echo \"stdin $(readlink /proc/$$/fd/0)\" >> \"$log\"\n"
    "echo \"home $HOME\" >> \"$log\"\n"
    "echo \"pid $$\" >> \"$log\"\n"
    "exec 3<>\"$f\"\n"
    "while read -r line <&3; do echo \"$line\" >> \"$log\"; done\n";

// The player program's first line of the log that starts so, without it.
std::string Told(const Strings& log, const std::string& what) {
  for (const std::string& line : log)
    if (line.compare(0, what.size() + 1, what + " ") == 0) return line.substr(what.size() + 1);
  return "";
}

// Ended: gone, or a zombie nobody reaped yet.
bool ProcessEnded(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (f == nullptr) return true;
  char buf[512] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  const std::string stat(buf, n);
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

MediaPlayerUI* ShownPlayer() {
  MediaPlayerUI* player = nullptr;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (auto* p = dynamic_cast<MediaPlayerUI*>(w)) player = p;
  return player;
}

// The player program reads its commands from the FIFO alone, not from the
// program's input (a terminal on a PC), and under a root keeps its own
// settings in the root's home, not in the PC user's.
TEST_F(HelpTest, ThePlayerReadsNoTerminalAndKeepsItsSettingsInTheRoot) {
  Stage("Ch", 1, kTellingPlayer);
  root_.Write("/home/quvo/video/English/InjectorHelp.avi", "clip");
  InChild([this] {
    // The program's input is a pipe here, as a terminal would be.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::dup2(input[0], 0), 0);
    Begin();
    std::string path = "/home/quvo/video/English/InjectorHelp.avi";
    MediaPlayerUI* player = new MediaPlayerUI(&path[0], 0, 0, 800, 480);
    player->SetNextTimes(3);
    player->StartPlay();
    ASSERT_TRUE(quvo_test::bus::PumpUntil([this] { return !Told(PlayerLog(), "pid").empty(); }, 10));
    const Strings log = PlayerLog();
    EXPECT_EQ(Told(log, "stdin"), "/dev/null");
    EXPECT_EQ(Told(log, "home"), root_.Path("/home/quvo"));
    delete player;
  });
}

// Says what a real player says at its start, on both its streams, then
// listens as the fake player does.
const char kTalkingPlayer[] =
    "#!/bin/sh\n"
    "log=\"$(dirname \"$0\")/player.log\"\n"
    "for a in \"$@\"; do case \"$a\" in file=*) f=\"${a#file=}\";; esac; done\n"
    "echo 'ANS_pause=no'\n"
    "echo 'Failed to open VDPAU backend libvdpau_nvidia.so' >&2\n"
    "echo \"pid $$\" >> \"$log\"\n"
    "exec 3<>\"$f\"\n"
    "while read -r line <&3; do echo \"$line\" >> \"$log\"; done\n";

// The player program's own lines go to the program's log folder (made anew
// for each clip), not to the program's terminal; without the folder they are
// dropped, with a line of the program's own saying so.
TEST_F(HelpTest, ThePlayersOwnOutputGoesToTheLogNotTheTerminal) {
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "with the log folder" : "without it");
    Stage("Ch", 1, kTalkingPlayer);
    root_.Write("/home/quvo/video/English/InjectorHelp.avi", "clip");
    ::unlink(root_.Path("/home/quvo/video/player.log").c_str());
    ::unlink(root_.Path(MediaPlayerUI::kLog).c_str());
    ::rmdir(root_.Path("/home/quvo/data/Log").c_str());
    if (folder) {
      root_.MakeDir("/home/quvo/data/Log");
      // An earlier clip's lines, which the new start replaces.
      root_.Write(MediaPlayerUI::kLog, "an earlier clip\n");
    }
    const std::string terminal = root_.Path("/tmp/terminal.txt");
    InChild([&] {
      // The program's output streams, as the run command's terminal would
      // take them.
      const int out = ::open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(out, 0);
      ASSERT_EQ(::dup2(out, 1), 1);
      ASSERT_EQ(::dup2(out, 2), 2);
      ::close(out);
      Begin();
      std::string path = "/home/quvo/video/English/InjectorHelp.avi";
      MediaPlayerUI* player = new MediaPlayerUI(&path[0], 0, 0, 800, 480);
      player->SetNextTimes(3);
      player->StartPlay();
      ASSERT_TRUE(quvo_test::bus::PumpUntil([this] { return !Told(PlayerLog(), "pid").empty(); }, 10));
      // The player has written both lines before it listened.
      delete player;
    });
    const std::string shown = root_.Read("/tmp/terminal.txt");
    EXPECT_EQ(shown.find("ANS_pause"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("VDPAU"), std::string::npos) << shown;
    if (folder) {
      EXPECT_EQ(root_.Read(MediaPlayerUI::kLog),
                "ANS_pause=no\nFailed to open VDPAU backend libvdpau_nvidia.so\n");
      EXPECT_EQ(shown.find("help player"), std::string::npos) << shown;
    } else {
      EXPECT_FALSE(root_.Exists(MediaPlayerUI::kLog));
      EXPECT_NE(shown.find("help player: its output is dropped"), std::string::npos) << shown;
    }
  }
}

// However the program ends (a power cut on a PC kills it), its player
// program ends with it: no clip left playing over the screens.
TEST_F(HelpTest, ThePlayerEndsWithTheProgram) {
  Stage("Ch", 1, kTellingPlayer);
  root_.Write("/home/quvo/video/English/InjectorHelp.avi", "clip");
  InChild([this] {
    Begin();
    std::string path = "/home/quvo/video/English/InjectorHelp.avi";
    MediaPlayerUI* player = new MediaPlayerUI(&path[0], 0, 0, 800, 480);
    player->SetNextTimes(3);
    player->StartPlay();
    const bool told = quvo_test::bus::PumpUntil([this] { return !Told(PlayerLog(), "pid").empty(); }, 10);
    EXPECT_TRUE(told);
    // The program ends with the player still up.
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  });
  const pid_t pid = std::atoi(Told(PlayerLog(), "pid").c_str());
  ASSERT_GT(pid, 0);
  bool ended = false;
  for (int i = 0; i < 500 && !(ended = ProcessEnded(pid)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(ended) << "the player program outlived the program";
  if (!ended) ::kill(pid, SIGKILL);
}

// Where the player program cannot be started (none at the setting's path, a
// file that is no program, a program that ends before it listens: a wrapper
// whose player is missing), a box says the clip cannot be played, the
// player's window closes as Stop closes it and the help screen is back.
TEST_F(HelpTest, APlayerThatCannotStartSaysSoInABox) {
  struct Case {
    const char* what;
    const char* program;  // null: no file at all
    const char* posted;
  };
  const Case cases[] = {
      {"no program", nullptr, "172"},
      {"no program but a file", "\x7f" "ELF for another machine", "172"},
      {"a wrapper whose player is missing", "#!/bin/sh\nexec /nonexistent/mplayer \"$@\"\n", "171, 172"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quvo_test::TempRoot root(true);
    root.Write("/home/quvo/data/SysSetup.xml", SysSetupXml("Ch", 1));
    root.Write("/home/quvo/etc/En.xml", "<?xml version=\"1.0\" ?>\n<Language><OK>OK</OK></Language>\n");
    root.Stage("/home/quvo/pics");
    root.Write("/home/quvo/video/English/AmpouleHelp.avi", "clip");
    root.MakeDir("/tmp");
    if (c.program != nullptr) {
      root.Write("/home/quvo/video/mplayer", c.program);
      ::chmod(root.Path("/home/quvo/video/mplayer").c_str(), 0755);
    }
    InChild([&] {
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
      ASSERT_EQ(hook.boxes().size(), 1u);
      EXPECT_EQ(hook.boxes()[0].text, "MediaPlayerStartFail");
      EXPECT_FALSE(hook.boxes()[0].hasExit);
      EXPECT_EQ(ShownPlayer(), nullptr) << "the player's window closed";
      ASSERT_NE(HelpFunction::_m_pHelpWin, nullptr);
      EXPECT_TRUE(HelpFunction::_m_pHelpWin->shown());
      EXPECT_EQ(posted.Joined(), c.posted);
      EXPECT_FALSE(root.Exists("/tmp/fifo"));
      ASSERT_FALSE(sounds.empty());
      EXPECT_EQ(sounds.back(), -2) << "sounds restarted";
      YOZ::MxSetSoundRequestHook(nullptr, nullptr);
    });
  }
}

// The player window under the program's scheme keeps its own colours (black,
// the blue bar, the video area's grey), and a tap on its buttons leaves the
// player program's own window over the video area: a window mapped there
// after the player's stays on top of it in the stack.
TEST_F(HelpTest, ThePlayersWindowKeepsItsLookAndStaysUnderTheVideo) {
  Stage("Ch", 1);
  root_.Write("/home/quvo/video/English/InjectorHelp.avi", "clip");
  InChild([] {
    Begin();
    Fl::scheme("plastic");
    std::string path = "/home/quvo/video/English/InjectorHelp.avi";
    MediaPlayerUI* player = new MediaPlayerUI(&path[0], 0, 0, 800, 480);
    player->SetNextTimes(3);
    player->StartPlay();
    Pump(0.3);
    quvo_test::ScreenPixels px;
    ASSERT_TRUE(px.Load(quvo_test::SaveScreenshot("service_help_player_scheme")));
    EXPECT_EQ(px.At(100, 455), 0x15327Fu) << "the control bar";
    EXPECT_EQ(px.At(600, 300), 0x000000u) << "the window";
    EXPECT_EQ(px.At(200, 200), 0x464646u) << "the video area";
    // The player program's window, as a plain one mapped over the video area.
    Display* d = fl_display;
    const Window root = RootWindow(d, fl_screen);
    const Window video = XCreateSimpleWindow(d, root, 10, 75, 400, 240, 0, 0, 0x00FF00);
    XSetWindowAttributes attrs;
    attrs.override_redirect = True;
    XChangeWindowAttributes(d, video, CWOverrideRedirect, &attrs);
    XMapRaised(d, video);
    XSync(d, False);
    Fl_Window* bar = player->PauseButton()->window();
    Fl::e_x = player->PauseButton()->x() + 5;
    Fl::e_y = player->PauseButton()->y() + 5;
    Fl::e_x_root = bar->x() + Fl::e_x;
    Fl::e_y_root = bar->y() + Fl::e_y;
    Fl::e_keysym = FL_Button + 1;
    Fl::handle(FL_PUSH, bar);
    Fl::handle(FL_RELEASE, bar);
    Pump(0.2);
    XSync(d, False);
    EXPECT_EQ(std::string(player->PauseButton()->label()), "@||") << "the tap reached the button";
    Window parent = 0, top = 0, *kids = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(XQueryTree(d, root, &top, &parent, &kids, &n));
    int atVideo = -1, atPlayer = -1;
    for (unsigned i = 0; i < n; ++i) {
      if (kids[i] == video) atVideo = static_cast<int>(i);
      if (kids[i] == fl_xid(player)) atPlayer = static_cast<int>(i);
    }
    if (kids != nullptr) XFree(kids);
    ASSERT_GE(atVideo, 0);
    ASSERT_GE(atPlayer, 0);
    EXPECT_GT(atVideo, atPlayer) << "the player's window was raised over the video";
    quvo_test::SaveScreenshot("service_help_player_tapped");
    XDestroyWindow(d, video);
    delete player;
  });
}

// The setting names the player program; a value that is not an absolute
// instrument path keeps the factory program.
TEST_F(HelpTest, ThePlayerProgramIsASetting) {
  struct Case {
    const char* setting;
    const char* program;
  };
  for (const Case& c : {Case{"/home/quvo/bin/helpvideo", "/home/quvo/bin/helpvideo"},
                        Case{"helpvideo", "/home/quvo/video/mplayer"}, Case{"", "/home/quvo/video/mplayer"}}) {
    quvo_test::TempRoot root(true);
    root.Write("/home/quvo/data/SysSetup.xml", SysSetupXml("Ch", 1, c.setting));
    root.Write("/home/quvo/etc/En.xml", "<?xml version=\"1.0\" ?>\n<Language><OK>OK</OK></Language>\n");
    root.Write(c.program, kFakePlayer);
    ::chmod(root.Path(c.program).c_str(), 0755);
    root.Write("/home/quvo/video/English/InjectorHelp.avi", "clip");
    root.MakeDir("/tmp");
    InChild([&] {
      Begin();
      EXPECT_EQ(MediaPlayerUI::PlayerProgram(), c.program) << c.setting;
      std::string path = "/home/quvo/video/English/InjectorHelp.avi";
      MediaPlayerUI* player = new MediaPlayerUI(&path[0], 0, 0, 800, 480);
      player->SetNextTimes(3);
      player->StartPlay();
      EXPECT_GT(player->PlayerPid(), 0) << c.setting;
      delete player;
      const Strings journal = host::CommandSeam::Journal();
      ASSERT_FALSE(journal.empty());
      EXPECT_EQ(journal[0], StartLine(c.program, path)) << c.setting;
    });
    const std::string folder = std::string(c.program).substr(0, std::string(c.program).rfind('/'));
    ASSERT_TRUE(root.Exists(folder + "/player.log")) << c.setting << ": the program ran";
    EXPECT_EQ(root.Read(folder + "/player.log").find("start " + root.Path("/home/quvo/video/English/InjectorHelp.avi")),
              0u)
        << "the program is given the clip's host path";
  }
}

// The instrument tree holds the four clips in both language folders: AVI
// files of the video area's size, one two-second scene per allowed forward
// step and one more, so every step lands inside the clip.
TEST_F(HelpTest, TheTreeHoldsEveryClipLongEnoughForItsSteps) {
  root_.Stage("/home/quvo/video");
  const std::pair<const char*, int> clips[] = {
      {"CaliChangeHelp.avi", 3}, {"InjectorHelp.avi", 3}, {"AmpouleHelp.avi", 5}, {"CapillaryHelp.avi", 3}};
  for (const char* folder : {"Chinese", "English"}) {
    for (const auto& c : clips) {
      const std::string logical = std::string("/home/quvo/video/") + folder + "/" + c.first;
      ASSERT_TRUE(root_.Exists(logical)) << logical;
      const std::string avi = root_.Read(logical);
      ASSERT_GT(avi.size(), 64u) << logical;
      EXPECT_EQ(avi.substr(0, 4), "RIFF") << logical;
      EXPECT_EQ(avi.substr(8, 4), "AVI ") << logical;
      EXPECT_EQ(U32At(avi, 4) + 8, avi.size()) << logical << ": the RIFF size covers the file";
      const size_t avih = avi.find("avih");
      ASSERT_NE(avih, std::string::npos) << logical;
      const uint32_t usPerFrame = U32At(avi, avih + 8), frames = U32At(avi, avih + 24);
      const uint32_t width = U32At(avi, avih + 40), height = U32At(avi, avih + 44);
      EXPECT_EQ(width, 400u) << logical;
      EXPECT_EQ(height, 240u) << logical;
      const double seconds = static_cast<double>(usPerFrame) * frames / 1e6;
      EXPECT_GE(seconds, 2.0 * (c.second + 1) - 0.01) << logical;
      EXPECT_LT(seconds, 2.0 * (c.second + 1) + 2.0) << logical;
    }
  }
}

// A forward or backward step lands on a step's first frame: that frame shows
// its own step alone, as the frames after it do, not two steps' texts drawn
// over each other. The clips' frames decoded by ffmpeg (rgb24, 400 x 240, 10
// a second): each step's first and its sixth frame, in one run a clip; the
// band of the step's counter and text, above the moving marker, is compared.
TEST_F(HelpTest, EveryStepsFirstFrameShowsThatStepAlone) {
  root_.Stage("/home/quvo/video");
  root_.MakeDir("/frames");
  const size_t kFrame = 400u * 240u * 3u;
  const std::pair<const char*, int> clips[] = {
      {"CaliChangeHelp.avi", 4}, {"InjectorHelp.avi", 4}, {"AmpouleHelp.avi", 6}, {"CapillaryHelp.avi", 4}};
  for (const char* folder : {"Chinese", "English"}) {
    for (const auto& c : clips) {
      const std::string logical = std::string("/home/quvo/video/") + folder + "/" + c.first;
      std::string select;
      for (int step = 1; step < c.second; ++step)
        select += (select.empty() ? "" : "+") + std::string("eq(n,") + std::to_string(20 * step) + ")+eq(n," +
                  std::to_string(20 * step + 5) + ")";
      const std::string out = root_.Path("/frames/frames.rgb");
      ASSERT_EQ(quvo_test::Spawn({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", root_.Path(logical),
                                  "-vf", "select='" + select + "'", "-vsync", "0", "-f", "rawvideo", "-pix_fmt",
                                  "rgb24", out}),
                0)
          << logical;
      const std::string frames = root_.Read("/frames/frames.rgb");
      ASSERT_EQ(frames.size(), kFrame * 2 * (c.second - 1)) << logical;
      for (int step = 1; step < c.second; ++step) {
        const char* first = frames.data() + kFrame * 2 * (step - 1);
        const char* later = first + kFrame;
        int differ = 0;
        for (size_t at = 60 * 400 * 3; at < 165 * 400 * 3; at += 3) {
          int d = 0;
          for (int k = 0; k < 3; ++k)
            d = std::max(d, std::abs(static_cast<unsigned char>(first[at + k]) - static_cast<unsigned char>(later[at + k])));
          differ += d > 48;
        }
        EXPECT_LT(differ, 60) << logical << " step " << step + 1
                              << ": pixels of the step's text differ between its first frame and a later one";
      }
    }
  }
}

// With the tree's clips a help button starts the player on its language's clip.
TEST_F(HelpTest, TheTreesClipsPlayWithoutTheWarning) {
  Stage("Chinese", 0);
  root_.Stage("/home/quvo/video");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    HelpFunction help;
    YOZ::CYozMessageCenter::SendMessage(268);
    Pump(0.2);
    host::CommandSeam::ClearJournal();
    HelpFunction::_CaliChangeHelpCB(nullptr, nullptr);
    Pump(0.3);
    EXPECT_TRUE(hook.boxes().empty());
    MediaPlayerUI* player = nullptr;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (auto* p = dynamic_cast<MediaPlayerUI*>(w)) player = p;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(iNextTimes, 3);
    const Strings journal = host::CommandSeam::Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal[0], StartLine("/home/quvo/video/mplayer", "/home/quvo/video/Chinese/CaliChangeHelp.avi"));
    MediaPlayerUI::_StopButtonCB(player->PauseButton(), player);
    Pump(0.2);
  });
}

// Ink of a label: the pixels of the widget's area that differ between the
// screen with the label and the same screen with the label taken away.
int LabelInk(Fl_Widget* w, Fl_Window* win, const std::string& name) {
  const std::string with = quvo_test::SaveScreenshot(name + "_with");
  const std::string text = w->label();
  w->copy_label("");
  win->redraw();
  Pump(0.1);
  const std::string without = quvo_test::SaveScreenshot(name + "_without");
  w->copy_label(text.c_str());
  win->redraw();
  Pump(0.1);
  quvo_test::ScreenPixels a, b;
  if (!a.Load(with) || !b.Load(without)) return -1;
  int ox = 0, oy = 0;
  for (Fl_Widget* p = w->window(); p != nullptr && p->window() != nullptr; p = p->window()) {
    ox += p->x();
    oy += p->y();
  }
  const int x0 = ox + win->x() + w->x(), y0 = oy + win->y() + w->y();
  int ink = 0;
  for (int y = y0; y < y0 + w->h(); ++y)
    for (int x = x0; x < x0 + w->w(); ++x) ink += a.At(x, y) != b.At(x, y);
  return ink;
}

// Ink of the text as a face draws it alone, on a white off-screen box: the
// missing-glyph boxes of a face without the script give the same picture for
// every character, a face with it draws each character differently.
std::vector<std::string> GlyphPictures(const std::string& text, Fl_Font font, int size) {
  std::vector<std::string> pictures;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    int len = fl_utf8len1(*p);
    if (len < 1) len = 1;
    const std::string one(p, len);
    p += len;
    if (one == " ") continue;
    Fl_Offscreen off = fl_create_offscreen(size * 2, size * 2);
    fl_begin_offscreen(off);
    fl_color(FL_WHITE);
    fl_rectf(0, 0, size * 2, size * 2);
    fl_color(FL_BLACK);
    fl_font(font, size);
    fl_draw(one.c_str(), 2, size + 2);
    std::vector<unsigned char> rgb(size * 2 * size * 2 * 3);
    fl_read_image(rgb.data(), 0, 0, size * 2, size * 2);
    fl_end_offscreen();
    fl_delete_offscreen(off);
    pictures.emplace_back(rgb.begin(), rgb.end());
  }
  return pictures;
}

// In Chinese the title, the four video buttons, Return and the player's
// comment are drawn in the language's font: each label leaves ink, and its
// face draws the characters themselves, not one missing-glyph box for all.
TEST_F(HelpTest, ChineseLabelsAreDrawnInTheLanguagesFont) {
  Stage("Chinese", 0);
  root_.Stage("/home/quvo/etc/Ch.xml");
  root_.Write("/home/quvo/video/Chinese/CaliChangeHelp.avi", "clip");
  InChild([] {
    YOZ::YozInit("");
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/Ch.xml", "", '|'));
    YOZ::CFontManager* fonts = YOZ::CYozSingleton<YOZ::CFontManager>::Instance();
    fonts->SetDefaultFont(YOZ::FONT_YAHEI);
    const Fl_Font font = static_cast<Fl_Font>(fonts->GetDefaultFont());
    ASSERT_NE(font, FL_HELVETICA) << "the fonts file maps the Chinese family";
    HelpFunction help;
    YOZ::CYozMessageCenter::SendMessage(268);
    Pump(0.3);
    widget::QuvoWindow* win = HelpFunction::_m_pHelpWin;
    ASSERT_NE(win, nullptr);
    quvo_test::SaveScreenshot("service_help_screen_chinese");
    std::vector<Fl_Widget*> labelled;
    for (int i = 0; i < win->children(); ++i)
      if (win->child(i)->label() && *win->child(i)->label()) labelled.push_back(win->child(i));
    ASSERT_EQ(labelled.size(), 6u) << "title, four videos, return";
    int n = 0;
    for (Fl_Widget* w : labelled) {
      SCOPED_TRACE(w->label());
      EXPECT_EQ(w->labelfont(), font);
      EXPECT_GT(LabelInk(w, win, "service_help_label_" + std::to_string(n++)), 20);
      const std::vector<std::string> glyphs = GlyphPictures(w->label(), w->labelfont(), w->labelsize());
      ASSERT_GE(glyphs.size(), 2u);
      bool differ = false;
      for (const std::string& g : glyphs) differ = differ || g != glyphs[0];
      EXPECT_TRUE(differ) << "every character drawn as the same box";
    }
    HelpFunction::_CaliChangeHelpCB(nullptr, nullptr);
    Pump(0.3);
    MediaPlayerUI* player = nullptr;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
      if (auto* p = dynamic_cast<MediaPlayerUI*>(w)) player = p;
    ASSERT_NE(player, nullptr);
    quvo_test::SaveScreenshot("service_help_player_chinese");
    Fl_Box* comment = nullptr;
    for (int i = 0; i < player->children(); ++i)
      if (auto* b = dynamic_cast<Fl_Box*>(player->child(i))) comment = b;
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->labelfont(), font);
    EXPECT_GT(LabelInk(comment, player, "service_help_comment"), 200);
    const std::vector<std::string> glyphs = GlyphPictures(comment->label(), comment->labelfont(), 14);
    bool differ = false;
    for (const std::string& g : glyphs) differ = differ || g != glyphs[0];
    EXPECT_TRUE(differ) << "the comment's characters drawn as the same box";
    // The comment, which has no blanks, is broken into lines inside its box.
    fl_font(comment->labelfont(), comment->labelsize());
    std::string text = comment->label(), line;
    int lines = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
      if (at < text.size() && text[at] != '\n') {
        line += text[at];
        continue;
      }
      ++lines;
      EXPECT_LE(fl_width(line.c_str()), comment->w() - 6) << line;
      line.clear();
    }
    EXPECT_GE(lines, 2);
    MediaPlayerUI::_StopButtonCB(player->PauseButton(), player);
    HelpFunction::_HelpBackCB(nullptr, nullptr);
    Pump(0.2);
  });
}

// In every language the four video names stay inside their buttons (on two
// lines where they must), and Return inside its own.
TEST_F(HelpTest, VideoNamesStayInsideTheirButtonsInEveryLanguage) {
  Stage("En", 0);
  const char* const kLanguages[] = {"En",      "Ch",      "French",     "German",  "Italian",
                                    "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};
  for (const char* lang : kLanguages) root_.Stage(std::string("/home/quvo/etc/") + lang + ".xml");
  InChild([&] {
    YOZ::YozInit("");
    YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
    HelpFunction help;
    for (const char* lang : kLanguages) {
      SCOPED_TRACE(lang);
      ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + lang + ".xml", "", '|'));
      YOZ::CYozMessageCenter::SendMessage(268);
      Pump(0.3);
      widget::QuvoWindow* win = HelpFunction::_m_pHelpWin;
      ASSERT_NE(win, nullptr);
      const std::string l = lang;
      if (l == "En" || l == "Ch" || l == "German" || l == "Russian") quvo_test::SaveScreenshot("service_help_" + l);
      for (int i = 0; i < win->children(); ++i) {
        Fl_Widget* w = win->child(i);
        if (w->label() == nullptr || *w->label() == '\0' || w->w() != 120) continue;
        fl_font(w->labelfont(), w->labelsize());
        int lw = 0, lh = 0;
        fl_measure(w->label(), lw, lh, 0);
        EXPECT_LE(lw, w->w() - 6) << w->label();
        // Under the picture, inside the button.
        EXPECT_LE(lh, w->h() - 64) << w->label();
        // Broken at blanks only, never inside a word (Chinese at any sign).
        std::string joined = w->label();
        for (char& c : joined)
          if (c == '\n') c = ' ';
        bool known = false;
        for (const char* id : {"CaliChangeHelp", "InjectorHelp", "AmpouleHelp", "CapillaryHelp"}) {
          std::string name = YOZ::CLanguageManager::GetStringByID(id), bare = w->label();
          bare.erase(std::remove(bare.begin(), bare.end(), '\n'), bare.end());
          known = known || joined == name || (l == "Ch" && bare == name);
        }
        EXPECT_TRUE(known) << w->label();
      }
      HelpFunction::_HelpBackCB(nullptr, nullptr);
      Pump(0.1);
    }
  });
}

}  // namespace
