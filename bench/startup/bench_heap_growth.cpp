// The heap of an instrument that runs for months: the whole program in this
// process (its start-up, the log-in level of an administrator, the main
// screen) on a staged root, the measuring board and the power board played by
// their simulator programs, and patient runs one after another, each from the
// main screen's Scan Card through the patient screen to the result, the card
// out and Home, with the status bar's pop-up opened and closed on the result
// screen. The heap in use is read after each run, once the bus has freed the
// messages it recycles (all of the heap: one malloc arena for every thread).
// Printed: its growth per run after the first few, in each half of the runs,
// beside its growth per round of the same loop with the program idle on the
// main screen for as long as a run takes, measured in the same run; and what
// of it the libraries' own stores took, which stop growing at their limit:
//   - Xlib's event queue: an entry (208 bytes) for each event waiting at once,
//     kept for reuse and never given back, so the queue's longest burst stays
//     on the heap; a loaded machine makes longer bursts (a step of 0.5-4 KB,
//     now and then, in either half);
//   - SQLite's page cache: one page (about 4.4 KB) for each page of the growing
//     record database, once the 20 pages it takes at the start are used, up
//     to its cache size (2000 KiB; after some 35 runs here);
//   - not counted apart: a font face FLTK opens through Xft the first time a
//     label of that face and size is drawn, some 760 KB, kept for the
//     process; a screen the loop passes before it is drawn may be drawn
//     first in a later run (a step of 0.7-1.5 MB, once, in the first half).
// The rest is the program's own; its goal is 0 bytes a run in both halves.
//
//   bench_heap_growth [WARM-UP RUNS (3)] [MEASURED RUNS (16)]
// QUVO_BENCH_HEAP_SERIES=1 prints the heap after each run and idle round.
// Without a display it runs itself on a private Xvfb.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BarcodeScannerModule.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "DemoBarcodes.h"
#include "LogInUI.h"
#include "ProcessStart.h"
#include "QuvoPngLoad.h"
#include "QuvoWindow.h"
#include "SampleFunction.h"
#include "UIManager.h"
#include "WindowElements.h"

// Xlib's own view of a display, for its event queue; last, for its min and
// max macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

using Clock = std::chrono::steady_clock;

const std::string kSample = "/home/quvo/etc/GUIxml/Sample/";

// Bytes the program holds on the heap now.
long long HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks) + static_cast<long long>(m.hblkhd);
}

bool Run(const std::string& line) { return std::system(line.c_str()) == 0; }

pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Runs the toolkit, and with it the bus, until done() holds; false after
// `seconds` without it.
bool PumpUntil(const std::function<bool()>& done, double seconds = 60) {
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(seconds));
  while (!done()) {
    if (Clock::now() > end) return false;
    Fl::wait(0.005);
  }
  return true;
}

void PumpFor(double seconds) {
  PumpUntil([] { return false; }, seconds);
}

Fl_Widget* Labelled(Fl_Group* g, const std::string& label) {
  if (g == nullptr) return nullptr;
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() != nullptr && label == w->label() && w->visible()) return w;
    if (Fl_Widget* inner = Labelled(w->as_group(), label)) return inner;
  }
  return nullptr;
}

bool Press(const char* textId) {
  Fl_Widget* button = Labelled(window::win, YOZ::CLanguageManager::GetStringByID(textId));
  if (button == nullptr) return false;
  button->do_callback();
  return true;
}

bool Showing(const std::string& file) { return UIManager::get_cur_ui_file() == kSample + file; }

// Notes the end of each run: the instrument idle again once the card is out.
class IdleWatch : public YOZ::CYozThreadDev {
 public:
  IdleWatch() { YOZ::CYozMessageCenter::SubscribeMessage(*this, 172); }
  ~IdleWatch() override { YOZ::CYozMessageCenter::UnsubscribeMessage(*this, 172); }
  void ThreadMessageHandle(YOZ::CYozMessage*) override { ++idle; }
  int idle = 0;
};

