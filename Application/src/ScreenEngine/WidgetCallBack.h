// The process-wide table of screen callbacks by name. Screen files name the code
// a widget runs by a plain string; start-up registers the functions under those
// names and the element classes bind them while a screen is built.
#pragma once

#include <map>
#include <string>

class Fl_Widget;

namespace widget {

class WidgetCallBack {
 public:
  typedef void (*Callback)(Fl_Widget*, void*);

  WidgetCallBack() {}
  ~WidgetCallBack() {}

  // The first registration under a name wins; later ones are ignored.
  static void add_xml_widget_cb(std::string name, Callback cb);
  // Null for an unknown name (or one registered with null).
  static Callback get_xml_widget_cb(std::string name);
  // Binds the named function with `data`; an unknown name leaves the widget's
  // callback and user data as they were.
  static void back(Fl_Widget* widget, void* data, const char* name);
  // Runs the named function once with a null widget and null data, so code
  // registered under a hook element's name can add content to the screen being
  // built; an unknown name does nothing.
  static void xml_ui_insert(const char* name);

  // Names compare byte by byte, case-sensitive. Used on the GUI thread only.
  static std::map<std::string, Callback> _xml_ui_manager_handler;
};

}  // namespace widget
