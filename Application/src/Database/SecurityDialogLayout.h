// The layout the three account dialogs share: an 800 x 430 borderless window,
// a white sunken panel, a title bar, three caption/field rows at y 130, 200
// and 270, and OK and Cancel with their pictures.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>

#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CQuvoImageTextButton.h"
#include "CYozSingleton.h"
#include "QuvoPngLoad.h"
#include "YozShortcuts.h"

namespace database {
namespace account_dialog {

using YOZ::shortcuts::Tr;
using YOZ::shortcuts::DefaultFont;

inline void Frame(Fl_Window* window, const char* title) {
  window->clear_border();
  window->color(0xF0F0F000);
  Fl_Box* panel = new Fl_Box(60, 90, 680, 260);
  panel->box(FL_DOWN_BOX);
  panel->color(FL_WHITE);
  Fl_Box* bar = new Fl_Box(50, 30, 700, 40);
  bar->box(FL_FLAT_BOX);
  bar->color(0xF0F0F000);
  bar->labelsize(28);
  bar->labelfont(DefaultFont());
  bar->copy_label(Tr(title).c_str());
}

inline void Caption(int row, int width, const char* id) {
  Fl_Box* box = new Fl_Box(150, 130 + 70 * row, width, 40);
  box->labelsize(16);
  box->labelfont(DefaultFont());
  box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  box->copy_label(Tr(id).c_str());
}

// A field's check message stands right of it, in its label.
inline void Field(Fl_Input* field) {
  field->labelsize(12);
  field->labelfont(DefaultFont());
  field->labelcolor(FL_RED);
  field->align(FL_ALIGN_RIGHT);
  field->textfont(DefaultFont());
}

inline widget::CQuvoImageTextButton* Button(int x, const char* id, const char* picture) {
  auto* b = new widget::CQuvoImageTextButton(x, 365, 130, 65);
  b->copy_label(Tr(id).c_str());
  b->labelsize(18);
  b->labelfont(DefaultFont());
  b->image(widget::SharedPng(picture));
  b->LayoutText(60, 120);
  return b;
}

}  // namespace account_dialog
}  // namespace database
