/*
 * Builds the patient form from the settings switches and moves its values between the input
 * widgets and the staging store. _CreateWidget records the id, page and child index of the fields
 * it shows; SaveInfo, _LoadInfo and FieldWidget find the widgets through those tables, so they
 * depend on a finished build. Numeric entries with a single part are shown in the current unit and
 * staged in the default unit. Input mode resets staging before it builds, because the build uses
 * the proposed sample number and then unlocks fields; modify mode builds first and fills the
 * widgets afterwards.
 */
#include "PatientInfoWidget.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_PNG_Image.H>

#include <cstdio>
#include <cstring>
#include <vector>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "MwComboList.h"
#include "MwInput.h"
#include "MwNumInput.h"
#include "PatientDatDatabase.h"
#include "PatientInfoEdit.h"
#include "QuvoPngLoad.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace widget {

namespace {

// Position of a page's first slot. With a column step of 380 the right column starts at x = 520,
// and with a row step of 55 the four rows start at y = 105, 160, 215 and 270.
const int kFirstX = 140;
const int kFirstY = 105;
const int kFieldW = 160;
const int kFieldH = 40;
// Two parts fill the width of one plain field: the second starts at 85 and is 75 wide, so it ends
// at 160. The 10 px between them hold the "/" label.
const int kPartW = 75;
const int kPartGap = 85;
const int kUnitW = 64;
// Labels and units at 16: at 14 the default face draws "FiO2" as "FIO2".
const int kLabelSize = 15;
const char* const kScanPicture = "/home/quvo/pics/scanner2.png";
// The constructor and destructor both walk this list, and handle() accepts the same three ids; a
// new id has to be added in both places.
const int kBusIds[] = {241, 242, 244};

using YOZ::shortcuts::Setup;
using YOZ::shortcuts::Temp;
using YOZ::shortcuts::Tr;
using YOZ::shortcuts::DefaultFont;

// The second part of a two-part field has keys of its own, made by adding "2" to the id:
// "PatientInforDB|IERatio2|Result".
std::string ResultKey(const std::string& f) { return "PatientInforDB|" + f + "|Result"; }
std::string LockKey(const std::string& f) { return "PatientInforDB|" + f + "|Lock"; }

bool IsTwoPart(const std::string& f) { return f == "BiLevelPressure" || f == "IERatio"; }
// These ids are staged and shown exactly as typed; other single number fields go through the unit
// conversion.
bool KeepsText(const std::string& f) {
  return f == "PatientID" || f == "OperatorID" || f == "SampleID" || f == "DateOfBirth";
}

std::string Staged(const std::string& key) {
  std::string v;
  Temp()->GetStringNodeValue(key, v);
  return v;
}

std::string FieldText(Fl_Input* in) { return in->value() != nullptr ? in->value() : ""; }

// The entry typed in the displayed unit, written in the default unit.
std::string ToDefaultUnit(const std::string& f, const std::string& text) {
  // The target unit is passed before the source unit. _LoadInfo passes the same two units in the
  // opposite order to get back to the displayed value.
  return UnitTranslate::unit_tr(f, text, UnitTranslate::get_default_unit(f), UnitTranslate::get_current_unit(f), "");
}

// The widget at a shown field's recorded place, or null.
Fl_Widget* ChildAt(Fl_Group* page, int index) {
  // The upper bound matters for two-part fields, whose second widget is looked up at the recorded
  // index plus one.
  if (page == nullptr || index < 0 || index >= page->children()) return nullptr;
  return page->child(index);
}

}  // namespace

// The position of an id here is also its row in _arrDigits, so both tables must be reordered
// together. The order also decides which slot a field gets on the form.
const std::string PatientInfoWidget::_all_info[kFieldCount] = {
    "PatientID", "OperatorID", "SampleID",    "Sex",    "AnimalType",   "Temperature",     "FIO2",
    "RQ",        "tHb",        "LiterFlow",   "MCHC",   "PEEP",         "CPAP",            "Rate",
    "TVol",      "MVol",       "PIP",         "HbType", "PunctureSite", "VentMode",        "O2Mode",
    "Pplat",     "PS",         "BiLevelPressure", "IERatio", "Bypass", "DateOfBirth"};

