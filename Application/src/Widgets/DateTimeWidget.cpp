/*
 * Builds one or two rows of spinners with captions, presets them from the local clock and keeps
 * the day within its month. The constructor picks a layout by mode; the layout works out the
 * columns and _Row creates the widgets, which join the group because it is still open. Fields of a
 * row that the mode leaves out stay null, so the date and time methods test for null first. A
 * change in a spinner comes back through _DefaultCB to AdjustDate, unless callback() has put
 * another function in its place.
 */
#include "DateTimeWidget.h"

#include <ctime>
#include <initializer_list>
#include <string>

#include "CLanguageManager.h"
#include "HostClock.h"

namespace widget {

namespace {

MwNumberButton* Spinner(int x, int y, int w, int h, float min, float max) {
  return new MwNumberButton(x, y, w, h, min, max, 1.0f, 5.0f, nullptr);
}

MwLabel* Caption(int x, int y, int w, int h, const char* id) {
  return new MwLabel(x, y, w, h, YOZ::CLanguageManager::GetStringByID(id).c_str(), 0);
}

// Gregorian leap rule: February has 29 days in 2000 and 2024, 28 in 2023. A month outside 1 to 12
// returns the fallback, so the caller's limit stays as it was.
int DaysIn(int year, int month, int fallback) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    default:
      return fallback;
  }
}

}  // namespace

DateTimeWidget::DateTimeWidget(int mode, int x, int y, int w, int h)
    : Fl_Group(x, y, w, h, ""), _mode(mode) {
  switch (mode) {
    case kDateOnly:
      _CreateOnlyDate();
      break;
    case kTimeOnly:
      _CreateOnlyTime();
      break;
    default:
      _CreateDateTime();
      break;
  }
  const bool known = mode == kDateTime || mode == kDateOnly || mode == kTimeOnly;
  if (known) {
    struct tm now {};
    host::Clock::LocalNow(&now);
    if (mode == kDateTime || mode == kDateOnly) {
      int year = now.tm_year + 1900;
      // Held to the 2000 to 2037 range that _Row gives the year spinner: a clock standing at 1970
      // shows 2000.
      if (year < 2000) year = 2000;
      if (year >= 2037) year = 2037;
      _year->value(static_cast<float>(year));
      _month->value(static_cast<float>(now.tm_mon + 1));
      _day->value(static_cast<float>(now.tm_mday));
    }
    if (mode == kDateTime || mode == kTimeOnly) {
      _hour->value(static_cast<float>(now.tm_hour));
      _minute->value(static_cast<float>(now.tm_min));
      _second->value(static_cast<float>(now.tm_sec));
    }
  }
  // Comes after the preset, since the day limit depends on the year and month just set; without a
  // date row it does nothing.
  AdjustDate();
  if (known) callback(_DefaultCB, this);
  end();
}

// A deleted widget takes itself out of its parent group, so the Fl_Group destructor that follows
// finds no child to delete a second time.
DateTimeWidget::~DateTimeWidget() {
  MwNumberButton** spinners[] = {&_year, &_month, &_day, &_hour, &_minute, &_second};
  for (MwNumberButton** s : spinners) {
    delete *s;
    *s = nullptr;
  }
  MwLabel** captions[] = {&_year_label,  &_month_label,  &_day_label,
                          &_hour_label, &_minute_label, &_second_label};
  for (MwLabel** c : captions) {
    delete *c;
    *c = nullptr;
  }
}

// Both arrays hold six columns in turn, spinner then caption. The order of creation is also the
// order of the children, which FLTK follows in keyboard navigation.
void DateTimeWidget::_Row(int rowY, int rowH, bool date, const int lefts[6], const int widths[6]) {
  MwNumberButton* s0 = Spinner(lefts[0], rowY, widths[0], rowH, date ? 2000 : 0, date ? 2037 : 23);
  MwLabel* c0 = Caption(lefts[1], rowY, widths[1], rowH, date ? "year" : "hour");
  MwNumberButton* s1 = Spinner(lefts[2], rowY, widths[2], rowH, date ? 1 : 0, date ? 12 : 59);
  MwLabel* c1 = Caption(lefts[3], rowY, widths[3], rowH, date ? "month" : "minute");
  MwNumberButton* s2 = Spinner(lefts[4], rowY, widths[4], rowH, date ? 1 : 0, date ? 31 : 59);
  MwLabel* c2 = Caption(lefts[5], rowY, widths[5], rowH, date ? "day" : "second");
  if (date) {
    _year = s0;
    _month = s1;
    _day = s2;
    _year_label = c0;
    _month_label = c1;
    _day_label = c2;
  } else {
    _hour = s0;
    _minute = s1;
    _second = s2;
    _hour_label = c0;
    _minute_label = c1;
    _second_label = c2;
  }
}

