// The entry checks of the patient information tab and its scanned input: a
// refused entry never stays in its field (it is emptied, or the sample ID goes
// back to the default), and a warning box names the problem.
#include <FL/Fl_Group.H>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "MwInput.h"
#include "MwNumInput.h"
#include "PatientDatDatabase.h"
#include "PatientInfoWidget.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace widget {

namespace {

using YOZ::shortcuts::Tr;

void Warn(const std::string& text) { WarningWidget box(text, "", Tr("OK"), WarningWidget::kWarn); }

// Zero characters count as all digits, so callers check the length first. The cast is needed
// because isdigit is undefined for negative char values.
bool AllDigits(const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// The second byte tells which field asked for the scan: 6 patient ID, 9 sample ID, 12 date of
// birth.
void PostScan(unsigned char kind) {
  const char request[2] = {1, static_cast<char>(kind)};
  YOZ::CYozMessageCenter::SendMessage(228, 2, request);
}

// The refusal text of the patient-ID rule.
const char* IdRuleMessage(int rule) { return rule == 1 ? "OutOfLen16" : "NotAlnumChar"; }

// The range check of one numeric entry of field f; the entry is typed in the
// displayed unit and the limits are in the default unit.
void CheckRange(MwNumInput* field, const std::string& f) {
  const std::string text = field->value() != nullptr ? field->value() : "";
  const std::string current = UnitTranslate::get_current_unit(f);
  // The entry is converted from the displayed unit to the default one before comparing, since the
  // limits are kept in the default unit.
  const float v = UnitTranslate::_string_to_float(
      UnitTranslate::unit_tr(f, text, UnitTranslate::get_default_unit(f), current, ""));
  float low = 0.0f;
  float high = 0.0f;
  if (f == "FIO2") {
    low = 0.15f;
    high = 1.0f;
  } else {
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    // An unreadable limit counts as 0.
    if (!setup->GetNumericalNodeValue<float>("PatientInforSelect|" + f + "Value|High", high)) high = 0.0f;
    if (!setup->GetNumericalNodeValue<float>("PatientInforSelect|" + f + "Value|Low", low)) low = 0.0f;
  }
  // Both limits are included, so an FIO2 of exactly 0.15 passes. An accepted entry is written back
  // with the displayed unit on both sides, so it is not changed to the default unit.
  if (low <= v && v <= high) {
    field->value(UnitTranslate::unit_tr(f, text, current, current, "").c_str());
  } else {
    field->value("");
    Warn(Tr(f) + " " + Tr("InputError"));
  }
}

}  // namespace

// Turns "2024-05-09 13:20:00" into "20240509" by cutting at the first blank and dropping the
// dashes. Sample IDs start with this text and birth dates are compared with its number.
std::string PatientInfoWidget::_TodayDigits() {
  std::string day = get_current_time();
  const size_t blank = day.find(' ');
  if (blank != std::string::npos) day.erase(blank);
  std::string digits;
  for (char c : day)
    if (c != '-') digits.push_back(c);
  return digits;
}

// Returns 0 for 1 to 16 ASCII letters or digits, 1 for a wrong length, which includes empty or
// null, and 2 for any other character. Scanned sample IDs use the same rule.
int PatientInfoWidget::_PatientIDValid(const char* text) {
  const size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n == 0 || n > 16) return 1;
  // Bytes as unsigned char: a byte above 0x7F (any non-ASCII character) is
  // neither a letter nor a digit here, whatever the C locale says.
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c > 0x7F || !std::isalnum(c)) return 2;
  }
  return 0;
}

// Accepts 1 to 3 digits with a value above zero: "7" and "007" pass, "000" gives 2 and "1000"
// gives 1.
int PatientInfoWidget::_SampleIDValid(const char* text) {
  const size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n == 0 || n > 3) return 1;
  if (!AllDigits(text, n)) return 2;
  if (std::atoi(text) == 0) return 2;
  return 0;
}

