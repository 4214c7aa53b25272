/*
 * Keeps the screen callbacks in a map from name to function. Both users look names up through
 * get_xml_widget_cb: back attaches the function to a widget for later events, while xml_ui_insert
 * runs it at once.
 */
#include "WidgetCallBack.h"

#include <FL/Fl_Widget.H>

namespace widget {

std::map<std::string, WidgetCallBack::Callback> WidgetCallBack::_xml_ui_manager_handler;

void WidgetCallBack::add_xml_widget_cb(std::string name, Callback cb) {
  _xml_ui_manager_handler.emplace(std::move(name), cb);
}

WidgetCallBack::Callback WidgetCallBack::get_xml_widget_cb(std::string name) {
  // Indexing with [] would insert a null entry for an unknown name, and emplace could then no
  // longer register it.
  auto it = _xml_ui_manager_handler.find(name);
  return it == _xml_ui_manager_handler.end() ? nullptr : it->second;
}

void WidgetCallBack::back(Fl_Widget* widget, void* data, const char* name) {
  if (widget == nullptr || name == nullptr) return;
  Callback cb = get_xml_widget_cb(name);
  if (cb == nullptr) return;
  widget->callback(cb, data);
}

void WidgetCallBack::xml_ui_insert(const char* name) {
  if (name == nullptr) return;
  Callback cb = get_xml_widget_cb(name);
  if (cb != nullptr) cb(nullptr, nullptr);
}

}  // namespace widget
