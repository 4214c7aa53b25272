// Statistics windows of the QC and error records: one stored record shown
// line by line in the current units, over the list screen.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_PNG_Image.H>

#include <cstring>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CQuvoImageTextButton.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "LiquidCtlDatabase.h"
#include "MeasureCommon.h"
#include "ProficiencyDatabase.h"
#include "QuvoMwBrowser.h"
#include "QuvoPngLoad.h"
#include "QuvoWindow.h"
#include "SaveModeUI.h"
#include "TableCell.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

// The zero ends the list for the browser. The five widths add up to 640, the width of the list,
// and also set the widths of the headings above it.
int liquid_static_width[6] = {100, 140, 105, 100, 195, 0};
int calver_static_width[6] = {100, 140, 105, 100, 195, 0};
int proficiency_static_width[5] = {160, 155, 165, 160, 0};

// The order must match the cells that QcLines joins into a line, because headings and cells are
// paired by position only.
const std::string LiquidCtlDatabase::static_liquidcolumn_name[5] = {"Parameter", "QCPf", "Result", "Unit",
                                                                     "ReferRange"};
const std::string CalverDatabase::static_calvercolumn_name[5] = {"Parameter", "QCPf", "Result", "Unit",
                                                                  "ReferRange"};
// Same rule as above, here for the cells joined in proficiencymeas_statistic; the calibration mark
// comes last.
const std::string ProficiencyDatabase::static_proficiencycolumn_name[4] = {"Parameter", "Result", "Unit", "CaliPf"};

