// Helpers shared by the element classes: the language lookup of a caption, the
// default label font, PNG pictures named by screen files, the settings reads of
// the "xmlconfig" and "activecfg" bindings, and keeping the texts that point
// into the parsed screen file.
#pragma once

#include <string>

class Fl_PNG_Image;
class Fl_Widget;
class GUIwidget;

namespace widget {

// The borrowed text fields (box, image, ..., colortype) point into the screen
// file's document, which the loader releases before load returns. An element
// that keeps one of these holds it here: Keep copies every non-null field and
// points the element's fields at the copies, so they stay valid for the
// element's whole life.
class KeptTexts {
 public:
  void Keep(GUIwidget* element);

 private:
  std::string texts_[10];
};

// The translated text of a language id; empty for a null id.
std::string Translate(const char* id);
// The font manager's default font (the toolkit font number).
int DefaultLabelFont();

// False for a null or empty path and for one with a ".." component: screen
// files name pictures and screens by instrument path and never leave the tree.
bool ScreenPathAllowed(const char* logicalPath);
// The picture at an instrument path (resolved under the root), owned by the
// caller; a file that cannot be read gives an empty picture. Null for a null
// path or a path refused above.
Fl_PNG_Image* LoadScreenImage(const char* logicalPath);

// Text of a settings path in the settings document; false when unreadable.
bool ReadSetting(const std::string& path, std::string& value);
// Activity binding: when `activecfg` names an integer setting, 0 deactivates
// the widget and 1 activates it; anything else leaves it.
void ApplyActivity(Fl_Widget* w, const std::string& activecfg);
// State binding of the on/off buttons: the setting read as a decimal integer;
// true with 0 or 1 in `state`, false otherwise (unreadable or other numbers).
bool ReadOnOffSetting(const std::string& path, int& state);

}  // namespace widget
