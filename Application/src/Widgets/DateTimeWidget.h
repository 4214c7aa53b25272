// Edits a date, a time of day or both with spinners, each followed by its
// caption, and keeps the day within the chosen month.
#pragma once

#include <FL/Fl_Group.H>

#include "MwLabel.h"
#include "MwNumberButton.h"

namespace widget {

// The spinners and captions are children of the group and die with it, so a pointer from the
// accessors must not be kept longer than the widget.
class DateTimeWidget : public Fl_Group {
 public:
  // The constructor takes a plain int: a value outside these three builds both rows, but without
  // clock preset or callback.
  enum Mode { kDateTime = 0, kDateOnly = 1, kTimeOnly = 2 };

  DateTimeWidget(int mode, int x, int y, int w, int h);
  ~DateTimeWidget() override;

  using Fl_Group::callback;
  // Sets the callback on the spinners, not on the group. It replaces _DefaultCB, so a new function
  // has to call AdjustDate itself if the day is to follow the month.
  void callback(Fl_Callback* cb, void* data);
  static void _DefaultCB(Fl_Widget* w, void* data);

  void AdjustDate();
  int GetDate(int& year, int& month, int& day);
  int GetTime(int& hour, int& minute, int& second);
  int SetDate(int year, int month, int day);
  int SetTime(int hour, int minute, int second);

  using Fl_Group::align;
  using Fl_Group::labelfont;
  using Fl_Group::labelsize;
  // The base setters are not virtual: a call through an Fl_Widget pointer bypasses these and
  // changes only the group itself.
  void labelsize(int size);
  void labelfont(int font);
  void align(unsigned int alignment);

  int mode() const { return _mode; }
  MwNumberButton* year() const { return _year; }
  MwNumberButton* month() const { return _month; }
  MwNumberButton* day() const { return _day; }
  MwNumberButton* hour() const { return _hour; }
  MwNumberButton* minute() const { return _minute; }
  MwNumberButton* second() const { return _second; }

 private:
  void _CreateOnlyDate();
  void _CreateOnlyTime();
  void _CreateDateTime();
  void _Row(int rowY, int rowH, bool date, const int lefts[6], const int widths[6]);

  int _mode;
  MwNumberButton* _year = nullptr;
  MwNumberButton* _month = nullptr;
  MwNumberButton* _day = nullptr;
  MwNumberButton* _hour = nullptr;
  MwNumberButton* _minute = nullptr;
  MwNumberButton* _second = nullptr;
  MwLabel* _year_label = nullptr;
  MwLabel* _month_label = nullptr;
  MwLabel* _day_label = nullptr;
  MwLabel* _hour_label = nullptr;
  MwLabel* _minute_label = nullptr;
  MwLabel* _second_label = nullptr;
};

}  // namespace widget