// Expects YYYYMMDD. Returns 1 for a wrong length, 2 for something that is no calendar date and 3
// for a day after today.
int PatientInfoWidget::_DateOfBirthValid(const char* text) {
  const size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n != 8) return 1;
  if (!AllDigits(text, n)) return 2;
  auto number = [text](int from, int count) {
    int v = 0;
    for (int i = from; i < from + count; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const int year = number(0, 4);
  const int month = number(4, 2);
  const int day = number(6, 2);
  if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31) return 2;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[month - 1];
  // The Gregorian leap rule: 20000229 passes because 2000 divides by 400, while 19000229 is
  // refused because 1900 divides by 100 but not by 400.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) last = 29;
  if (day > last) return 2;
  const long today = std::atol(_TodayDigits().c_str());
  // Both sides are numbers of the form YYYYMMDD, which sort like dates: 9 May 2024 is 20240509.
  // The comparison is strict, so a birth date of today is accepted.
  if (today < static_cast<long>(year) * 10000 + month * 100 + day) return 3;
  return 0;
}

void PatientInfoWidget::_PatientIDCheckCB(Fl_Widget* w, void*) {
  MwInput* field = dynamic_cast<MwInput*>(w);
  if (field == nullptr) return;
  const int rule = _PatientIDValid(field->value());
  if (rule == 0) return;
  field->value("");
  Warn(Tr(IdRuleMessage(rule)));
}

void PatientInfoWidget::_SampleIDCheckCB(Fl_Widget* w, void*) {
  MwNumInput* field = dynamic_cast<MwNumInput*>(w);
  if (field == nullptr) return;
  if (_SampleIDValid(field->value()) != 0) {
    field->value(_m_strDefaultSampleID.c_str());
    Warn(Tr("Input1to999"));
    return;
  }
  char id[64];
  // The typed number is padded to three digits behind today's date, so 7 on 9 May 2024 becomes
  // 20240509007. The number therefore has to be unique only within its day.
  std::snprintf(id, sizeof id, "%s%.3d", _TodayDigits().c_str(), std::atoi(field->value()));
  // The demo user gets the full ID without the lookup in the patient records.
  if (_user == "demo") {
    field->value(id);
    return;
  }
  const int taken = database::PatientDatDatabase::JudgeSampleIDExsit(id);
  // A negative answer means the records could not be read, and a positive one that the ID is in
  // use. Both refuse the entry, with different texts, so an unchecked ID is not accepted.
  if (taken != 0) {
    field->value(_m_strDefaultSampleID.c_str());
    Warn(Tr(taken < 0 ? "SampleIDCheckUnread" : "SampleIDIsExist"));
    return;
  }
  field->value(id);
}

void PatientInfoWidget::_DateOfBirthCheckCB(Fl_Widget* w, void*) {
  MwInput* field = dynamic_cast<MwInput*>(w);
  if (field == nullptr) return;
  const int rule = _DateOfBirthValid(field->value());
  if (rule == 0) return;
  field->value("");
  Warn(Tr(rule == 3 ? "BirthMoreThanSystime" : "DateOfBirthInvalid"));
}

// The widget does not know its field name, so it is found by its place: the entry whose page and
// child index lead to this widget names the limits to use.
void PatientInfoWidget::_InputCheckCB(Fl_Widget* w, void*) {
  MwNumInput* field = dynamic_cast<MwNumInput*>(w);
  if (field == nullptr || field->parent() == nullptr) return;
  for (int i = 0; i < _select_nr && i < kFieldCount; ++i) {
    Fl_Group* page = _item_group_index[i];
    if (page != field->parent()) continue;
    const int c = _item_child_index[i];
    // The index is tested against the page's children before child() is called, so an outdated
    // entry is passed over.
    if (c >= 0 && c < page->children() && page->child(c) == field) {
      CheckRange(field, _select_info[i]);
      return;
    }
  }
}

void PatientInfoWidget::_RatioCheckCB(Fl_Widget* w, void*) {
  MwNumInput* field = dynamic_cast<MwNumInput*>(w);
  if (field != nullptr) CheckRange(field, "IERatio");
}

void PatientInfoWidget::_PressureCheckCB(Fl_Widget* w, void*) {
  MwNumInput* field = dynamic_cast<MwNumInput*>(w);
  if (field != nullptr) CheckRange(field, "BiLevelPressure");
}

