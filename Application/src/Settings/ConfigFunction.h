// Settings pages: printer, network, system, power, lockout, patient-information fields, haematocrit and screen cleaning.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <ctime>
#include <string>

class Fl_Group;
class Fl_Widget;
namespace YOZ {
class CXmlEditor;
}

namespace function {

// The SIGPIPE handler: a write to a connection the peer has closed then fails
// with an error in the caller instead of ending the process.
void Print(int signal);

class ConfigFunction {
 public:
  // Applies the stored volume, brightness and printer choice, makes the process
  // survive writes to broken connections, starts the network thread and brings
  // up the chosen transport. Once at start, before the screens exist.
  static void config_init();
  // Stored volume option to the mixer: 0, 60, 80, 100; above 3 mute.
  static void _set_volume();
  // Stored brightness ("PowerSetup|BackLightMode", 20 when missing) to the display.
  static void _set_backlight();
  static void set_lcd_brightness_level(int level);
  // "Printer|USBPrinter" not 0: the USB printer, else the thermal printer.
  static void _SetPrinterType();
  // Loads the language file of "System|Language" and sets the default font.
  static void _set_language();
  // The ten language file stems by option index, and the file of an index
  // ("/home/quvo/etc/Ch.xml" outside the table).
  static const char* const kLanguageStems[10];
  static std::string LanguageFile(int index);
  // Reads an option index where an absent or empty "CurrentOption" counts as
  // unreadable (the store alone would report option 0); false leaves index.
  static bool ReadChosenOption(const std::string& key, int& index);
  static void power_config_up(Fl_Widget* widget, void* data);
  static void calibration_change_cb(Fl_Widget* widget, void* data);
  static void print_save_cb(Fl_Widget* widget, void* data);
  static void CalculatePrintSelectAllCB(Fl_Widget* widget, void* data);
  static void PrintCalculateCheckCB(Fl_Widget* widget, void* data);
  // The network screen's Save: the four communication options, the address
  // pages (stored and applied), and the data-manager link dropped when the
  // transport, format, connection kind or fixed address changed.
  static void net_save_cb(Fl_Widget* widget, void* data);
  // Older saves no screen binds: three options of a group, a typed network
  // (its pass phrase stored only as a salted hash), and the address applied
  // with the Wi-Fi icon brought up to date.
  static void com_save_cb(Fl_Widget* widget, void* data);
  static int _wifi_save(Fl_Widget* widget, void* data);
  static int _set_net_config();
  static void system_save_cb(Fl_Widget* widget, void* data);
  static void power_save_cb(Fl_Widget* widget, void* data);
  static void lockout_save_cb(Fl_Widget* widget, void* data);
  static void patient_infor_save_cb(Fl_Widget* widget, void* data);
  static void hct_save_cb(Fl_Widget* widget, void* data);
  static void Info1CheckAllCB(Fl_Widget* widget, void* data);
  static void Info2CheckAllCB(Fl_Widget* widget, void* data);
  static void Info1CheckCB(Fl_Widget* widget, void* data);
  static void Info2CheckCB(Fl_Widget* widget, void* data);
  static void clean_screen_cb(Fl_Widget* widget, void* data);
  static void back_light_cb(Fl_Widget* widget, void* data);

  // Reloads the configuration menu at once (not through message 50), on the
  // tab the last page chose.
  static void _LoadConfigUI();

  // A page's save: true when the file took it. Otherwise the operator is told
  // ("SettingsNotSaved") and the document holds what the file holds again.
  static bool _PageSaved(YOZ::CXmlEditor* doc);
  // The same, and a page not saved is built again from the stored settings,
  // so it stays on the screen showing what is in force.
  static bool _PageSavedOrShown(YOZ::CXmlEditor* doc);
  // Builds the current page again from the stored settings.
  static void _ShowPageAgain();

  // The system page's clock steps; editor is the date-time editor (its first
  // six children the year, month, day, hour, minute and second spinners).
  // 1 when the editor's year, month, day or hour differs from now.
  static int _JudgeTheTimeChange(Fl_Group* editor);
  // Sets the clocks from the editor; a clock chip that cannot be set leaves
  // both clocks and undoes the calibrant pack's shift.
  static void _system_exit(Fl_Group* editor);
  // Shifts the pack's change time by (editor time - now); the shift in seconds.
  static long _mx_set_30Days_update_time(Fl_Group* editor);
  static bool _mx_set_hardware_time(Fl_Group* editor);
  static time_t _mx_set_kernal_time(Fl_Group* editor);
  // Brings the status bar's clock up to date after the clocks were set;
  // start-up, which owns the bar, sets it. Nothing while unset.
  static void SetClockRefreshHook(void (*refresh)());
  // The select-all rule of a row of check boxes: boxes 0..count-1 of the
  // parent group and the select-all box at child `count`.
  static void SelectAllChanged(Fl_Widget* all, int count);
  static void SelectOneChanged(Fl_Widget* box, int count);
};

}  // namespace function