// The row follows _all_info and the column is the selected option of "Unit|<field>". For FIO2,
// option 0 gives 2 decimals, option 1 gives 0, and option 2 leaves the precision of the input as
// it was constructed.
const int PatientInfoWidget::_arrDigits[kFieldCount][3] = {
    {-1, -1, -1},  // PatientID
    {-1, -1, -1},  // OperatorID
    {-1, -1, -1},  // SampleID (0 decimals, set where it is built)
    {-1, -1, -1},  // Sex
    {-1, -1, -1},  // AnimalType
    {1, 1, -1},    // Temperature
    {2, 0, -1},    // FIO2
    {2, -1, -1},   // RQ
    {1, 0, 1},     // tHb
    {0, -1, -1},   // LiterFlow
    {1, 0, -1},    // MCHC
    {0, -1, -1},   // PEEP
    {0, -1, -1},   // CPAP
    {0, -1, -1},   // Rate
    {0, -1, -1},   // TVol
    {0, -1, -1},   // MVol
    {0, -1, -1},   // PIP
    {-1, -1, -1},  // HbType
    {-1, -1, -1},  // PunctureSite
    {-1, -1, -1},  // VentMode
    {-1, -1, -1},  // O2Mode
    {0, -1, -1},   // Pplat
    {1, -1, -1},   // PS
    {1, -1, -1},   // BiLevelPressure
    {1, -1, -1},   // IERatio
    {-1, -1, -1},  // Bypass
    {-1, -1, -1},  // DateOfBirth (0 decimals, set where it is built)
};

const int PatientInfoWidget::_STEP_X = 380;
// Row distance used by the next build: ResetInfo sets 55 and ModifyPatientInfo sets 65, both
// before _CreateWidget runs.
int PatientInfoWidget::_STEP_Y = 55;
std::string PatientInfoWidget::_select_info[kFieldCount];
Fl_Group* PatientInfoWidget::_item_group_index[kFieldCount] = {};
int PatientInfoWidget::_item_child_index[kFieldCount] = {};
int PatientInfoWidget::_select_nr = 0;
Fl_Group* PatientInfoWidget::_group_list[kMaxPages] = {};
int PatientInfoWidget::_group_nr = 0;
// Counts fields per page, not child widgets; the unit boxes, scan buttons and second parts are
// left out. SaveInfo and _LoadInfo use it to walk the flat field tables page by page.
int PatientInfoWidget::_item_nr[kMaxPages] = {};
std::string PatientInfoWidget::_user;
std::string PatientInfoWidget::_m_strDefaultSampleID;

