// The patient information tab: the fields the settings switch on, laid out on
// pages of eight (two columns of four rows), staged in TempData under
// "PatientInforDB|<field>|Result" and "|Lock", and loaded back from there when
// a stored record is modified. Every entry is checked as its keyboard closes;
// three fields also take a scanned barcode (bus messages 241, 242, 244).
//
// The class-wide tables describe the tab built last: one tab exists at a time,
// and the checks, which run as plain field callbacks, find their field there.
// GUI thread only.
#pragma once

#include <string>

#include "QuvoTab.h"

class Fl_Group;
class Fl_PNG_Image;
class Fl_Widget;

namespace widget {

class PatientInfoWidget : public QuvoTab {
 public:
  static const int kFieldCount = 27;
  static const int kPageSlots = 8;
  static const int kMaxPages = 5;

  PatientInfoWidget(int x, int y, int w, int h);
  ~PatientInfoWidget() override;

  int handle(int event) override;

  // New sample: stage the defaults, then build the fields (input mode).
  void InputPatientInfo();
  // Stored record already staged: build the fields (modify mode) and fill them.
  void ModifyPatientInfo();
  void ResetInfo();
  void SaveInfo();
  // 1 (after its message) when a two-part field has only one part filled.
  int JudgeIBOK();

  static void _ListBoxCB(Fl_Widget* w, void* data);

  // Text rules: 0 valid, else the reason (see the .cpp).
  static int _PatientIDValid(const char* text);
  static int _SampleIDValid(const char* text);
  static int _DateOfBirthValid(const char* text);

  // Check callbacks, run by a field after its keyboard closed with OK.
  static void _PatientIDCheckCB(Fl_Widget* field, void* data);
  static void _SampleIDCheckCB(Fl_Widget* field, void* data);
  static void _DateOfBirthCheckCB(Fl_Widget* field, void* data);
  static void _InputCheckCB(Fl_Widget* field, void* data);
  static void _RatioCheckCB(Fl_Widget* field, void* data);
  static void _PressureCheckCB(Fl_Widget* field, void* data);

  // Scan buttons: ask the barcode scanner for one code (message 228).
  static void _ScanPatientID(Fl_Widget* w, void* data);
  static void _ScanSampleIDCB(Fl_Widget* w, void* data);
  static void _ScanDateOfBirthCB(Fl_Widget* w, void* data);

  // Scanned codes (messages 241, 242, 244).
  static void _DisplayPatientID(char* text, int length);
  static void _DisplaySampleID(char* text, int length);
  static void _DisplayDateOfBirth(char* text, int length);

  // Field ids in tab order, and the decimals of each numeric field per unit
  // option 0, 1 and 2 (-1: not set).
  static const std::string _all_info[kFieldCount];
  static const int _arrDigits[kFieldCount][3];
  static const int _STEP_X;
  static int _STEP_Y;

  // The fields shown, by creation index: id, page, child index of the
  // (first) input widget inside the page.
  static std::string _select_info[kFieldCount];
  static Fl_Group* _item_group_index[kFieldCount];
  static int _item_child_index[kFieldCount];
  static int _select_nr;
  static Fl_Group* _group_list[kMaxPages];
  static int _group_nr;
  static int _item_nr[kMaxPages];
  static std::string _user;
  static std::string _m_strDefaultSampleID;

  // The shown input widget of a field id (the first part of a two-part
  // field); null when the field is not shown.
  static Fl_Widget* FieldWidget(const std::string& id);
  // Today's date as eight digits YYYYMMDD (the date of get_current_time).
  static std::string _TodayDigits();

 private:
  void _CreateWidget(int mode);
  void _CreateGroup();
  void _LoadInfo();

  Fl_PNG_Image* _m_pScanImage = nullptr;
};

}  // namespace widget

// How many of the 27 patient-tab fields the settings switch on (a switch that
// exists and reads non-zero).
int PatientInfoSelectNum();
