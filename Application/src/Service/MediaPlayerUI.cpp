#include "MediaPlayerUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "CFontManager.h"
#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "TextWrap.h"
#include "XmlDocuments.h"

int iNextCounter = 3;
int iNextTimes = 3;
FILE* mp = nullptr;

const char MediaPlayerUI::kProgram[] = "/home/quvo/video/mplayer";
const char MediaPlayerUI::kFifo[] = "/tmp/fifo";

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

// The line goes into the FIFO directly; the journal keeps the shell text the
// instrument's command lines have always had.
void Command(const char* line, const std::string& shellText) {
  host::CommandSeam::Record(shellText);
  MediaPlayerUI::WriteCommand(line);
}

}  // namespace

MediaPlayerUI::MediaPlayerUI(char* path, int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
  const std::string fifo = host::Resolve(kFifo);
  // An existing FIFO is reused; one that cannot be made shows at the writes.
  if (::mkfifo(fifo.c_str(), 0777) == 0) ::chmod(fifo.c_str(), 0777);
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
  ::unlink(host::Resolve(kFifo).c_str());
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

void MediaPlayerUI::AddComment(std::string text) {
  // Broken into lines here: a Chinese comment has no blanks to wrap at.
  _m_strComment = widget::WrapText(text, _m_pComment->labelfont(), _m_pComment->labelsize(), _m_pComment->w() - 6);
  _m_pComment->label(_m_strComment.c_str());
}

void MediaPlayerUI::SetNextTimes(int n) {
  iNextTimes = n;
  iNextCounter = 0;
}

bool MediaPlayerUI::WriteCommand(const std::string& line) {
  const std::string fifo = host::Resolve(kFifo);
  int fd = -1;
  // Opening a FIFO for writing without a reader fails at once (ENXIO) when
  // non-blocking; the player gets about a second to open its end.
  for (int i = 0; i < 50 && fd < 0; ++i) {
    fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENXIO && errno != EINTR) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
  pid_t pid = -1;
  if (::access(program.c_str(), X_OK) == 0) pid = ::fork();
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) {
    // A player that cannot start closes as Stop closes it.
    std::fprintf(stderr, "help player: %s cannot be started\n", logical.c_str());
    deactivate();
    YOZ::MxRestartSound();
    Fl::delete_widget(this);
    return;
  }
  _m_pid = pid;
  YOZ::CYozMessageCenter::SendMessage(kMsgBusy);
  Command(kPause, "echo pause >/tmp/fifo");
}

void MediaPlayerUI::_PauseButtonCB(Fl_Widget* w, void*) {
  Fl_Button* b = static_cast<Fl_Button*>(w);
  b->label(std::string(b->label() ? b->label() : "") == "@||" ? "@>" : "@||");
  b->redraw();
  Command(kPause, "echo pause >/tmp/fifo");
}

void MediaPlayerUI::_ForwardButtonCB(Fl_Widget*, void*) {
  if (iNextCounter >= iNextTimes) return;
  ++iNextCounter;
  Command(kForward, "echo pausing_keep seek +2 0/n > /tmp/fifo");
}

void MediaPlayerUI::_BackwardButtonCB(Fl_Widget*, void*) {
  if (iNextCounter > 0) --iNextCounter;
  Command(kBackward, "echo pausing_keep seek -2 0/n > /tmp/fifo");
}

void MediaPlayerUI::_StopButtonCB(Fl_Widget* w, void* data) {
  w->deactivate();
  Fl::delete_widget(static_cast<MediaPlayerUI*>(data));
  YOZ::MxRestartSound();
}
