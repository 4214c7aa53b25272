// The details window of one stored patient sample: its results grouped by
// kind, and the patient information entered for it, over the record list.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_PNG_Image.H>

#include <cctype>
#include <cstdio>
#include <list>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CQuvoImageTextButton.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "QuvoMwBrowser.h"
#include "QuvoPngLoad.h"
#include "QuvoTab.h"
#include "QuvoWindow.h"
#include "SaveModeUI.h"
#include "TableCell.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

// These are translation keys, put through Tr when the headings are built. Their order must match
// both the width table below and the order of the fields in each browser line.
const std::string statis_meacolumn_name[5] = {"Parameter", "Result", "Unit", "ReferRange", "Calibration"};
// The five widths add up to 640, the browser's width. The closing 0 ends the list, as FLTK's
// column_widths requires.
int patient_measure_static_width[6] = {160, 120, 100, 140, 120, 0};
const std::string statis_patinfocolumn_name[3] = {"Item", "Result", "Unit"};
int patientinfor_static_width[4] = {210, 210, 220, 0};

namespace {

using YOZ::shortcuts::Tr;
using YOZ::shortcuts::DefaultFont;

using table_cell::Cell;

// The accession's one row of a patient table, cursor on it; no rows when none.
YOZ::CSqlite3Table Row(const char* table, const std::string& accession) {
  // Only the accession can be bound; the table name is joined into the SQL text, so callers pass
  // fixed names from the code.
  YOZ::CSqlite3Table t =
      objDB.QuerySQL((std::string("SELECT * FROM ") + table + " WHERE Accession = ?1").c_str(), {accession});
  if (t.GetRowCount() > 0) t.GoRow(0);
  return t;
}

// Indexed by the group numbers that MeasuredGroup and CalculatedGroup return. The order here is
// also the order of the groups on screen, so a new entry changes both functions and the count
// array in patientpara_statistic.
const char* const kGroupHeading[6] = {"BloodGasValue",   "OxygenValue",         "ElectronicValue",
                                      "MetabliteValue",  "TemperatureFixValue", "AcidStatus"};

int MeasuredGroup(const std::string& p) {
  if (p == "pH" || p == "pCO2" || p == "pO2") return 0;
  if (p == "Hct") return 1;
  if (p == "Na" || p == "K" || p == "Ca" || p == "Cl") return 2;
  if (p == "Glu" || p == "Lac" || p == "Cre" || p == "BUN") return 3;
  return 5;  // TCO2
}

// Shares its numbering with MeasuredGroup, so Ca74 lands under the same heading as Na and K. Group
// 4 is the one patientpara_statistic hides when the record has no temperature; a name not listed
// here falls into group 5.
int CalculatedGroup(const std::string& p) {
  if (p == "sO2est" || p == "tHbest") return 1;
  if (p == "Ca74") return 2;
  for (const char* t : {"pHT", "pCO2T", "pO2T", "pO2A_aT", "pO2aAT", "cHT", "RIT", "pO2TFIO2"}) {
    if (p == t) return 4;
  }
  return 5;
}

// Indices of alveolar oxygen that mean nothing for venous or mixed blood.
bool ArterialOnly(const std::string& p) {
  for (const char* t : {"pO2A_a", "pO2aA", "RI", "pO2FIO2", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2"}) {
    if (p == t) return true;
  }
  return false;
}

// Display-ready texts of one parameter. When listed is false the other fields are empty and the
// caller must skip the item.
struct Measured {
  std::string value, flag, unit, range, pf;
  bool listed = false;
};

// One measured parameter of the row, in the current unit, its mark applied.
Measured MeasuredItem(const YOZ::CSqlite3Table& t, int i, const std::string& sampleType) {
  Measured m;
  const std::string& p = measure_para[i];
  // Five head columns come first, then five per parameter: result, high, low, calibration, mark.
  // For i = 2 the base is 15, so the result is in column 15 and the mark in column 19.
  const int base = 5 + 5 * i;
  const std::string mark = Cell(t, base + 4);
  if (mark == "1") return m;
  m.listed = true;
  // The sample type picks which limits the marks "6" and "7" show. The reference range further
  // down comes from the stored row instead.
  const bool aqueous = sampleType == "QA";
  const std::string low = aqueous ? UnitTranslate::measure_water_low_default_unit(p)
                                  : UnitTranslate::measure_low_default_unit(p);
  const std::string high = aqueous ? UnitTranslate::measure_water_high_default_unit(p)
                                   : UnitTranslate::measure_high_default_unit(p);
  m.unit = UnitTranslate::DisplayCurUnit(p);
  m.value = UnitTranslate::unit_tr(p, Cell(t, base));
  // The high limit is stored before the low one, although the range text shows low first.
  const std::string high_text = UnitTranslate::unit_tr(p, Cell(t, base + 1));
  const std::string low_text = UnitTranslate::unit_tr(p, Cell(t, base + 2));
  m.pf = Cell(t, base + 3);
  // Marks 2, 3 and 5 replace the value, while 4, 8 and 9 keep it and add a flag. Marks 6 and 7
  // split the text: the sign becomes the value and the converted limit the flag, so with a limit
  // of 20 the caller's joined text reads "< 20". An unknown mark leaves the value as stored.
  if (mark == "2") m.value = "xxx";
  else if (mark == "3") m.value = "---";
  else if (mark == "4") m.flag = "***";
  else if (mark == "5") m.value = "......";
  else if (mark == "6") m.value = "<", m.flag = UnitTranslate::unit_tr(p, low);
  else if (mark == "7") m.value = ">", m.flag = UnitTranslate::unit_tr(p, high);
  else if (mark == "8") m.flag = "\xE2\x86\x93";
  else if (mark == "9") m.flag = "\xE2\x86\x91";
  m.range = "[" + low_text + "-" + high_text + "]";
  return m;
}

// The calculated mark: false when the parameter is not listed.
bool CalculatedValue(const std::string& mark, std::string& value, std::string& flag) {
  // The codes differ from those of measured parameters: "2" adds a flag here but blanks out the
  // value there, so the two mappings cannot be merged. The caller passes the converted value in,
  // and it stays unless marks 3 to 6 overwrite it.
  if (mark == "1") return false;
  if (mark == "2") flag = "***";
  else if (mark == "3") value = "<";
  else if (mark == "4") value = ">";
  else if (mark == "5") value = "xxx";
  else if (mark == "6") value = "......";
  return true;
}

bool Decimal(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    // The cast matters because isdigit is undefined for negative char values, which bytes above
    // 127 become where char is signed.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The boxes join whichever FLTK group is current, so this must run between a page's construction
// and its end(). They start at x 30 and end at y 120, where the browser begins, so each heading
// sits over its column.
void Headings(int count, const std::string* names, const int* widths, int font) {
  int x = 30;
  for (int c = 0; c < count; ++c) {
    auto* heading = new Fl_Box(x, 95, widths[c], 25);
    heading->box(FL_THIN_UP_FRAME);
    heading->labelfont(font);
    heading->copy_label(Tr(names[c]).c_str());
    x += widths[c];
  }
}

widget::QuvoMwBrowser* ResultBrowser(int* widths, int font) {
  auto* list = new widget::QuvoMwBrowser(30, 120, 640, 300);
  list->type(FL_HOLD_BROWSER);
  // FLTK keeps this pointer and does not copy the widths, so the array must outlive the browser;
  // the callers pass namespace-level arrays.
  list->column_widths(widths);
  list->showcolsep(false);
  list->textfont(font);
  list->item_height(27);
  list->scrollbar_size(30);
  list->disable_drag();
  list->has_scrollbar(Fl_Browser_::VERTICAL);
  list->callback(SaveModeUI::empty_cb);
  return list;
}

}  // namespace

// Expects a group whose third child is the record list, and reads the accession from the first
// column of the selected line. Each failed check gives "", which the caller takes as nothing to
// open.
std::string PatientDatDatabase::ListAccession(void* data) {
  if (data == nullptr) return "";
  Fl_Group* group = static_cast<Fl_Group*>(data);
  if (group->children() < 3) return "";
  auto* list = dynamic_cast<widget::QuvoMwBrowser*>(group->child(2));
  if (list == nullptr) return "";
  int line = list->current_line();
  // Browser lines count from 1, so setting an oversized number to 0 makes the next check reject
  // it.
  if (line > 10000) line = 0;
  if (line < 1 || line > list->size()) return "";
  const char* text = list->text(line);
  if (text == nullptr || *text == '\0') return "";
  std::string first(text);
  // Cuts the first column and then drops its two leading characters, the room of a format code
  // such as "@c". "@c1024", a tab and more text gives "1024"; without a tab the whole line is
  // taken.
  first = first.substr(0, first.find('\t'));
  if (first.size() < 2) return "";
  first = first.substr(2);
  // Only a stored accession opens anything.
  return Decimal(first) ? first : "";
}

// Works in two passes: items are first collected from the measured and calculated rows, then
// written group by group. Nothing is added to the browser until all three rows have been found, so
// a record lacking one shows an empty list. The browser is not cleared here.
void PatientDatDatabase::patientpara_statistic(std::string accession, widget::QuvoMwBrowser* browser) {
  if (browser == nullptr) return;
  YOZ::CSqlite3Table measured = Row("PatientMeasureDB", accession);
  if (measured.GetRowCount() < 1) return;
  const std::string sampleType = Cell(measured, 4);
  std::list<SampleDBItem> items;  // released on every return
  for (int i = 0; i < 13; ++i) {
    const Measured m = MeasuredItem(measured, i, sampleType);
    if (!m.listed) continue;
    items.push_back({measure_para[i], m.value + " " + m.flag, m.unit, m.range, m.pf, MeasuredGroup(measure_para[i]),
                     true});
  }
  YOZ::CSqlite3Table calculated = Row("PatientCalculateDB", accession);
  if (calculated.GetRowCount() < 1) return;
  const bool venous = sampleType == "Venous" || sampleType == "Mix";
  for (int i = 0; i < 24; ++i) {
    const std::string& p = calculate_para[i];
    // Value and mark alternate after one leading column: i = 0 uses columns 1 and 2, i = 23 uses
    // 47 and 48.
    std::string mark = Cell(calculated, 2 * i + 2);
    // Overrides the local copy of the mark only, so the item is left out of the list while the
    // stored row stays as it is.
    if (venous && ArterialOnly(p)) mark = "1";
    std::string value = UnitTranslate::unit_tr(p, Cell(calculated, 2 * i + 1));
    std::string flag;
    if (!CalculatedValue(mark, value, flag)) continue;
    items.push_back({p, value + " " + flag, UnitTranslate::DisplayCurUnit(p), " ", "", CalculatedGroup(p), false});
  }
  int count[6] = {0, 0, 0, 0, 0, 0};
  // The group is used as an index unchecked, so both group functions must stay within 0 to 5.
  for (const SampleDBItem& item : items) ++count[item.group];
  YOZ::CSqlite3Table info = Row("PatientInforDB", accession);
  if (info.GetRowCount() < 1) return;
  const std::string temperature = Cell(info, 7);
  // Zeroing the count hides the heading and its items together, because the loop below skips a
  // group with no count. It has to come after the counting.
  if (temperature.empty() || temperature == "NUL") count[4] = 0;
  char line[1024];
  for (int g = 0; g < 6; ++g) {
    if (count[g] == 0) continue;
    // The heading fills the first column, and the tabs leave the rest of its line empty.
    std::snprintf(line, sizeof line, "%s\t\t\t\t\t", Tr(kGroupHeading[g]).c_str());
    browser->add(line);
    for (const SampleDBItem& item : items) {
      // Rescanning the list for each group keeps the order of collection, so measured items stand
      // before calculated ones under a shared heading.
      if (item.group != g) continue;
      if (item.measured) {
        std::snprintf(line, sizeof line, "@c%s\t  %s\t  %s\t  %s\t  %s\t", Tr(item.name).c_str(), item.value.c_str(),
                      item.unit.c_str(), item.range.c_str(), Tr(item.calibration).c_str());
      } else {
        std::snprintf(line, sizeof line, "@c%s\t  %s\t  %s\t  %s\t", Tr(item.name).c_str(), item.value.c_str(),
                      item.unit.c_str(), item.range.c_str());
      }
      browser->add(line);
    }
  }
}

void PatientDatDatabase::patientinfor_statistic(std::string accession, widget::QuvoMwBrowser* browser) {
  if (browser == nullptr) return;
  browser->clear();
  YOZ::CSqlite3Table measured = Row("PatientMeasureDB", accession);
  if (measured.GetRowCount() < 1) return;
  // Column 73 is 5 + 5 * 13 + 3, the calibration slot of the block following the 13 parameters.
  std::string lot = Cell(measured, 73);
  if (lot == "NUL" || lot == "NULL") lot = " ";
  char line[1024];
  std::snprintf(line, sizeof line, "@c%s\t@c%s\t", Tr("LotID").c_str(), lot.c_str());
  // Copied because the line buffer is reused for every field before the lot is added.
  const std::string lot_line = line;
  YOZ::CSqlite3Table info = Row("PatientInforDB", accession);
  if (info.GetRowCount() < 1) return;

  // Three head columns plus 29 patient fields. The arrays are parallel: entry e holds the same
  // field's name, text and visibility.
  const int kEntries = 32;
  std::string key[kEntries], text[kEntries];
  bool shown[kEntries];
  for (int e = 0; e < kEntries; ++e) {
    key[e] = e < 3 ? db_head_info[e] : patient_infor_para[e - 3];
    // The head texts sit in columns 0 to 2, then each field takes two columns, text and lock.
    // Entry 3 reads column 3, entry 4 column 5 and entry 31 column 59.
    text[e] = Cell(info, e < 3 ? e : 3 + 2 * (e - 3));
    shown[e] = true;
  }
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int e = 3;
  for (int k = 0; k < 27 && e < kEntries; ++k, ++e) {
    int select = 1;
    // A field is hidden only when its switch can be read and is 0; a missing switch leaves it
    // shown.
    shown[e] = !(setup->GetNumericalNodeValue<int>("PatientInforSelect|" + db_all_info[k], select) && select == 0);
    if ((key[e] == "BiLevelPressure" || key[e] == "IERatio") && e + 1 < kEntries) {
      // The switch list has one name for each pair, while the entries have two. The second half
      // takes the first half's setting, and the extra step keeps e in line with k; without it,
      // later switches would apply to the wrong fields.
      shown[e + 1] = shown[e];
      ++e;
    }
  }
  int added = 0;
  for (int n = 0; n < kEntries; ++n) {
    const std::string& k = key[n];
    if (k == "Date" || k == "Accession" || k == "SampleType" || k == "PatientID" || k == "OperatorID" ||
        k == "BiLevelPressure2" || k == "IERatio2" || !shown[n]) {
      continue;
    }
    std::string value;
    // "NUL" marks a field without an entry. Its line is still shown, with an empty value, and
    // testing it first keeps the word away from translation and unit conversion.
    if (text[n] == "NUL") {
      value = "";
    } else if ((k == "BiLevelPressure" || k == "IERatio") && n + 1 < kEntries) {
      // The second half is the next entry, so 12 and 5 show as "12/5" on one line.
      value = text[n] + "/" + text[n + 1];
    } else if (IsListBoxPatientInfo(k) || k == "DateOfBirth" || k == "SampleID") {
      // These fields hold text or a choice from a list, so they bypass the unit conversion that
      // the remaining fields go through.
      value = Tr(text[n]);
    } else {
      value = UnitTranslate::unit_tr(k, text[n]);
    }
    std::snprintf(line, sizeof line, "@c%s\t@c%s\t@c%s\t", Tr(k).c_str(), value.c_str(),
                  UnitTranslate::ScreenUnit(UnitTranslate::DisplayCurUnit(k)).c_str());
    browser->add(line);
    // Counts the lines actually added, not the entries passed, so the lot follows the second
    // visible field whichever fields are switched off.
    if (++added == 2) browser->add(lot_line.c_str());
  }
}

// Gives the flat form of the measured results, in parameter order without group headings. Marks
// are applied by the same MeasuredItem as in the grouped list, so both show the same values. Lines
// are appended to what the browser already holds.
void PatientDatDatabase::patientmeasure_statistic(std::string accession, widget::QuvoMwBrowser* browser) {
  if (browser == nullptr) return;
  YOZ::CSqlite3Table measured = Row("PatientMeasureDB", accession);
  if (measured.GetRowCount() < 1) return;
  const std::string sampleType = Cell(measured, 4);
  char line[1024];
  for (int i = 0; i < 13; ++i) {
    const Measured m = MeasuredItem(measured, i, sampleType);
    if (!m.listed) continue;
    std::snprintf(line, sizeof line, "@c%s\t@c%s\t@c%s\t@c%s\t@c%s\t", Tr(measure_para[i]).c_str(),
                  (m.value + " " + m.flag).c_str(), m.unit.c_str(), m.range.c_str(), Tr(m.pf).c_str());
    browser->add(line);
  }
}

// Lists calculated results in table order and leaves out only those marked "1". The sample type
// and temperature rules of patientpara_statistic are not applied here, and the flag follows the
// value without a space.
void PatientDatDatabase::patientcalulate_statistic(std::string accession, widget::QuvoMwBrowser* browser) {
  if (browser == nullptr) return;
  YOZ::CSqlite3Table calculated = Row("PatientCalculateDB", accession);
  if (calculated.GetRowCount() < 1) return;
  char line[1024];
  for (int i = 0; i < 24; ++i) {
    const std::string& p = calculate_para[i];
    std::string value = UnitTranslate::unit_tr(p, Cell(calculated, 2 * i + 1));
    std::string flag;
    if (!CalculatedValue(Cell(calculated, 2 * i + 2), value, flag)) continue;
    std::snprintf(line, sizeof line, "@c%s\t@c%s\t@c%s\t", Tr(p).c_str(), (value + flag).c_str(),
                  UnitTranslate::DisplayCurUnit(p).c_str());
    browser->add(line);
  }
}

void PatientDatDatabase::patient_statistic_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  // Resolved before any widget is created, so a click without a valid selection leaves nothing to
  // undo.
  const std::string accession = ListAccession(data);
  if (accession.empty()) return;
  const int font = DefaultFont();
  const Fl_Color grey = fl_rgb_color(243, 243, 243);

  Fl_Group* current = Fl_Group::current();
  // With a current group set, FLTK would make the new window a child of it. Clearing it makes this
  // a top-level window, and the saved group is put back once the window is complete.
  Fl_Group::current(nullptr);
  auto* window = new widget::QuvoWindow(0, 0, 800, 430);
  window->color(grey);
  auto* title = new Fl_Box(80, 10, 640, 40);
  title->box(FL_FLAT_BOX);
  title->color(grey);
  title->labelsize(28);
  title->labelfont(font);
  title->copy_label(Tr("PatientDateStatistic").c_str());

  // The pages begin at y 95, 40 below the top of the tab widget, which leaves room for the tab
  // labels. Both pages share one rectangle, as only one is visible at a time.
  auto* tabs = new widget::QuvoTab(30, 55, 640, 365);
  tabs->box(FL_DOWN_BOX);
  tabs->color(7);
  tabs->selection_color(7);
  tabs->SetMinTabWidth(120);
  tabs->callback(SaveModeUI::empty_cb);
  auto* results = new Fl_Group(30, 95, 640, 325);
  results->copy_label(Tr("PatientDate").c_str());
  results->labelsize(16);
  results->labelfont(font);
  Headings(5, statis_meacolumn_name, patient_measure_static_width, font);
  widget::QuvoMwBrowser* result_list = ResultBrowser(patient_measure_static_width, font);
  results->end();
  auto* patient = new Fl_Group(30, 95, 640, 325);
  patient->copy_label(Tr("PatientInfor").c_str());
  patient->labelsize(16);
  patient->labelfont(font);
  Headings(3, statis_patinfocolumn_name, patientinfor_static_width, font);
  widget::QuvoMwBrowser* patient_list = ResultBrowser(patientinfor_static_width, font);
  patient->end();
  // Closes the tab widget before the button is made; otherwise the button would become another
  // page instead of a child of the window.
  tabs->end();

  auto* back = new widget::CQuvoImageTextButton(670, 364, 130, 65);
  back->copy_label(Tr("ButtonReturn").c_str());
  back->labelsize(18);
  back->labelfont(font);
  // One picture for every window; it lives as long as the program.
  static Fl_PNG_Image* picture = widget::LoadPng("/home/quvo/pics/return.png");
  back->image(picture);
  back->align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_TEXT_OVER_IMAGE | FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  back->LayoutText(60, 120);
  back->callback(DataAbstract::statistic_up_cb, window);
  window->end();
  Fl_Group::current(current);

  // Either call may return early and leave its list empty; the window opens all the same.
  patientpara_statistic(accession, result_list);
  patientinfor_statistic(accession, patient_list);
  // FLTK honours this only before show(), so it has to stay ahead of that call.
  window->clear_border();
  window->resize(0, 0, 800, 430);
  window->color(grey);
  window->MarkPrivate();
  window->show();
}

}  // namespace database