// Creates the tab without pages; InputPatientInfo or ModifyPatientInfo adds them. The
// subscriptions made here refer to this object and are taken back in the destructor.
PatientInfoWidget::PatientInfoWidget(int x, int y, int w, int h) : QuvoTab(x, y, w, h, nullptr) {
  color(255);
  selection_color(7);
  box(FL_DOWN_BOX);
  SetMinTabWidth(120);
  for (int id : kBusIds) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

PatientInfoWidget::~PatientInfoWidget() {
  for (int i = 0; i < _group_nr && i < kMaxPages; ++i) {
    if (_group_list[i] != nullptr) {
      // Deleting a page also deletes its child widgets and takes the page out of the tab, so the
      // base class does not delete it a second time.
      delete _group_list[i];
      _group_list[i] = nullptr;
    }
  }
  // The recorded places pointed into the pages just deleted; a later look-up
  // (a late scan, a check) finds no field rather than freed memory.
  for (int i = 0; i < kFieldCount; ++i) _item_group_index[i] = nullptr;
  // FLTK widgets do not own their image, so the tab frees it, and only after the buttons that draw
  // it are gone.
  delete _m_pScanImage;
  _m_pScanImage = nullptr;
  for (int id : kBusIds) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
  // Cleared only while it still names this tab, so the pointer to a tab built later is left alone.
  if (PatientInfoEdit::_m_pWidget == this) PatientInfoEdit::_m_pWidget = nullptr;
}

int PatientInfoWidget::handle(int event) {
  // Ordinary FLTK events go to the tab base class. Bus events end here with 1, even when the
  // message is missing, has no data or carries another id.
  if (!YOZ::IsMsgWidgetEvent(event)) return QuvoTab::handle(event);
  YOZ::CYozMessage* msg = YOZ::CYozMessageBox::FetchMessageBox(YOZ::MsgWidgetEventSlot(event));
  if (msg == nullptr) return 1;
  const int id = msg->GetId();
  const char* data = msg->GetData();
  if (data == nullptr || (id != 241 && id != 242 && id != 244)) return 1;
  // The scanned text is taken up to the payload's length and terminated here:
  // a code whose line carried no NUL must not run past its bytes.
  const unsigned int length = msg->GetLength();
  std::vector<char> text(data, data + length);
  // The text ends at the first NUL or at the payload length. Five bytes holding "123" and two NULs
  // give n = 3 and a buffer of four bytes; a zero length gives an empty string.
  const size_t n = strnlen(text.data(), text.size());
  text.resize(n);
  text.push_back('\0');
  if (id == 241) {
    _DisplayPatientID(text.data(), static_cast<int>(n));
  } else if (id == 242) {
    _DisplaySampleID(text.data(), static_cast<int>(n));
  } else {
    _DisplayDateOfBirth(text.data(), static_cast<int>(n));
  }
  return 1;
}

void PatientInfoWidget::InputPatientInfo() {
  ResetInfo();
  _CreateWidget(0);
}

void PatientInfoWidget::ModifyPatientInfo() {
  // ResetInfo does not run in this mode, so the login name is read here. Clearing it first keeps
  // an earlier name from surviving a lookup that writes nothing.
  _user.clear();
  Setup()->GetStringNodeValue("Security|Login|OperatorID", _user);
  _STEP_Y = 65;
  _CreateWidget(1);
  // Runs last because it needs the recorded places and replaces what the build put in the widgets,
  // such as the login name in the OperatorID field.
  _LoadInfo();
}

// A new choice needs no action at once: SaveInfo reads the selected index from the list.
void PatientInfoWidget::_ListBoxCB(Fl_Widget*, void*) {}

Fl_Widget* PatientInfoWidget::FieldWidget(const std::string& id) {
  for (int i = 0; i < _select_nr && i < kFieldCount; ++i)
    if (_select_info[i] == id) return ChildAt(_item_group_index[i], _item_child_index[i]);
  return nullptr;
}

void PatientInfoWidget::_CreateGroup() {
  // A new Fl_Group becomes a child of the current group. Without closing the previous page first,
  // the new page would be nested inside it instead of in the tab.
  if (_group_nr > 0 && _group_list[_group_nr - 1] != nullptr) _group_list[_group_nr - 1]->end();
  // The 27 fields at eight to a page need at most four pages, so the limit of five leaves room for
  // one more.
  if (_group_nr >= kMaxPages) return;
  Fl_Group* page = new Fl_Group(20, y() + 35, 760, h() - 35);
  char label[256];
  std::snprintf(label, sizeof label, "%s%d", Tr("PatientInfor").c_str(), _group_nr + 1);
  // The label must be copied, because the buffer ends with this function. _group_nr is raised only
  // afterwards, so the first page is numbered 1.
  page->copy_label(label);
  page->box(FL_NO_BOX);
  page->color(255);
  page->labelfont(DefaultFont());
  _group_list[_group_nr] = page;
  ++_group_nr;
}

void PatientInfoWidget::_CreateWidget(int mode) {
  // The tables are class-wide, and the destructor of an earlier tab leaves its counts and ids in
  // place, so each build starts by emptying them. Only pointers are dropped here; no page is
  // deleted.
  for (int i = 0; i < kMaxPages; ++i) {
    _item_nr[i] = 0;
    _group_list[i] = nullptr;
  }
  for (int i = 0; i < kFieldCount; ++i) {
    _select_info[i].clear();
    _item_group_index[i] = nullptr;
    _item_child_index[i] = 0;
  }
  _select_nr = 0;
  _group_nr = 0;
  const int font = DefaultFont();
  delete _m_pScanImage;
  _m_pScanImage = LoadPng(kScanPicture);
  // The pages are the tab's children whoever was the current group before.
  begin();

  TempData* staging = Temp();
  int slot = 0;
  int x = kFirstX;
  int y = kFirstY;
  bool pageOpen = false;
  for (int i = 0; i < kFieldCount; ++i) {
    const std::string& f = _all_info[i];
    std::string unit = "NUL";
    int on = 0;
    const bool readable = Setup()->GetNumericalNodeValue<int>("PatientInforSelect|" + f, on);
    // A field switched off takes no slot, so the next one moves up. A switch that cannot be read
    // builds no widget but still uses its slot: if that is the third field, the left cell of the
    // second row stays empty.
    if (readable && on == 0) continue;
    if (readable) {
      // A page for every group of eight, even when its first slot stays
      // empty because that field's switch could not be read.
      if (!pageOpen && _group_nr < kMaxPages) {
        _CreateGroup();
        pageOpen = true;
      }
      Fl_Group* page = _group_list[_group_nr - 1];
      Fl_Widget* first = nullptr;
      if (IsListBoxPatientInfo(f)) {
        MwComboList* list = new MwComboList(x, y, kFieldW, kFieldH, Tr(f).c_str());
        first = list;
        list->callback(_ListBoxCB, nullptr);
        const std::string options = "PatientInforSelect|" + f + "Value";
        const int count = Setup()->GetCurOptCount(options);
        std::string shown;
        for (int k = 0; k < count; ++k) {
          char key[128];
          std::snprintf(key, sizeof key, "PatientInforSelect|%sValue|Opt%d", f.c_str(), k);
          std::string text;
          Setup()->GetStringNodeValue(key, text);
          // The list holds translated text while staging holds the untranslated option, so the two
          // are matched by index. The option "NUL" appears as a blank item.
          list->add(text == "NUL" ? std::string() : Tr(text));
          if (k == 0) shown = text;
        }
        list->set_index(0);
        list->labelfont(font);
        list->set_text_font(font);
        // ResetInfo stages the lock of most fields as "1"; building a field turns it to "0".
        // SampleID and DateOfBirth get their "0" in ResetInfo instead.
        staging->SetStringNodeValue(LockKey(f), "0");
        // The option shown is the one staged: a run nobody confirms is stored,
        // judged and printed with what the form showed (Dog, not "NUL").
        if (mode == 0 && _user != "demo" && !shown.empty()) staging->SetStringNodeValue(ResultKey(f), shown);
      } else if (f == "SampleID" || f == "DateOfBirth") {
        MwNumInput* in = new MwNumInput(x, y, kFieldW, kFieldH, Tr(f).c_str());
        first = in;
        in->SetPrecision(0);
        in->item_name(f);
        in->labelfont(font);
        in->textfont(font);
        if (f == "SampleID") {
          if (mode == 0) {
            in->value(_m_strDefaultSampleID.c_str());
          } else {
            // The sample number of a stored record cannot be edited: the field is inactive here
            // and its scan button is hidden further down.
            in->deactivate();
          }
          in->_changed_cb = _SampleIDCheckCB;
        } else {
          in->_changed_cb = _DateOfBirthCheckCB;
        }
      } else if (f == "PatientID" || f == "OperatorID") {
        MwInput* in = new MwInput(x, y, kFieldW, kFieldH, Tr(f).c_str());
        first = in;
        in->item_name(f);
        in->labelfont(font);
        in->textfont(font);
        staging->SetStringNodeValue(LockKey(f), "0");
        if (f == "OperatorID") {
          in->value(_user.c_str());
          in->deactivate();
        } else {
          in->_changed_cb = _PatientIDCheckCB;
        }
      } else {
        int u = -1;
        int digits = -1;
        // The range test keeps the index inside the three columns. If the option cannot be read or
        // is out of range, digits stays -1 and SetPrecision is not called.
        if (Setup()->GetCurOptIndex("Unit|" + f, u) && u >= 0 && u <= 2) digits = _arrDigits[i][u];
        std::vector<MwNumInput*> parts;
        if (IsTwoPart(f)) {
          parts.push_back(new MwNumInput(x, y, kPartW, kFieldH, Tr(f).c_str()));
          first = parts[0];
          // The second part must be created directly after the first. Only the first part's place
          // is recorded, and SaveInfo and _LoadInfo take the next child as the second.
          parts.push_back(new MwNumInput(x + kPartGap, y, kPartW, kFieldH, "/"));
          Fl_Callback* check = f == "IERatio" ? _RatioCheckCB : _PressureCheckCB;
          for (MwNumInput* p : parts) p->_changed_cb = check;
          staging->SetStringNodeValue(LockKey(f), "0");
          staging->SetStringNodeValue(LockKey(f + "2"), "0");
        } else {
          parts.push_back(new MwNumInput(x, y, kFieldW, kFieldH, Tr(f).c_str()));
          first = parts[0];
          parts[0]->_changed_cb = _InputCheckCB;
          staging->SetStringNodeValue(LockKey(f), "0");
        }
        unit = UnitTranslate::DisplayCurUnit(f);
        for (MwNumInput* p : parts) {
          p->item_name(f);
          p->labelfont(font);
          p->labelsize(kLabelSize);
          p->textfont(font);
          if (digits >= 0) p->SetPrecision(static_cast<unsigned int>(digits));
        }
      }
      if (_select_nr < kFieldCount) {
        _item_group_index[_select_nr] = page;
        // The child index is not the slot number, because unit boxes and scan buttons are children
        // too. With PatientID at 0, its unit box is 1 and its scan button 2, so OperatorID next to
        // it is at 3. Inserting or removing children later would shift these places.
        _item_child_index[_select_nr] = page->find(first);
        _select_info[_select_nr] = f;
        ++_item_nr[_group_nr - 1];
        ++_select_nr;
      }
      // Wider than the 30 px once drawn, so that units such as "cmH2O" or
      // "mmol/L" fit inside their box.
      Fl_Box* unitBox = new Fl_Box(x + 170, y, kUnitW, kFieldH);
      unitBox->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
      unitBox->labelfont(font);
      unitBox->labelsize(kLabelSize);
      // copy_label is needed because the string from ScreenUnit is a temporary that is gone after
      // this statement.
      unitBox->copy_label(unit == "NUL" ? "" : UnitTranslate::ScreenUnit(unit).c_str());
      first->labelsize(kLabelSize);
      Fl_Callback* scan = f == "PatientID" ? _ScanPatientID
                          : f == "SampleID" ? _ScanSampleIDCB
                          : f == "DateOfBirth" ? _ScanDateOfBirthCB
                                                : nullptr;
      if (scan != nullptr) {
        // The button covers the place of the unit box, which is blank for the three scannable
        // fields because their unit stays "NUL".
        Fl_Button* button = new Fl_Button(x + 170, y, 40, kFieldH);
        button->box(FL_NO_BOX);
        button->image(_m_pScanImage);
        button->align(FL_ALIGN_IMAGE_BACKDROP);
        button->callback(scan, page);
        if (_user == "demo" || (f == "SampleID" && mode == 1)) button->hide();
      }
    }
    // Next slot: row by row, left column first; eight to a page.
    ++slot;
    // After the first field slot is 1 and x moves to the right column; after the second it is 2,
    // so x returns to the left and y goes down one row.
    if (slot % 2 == 0) {
      y += _STEP_Y;
      x = kFirstX;
      // Only the flag is cleared here. The next page is created when another field is actually
      // built, so a form that ends on a full page gets no empty page after it.
      if (slot == kPageSlots) {
        y = kFirstY;
        slot = 0;
        pageOpen = false;
      }
    } else {
      x = kFirstX + _STEP_X;
    }
  }
}

void PatientInfoWidget::ResetInfo() {
  _user.clear();
  Setup()->GetStringNodeValue("Security|Login|OperatorID", _user);
  _STEP_Y = 55;
  // The demo user gets a made-up number, the eight date digits plus "001", and returns before
  // staging is touched, so the staged results stay as they were.
  if (_user == "demo") {
    _m_strDefaultSampleID = _TodayDigits() + "001";
    return;
  }
  bool read = true;
  _m_strDefaultSampleID = database::PatientDatDatabase::Get_Current_SampleID("", &read);
  // No number is proposed then: the day prefix and "000".
  if (!read) {
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("SampleIDCheckUnread"), "",
                      YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kWarn);
  }
  TempData* staging = Temp();
  staging->LockedSave(true);
  // Runs over all fields, shown or not, so that no value of the previous sample remains under a
  // field that is now switched off.
  for (const std::string& f : _all_info) {
    staging->SetStringNodeValue(ResultKey(f), "NUL");
    staging->SetStringNodeValue(LockKey(f), "1");
    if (IsTwoPart(f)) {
      staging->SetStringNodeValue(ResultKey(f + "2"), "NUL");
      staging->SetStringNodeValue(LockKey(f + "2"), "1");
    }
  }
  // These writes must follow the loop, which would otherwise set them back to "NUL" and "1".
  staging->SetStringNodeValue(ResultKey("OperatorID"), _user);
  staging->SetStringNodeValue(LockKey("OperatorID"), "0");
  staging->SetStringNodeValue(ResultKey("SampleID"), _m_strDefaultSampleID);
  staging->SetStringNodeValue(LockKey("SampleID"), "0");
  staging->SetStringNodeValue(LockKey("DateOfBirth"), "0");
  staging->LockedSave(false);
  staging->SaveFile();
}