namespace {

using YOZ::shortcuts::Tr;
using YOZ::shortcuts::DefaultFont;

using table_cell::Cell;

// The one row of a table with this accession (bound), or no rows.
YOZ::CSqlite3Table Row(const char* table, const std::string& accession) {
  return objDB.QuerySQL((std::string("SELECT * FROM ") + table + " WHERE Accession = ?1").c_str(), {accession});
}

// Callers drop parameters with lock "1" beforehand, so only the two placeholder marks need a case
// of their own here.
std::string Result(const std::string& name, const std::string& lock, const std::string& stored) {
  if (lock == "2") return "---";
  if (lock == "3") return "......";
  return UnitTranslate::unit_tr(name, stored);
}

// The words the error's box showed: the error document names the text of a
// measuring-board error, the main board's have texts of their own; a code
// without a text shows alone, never as its key.
std::string ErrorText(const std::string& code) {
  // The id starts out as the key itself, so a code that the error document does not name is still
  // looked up as "Error" plus the code.
  const std::string key = "Error" + code;
  std::string id = key;
  YOZ::CYozSingleton<ErrorData>::Instance()->GetStringNodeValue(key, id);
  const std::string text = Tr(id);
  // A translation equal to its own id counts as no text, and the caller then shows the code alone.
  return text == id ? std::string() : text;
}

// A sentence's own full stop, which the level after it would double.
std::string WithoutFinalStop(std::string text) {
  static const std::string kStops[] = {"\xE3\x80\x82", "."};  // the ideographic one first
  for (const std::string& stop : kStops) {
    // The text must be longer than the stop, so one made up of nothing but a stop is kept. At most
    // one stop is removed.
    if (text.size() > stop.size() && text.compare(text.size() - stop.size(), stop.size(), stop) == 0) {
      text.erase(text.size() - stop.size());
      break;
    }
  }
  return text;
}

// The accession of the list's selected line, "" for none.
std::string SelectedAccession(void* data) {
  // The callback data must be a group whose third child is the record list; a different layout
  // gives "" and no window opens.
  Fl_Group* group = static_cast<Fl_Group*>(data);
  if (group->children() < 3) return "";
  auto* list = dynamic_cast<widget::QuvoMwBrowser*>(group->child(2));
  if (list == nullptr) return "";
  const int line = list->current_line();
  // Browser lines count from 1, and 0 means that nothing is selected.
  if (line < 1 || line > list->size()) return "";
  const char* text = list->text(line);
  if (text == nullptr || *text == '\0') return "";
  std::string first(text);
  // Only the first column matters. Its first two characters are a format mark such as "@c", so
  // "@c17" followed by a tab gives "17"; a cell with nothing after the mark gives "".
  first = first.substr(0, first.find('\t'));
  if (first.size() <= 2) return "";
  return first.substr(2);
}

// What differs between the statistics windows. Headings and widths are given together or are both
// null with columns 0. The widths must outlive the window, because an FLTK browser keeps the
// pointer and makes no copy.
struct Window {
  const char* title;
  const std::string* headings;  // null: none
  int* widths;                  // null: none, dragging on
  int columns;
  int x, y, w, h;
  void (*builder)(std::string, widget::QuvoMwBrowser*);
};

// Builds and shows the window for the selected record; without a selection nothing happens. The
// order is fixed in part: the accession is read from the list screen first, and the builder needs
// the finished list.
void Open(Fl_Widget* widget, void* data, const Window& k) {
  if (widget == nullptr || data == nullptr) return;
  const std::string accession = SelectedAccession(data);
  if (accession.empty()) return;
  const int font = DefaultFont();
  const Fl_Color grey = fl_rgb_color(243, 243, 243);

  Fl_Group* current = Fl_Group::current();
  // With no current group the new window becomes a top-level one instead of a child of whatever
  // group is open; the old group is put back at the end.
  Fl_Group::current(nullptr);
  auto* window = new widget::QuvoWindow(0, 0, 800, 430);
  window->clear_border();
  window->color(grey);
  auto* title = new Fl_Box(80, 10, 640, 40);
  title->box(FL_FLAT_BOX);
  title->color(grey);
  title->labelsize(28);
  title->labelfont(font);
  // The translated text is a temporary, so the label has to be copied.
  title->copy_label(Tr(k.title).c_str());

  auto* list = new widget::QuvoMwBrowser(k.x, k.y, k.w, k.h);
  list->type(FL_HOLD_BROWSER);
  list->showcolsep(false);
  list->colsepcolor(49);
  list->textfont(font);
  list->callback(SaveModeUI::empty_cb);
  // The columns fill the width: no sideways scrolling.
  list->has_scrollbar(Fl_Browser_::VERTICAL);
  if (k.widths != nullptr) {
    list->column_widths(k.widths);
    list->disable_drag();
    // The headings start at the list's left edge and each is as wide as its column: for the liquid
    // widths they stand at 30, 130, 270, 375 and 475, and the last one ends at 670.
    int x = 30;
    for (int c = 0; c < k.columns; ++c) {
      auto* heading = new Fl_Box(x, 65, k.widths[c], 25);
      heading->box(FL_THIN_UP_FRAME);
      heading->labelfont(font);
      heading->copy_label(Tr(k.headings[c]).c_str());
      x += k.widths[c];
    }
  } else {
    list->enable_drag();
  }
  // Fills the list before the window is shown.
  k.builder(accession, list);

  auto* back = new widget::CQuvoImageTextButton(670, 364, 130, 65);
  back->copy_label(Tr("ButtonReturn").c_str());
  back->labelsize(18);
  back->labelfont(font);
  // One picture for every window; it lives as long as the program.
  static Fl_PNG_Image* picture = widget::LoadPng("/home/quvo/pics/return.png");
  back->image(picture);
  // The picture lies behind the word, as on the patient details: without
  // these the word is put under the picture, below the window's edge.
  back->align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_TEXT_OVER_IMAGE | FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  back->LayoutText(60, 120);
  // The window travels as the callback's data, since no other pointer to it is kept here.
  back->callback(DataAbstract::statistic_up_cb, window);
  window->end();
  // Undoes the change made before the window was built, so that later widgets go where the caller
  // expects them.
  Fl_Group::current(current);
  window->position(0, 0);
  window->MarkPrivate();
  window->show();
}

// Adds one line per parameter for the two stores that share the six-column layout.
void QcLines(const char* table, const std::string& accession, widget::QuvoMwBrowser* list) {
  if (accession.empty() || list == nullptr) return;
  YOZ::CSqlite3Table t = Row(table, accession);
  // A failed query gets a line of its own, so it can be told from a record that does not exist,
  // which leaves the list empty.
  if (t.Failed()) list->add(("@c" + Tr("RecordListUnread")).c_str());
  if (t.GetRowCount() < 1) return;
  t.GoRow(0);
  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    // Parameter 1 starts at column 12: result 12, high 13, low 14, pass mark 15, lock 16.
    const int base = 6 + 6 * i;
    const std::string lock = Cell(t, base + 4);
    // Locked parameters get no line, so a line's number does not tell which parameter it shows.
    if (lock == "1") continue;
    const std::string range = "[" + UnitTranslate::unit_tr_qc(p, Cell(t, base + 2)) + "-" +
                              UnitTranslate::unit_tr_qc(p, Cell(t, base + 1)) + "]";
    // Tabs separate the columns and "@c" centres each cell. The cells follow the order of the
    // headings: name, pass mark, result, unit, range.
    const std::string line = "@c" + Tr(p) + "\t@c" + Tr(Cell(t, base + 3)) + "\t@c" +
                             Result(p, lock, Cell(t, base)) + "\t@c" + UnitTranslate::DisplayCurUnit(p) + "\t@c" +
                             range + "\t";
    list->add(line.c_str());
  }
}

}  // namespace