// One patient run from the main screen and back to it; false (and why) when
// a step did not come.
bool PatientRun(int scanner, const std::string& card, IdleWatch& watch, std::string& why) {
  const int idleBefore = watch.idle;
  if (!Press("ScanCard")) return why = "no Scan Card button", false;
  if (!PumpUntil([] { return _usb_module->GetBarCodeType() == 1; }, 30)) return why = "no card scan asked", false;
  const std::string line = card + "\n";
  if (write(scanner, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return why = "scanner", false;
  if (!PumpUntil([] { return Showing("InputPatientInfo.xml"); })) return why = "no patient screen", false;
  if (!Press("Confirm")) return why = "no Confirm button", false;
  if (!PumpUntil([&] { return Showing("SampleResult.xml") && watch.idle > idleBefore; }, 120))
    return why = "no result with the card out (" + UIManager::get_cur_ui_file() + ")", false;
  // The status bar's pop-up, opened and closed again by its back button.
  YOZ::CYozMessageCenter::SendMessage(269);
  if (!PumpUntil([] { return Fl::modal() != nullptr; }, 10)) return why = "no pop-up", false;
  Fl_Window* popup = Fl::modal();
  if (popup->children() < 4) return why = "pop-up without its buttons", false;
  popup->child(3)->do_callback();
  if (!PumpUntil([] { return Fl::modal() == nullptr; }, 10)) return why = "pop-up stayed", false;
  if (!Press("SampleResultHome")) return why = "no Home button", false;
  if (!PumpUntil([] { return Showing("MainUI.xml"); })) return why = "no main screen", false;
  return true;
}

// Bytes Xlib holds for its event queue: the events queued and the entries on
// its free list.
long long XQueueBytes() {
  if (fl_display == nullptr) return 0;
  long long n = fl_display->qlen;
  for (const _XQEvent* e = fl_display->qfree; e != nullptr; e = e->next) ++n;
  return n * static_cast<long long>(sizeof(_XQEvent));
}

// The heap, and what of it SQLite and Xlib's event queue hold.
struct Reading {
  long long heap = 0, sqlite = 0, xqueue = 0;
  long long Own() const { return heap - sqlite - xqueue; }
};

// The heap once what a round left behind has settled: a few passes of the
// loop, then the bus's recycling (its 3 s tick, done now).
Reading Settled() {
  PumpFor(0.3);
  YOZ::CYozMessageBox::EmptyRecycleQueue();
  Reading r;
  r.heap = HeapInUse();
  r.sqlite = sqlite3_memory_used();
  r.xqueue = XQueueBytes();
  return r;
}

// Bytes a round added, over each half of a series of readings (the first
// taken before the rounds): a growth every round makes shows in both halves,
// a store filled once in one.
struct Halves {
  double first = 0, second = 0;
};
Halves PerRound(const std::vector<Reading>& readings, long long (*of)(const Reading&)) {
  Halves h;
  const size_t n = readings.size() - 1, mid = n / 2;
  h.first = static_cast<double>(of(readings[mid]) - of(readings[0])) / static_cast<double>(mid);
  h.second = static_cast<double>(of(readings[n]) - of(readings[mid])) / static_cast<double>(n - mid);
  return h;
}
long long HeapOf(const Reading& r) { return r.heap; }
long long SqliteOf(const Reading& r) { return r.sqlite; }
long long XqueueOf(const Reading& r) { return r.xqueue; }
long long OwnOf(const Reading& r) { return r.Own(); }

}  // namespace

int main(int argc, char** argv) {
  const int warmup = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int runs = argc > 2 ? std::max(2, std::atoi(argv[2])) : 16;
  const bool series = std::getenv("QUVO_BENCH_HEAP_SERIES") != nullptr;
  if (!std::getenv("QUVO_BENCH_NESTED")) {
    // Every thread allocates from the one arena mallinfo2 reports, and no
    // freed block waits in a thread's cache, where it would count as in use.
    setenv("QUVO_BENCH_NESTED", "1", 1);
    setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=1:glibc.malloc.tcache_count=0", 1);
    std::vector<char*> args;
    if (!std::getenv("DISPLAY")) args = {const_cast<char*>("bash"), const_cast<char*>(QUVO_GUI_RUN)};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(std::getenv("DISPLAY") ? "/proc/self/exe" : "/bin/bash", args.data());
    return 1;
  }
  char tmpl[] = "/tmp/quvo-bench-heap-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  const std::string work = tmpl;
  const std::string root = work + "/root";
  const std::string pack = demobarcodes::PackBarcode(1);
  // The root the run command stages: a pack in place, its first use past.
  if (!Run("bash '" QUVO_SOURCE_DIR "/scripts/stage-root.sh' --pack " + pack + " --uses 100 '" + root + "'") ||
      !Run("sed -i 's|<LoginInit>0</LoginInit>|<LoginInit>1</LoginInit>|' '" + root +
           "/home/quvo/etc/SysSetup.xml'"))
    return 1;
  for (const char* line : {"BAR_TRIG", "PWR_RED", "PWR_GREEN", "BAT_RED", "BAT_GREEN", "LCD_BRIGHTNESS_CTRL",
                           "SND_CTRL", "LCD_BACKLIGHT_CTRL"})
    std::filesystem::create_directories(root + "/sys/class/leds/" + line);
  std::filesystem::create_directories(root + "/dev");
  std::filesystem::create_directories(root + "/tmp");
  if (mkfifo((root + "/dev/usbscanner").c_str(), 0600) != 0) return 1;
  setenv("QUVO_ROOT", root.c_str(), 1);
  setenv("FONTCONFIG_FILE", QUVO_SOURCE_DIR "/instrument/fonts.conf", 1);

  // The boards, at a pace that plays a run in a few seconds.
  const pid_t board = Spawn({QUVO_BOARDSIM, "--speed", "100"}, work + "/boardsim.log");
  const pid_t power = Spawn({QUVO_POWERSIM, "--power", "0x20", "--battery", "0x24"}, work + "/powersim.log");
  usleep(500000);

  ProcessStart();
  const int scanner = open((root + "/dev/usbscanner").c_str(), O_WRONLY | O_NONBLOCK);
  // Past start-up, logged in as the administrator, on the main screen.
  PumpFor(4.0);
  widget::LogInUI::loginlevel = 2;
  widget::LogInUI::cur_opr = "admin";
  function::SampleFunction::SampleTypeInit();
  const std::string main = kSample + "MainUI.xml";
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, static_cast<unsigned>(main.size() + 1), main.c_str());
  std::string why = scanner < 0 ? "the program does not read its scanner" : "";
  if (why.empty() && !PumpUntil([] { return Showing("MainUI.xml"); })) why = "no main screen after the log-in";

  IdleWatch watch;
  const std::string card = demobarcodes::CardBarcode(1);
  double runSeconds = 0;
  std::vector<Reading> heap;
  long long messages0 = 0, pictures0 = 0;
  for (int r = 0; why.empty() && r < warmup + runs; ++r) {
    const Clock::time_point t0 = Clock::now();
    if (!PatientRun(scanner, card, watch, why)) {
      why = "run " + std::to_string(r + 1) + ": " + why;
      break;
    }
    const Reading now = Settled();
    if (series)
      std::fprintf(stderr, "run %d: heap %lld, SQLite %lld, X queue %lld\n", r + 1, now.heap, now.sqlite,
                   now.xqueue);
    if (r >= warmup) runSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    if (r >= warmup - 1) heap.push_back(now);
    if (r == warmup - 1) {
      messages0 = YOZ::CYozMessage::LiveCount();
      pictures0 = widget::LivePngCount();
    }
  }
  const long long messages = YOZ::CYozMessage::LiveCount() - messages0;
  const long long pictures = widget::LivePngCount() - pictures0;

  // The same loop with the program idle on the main screen, half as many
  // rounds, each as long as a run took.
  std::vector<Reading> idle;
  const int rounds = std::max(2, runs / 2);
  if (why.empty()) {
    const double round = runSeconds / runs;
    idle.push_back(Settled());
    for (int r = 0; r < rounds; ++r) {
      PumpFor(round);
      idle.push_back(Settled());
      if (series) std::fprintf(stderr, "idle round %d: heap %lld\n", r + 1, idle.back().heap);
    }
  }
  if (scanner >= 0) close(scanner);
  Stop(board);
  Stop(power);
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  if (!why.empty()) {
    std::fprintf(stderr, "bench_heap_growth: %s\n", why.c_str());
    return 1;
  }
  const Halves run = PerRound(heap, HeapOf), still = PerRound(idle, HeapOf);
  const Halves sqlite = PerRound(heap, SqliteOf), xqueue = PerRound(heap, XqueueOf), own = PerRound(heap, OwnOf);
  // The program's own diagnostics may leave a line open.
  std::printf("\nheap growth per run: %+.0f and %+.0f bytes in the two halves of the runs, beside %+.0f and %+.0f "
              "bytes per idle round of the same loop\n",
              run.first, run.second, still.first, still.second);
  std::printf("  of it Xlib's event queue %+.0f and %+.0f, SQLite's page cache %+.0f and %+.0f: the program's own "
              "%+.0f and %+.0f bytes a run (goal 0)\n",
              xqueue.first, xqueue.second, sqlite.first, sqlite.second, own.first, own.second);
  std::printf("  patient runs %d to %d, each with the status bar's pop-up, %.1f s a run; idle rounds on the main "
              "screen as long; over the runs the bus messages alive changed by %+lld and the pictures alive by "
              "%+lld\n",
              warmup + 1, warmup + runs, runSeconds / runs, messages, pictures);
  return 0;
}
