// A widget pointer that empties itself when its widget is deleted. The
// workflows keep widgets of the screen in front between events (a count-down
// label, a result list); those die with their screen whenever it is replaced,
// by whatever road, and a timer tick or a late message must then find null,
// never the freed widget. Used like the plain pointer it replaces; GUI thread
// only, as every widget deletion is.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace widget {

template <typename T>
class WidgetRef {
 public:
  WidgetRef() { Fl::watch_widget_pointer(_w); }
  // Not explicit: a ref is set from a widget pointer or null as a pointer is.
  WidgetRef(T* w) : _w(w) { Fl::watch_widget_pointer(_w); }
  WidgetRef(const WidgetRef& other) : _w(other._w) { Fl::watch_widget_pointer(_w); }
  ~WidgetRef() { Fl::release_widget_pointer(_w); }

  WidgetRef& operator=(T* w) {
    _w = w;
    return *this;
  }
  WidgetRef& operator=(const WidgetRef& other) {
    _w = other._w;
    return *this;
  }

  T* get() const { return static_cast<T*>(_w); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

 private:
  // Registered with the toolkit, which sets it to null when the widget goes.
  Fl_Widget* _w = nullptr;
};

}  // namespace widget
