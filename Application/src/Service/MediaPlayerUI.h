// The help video player: a full-screen window over an external player program
// in slave mode, driven by command lines written into a FIFO; play/pause, a
// 2-second step back, a limited 2-second step forward, and stop.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <sys/types.h>

#include <cstdio>
#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Widget;
class Fl_Window;

// Forward steps taken in the current video and the most allowed, shared by
// every player; SetNextTimes starts a video's count.
extern int iNextCounter;
extern int iNextTimes;
// Kept for the players' callers: null; the program is reached by its pid.
extern FILE* mp;

class MediaPlayerUI : public Fl_Double_Window {
 public:
  // path: the video as an instrument path (resolved when the program starts).
  MediaPlayerUI(char* path, int x, int y, int w, int h);
  ~MediaPlayerUI() override;
  int handle(int event) override;
  // Shows the window once; a shown window stays where it is in the stack.
  void show() override;

  void AddComment(std::string text);
  void SetNextTimes(int n);
  // Shows the window and starts the player program. One that cannot be
  // started gets a box saying the clip cannot be played, and the window
  // closes as Stop closes it.
  void StartPlay();

  static void _BackwardButtonCB(Fl_Widget* w, void* data);
  static void _PauseButtonCB(Fl_Widget* w, void* data);
  static void _ForwardButtonCB(Fl_Widget* w, void* data);
  static void _StopButtonCB(Fl_Widget* w, void* data);

  // Writes one command line into the FIFO; gives up when no reader opens it
  // within waitMs, or at once when the player process (player > 0) has ended.
  // True when the line was written whole.
  static bool WriteCommand(const std::string& line, pid_t player = -1, int waitMs = 1000);
  // The factory player program and the FIFO, as instrument paths.
  static const char kProgram[];
  static const char kFifo[];
  // The player program's own output (its standard output and error), in the
  // program's log folder: the last clip's, made anew at each start.
  static const char kLog[];
  // The player program the settings name ("System|HelpVideoPlayer"), the
  // factory program when the setting is missing or not an absolute path.
  static std::string PlayerProgram();

  pid_t PlayerPid() const { return _m_pid; }
  Fl_Button* PauseButton() const { return _m_pPause; }

 private:
  void _EndPlayer();
  // output: the descriptor the player's standard output and error go to.
  static pid_t _Spawn(char* const argv[], char* const envp[], int output);

  Fl_Window* _m_pBar = nullptr;
  Fl_Button* _m_pBackward = nullptr;
  Fl_Button* _m_pPause = nullptr;
  Fl_Button* _m_pForward = nullptr;
  Fl_Button* _m_pStop = nullptr;
  Fl_Box* _m_pComment = nullptr;
  Fl_Window* _m_pVideo = nullptr;
  std::string _m_strPath;
  std::string _m_strComment;
  pid_t _m_pid = -1;
};
