/*
 * Turns a built screen into text from two sides: the element tree, followed through its
 * first_child and next links, and the direct children of an FLTK group, read back from the live
 * widgets. Widget classes are found by runtime type checks, so the second dump tells what was
 * really built rather than what the screen file asked for. Both dumps collect their lines in a
 * string stream and leave the screen unchanged.
 */
#include "ScreenDump.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>

#include <cstdio>
#include <sstream>

#include "CQuvoImageTextButton.h"
#include "DateTimeWidget.h"
#include "GUIwidget.h"
#include "MwComboList.h"
#include "MwInput.h"
#include "MwLabel.h"
#include "MwNumberButton.h"
#include "MwSecretInput.h"
#include "QuvoChangColorButton.h"
#include "QuvoCheckButton.h"
#include "QuvoMwBrowser.h"
#include "QuvoRadioButton.h"
#include "QuvoTab.h"
#include "QuvoWindow.h"

namespace widget {

namespace {

// Siblings are handled by the loop and children by recursion, so the call depth follows the
// nesting of the tree, not its number of elements. A null pointer ends the walk, which makes the
// dump of an empty tree an empty string.
void DumpElement(const GUIwidget* e, int depth, std::ostringstream& out) {
  for (; e != nullptr; e = e->next) {
    const char* name = GUIwidget::type_name(e->widget_type);
    // Streaming a null char pointer is undefined behaviour, hence the "?" for a type without a
    // name.
    out << std::string(std::size_t(depth) * 2, ' ') << (name != nullptr ? name : "?")
        << " id=" << e->id << ' ' << e->x << ',' << e->y << ',' << e->w << ',' << e->h
        << " parent=";
    if (e->parent != nullptr) {
      out << e->parent->id;
    } else {
      out << '-';
    }
    out << '\n';
    DumpElement(e->first_child, depth + 1, out);
  }
}

}  // namespace

std::string DumpElementTree(const GUIwidget* root) {
  std::ostringstream out;
  DumpElement(root, 0, out);
  return out.str();
}

std::string WidgetClassName(const void* p) {
  // The cast from void adjusts nothing, so the caller must pass a pointer that was an Fl_Widget
  // pointer when it was converted.
  const Fl_Widget* w = static_cast<const Fl_Widget*>(p);
  if (w == nullptr) return "null";
  // Most derived first.
  if (dynamic_cast<const QuvoDemoWindow*>(w)) return "QuvoDemoWindow";
  if (dynamic_cast<const QuvoWindow*>(w)) return "QuvoWindow";
  if (dynamic_cast<const QuvoTab*>(w)) return "QuvoTab";
  if (dynamic_cast<const DateTimeWidget*>(w)) return "DateTimeWidget";
  if (dynamic_cast<const MwComboList*>(w)) return "MwComboList";
  if (dynamic_cast<const QuvoMwBrowser*>(w)) return "QuvoMwBrowser";
  if (dynamic_cast<const MwSecretInput*>(w)) return "MwSecretInput";
  if (dynamic_cast<const MwInput*>(w)) return "MwInput";
  if (dynamic_cast<const MwNumberButton*>(w)) return "MwNumberButton";
  if (dynamic_cast<const MwLabel*>(w)) return "MwLabel";
  if (dynamic_cast<const QuvoRadioButton*>(w)) return "QuvoRadioButton";
  if (dynamic_cast<const QuvoCheckButton*>(w)) return "QuvoCheckButton";
  if (dynamic_cast<const QuvoChangColorButton*>(w)) return "QuvoChangColorButton";
  if (dynamic_cast<const CQuvoImageTextButton*>(w)) return "CQuvoImageTextButton";
  // A dynamic_cast also succeeds for a base class: Fl_Check_Button is an Fl_Button in FLTK, so
  // testing Fl_Button earlier would hide it.
  if (dynamic_cast<const Fl_Check_Button*>(w)) return "Fl_Check_Button";
  if (dynamic_cast<const Fl_Round_Button*>(w)) return "Fl_Round_Button";
  if (dynamic_cast<const Fl_Button*>(w)) return "Fl_Button";
  if (dynamic_cast<const Fl_Input*>(w)) return "Fl_Input";
  if (dynamic_cast<const Fl_Box*>(w)) return "Fl_Box";
  // A plain Fl_Browser is reported here too, being a group in FLTK.
  if (dynamic_cast<const Fl_Group*>(w)) return "Fl_Group";
  return "Fl_Widget";
}

std::string DumpChildren(const Fl_Group* group) {
  std::ostringstream out;
  if (group == nullptr) return std::string();
  // Nested groups get one line each; their own children need another call.
  for (int i = 0; i < group->children(); ++i) {
    const Fl_Widget* w = group->child(i);
    char color[16];
    // Eight hex digits and the NUL fit the buffer; palette index 7 prints as 00000007.
    std::snprintf(color, sizeof(color), "%08x", static_cast<unsigned int>(w->color()));
    out << WidgetClassName(w) << ' ' << w->x() << ',' << w->y() << ',' << w->w() << ','
        << w->h() << " label=\"" << (w->label() != nullptr ? w->label() : "") << "\""
        << " box=" << static_cast<int>(w->box()) << " color=" << color
        << " labelcolor=" << static_cast<unsigned int>(w->labelcolor())
        << " align=" << static_cast<unsigned int>(w->align()) << " value=";
    // MwNumberButton is asked before Fl_Button so that its own value() is printed, not a button's
    // state.
    if (const Fl_Input* in = dynamic_cast<const Fl_Input*>(w)) {
      out << '"' << (in->value() != nullptr ? in->value() : "") << '"';
    } else if (const MwNumberButton* nb = dynamic_cast<const MwNumberButton*>(w)) {
      out << nb->value();
    } else if (const Fl_Button* b = dynamic_cast<const Fl_Button*>(w)) {
      out << static_cast<int>(b->value());
    } else {
      out << '-';
    }
    // active() reads the widget's own flag, so a child of a deactivated group can still show 1.
    out << " active=" << (w->active() ? 1 : 0) << '\n';
  }
  return out.str();
}

}  // namespace widget
