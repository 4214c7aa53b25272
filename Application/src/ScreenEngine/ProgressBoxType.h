// Box-type names of the progress element: a "box" value that begins with one of
// FLTK's box-type names selects that box type. Kept apart from the box, tab and
// button elements' own table, which differs in a few entries.
#pragma once

#include <FL/Enumerations.H>

class Fl_Widget;

namespace widget {

// False when the name matches nothing (or is null); `out` is then untouched.
bool ProgressBoxTypeFromName(const char* name, Fl_Boxtype& out);
// Sets the widget's box type from the name; a name matching nothing leaves it.
void ApplyProgressBoxType(Fl_Widget* w, const char* name);

}  // namespace widget