// Has the signature of the window's builder, so the callback below can pass it on directly.
void LiquidCtlDatabase::liquidCtl_statistic(std::string accession, widget::QuvoMwBrowser* list) {
  QcLines("LiquidCtlDB", accession, list);
}

void CalverDatabase::calver_statistic(std::string accession, widget::QuvoMwBrowser* list) {
  QcLines("CalverDB", accession, list);
}

void ProficiencyDatabase::proficiencymeas_statistic(std::string accession, widget::QuvoMwBrowser* list) {
  if (accession.empty() || list == nullptr) return;
  YOZ::CSqlite3Table t = Row("ProficiencyMeasureDB", accession);
  if (t.Failed()) list->add(("@c" + Tr("RecordListUnread")).c_str());
  if (t.GetRowCount() < 1) return;
  t.GoRow(0);
  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    // Three columns per parameter from column 4: result, lock, calibration mark. Parameter 1 has
    // them in 7, 8 and 9.
    const int base = 4 + 3 * i;
    const std::string lock = Cell(t, base + 1);
    if (lock == "1") continue;
    const std::string line = "@c" + Tr(p) + "\t@c" + Result(p, lock, Cell(t, base)) + "\t@c" +
                             UnitTranslate::DisplayCurUnit(p) + "\t@c" + Tr(Cell(t, base + 2)) + "\t";
    list->add(line.c_str());
  }
}

void ErrorDatabase::Error_statistic(std::string accession, widget::QuvoMwBrowser* list) {
  if (accession.empty() || list == nullptr) return;
  YOZ::CSqlite3Table t = Row("ErrorDB", accession);
  if (t.Failed()) list->add(("@c" + Tr("RecordListUnread")).c_str());
  if (t.GetRowCount() < 1) return;
  t.GoRow(0);
  // Column 1 holds the code, column 2 the level.
  const std::string code = Cell(t, 1);
  const std::string text = WithoutFinalStop(ErrorText(code));
  // Code "12" with the text "Pump stuck." gives "12 Pump stuck, " and then the level; without a
  // text the line begins "12, ".
  const std::string line = code + (text.empty() ? "" : " " + text) + ", " + Tr("LevelIs") + Cell(t, 2) + "\t";
  list->add(line.c_str());
}

void LiquidCtlDatabase::liquidCtl_statistic_cb(Fl_Widget* widget, void* data) {
  // The headings take up 65 to 90 from the top, so the list starts at 90.
  Open(widget, data,
       {"LiquidStatistic", static_liquidcolumn_name, liquid_static_width, 5, 30, 90, 640, 320, liquidCtl_statistic});
}

void CalverDatabase::calver_statistic_cb(Fl_Widget* widget, void* data) {
  Open(widget, data,
       {"CalverStatistic", static_calvercolumn_name, calver_static_width, 5, 30, 90, 640, 320, calver_statistic});
}

void ProficiencyDatabase::proficiency_statistic_cb(Fl_Widget* widget, void* data) {
  Open(widget, data,
       {"ProficiencyStatistic", static_proficiencycolumn_name, proficiency_static_width, 4, 30, 90, 640, 320,
        proficiencymeas_statistic});
}

void ErrorDatabase::Error_statistic_cb(Fl_Widget* widget, void* data) {
  // Without headings the list moves up to 65 and is 345 high, so it ends at 410 like the others.
  Open(widget, data, {"ErrorStatistic", nullptr, nullptr, 0, 30, 65, 640, 345, Error_statistic});
}

}  // namespace database
