// Which class the screen loader makes for each element type. The element
// classes of this folder are entered from the start; element types whose
// classes live elsewhere (or come later) are entered with SetElementMaker, for
// example by the screen switcher's constructor, before the first screen loads.
// A type without a maker makes no object, as the class-less types do.
#pragma once

#include "GUIwidget.h"

namespace widget {

typedef GUIwidget* (*ElementMaker)(GUIwidget::type type, unsigned int id, int x, int y, int w,
                                   int h, GUIwidget* parent);

// Replaces the maker of a type (null removes it); false for a type outside
// 1..37.
bool SetElementMaker(GUIwidget::type type, ElementMaker maker);
ElementMaker GetElementMaker(GUIwidget::type type);

// Makes an element of the class T; for use as an ElementMaker.
template <class T>
GUIwidget* MakeElement(GUIwidget::type type, unsigned int id, int x, int y, int w, int h,
                       GUIwidget* parent) {
  return new T(type, id, x, y, w, h, parent);
}

}  // namespace widget
