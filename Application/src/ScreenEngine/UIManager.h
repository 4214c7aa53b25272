// The screen switcher. Any part of the system asks for another screen with bus
// message 50 and the screen file's path; the new screen is built and shown
// before the old one is destroyed, so the display never goes blank. An empty
// path clears the screen. Message 319 puts up a wait box with a language text.
// Workflows that fill a screen before the old one goes call the three steps
// save_old_ui, load_new_ui and delete_old_ui themselves. GUI thread only.
#pragma once

#include <FL/Fl.H>

#include <string>

#include "CYozThread.h"

class Fl_Browser;
class Fl_Group;
class Fl_Window;

namespace widget {
class Application;
class MwTabs;
}

class UIManager : public YOZ::CYozThreadDev {
 public:
  // Subscribes to 50 and 319 and enters the element classes of this folder
  // into the loader's table.
  UIManager();
  // Leaves the screen standing; only the current pointer is dropped.
  ~UIManager() override;
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // Parks the current screen and its toolkit containers; nothing without one.
  static void save_old_ui();
  // Builds and shows the screen of the file. On failure the parked screen (if
  // any) becomes current again, with its path, and false is returned. Called
  // while a screen is current (without save_old_ui), it parks that screen
  // itself and destroys it once the new one is shown.
  static bool load_new_ui(const char* path);
  // Destroys the parked screen: its elements first, then its list, group, tab
  // container and window.
  static void delete_old_ui();
  static std::string get_cur_ui_file();
  // Opens the configuration menu on the tab XmlConfig::config_page2 names.
  static void _range_set_config(const char* path);

  static widget::Application* app;
  static widget::Application* _last_app;
  static Fl_Window* _last_win;
  static Fl_Group* _last_group;
  static widget::MwTabs* _last_tab;
  static Fl_Browser* _last_browser;
  static std::string _cur_ui_file;
  // The parked screen's path, so a failed load can put it back.
  static std::string _last_ui_file;

  static const char* const kConfigMenu;

  // Told the path of each screen that becomes the current one ("" when the
  // screen is cleared), in the order they were added; the screen before is
  // gone or about to go. Adding one twice adds it once.
  using ScreenHook = void (*)(const std::string& path);
  static void AddScreenHook(ScreenHook hook);
  static void RemoveScreenHook(ScreenHook hook);

  // A timer that belongs to the current screen: armed now, and removed when
  // another screen becomes current (or the screen is cleared), so it never
  // fires over a screen it was not meant for. A callback that repeats itself
  // with Fl::repeat_timeout stays bound.
  static void AddScreenTimeout(double seconds, Fl_Timeout_Handler callback, void* data);

 private:
  static void _ShowWaitText(const char* id);
  // No screen parked any more (it was restored or destroyed).
  static void _ForgetParked();
  static void _Switch(const std::string& path);
  // The screen changed: the bound timers go, then the hooks are told.
  static void _ScreenChanged();
};
