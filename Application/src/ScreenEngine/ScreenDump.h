// Plain-text dumps of a built screen, one line per element or widget, for
// diagnostics and for table-driven checks of the loader.
#pragma once

#include <string>

class Fl_Group;
class GUIwidget;

namespace widget {

// Each element of the tree in depth-first document order:
//   "<indent><type name> id=<id> <x>,<y>,<w>,<h> parent=<parent id or ->"
// with two blanks of indent per level.
std::string DumpElementTree(const GUIwidget* root);

// Each child widget of the group, in order:
//   "<class> <x>,<y>,<w>,<h> label=\"..\" box=<n> color=<hex> labelcolor=<n>
//    align=<n> value=<..> active=<0|1>"
// The class is the program's own widget class where known, else the toolkit's.
std::string DumpChildren(const Fl_Group* group);
// The class name used by DumpChildren.
std::string WidgetClassName(const void* widget);

}  // namespace widget
