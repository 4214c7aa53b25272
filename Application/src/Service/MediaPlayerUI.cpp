#include "MediaPlayerUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "CFontManager.h"
#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "QuvoWindow.h"
#include "TextWrap.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

extern char** environ;

int iNextCounter = 3;
int iNextTimes = 3;
FILE* mp = nullptr;

const char MediaPlayerUI::kProgram[] = "/home/quvo/video/mplayer";
const char MediaPlayerUI::kFifo[] = "/tmp/fifo";
const char MediaPlayerUI::kLog[] = "/home/quvo/data/Log/HelpPlayer.log";

namespace {

constexpr int kMsgBusy = 171;
constexpr int kMsgIdle = 172;
// The pointer shape the program's other windows show while a mouse is in.
constexpr int kMouseCursor = 34;

const char kPause[] = "pause";
const char kForward[] = "pausing_keep seek +2 0/n";
const char kBackward[] = "pausing_keep seek -2 0/n";
// The setting naming the player program (an instrument path).
const char kProgramKey[] = "System|HelpVideoPlayer";
// How long a command waits for the player to open its FIFO: the first one
// while the program starts (a real player takes a moment, longer on a busy
// machine), the others a second (a listening player keeps the FIFO open).
constexpr int kStartWaitMs = 3000;
constexpr int kCommandWaitMs = 1000;

// The line goes into the FIFO directly; the journal keeps the shell text the
// instrument's command lines have always had.
void Command(void* player, const char* line, const std::string& shellText) {
  host::CommandSeam::Record(shellText);
  const pid_t pid = player != nullptr ? static_cast<MediaPlayerUI*>(player)->PlayerPid() : -1;
  MediaPlayerUI::WriteCommand(line, pid, kCommandWaitMs);
}

// True once the process has ended (it is left to be reaped).
bool Ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The player's environment: under a root its home is the root's, so the
// player keeps its own settings there and not in the PC user's home.
std::vector<std::string> PlayerEnvironment() {
  std::vector<std::string> env;
  const bool rooted = host::HasRoot();
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (!rooted || std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
  if (rooted) env.push_back("HOME=" + host::Resolve("/home/quvo"));
  return env;
}

}  // namespace

MediaPlayerUI::MediaPlayerUI(char* path, int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
  // An existing FIFO is reused; one that cannot be made shows at the writes.
  if (host::Mkfifo(kFifo, 0777) == 0) host::Chmod(kFifo, 0777);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Waits for a sound that is playing to end; no program sound until restart.
  // Without a sound manager there is nothing to wait for.
  while (!YOZ::MxStopSound() && YOZ::MxSoundPresent()) std::this_thread::sleep_for(std::chrono::milliseconds(20));

  _m_pBar = new Fl_Window(0, 430, 800, 50);
  _m_pBar->box(FL_FLAT_BOX);
  _m_pBar->color(fl_rgb_color(21, 50, 127));
  _m_pBar->clear_border();
  struct ButtonDef {
    Fl_Button** slot;
    int x;
    const char* label;
    int size;
    Fl_Callback* cb;
  };
  const ButtonDef defs[] = {{&_m_pBackward, 220, "@<<", 16, _BackwardButtonCB},
                            {&_m_pPause, 320, "@>", 16, _PauseButtonCB},
                            {&_m_pForward, 420, "@>>", 16, _ForwardButtonCB},
                            {&_m_pStop, 520, "@square", 13, _StopButtonCB}};
  for (const ButtonDef& d : defs) {
    Fl_Button* b = new Fl_Button(d.x, 0, 70, 50, d.label);
    b->box(FL_NO_BOX);
    b->labelcolor(FL_WHITE);
    b->labelsize(d.size);
    b->callback(d.cb, this);
    *d.slot = b;
  }
  _m_pBar->end();

  _m_pComment = new Fl_Box(420, 75, 380, 335);
  _m_pComment->box(FL_NO_BOX);
  _m_pComment->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  _m_pComment->labelcolor(FL_WHITE);
  _m_pComment->labelsize(14);
  _m_pComment->labelfont(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());

  _m_pVideo = new Fl_Window(10, 75, 400, 240);
  _m_pVideo->box(FL_FLAT_BOX);
  _m_pVideo->color(fl_rgb_color(70, 70, 70));
  _m_pVideo->clear_border();
  _m_pVideo->end();
  end();

  color(FL_BLACK);
  clear_border();
  set_output();
  if (path != nullptr) _m_strPath = path;
}

std::string MediaPlayerUI::PlayerProgram() {
  std::string program;
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  // Only an absolute instrument path; anything else keeps the factory program.
  if (setup == nullptr || !setup->GetStringNodeValue(kProgramKey, program) || program.empty() || program[0] != '/')
    program = kProgram;
  return program;
}

MediaPlayerUI::~MediaPlayerUI() {
  delete _m_pForward;
  delete _m_pBackward;
  delete _m_pPause;
  delete _m_pStop;
  delete _m_pComment;
  delete _m_pBar;
  delete _m_pVideo;
  _m_pForward = _m_pBackward = _m_pPause = _m_pStop = nullptr;
  _m_pComment = nullptr;
  _m_pBar = _m_pVideo = nullptr;
  host::CommandSeam::Record("killall -9 mplayer");
  _EndPlayer();
  host::CommandSeam::Record("rm -f /tmp/fifo");
  host::Unlink(kFifo);
  YOZ::CYozMessageCenter::SendMessage(kMsgIdle);
}

// Only the program this player started is ended, and it is reaped.
void MediaPlayerUI::_EndPlayer() {
  if (_m_pid <= 0) return;
  ::kill(_m_pid, SIGKILL);
  int status = 0;
  while (::waitpid(_m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  _m_pid = -1;
}

int MediaPlayerUI::handle(int event) {
  const Fl_Cursor c = host::Exists("/dev/usbmouse") ? static_cast<Fl_Cursor>(kMouseCursor) : FL_CURSOR_NONE;
  cursor(c);
  default_cursor(c);
  return Fl_Double_Window::handle(event);
}

// The toolkit shows a window again at every tap on it, which raises it: over
// the player program's own window, and the video would vanish behind the
// video area at the first button pressed.
void MediaPlayerUI::show() {
  if (!shown()) Fl_Double_Window::show();
}

void MediaPlayerUI::AddComment(std::string text) {
  // Broken into lines here: a Chinese comment has no blanks to wrap at.
  _m_strComment = widget::WrapText(text, _m_pComment->labelfont(), _m_pComment->labelsize(), _m_pComment->w() - 6);
  _m_pComment->label(_m_strComment.c_str());
}

void MediaPlayerUI::SetNextTimes(int n) {
  iNextTimes = n;
  iNextCounter = 0;
}

bool MediaPlayerUI::WriteCommand(const std::string& line, pid_t player, int waitMs) {
  int fd = -1;
  // Opening a FIFO for writing without a reader fails at once (ENXIO) when
  // non-blocking; the player gets waitMs to open its end, and no wait once it
  // has ended.
  for (int waited = 0;; waited += 20) {
    fd = host::Open(kFifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || (errno != ENXIO && errno != EINTR) || waited >= waitMs || (player > 0 && Ended(player))) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (fd < 0) {
    std::fprintf(stderr, "help player: command \"%s\" not sent (no player reading the FIFO)\n", line.c_str());
    return false;
  }
  const std::string text = line + "\n";
  const ssize_t n = ::write(fd, text.data(), text.size());
  ::close(fd);
  return n == static_cast<ssize_t>(text.size());
}

void MediaPlayerUI::StartPlay() {
  show();
  // The program's scheme puts its tiled background on every window shown,
  // over the black window, the blue bar and the video area's grey.
  for (Fl_Window* win : {static_cast<Fl_Window*>(this), _m_pBar, _m_pVideo}) widget::DropSchemeBackground(win);
  const std::string logical = PlayerProgram();
  const std::string program = host::Resolve(logical);
  // The slave-mode start line, as an argument vector (no shell); the player
  // draws into the video area. The journal gets it as one line, in instrument
  // paths.
  char geometry[32], filter[96];
  std::snprintf(geometry, sizeof geometry, "+%d+%d", _m_pVideo->x(), _m_pVideo->y());
  std::snprintf(filter, sizeof filter, "scale=%d:%d,format=rgb24,scale", _m_pVideo->w(), _m_pVideo->h());
  std::vector<std::string> args = {logical, _m_strPath, "-msglevel", "global=0", "-loop", "0",
                                   "-really-quiet", "-nosound", "-framedrop", "-geometry", geometry,
                                   "-vf", filter, "-slave", "-input", std::string("file=") + kFifo};
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  host::CommandSeam::Record(line);
  args[0] = program;
  args[1] = host::Resolve(_m_strPath);
  args.back() = "file=" + host::Resolve(kFifo);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env = PlayerEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  // The player's lines (its warnings, its answers) are no operator's: they
  // go to the log, or nowhere when it cannot be written, never to the
  // program's terminal.
  int output = host::Open(kLog, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (output < 0) {
    std::fprintf(stderr, "help player: its output is dropped (%s cannot be written)\n", kLog);
    output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  pid_t pid = -1;
  if (::access(program.c_str(), X_OK) == 0) pid = _Spawn(argv.data(), envp.data(), output);
  if (output >= 0) ::close(output);
  if (pid > 0) {
    _m_pid = pid;
    YOZ::CYozMessageCenter::SendMessage(kMsgBusy);
    host::CommandSeam::Record("echo pause >/tmp/fifo");
    // A program that ended before it listened (a wrapper whose player is
    // missing, a player that cannot open the display) did not start either.
    if (WriteCommand(kPause, _m_pid, kStartWaitMs) || !Ended(_m_pid)) return;
  }
  // A player that cannot start says so and closes as Stop closes it.
  std::fprintf(stderr, "help player: %s cannot be started\n", logical.c_str());
  deactivate();
  YOZ::MxRestartSound();
  WarningWidget box(YOZ::shortcuts::Tr("MediaPlayerStartFail"), "", YOZ::shortcuts::Tr("OK"), WarningWidget::kWarn);
  Fl::delete_widget(this);
}

// Forks and execs the player; its pid, or -1 when it could not be run (the
// exec's failure comes back through a pipe that a successful exec closes).
// Everything the child uses is made before the fork: the child of a threaded
// process may not allocate.
pid_t MediaPlayerUI::_Spawn(char* const argv[], char* const envp[], int output) {
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) return -1;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(status[0]);
    // The player ends with the program, however the program ends (a power
    // cut on a PC is a SIGKILL): no video left playing over the screens.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    // It reads its commands from the FIFO only, never from the program's
    // terminal.
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0 && devnull != 0) {
      ::dup2(devnull, 0);
      ::close(devnull);
    }
    if (output >= 0) {
      ::dup2(output, 1);
      ::dup2(output, 2);
    }
    ::execve(argv[0], argv, envp);
    const int err = errno;
    ssize_t n = ::write(status[1], &err, sizeof err);
    (void)n;
    ::_exit(127);
  }
  ::close(status[1]);
  if (pid < 0) {
    ::close(status[0]);
    return -1;
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(status[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(status[0]);
  if (n == 0) return pid;
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return -1;
}

void MediaPlayerUI::_PauseButtonCB(Fl_Widget* w, void* data) {
  Fl_Button* b = static_cast<Fl_Button*>(w);
  b->label(std::string(b->label() ? b->label() : "") == "@||" ? "@>" : "@||");
  b->redraw();
  Command(data, kPause, "echo pause >/tmp/fifo");
}

void MediaPlayerUI::_ForwardButtonCB(Fl_Widget*, void* data) {
  if (iNextCounter >= iNextTimes) return;
  ++iNextCounter;
  Command(data, kForward, "echo pausing_keep seek +2 0/n > /tmp/fifo");
}

void MediaPlayerUI::_BackwardButtonCB(Fl_Widget*, void* data) {
  if (iNextCounter > 0) --iNextCounter;
  Command(data, kBackward, "echo pausing_keep seek -2 0/n > /tmp/fifo");
}

void MediaPlayerUI::_StopButtonCB(Fl_Widget* w, void* data) {
  w->deactivate();
  Fl::delete_widget(static_cast<MediaPlayerUI*>(data));
  YOZ::MxRestartSound();
}
