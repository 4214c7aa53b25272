// The screen loader: reads one screen description file, builds its tree of
// element objects, lets each element make its toolkit widgets in document
// order, and shows the screen's window.
//
// File format. The first element of the document must be "application"; its
// child elements are the screen's elements. An element's tag is its name (the
// screen's id table gives it an id from 10000), "type" says what it is, "x",
// "y", "width" and "height" place it (all four required, 0 allowed), and the
// other attributes go to the fields of its type. Nested elements are built
// inside it; the first top-level window element is the screen's window, and
// everything after it is built inside that window.
#pragma once

#include "GUIwidget.h"
#include "idlist.h"
#include "xml_document.h"

namespace widget {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Parses the file at the instrument path and builds the element tree; true
  // when a root window was made. Called once per object. A path with a ".."
  // component is refused.
  bool load(const char* path);
  // Shows the current screen window (the one the window element published)
  // without border.
  void loop_run();
  // loop_run, then the toolkit's event loop until it ends.
  void loop();

  void process_nodes(xml_document& document, xml_document::iterator it);
  GUIwidget* create_widget(xml_document::iterator& it);
  bool add_root_window(GUIwidget* element);
  static const char* get_text_attribute(const Attribute_list* attributes);
  void create_menu(xml_document&, xml_document::iterator&) {}

  // The root of the element tree (the screen's window element), null before a
  // successful load.
  GUIwidget* root() const { return root_count_ > 0 ? root_windows_[0] : nullptr; }
  const idlist& ids() const { return ids_; }

 private:
  GUIwidget** root_windows_;
  unsigned int root_count_;
  unsigned int root_capacity_;
  GUIwidget* current_parent_;
  idlist ids_;
};

}  // namespace widget