void DateTimeWidget::_CreateOnlyDate() {
  const int X = x();
  const int W = w();
  // For a width of 500 the spinners start at 0, 150 and 300 and are 100 wide, each with a 50-wide
  // caption right behind it; the last 50 pixels stay free.
  const int lefts[6] = {X, X + W / 5, X + 3 * W / 10, X + W / 2, X + 6 * W / 10, X + 8 * W / 10};
  const int widths[6] = {W / 5, W / 10, W / 5, W / 10, W / 5, W / 10};
  _Row(y(), h(), true, lefts, widths);
}

void DateTimeWidget::_CreateOnlyTime() {
  const int X = x();
  const int W = w();
  const int lefts[6] = {X, X + W / 5, X + 3 * W / 10, X + W / 2, X + 6 * W / 10, X + 8 * W / 10};
  const int widths[6] = {W / 5, W / 10, W / 5, W / 10, W / 5, W / 10};
  _Row(y(), h(), false, lefts, widths);
}

void DateTimeWidget::_CreateDateTime() {
  const int X = x();
  const int W = w();
  const int H = h();
  // For a width of 630 the spinners at 0, 230 and 460 are 140 wide, and the captions at 140, 370
  // and 600 are 30 wide, the last ending at the right edge.
  const int lefts[6] = {X,                X + 2 * W / 9,  X + 23 * W / 63,
                        X + 37 * W / 63, X + 46 * W / 63, X + 20 * W / 21};
  const int widths[6] = {2 * W / 9, W / 21, 2 * W / 9, W / 21, 2 * W / 9, W / 21};
  _Row(y(), 16 * H / 45, true, lefts, widths);
  // A height of 90 gives two rows 32 high, at 0 and 58, with 26 pixels between them.
  _Row(y() + 29 * H / 45, 16 * H / 45, false, lefts, widths);
}

void DateTimeWidget::callback(Fl_Callback* cb, void* data) {
  const bool date = _mode == kDateTime || _mode == kDateOnly;
  const bool time = _mode == kDateTime || _mode == kTimeOnly;
  if (date) {
    for (MwNumberButton* s : {_year, _month, _day}) {
      if (s) s->callback(cb, data);
    }
  }
  if (time) {
    for (MwNumberButton* s : {_hour, _minute, _second}) {
      if (s) s->callback(cb, data);
    }
  }
}

void DateTimeWidget::_DefaultCB(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  static_cast<DateTimeWidget*>(data)->AdjustDate();
}

// 31 January moved to February 2023 becomes the 28th: the limit drops to 28 first, then the value
// is pulled down to it. Going back to January lifts the limit but leaves the day at 28.
void DateTimeWidget::AdjustDate() {
  if (!_year || !_month || !_day) return;
  const int year = static_cast<int>(_year->value());
  const int month = static_cast<int>(_month->value());
  _day->min(1);
  const int days = DaysIn(year, month, static_cast<int>(_day->max()));
  _day->max(static_cast<float>(days));
  if (_day->value() > _day->max()) _day->value(_day->max());
}

// Returns 0 and leaves the arguments untouched when the mode has no date row.
int DateTimeWidget::GetDate(int& year, int& month, int& day) {
  if (!_year || !_month || !_day) return 0;
  year = static_cast<int>(_year->value());
  month = static_cast<int>(_month->value());
  day = static_cast<int>(_day->value());
  return 1;
}

int DateTimeWidget::GetTime(int& hour, int& minute, int& second) {
  if (!_hour || !_minute || !_second) return 0;
  hour = static_cast<int>(_hour->value());
  minute = static_cast<int>(_minute->value());
  second = static_cast<int>(_second->value());
  return 1;
}

int DateTimeWidget::SetDate(int year, int month, int day) {
  if (!_year || !_month || !_day) return 0;
  _year->value(static_cast<float>(year));
  _month->value(static_cast<float>(month));
  _day->value(static_cast<float>(day));
  return 1;
}

int DateTimeWidget::SetTime(int hour, int minute, int second) {
  if (!_hour || !_minute || !_second) return 0;
  _hour->value(static_cast<float>(hour));
  _minute->value(static_cast<float>(minute));
  _second->value(static_cast<float>(second));
  return 1;
}

// Reaches spinners and captions alike; the group's own label keeps its size.
void DateTimeWidget::labelsize(int size) {
  for (int i = 0; i < children(); ++i) child(i)->labelsize(size);
}

void DateTimeWidget::labelfont(int font) {
  for (int i = 0; i < children(); ++i) child(i)->labelfont(font);
}

void DateTimeWidget::align(unsigned int alignment) {
  for (int i = 0; i < children(); ++i) child(i)->align(alignment);
}

}  // namespace widget
