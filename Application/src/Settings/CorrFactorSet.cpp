/*
 * Builds the page of 12 parameters, each with a slope and an offset input, and checks entries
 * against limits kept in the settings. Slot i of the shared input list belongs to parameter i/2,
 * with the slope at even i and the offset at odd i; the builder, the entry callback and the check
 * all rely on this numbering. Slopes are used as stored, while offsets pass through a unit
 * conversion for display, and so do their limits and default. The builder must have run before the
 * callback can recognise an input.
 */
#include "CorrFactorSet.h"

#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "HookElements.h"
#include "MeasureCommon.h"
#include "MwNumInput.h"
#include "UnitTranslate.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

// Overwritten by each build of the page. The list does not own the inputs and nothing here deletes
// through it.
widget::MwNumInput* CorrFactorSet::_input_list[24] = {};

namespace {

using YOZ::shortcuts::Setup;

// The suffix brings its own separator, so "|Slope" ends up as "CorrelationFactors|" plus the
// parameter plus "|Slope".
std::string Key(const std::string& p, const char* suffix) { return "CorrelationFactors|" + p + suffix; }

// The key's text; empty when the key is missing.
std::string Text(const std::string& key) {
  std::string text;
  if (!Setup()->GetStringNodeValue(key, text)) text.clear();
  return text;
}

// Text without a leading number, the empty text included, gives 0.
float Number(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

using YOZ::shortcuts::Tr;

}  // namespace

CorrFactorSet::CorrFactorSet(int, int, int, int) {}
CorrFactorSet::~CorrFactorSet() {}

void CorrFactorSet::correlation_set(Fl_Widget*, void*) {
  const int font = widget::AppWidget::get_label_font();
  for (int i = 0; i < 24; ++i) {
    const std::string& p = measure_para[i / 2];
    // Slots 0 to 11 fill the left half and 12 to 23 the right, two to a row. Slot 15 is the offset
    // of parameter 7: x is 470 + 100 = 570 and y is 90 + 45 * 1 = 135.
    const int x = (i < 12 ? 120 : 470) + (i % 2 == 1 ? 100 : 0);
    const int y = 90 + 45 * ((i % 12) / 2);
    widget::MwNumInput* input = new widget::MwNumInput(x, y, 80, 40);
    _input_list[i] = input;
    input->SetPrecision(3);
    input->textfont(font);
    input->_changed_cb = _correlation_cb;
    // Each key read into a cleared text: a missing key shows empty.
    const std::string stored = Text(Key(p, i % 2 == 0 ? "|Slope" : "|Offset"));
    if (i % 2 == 0)
      input->value(stored.c_str());
    else
      input->value(UnitTranslate::unit_tr(p, stored, "0.001").c_str());
  }
  // Uses the same rows as the inputs: parameter 7 gets its name at x 430, y 135, and the 40 pixel
  // box ends at 470, where its slope input starts.
  for (int j = 0; j < 12; ++j) {
    const std::string& p = measure_para[j];
    const int x = j < 6 ? 80 : 430;
    const int y = 90 + 45 * (j % 6);
    // The boxes reach the next widget of the row, so the texts stand inside them.
    Fl_Box* name = new Fl_Box(FL_FLAT_BOX, x, y, 40, 40, nullptr);
    name->copy_label(YOZ::CLanguageManager::GetStringByID(p).c_str());
    Fl_Box* unit = new Fl_Box(FL_FLAT_BOX, x + 230, y, 110, 40, nullptr);
    std::string text;
    // The text "x.xx" is treated like a missing unit and leaves the box blank.
    if (!Setup()->GetCurOptStrValue("Unit|" + p, text) || text == "x.xx") text.clear();
    unit->copy_label(text.c_str());
    for (Fl_Box* b : {name, unit}) {
      b->labelsize(14);
      b->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
      b->color(7);
      b->labelfont(font);
      // The text starts 3 pixels in and keeps 4 pixels off the input that
      // follows: a longer name ("pCO2") is drawn a size smaller.
      for (;;) {
        int tw = 0, th = 0;
        // fl_measure works with the font set last, so the font must be set again after every
        // change of size.
        fl_font(b->labelfont(), b->labelsize());
        fl_measure(b->label(), tw, th, 0);
        // A name box 40 wide leaves 33 pixels for the text. Stopping at size 10 ends the loop even
        // for a label that still does not fit.
        if (tw <= b->w() - 7 || b->labelsize() <= 10) break;
        b->labelsize(b->labelsize() - 1);
      }
    }
  }
  const int headings[4] = {160, 260, 510, 610};
  for (int k = 0; k < 4; ++k) {
    // Centred over its input column (centre at the heading's x).
    Fl_Box* h = new Fl_Box(headings[k] - 48, 60, 96, 30);
    h->copy_label(Tr(k % 2 == 0 ? "Slope" : "Offset").c_str());
    h->labelfont(font);
  }
}

void CorrFactorSet::_correlation_cb(Fl_Widget* w, void*) {
  for (int i = 0; i < 24; ++i) {
    if (_input_list[i] != nullptr && static_cast<Fl_Widget*>(_input_list[i]) == w) {
      _check_valid(_input_list[i], measure_para[i / 2], i % 2);
      return;
    }
  }
}

// Accepts an entry from low to high, both ends included, and rewrites it with three decimals, so
// 1.2 becomes "1.200". Anything else brings a warning with the range and is replaced by the stored
// default. An empty entry is checked as 0.
void CorrFactorSet::_check_valid(widget::MwNumInput* input, std::string p, int kind) {
  const std::string defUnit = UnitTranslate::get_default_unit(p);
  const std::string curUnit = UnitTranslate::get_current_unit(p);
  const float value = Number(input->value() != nullptr ? input->value() : "");
  float high, low;
  std::string def;
  if (kind == 0) {
    high = Number(Text(Key(p, "|SlopeHigh")));
    low = Number(Text(Key(p, "|SlopeLow")));
    def = Text(Key(p, "|DefaultSlope"));
  } else {
    high = Number(UnitTranslate::unit_tr(p, Text(Key(p, "|OffsetHigh")), curUnit, defUnit, "0.001"));
    low = Number(UnitTranslate::unit_tr(p, Text(Key(p, "|OffsetLow")), curUnit, defUnit, "0.001"));
    const std::string stored = Text(Key(p, "|DefaultOffset"));
    // A missing default stays empty and is not sent through the conversion.
    def = stored.empty() ? stored : UnitTranslate::unit_tr(p, stored, curUnit, defUnit, "0.001");
  }
  if (low <= value && value <= high) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", std::strtod(input->value() != nullptr ? input->value() : "", nullptr));
    input->value(text);
    return;
  }
  char message[256];
  std::snprintf(message, sizeof message, "%s, %s: [%.3f~%.3f]", Tr("OutRange").c_str(), Tr("CorrectRangeIs").c_str(),
                low, high);
  {
    WarningWidget box(message, "", Tr("OK"), WarningWidget::kWarn);
  }
  input->value(def.c_str());
}