void PatientInfoWidget::SaveInfo() {
  TempData* staging = Temp();
  staging->LockedSave(true);
  int index = 0;
  // A widget that is missing or of an unexpected type ends both loops through this flag instead of
  // a return, so that LockedSave(false) and SaveFile still run. Fields handled before it stay
  // staged.
  bool stop = false;
  for (int g = 0; g < _group_nr && g < kMaxPages && !stop; ++g) {
    // index runs on across the pages while j restarts on each one, which follows the order in
    // which the build recorded the fields.
    for (int j = 0; j < _item_nr[g] && index < _select_nr; ++j, ++index) {
      const std::string& f = _select_info[index];
      Fl_Group* page = _item_group_index[index];
      Fl_Widget* w = ChildAt(page, _item_child_index[index]);
      if (IsListBoxPatientInfo(f)) {
        MwComboList* list = dynamic_cast<MwComboList*>(w);
        if (list == nullptr) {
          stop = true;
          break;
        }
        const int k = list->get_index();
        char key[128];
        std::snprintf(key, sizeof key, "PatientInforSelect|%sValue|Opt%d", f.c_str(), k);
        std::string text;
        // The option is read from the settings by index, because the list itself shows only the
        // translation. If nothing is found, the staged value is left unchanged.
        Setup()->GetStringNodeValue(key, text);
        if (!text.empty()) staging->SetStringNodeValue(ResultKey(f), text);
        if (f == "AnimalType") {
          // The result screen's reference row follows the animal chosen last.
          SysSetup* setup = Setup();
          setup->LockedSave(true);
          setup->SetCurOptIndex("PatientInforSelect|AnimalTypeValue", k);
          setup->LockedSave(false);
          setup->SaveFile();
        }
      } else if (IsTwoPart(f)) {
        Fl_Input* a = dynamic_cast<MwInput*>(w);
        Fl_Input* b = dynamic_cast<MwInput*>(ChildAt(page, _item_child_index[index] + 1));
        if (a == nullptr || b == nullptr) {
          stop = true;
          break;
        }
        const std::string first = FieldText(a);
        const std::string second = FieldText(b);
        // A pair is stored whole or not at all: "1" with an empty second part stages "NUL" for
        // both. The parts are staged as typed, without unit conversion, and _LoadInfo shows them
        // the same way.
        if (first.empty() || second.empty()) {
          staging->SetStringNodeValue(ResultKey(f), "NUL");
          staging->SetStringNodeValue(ResultKey(f + "2"), "NUL");
        } else {
          staging->SetStringNodeValue(ResultKey(f), first);
          staging->SetStringNodeValue(ResultKey(f + "2"), second);
        }
      } else {
        Fl_Input* in = dynamic_cast<MwInput*>(w);
        if (in == nullptr) {
          stop = true;
          break;
        }
        const std::string text = FieldText(in);
        if (!text.empty()) {
          // An empty SampleID is the one blank entry that does not stage "NUL": the number already
          // staged stays, which for a new sample is the one proposed by ResetInfo.
          staging->SetStringNodeValue(ResultKey(f), KeepsText(f) ? text : ToDefaultUnit(f, text));
        } else if (f != "SampleID") {
          staging->SetStringNodeValue(ResultKey(f), "NUL");
        }
      }
    }
  }
  staging->LockedSave(false);
  staging->SaveFile();
}

