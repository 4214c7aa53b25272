// A screen switch by message 50 to the heaviest shipped screen (the most
// elements), from the posted message until the new screen is mapped and the
// old one destroyed, beside parsing and building the same screen alone (the
// loader's parse and widget build, then its destruction, nothing shown), in the
// same run. Without a display it runs itself on a private Xvfb.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "HostFile.h"
#include "StagedRoot.h"
#include "QuvoWindow.h"
#include "ScreenApplication.h"
#include "UIManager.h"
#include "WindowElements.h"
#include "YozMessageId.h"

namespace {

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The shipped screen file with the most elements, as a logical path.
std::string Heaviest(const std::string& root, int& elements) {
  namespace fs = std::filesystem;
  std::string best;
  elements = -1;
  for (const auto& e : fs::recursive_directory_iterator(root + "/home/quvo/etc/GUIxml")) {
    if (!e.is_regular_file() || e.path().extension() != ".xml") continue;
    std::ifstream in(e.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '<' && std::isalpha(static_cast<unsigned char>(text[i + 1]))) ++n;
    if (n > elements) {
      elements = n;
      best = e.path().string().substr(root.size());
    }
  }
  return best;
}

bool Mapped(Fl_Window* w) {
  if (w == nullptr || !w->shown() || fl_xid(w) == 0) return false;
  XWindowAttributes a;
  return XGetWindowAttributes(fl_display, fl_xid(w), &a) && a.map_state == IsViewable;
}

void Pump() {
  YOZ::CYozMessageCenter::DispatchPending();
  Fl::flush();
  XSync(fl_display, False);
}

// Post 50 and run the loop until the screen stands, mapped, and no old one is
// parked any more.
double Switch(const std::string& path) {
  const int64_t t0 = NowNs();
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, static_cast<unsigned int>(path.size() + 1), path.c_str());
  for (;;) {
    Pump();
    if (UIManager::get_cur_ui_file() == path && UIManager::_last_app == nullptr && Mapped(window::win)) break;
    Fl::check();
  }
  return static_cast<double>(NowNs() - t0) / 1000.0;
}

// The loader alone: parse and build, then destroy what it built.
double BuildAlone(const std::string& path) {
  const int64_t t0 = NowNs();
  UIManager::save_old_ui();
  Fl_Group::current(nullptr);
  UIManager::app = new widget::Application();
  if (!UIManager::app->load(path.c_str())) std::fprintf(stderr, "the screen did not build\n");
  UIManager::save_old_ui();
  UIManager::delete_old_ui();
  return static_cast<double>(NowNs() - t0) / 1000.0;
}

// What any switch pays beyond the build: a new top-level window of the
// screen's size shown, drawn and mapped, and the one before it destroyed.
double BareWindow(Fl_Window*& previous) {
  const int64_t t0 = NowNs();
  Fl_Window* w = new Fl_Window(0, 0, 800, 430);
  w->end();
  w->clear_border();
  w->show();
  delete previous;
  previous = w;
  for (;;) {
    Pump();
    if (Mapped(w)) break;
    Fl::check();
  }
  return static_cast<double>(NowNs() - t0) / 1000.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QUVO_BENCH_NESTED")) {
    setenv("QUVO_BENCH_NESTED", "1", 1);
    execl("/bin/bash", "bash", QUVO_GUI_RUN, argv[0], static_cast<char*>(nullptr));
  }
  const std::string dir = bench::StageInstrumentRoot(QUVO_INSTRUMENT_DIR, "/tmp/quvo-bench-switch-XXXXXX");
  if (dir.empty()) return 1;
  YOZ::YozInit("");
  fl_open_display();
  YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|');
  UIManager manager;
  int elements = 0;
  const std::string heaviest = Heaviest(dir, elements);
  const std::string other = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
  // Warm the caches (fonts, pictures, files) once.
  Switch(heaviest);
  Switch(other);
  BuildAlone(heaviest);

  const int rounds = 40;
  std::vector<double> sw, alone;
  // Each switch replaces the same screen, so both figures build and destroy
  // one copy of it.
  Switch(heaviest);
  for (int r = 0; r < rounds; ++r) sw.push_back(Switch(heaviest));
  Switch(other);
  for (int r = 0; r < rounds; ++r) alone.push_back(BuildAlone(heaviest));
  UIManager::save_old_ui();
  UIManager::delete_old_ui();
  std::vector<double> bare;
  Fl_Window* previous = nullptr;
  BareWindow(previous);
  for (int r = 0; r < rounds; ++r) bare.push_back(BareWindow(previous));
  delete previous;
  const double s = Median(sw), a = Median(alone), b = Median(bare);
  std::printf("screen: %s, %d elements\n", heaviest.c_str(), elements);
  std::printf("switch (message 50 to mapped, old destroyed) median %.0f us, parse and build alone %.0f us, ratio %.2f\n",
              s, a, s / a);
  std::printf("a bare window of that size shown, drawn and mapped %.0f us; switch less that window, ratio %.2f\n", b,
              (s - b) / a);
  std::printf("target: within 1.5x\n");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