// Checks that the two inputs of the pressure and of the ratio are both filled or both empty.
// Returns 1 after a warning when a pair is half filled, and 0 otherwise, also when a pair's inputs
// cannot be found.
int PatientInfoWidget::JudgeIBOK() {
  bool pressure = false;
  bool ratio = false;
  int index = 0;
  for (int g = 0; g < _group_nr && g < kMaxPages; ++g) {
    // The index runs on across pages while j restarts: with 5 fields on the first page, the second
    // page begins at index 5. It advances in the loop header, so the continue below does not lose
    // step.
    for (int j = 0; j < _item_nr[g] && index < _select_nr; ++j, ++index) {
      const std::string& f = _select_info[index];
      if (f != "BiLevelPressure" && f != "IERatio") continue;
      Fl_Group* page = _item_group_index[index];
      const int c = _item_child_index[index];
      if (page == nullptr || c < 0 || c + 1 >= page->children()) return 0;
      Fl_Input* a = dynamic_cast<MwInput*>(page->child(c));
      Fl_Input* b = dynamic_cast<MwInput*>(page->child(c + 1));
      if (a == nullptr || b == nullptr) return 0;
      const bool aEmpty = a->value() == nullptr || a->value()[0] == '\0';
      const bool bEmpty = b->value() == nullptr || b->value()[0] == '\0';
      // Only a difference between the two inputs counts. Both pairs are examined before warning,
      // so one box can name both.
      if (aEmpty != bEmpty) (f == "IERatio" ? ratio : pressure) = true;
    }
  }
  if (!pressure && !ratio) return 0;
  if (pressure && ratio) {
    Warn(Tr("BiLevelPressure") + "&" + Tr("IERatio") + " " + Tr("InputError"));
  } else {
    Warn(Tr(pressure ? "BiLevelPressure" : "IERatio") + " " + Tr("InputError"));
  }
  return 1;
}

void PatientInfoWidget::_ScanPatientID(Fl_Widget*, void*) {
  // No scan is requested for the demo user.
  if (_user == "demo") return;
  PostScan(6);
}

void PatientInfoWidget::_ScanSampleIDCB(Fl_Widget*, void*) { PostScan(9); }

void PatientInfoWidget::_ScanDateOfBirthCB(Fl_Widget*, void*) { PostScan(12); }

void PatientInfoWidget::_DisplayPatientID(char* text, int) {
  if (text == nullptr) return;
  MwInput* field = dynamic_cast<MwInput*>(FieldWidget("PatientID"));
  if (field == nullptr) return;
  const int rule = _PatientIDValid(text);
  if (rule == 0) {
    field->value(text);
    return;
  }
  field->value("");
  Warn(Tr(IdRuleMessage(rule)));
}

// Unlike a typed number, a scanned ID gets no date prefix and is looked up and shown as read. A
// refusal puts the default ID back, so the field does not end up empty.
void PatientInfoWidget::_DisplaySampleID(char* text, int) {
  if (text == nullptr) return;
  MwNumInput* field = dynamic_cast<MwNumInput*>(FieldWidget("SampleID"));
  if (field == nullptr) return;
  // A scanned sample ID is taken whole: letters and digits, 1 to 16.
  const int rule = _PatientIDValid(text);
  if (rule != 0) {
    field->value(_m_strDefaultSampleID.c_str());
    Warn(Tr(IdRuleMessage(rule)));
    return;
  }
  const int taken = database::PatientDatDatabase::JudgeSampleIDExsit(text);
  if (taken != 0) {
    field->value(_m_strDefaultSampleID.c_str());
    Warn(Tr(taken < 0 ? "SampleIDCheckUnread" : "SampleIDIsExist"));
    return;
  }
  field->value(text);
}

void PatientInfoWidget::_DisplayDateOfBirth(char* text, int) {
  if (text == nullptr) return;
  MwInput* field = dynamic_cast<MwInput*>(FieldWidget("DateOfBirth"));
  if (field == nullptr) return;
  // The field changes only after the whole text has been checked, and a refused scan also clears
  // what was there before.
  if (_DateOfBirthValid(text) == 0) {
    field->value(text);
    return;
  }
  field->value("");
  Warn(Tr("DateOfBirthInvalid"));
}

}  // namespace widget
