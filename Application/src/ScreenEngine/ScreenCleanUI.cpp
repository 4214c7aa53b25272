/*
 * Runs a countdown on an FLTK window: the constructor builds and shows it and arms a timeout, and
 * each tick re-arms itself until the count is used up, when the object deletes itself. It must
 * therefore be made on the heap, and a maker's pointer to it is dead after the last tick.
 */
#include "ScreenCleanUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_PNG_Image.H>

#include <cstdio>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "QuvoPngLoad.h"
#include "QuvoWindow.h"

const char* const ScreenCleanUI::kPicture = "/home/quvo/pics/clean_screen_ui2.png";

ScreenCleanUI::ScreenCleanUI(unsigned int seconds) : _seconds(seconds) {
  const int font = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
  Fl::scheme("plastic");
  _time[0] = '\0';

  _window = new widget::QuvoWindow(0, 0, 800, 480);
  _window->color(0xF3F3F300);
  _text_box = new Fl_Box(100, 20, 600, 40);
  _text_box->box(FL_NO_BOX);
  _text_box->copy_label(YOZ::CLanguageManager::GetStringByID("WaitCleanScreen").c_str());
  _text_box->labelfont(font);
  _text_box->labelsize(28);

  _picture = widget::LoadPng(kPicture);
  _picture_box = new Fl_Box(300, 100, 200, 200);
  _picture_box->align(FL_ALIGN_IMAGE_BACKDROP);
  _picture_box->image(_picture);

  _time_box = new Fl_Box(300, 300, 200, 60);
  _time_box->labelsize(32);
  _tr_time();
  // label() stores the pointer, not a copy, so later ticks only rewrite _time and redraw.
  _time_box->label(_time);
  _window->end();

  _window->clear_border();
  _window->show();
  // A count of 0 has nothing to show: closing at once keeps the screen from
  // being locked for the ~136 years an unsigned wrap-round would take.
  if (_seconds == 0) {
    Fl::add_timeout(0.0, _screen_timer, this);
    return;
  }
  Fl::add_timeout(1.0, _screen_timer, this);
}

ScreenCleanUI::~ScreenCleanUI() {
  // A tick still pending would otherwise run on a deleted object.
  Fl::remove_timeout(_screen_timer, this);
  delete _window;
  // An Fl_Box does not own its image, so the picture goes separately, after the box using it.
  delete _picture;
}

void ScreenCleanUI::_tr_time() {
  // For example, 3725 seconds gives 125 after the hour is dropped, shown as "02:05".
  std::snprintf(_time, sizeof(_time), "%02u:%02u", (_seconds % 3600) / 60, _seconds % 60);
}

void ScreenCleanUI::_Finish() {
  delete _window;  // with its boxes
  _window = nullptr;
  _time_box = _picture_box = _text_box = nullptr;
}

void ScreenCleanUI::_screen_timer(void* self) {
  ScreenCleanUI* ui = static_cast<ScreenCleanUI*>(self);
  // Started with 3, two ticks show 00:02 and 00:01 and the third closes the window.
  if (ui->_seconds > 1) {
    --ui->_seconds;
    ui->_tr_time();
    ui->_time_box->label(ui->_time);
    ui->_time_box->redraw();
    Fl::repeat_timeout(1.0, _screen_timer, self);
    return;
  }
  ui->_seconds = 0;
  ui->_Finish();
  delete ui;
}