// Walks the fields in the same order as SaveInfo. It changes only widgets and opens no LockedSave
// section, so it can return directly on an unexpected widget; the remaining fields then keep what
// the build gave them.
void PatientInfoWidget::_LoadInfo() {
  int index = 0;
  for (int g = 0; g < _group_nr && g < kMaxPages; ++g) {
    for (int j = 0; j < _item_nr[g] && index < _select_nr; ++j, ++index) {
      const std::string& f = _select_info[index];
      Fl_Group* page = _item_group_index[index];
      Fl_Widget* w = ChildAt(page, _item_child_index[index]);
      const std::string stored = Staged(ResultKey(f));
      if (IsListBoxPatientInfo(f)) {
        MwComboList* list = dynamic_cast<MwComboList*>(w);
        if (list == nullptr) return;
        if (stored == "NUL" || stored.empty()) {
          list->set_index(0);
        } else {
          // The stored option is translated before the search because the list items were added
          // translated.
          list->set_index(list->get_index(Tr(stored)));  // -1 selects item 0
        }
      } else if (IsTwoPart(f)) {
        Fl_Input* a = dynamic_cast<MwInput*>(w);
        Fl_Input* b = dynamic_cast<MwInput*>(ChildAt(page, _item_child_index[index] + 1));
        if (a == nullptr || b == nullptr) return;
        const std::string second = Staged(ResultKey(f + "2"));
        // If either part is "NUL", both inputs are emptied, so half a pair is not shown.
        if (stored == "NUL" || second == "NUL") {
          a->value("");
          b->value("");
        } else {
          a->value(stored.c_str());
          b->value(second.c_str());
        }
      } else {
        Fl_Input* in = dynamic_cast<MwInput*>(w);
        if (in == nullptr) return;
        if (stored == "NUL") {
          in->value("");
        } else if (KeepsText(f)) {
          in->value(stored.c_str());
        } else {
          // The current unit comes first here as the target, the reverse of ToDefaultUnit.
          const std::string shown = UnitTranslate::unit_tr(f, stored, UnitTranslate::get_current_unit(f),
                                                           UnitTranslate::get_default_unit(f), "");
          in->value(shown.c_str());
        }
      }
    }
  }
}

}  // namespace widget

// Reads the switches directly, so it needs no tab. A switch that cannot be read is not counted
// although it takes a slot in the form: eight fields switched on with one unreadable switch among
// them count as 8 but spread over nine slots, and so over two pages.
int PatientInfoSelectNum() {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int count = 0;
  for (const std::string& f : widget::PatientInfoWidget::_all_info) {
    int on = 0;
    if (setup->GetNumericalNodeValue<int>("PatientInforSelect|" + f, on) && on != 0) ++count;
  }
  return count;
}
