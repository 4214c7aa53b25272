// Every shipped screen, built by the screen loader in each of the ten
// languages: each caption, measured with the font and size its widget was
// given, fits the widget's width (inside labels, labels above or below) or its
// share of the tab bar (tab titles), and that font has a glyph for each of its
// characters. The words the code puts into lists are the language's too, and
// the answers the screens give to a barcode or a refused pack fit their
// message box. All overflows are listed at once.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "Browser.h"
#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CSystemInit.h"
#include "CTinyXmlParser.h"
#include "CYozSingleton.h"
#include "DateTimeWidget.h"
#include "GroupElements.h"
#include "HostFile.h"
#include "MwTabs.h"
#include "NetConfig.h"
#include "PatientInfoWidget.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "ScreenApplication.h"
#include "TempRoot.h"
#include "UIManager.h"
#include "GuiPump.h"
#include "Screenshot.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"

// The face the toolkit's last fl_font() opened (its X11 drawing keeps it
// here; the public headers leave it out).
extern void* fl_xftfont;

namespace {

namespace fs = std::filesystem;

const char* const kLanguages[] = {"En",      "Ch",      "French",     "German",  "Italian",
                                  "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};

// The screen files the instrument ships: the two log-in screens beside the
// screen folder, and every file under it.
std::vector<std::string> ShippedScreens(const quvo_test::TempRoot& root) {
  std::vector<std::string> files{"/home/quvo/etc/MainLogin.xml", "/home/quvo/etc/FirstLogin.xml"};
  std::vector<std::string> gui;
  for (const auto& e : fs::recursive_directory_iterator(root.Path("/home/quvo/etc/GUIxml"))) {
    if (e.is_regular_file() && e.path().extension() == ".xml")
      gui.push_back(e.path().string().substr(root.host().size()));
  }
  std::sort(gui.begin(), gui.end());
  files.insert(files.end(), gui.begin(), gui.end());
  return files;
}

// Width of a caption in the widget's own label font and size (every line; the
// widest counts).
int CaptionWidth(Fl_Widget* w) {
  fl_font(w->labelfont(), w->labelsize());
  int cw = 0;
  int ch = 0;
  fl_measure(w->label(), cw, ch, 0);
  return cw;
}

// The characters of a text that a font has no glyph for, as the toolkit
// opens it at that size: each would be drawn as a missing-glyph box.
std::string MissingGlyphs(const std::string& text, Fl_Font font, int size) {
  fl_font(font, size);
  auto* face = static_cast<XftFont*>(fl_xftfont);
  std::string missing;
  if (face == nullptr) return "(no font)";
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    int len = 0;
    const unsigned c = fl_utf8decode(p, end, &len);
    if (len < 1) len = 1;
    if (c > ' ' && !XftCharExists(fl_display, face, c)) missing += std::string(p, len);
    p += len;
  }
  return missing;
}

bool Inside(Fl_Align a) {
  // Centred labels (no side given) are drawn over the widget as well.
  return (a & FL_ALIGN_INSIDE) || (a & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT | FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) == 0;
}

struct Rect {
  int x, y, w, h;
  bool Meets(const Rect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  bool Holds(const Rect& o) const { return x <= o.x && y <= o.y && x + w >= o.x + o.w && y + h >= o.y + o.h; }
};

Rect Of(const Fl_Widget* w) { return Rect{w->x(), w->y(), w->w(), w->h()}; }

// The caption without the blanks some buttons pad it with to place it.
std::string Trimmed(const char* label) {
  std::string t = label;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Where the words of a caption are drawn, in the window's coordinates: inside
// the widget as FLTK aligns it (3 pixels in from a side it is aligned to),
// or beside it for an outside label.
Rect TextRect(Fl_Widget* w) {
  fl_font(w->labelfont(), w->labelsize());
  int full = 0, th = 0, word = 0, wh = 0;
  fl_measure(w->label(), full, th, 0);
  fl_measure(Trimmed(w->label()).c_str(), word, wh, 0);
  const Fl_Align a = w->align();
  int x = 0, y = 0;
  if (Inside(a)) {
    const int m = w->w() > 11 ? 3 : 0;
    if (a & FL_ALIGN_LEFT) x = w->x() + m;
    else if (a & FL_ALIGN_RIGHT) x = w->x() + w->w() - m - full;
    else x = w->x() + (w->w() - full) / 2;
    if (a & FL_ALIGN_TOP) y = w->y() + m;
    else if (a & FL_ALIGN_BOTTOM) y = w->y() + w->h() - m - th;
    else y = w->y() + (w->h() - th) / 2;
  } else {
    if (a & FL_ALIGN_LEFT) x = w->x() - full;
    else if (a & FL_ALIGN_RIGHT) x = w->x() + w->w();
    else x = w->x() + (w->w() - full) / 2;
    if (a & FL_ALIGN_TOP) y = w->y() - th;
    else if (a & FL_ALIGN_BOTTOM) y = w->y() + w->h();
    else y = w->y() + (w->h() - th) / 2;
  }
  return Rect{x, y, word, th};
}

// The opaque part of a picture drawn centred on its widget; empty without one.
Rect Opaque(Fl_Widget* w) {
  Fl_Image* img = w->image();
  auto* rgb = dynamic_cast<Fl_RGB_Image*>(img);
  if (rgb == nullptr || rgb->d() != 4 || rgb->count() < 1 || rgb->data()[0] == nullptr) return Rect{0, 0, 0, 0};
  const unsigned char* px = reinterpret_cast<const unsigned char*>(rgb->data()[0]);
  const int ld = rgb->ld() ? rgb->ld() : rgb->w() * 4;
  int x0 = rgb->w(), y0 = rgb->h(), x1 = -1, y1 = -1;
  for (int y = 0; y < rgb->h(); ++y)
    for (int x = 0; x < rgb->w(); ++x) {
      const unsigned char* p = px + y * ld + x * 4;
      if (p[3] > 128) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  // A picture that is all face has no icon for the words to keep off.
  if (x1 < 0 || (x1 - x0 + 1) * (y1 - y0 + 1) * 5 > rgb->w() * rgb->h() * 4) return Rect{0, 0, 0, 0};
  const int ox = w->x() + (w->w() - rgb->w()) / 2, oy = w->y() + (w->h() - rgb->h()) / 2;
  return Rect{ox + x0, oy + y0, x1 - x0 + 1, y1 - y0 + 1};
}

void Report(std::vector<std::string>& out, const std::string& where, Fl_Widget* w, const std::string& what) {
  std::ostringstream line;
  line << where << ": \"" << Trimmed(w->label()) << "\" " << what << " (size " << w->labelsize() << ")";
  out.push_back(line.str());
}

// A widget that draws over others beside it: a visible control or caption,
// not a background panel that holds the captioned widget.
bool DrawnOver(Fl_Widget* other, Fl_Widget* w) {
  if (other == w || !other->visible()) return false;
  if (Of(other).Holds(Of(w))) return false;
  return true;
}

void Check(Fl_Widget* w, const std::string& where, std::vector<std::string>& overflows) {
  Fl_Group* g = w->as_group();
  if (w->label() && *w->label() && w->labeltype() != FL_NO_LABEL && !w->as_window() &&
      !Trimmed(w->label()).empty()) {
    auto* tabs = w->parent() ? dynamic_cast<widget::MwTabs*>(w->parent()) : nullptr;
    int room = -1;
    const auto* editor = w->parent() ? dynamic_cast<const widget::DateTimeWidget*>(w->parent()) : nullptr;
    if (tabs) {
      // A tab title has its tab, as the container places it, with 8 pixels
      // of air on each side so that it does not touch the tab's edges.
      std::vector<int> p(tabs->children() + 1), wp(tabs->children() + 1);
      tabs->tab_positions(p.data(), wp.data());
      const int i = tabs->find(w);
      room = std::min(wp[i], p[i + 1] - p[i]) - 16;
    } else if (editor && Inside(w->align())) {
      // The date-time editor's captions are narrow boxes drawn without
      // clipping: the text runs on up to the next spinner of the row (the last
      // one up to the window's edge), 3 pixels in.
      int right = w->window() ? w->window()->w() : editor->x() + editor->w();
      const int at = editor->find(w);
      if (at + 1 < editor->children() && editor->child(at + 1)->y() == w->y()) right = editor->child(at + 1)->x();
      room = right - w->x() - 3;
    } else if (Inside(w->align())) {
      // As FLTK draws an inside label: within the box's frame, and 3 pixels
      // in from a side it is aligned to; a framed box keeps 2 pixels of air.
      room = w->w() - Fl::box_dw(w->box());
      if (room > 11 && (w->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT))) room -= 6;
      else if (Fl::box_dw(w->box()) > 0) room -= 4;
    }
    const std::string missing = MissingGlyphs(w->label(), w->labelfont(), w->labelsize());
    if (!missing.empty()) Report(overflows, where, w, "has no glyph for \"" + missing + "\" in its font");
    if (room >= 0) {
      const int need = CaptionWidth(w);
      if (need > room) {
        std::ostringstream what;
        what << "needs " << need << " px, has " << room;
        Report(overflows, where, w, what.str());
      }
    }
    if (!tabs && !editor) {
      const Rect text = TextRect(w);
      const Fl_Window* win = w->window();
      // Inside the window it is drawn in.
      if (win && (text.x < 0 || text.y < 0 || text.x + text.w > win->w() || text.y + text.h > win->h()))
        Report(overflows, where, w, "runs past the window's edge");
      // Not under the icon of its own picture.
      const Rect icon = Opaque(w);
      if (icon.w > 0 && (w->align() & FL_ALIGN_IMAGE_BACKDROP) && icon.Meets(text))
        Report(overflows, where, w, "lies over its icon");
      // Not under or over a neighbour.
      if (Fl_Group* parent = w->parent()) {
        for (int i = 0; i < parent->children(); ++i) {
          Fl_Widget* other = parent->child(i);
          if (!DrawnOver(other, w)) continue;
          Rect drawn = Of(other);
          // A round or check button without box or caption draws only its
          // indicator, at its left; the rest of it is touch area.
          if (other->box() == FL_NO_BOX && (other->label() == nullptr || *other->label() == '\0'))
            drawn.w = std::min(drawn.w, other->labelsize() + 6);
          // 2 pixels of air: words that touch a neighbour's frame read as cut.
          if (drawn.Meets(Rect{text.x - 2, text.y, text.w + 4, text.h})) {
            Report(overflows, where, w, std::string("meets \"") + (other->label() ? Trimmed(other->label()) : "") +
                                            "\" at " + std::to_string(other->x()) + "," + std::to_string(other->y()));
          }
        }
      }
    }
  }
  if (g) {
    for (int i = 0; i < g->children(); ++i) Check(g->child(i), where, overflows);
  }
}

// English, Chinese and the two longest-worded languages.
bool PicturedLanguage(const std::string& lang) {
  static const char* const kLangs[] = {"En", "Ch", "German", "Russian"};
  return std::find(std::begin(kLangs), std::end(kLangs), lang) != std::end(kLangs);
}

// The screens with the most and the longest captions, in those languages.
bool Pictured(const std::string& lang, const std::string& screen) {
  static const char* const kScreens[] = {
      "/home/quvo/etc/MainLogin.xml", "Configuration/Config.xml", "Configuration/Net.xml",
      "Configuration/Power.xml",      "Configuration/Correlation.xml", "Configuration/PatientInfor.xml",
      "Configuration/CaliSelect.xml", "Sample/InputPatientInfo.xml"};
  if (!PicturedLanguage(lang)) return false;
  for (const char* s : kScreens) {
    const std::string tail = s;
    if (screen.size() >= tail.size() && screen.compare(screen.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  }
  return false;
}

class CaptionFitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_.reset(new quvo_test::TempRoot(true));
    for (const char* doc : {"SysSetup.xml", "TempData.xml", "SampleData.xml", "SystemConfig.xml"})
      root_->Write(std::string("/home/quvo/data/") + doc, root_->Read(std::string("/home/quvo/etc/") + doc));
    YOZ::CYozSingleton<SysSetup>::Instance()->LoadFromOtherFile("/home/quvo/data/SysSetup.xml");
    YOZ::CYozSingleton<TempData>::Instance()->LoadFromOtherFile("/home/quvo/data/TempData.xml");
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile("/home/quvo/data/SampleData.xml");
    // The record database, as start-up opens it: the patient tab reads the
    // stored sample IDs as it is built, and an unreadable store says so.
    host::MkdirP("/home/quvo/data");
    ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
    fl_open_display();
    CSystemInit::CallBackRegister();
    // Enters the screen engine's element classes into the loader's table.
    static UIManager* switcher = new UIManager();
    (void)switcher;
  }
  static void TearDownTestSuite() {
    objDB.Close();
    root_.reset();
  }
  static inline std::unique_ptr<quvo_test::TempRoot> root_;
};

TEST_F(CaptionFitTest, EveryCaptionOfEveryScreenFitsInEveryLanguage) {
  const std::vector<std::string> screens = ShippedScreens(*root_);
  ASSERT_GT(screens.size(), 10u);
  std::vector<std::string> overflows;
  int measured = 0;
  for (const char* lang : kLanguages) {
    // As start-up loads a language: its table, then the default font.
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + lang + ".xml", "", '/'));
    YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
    for (const std::string& screen : screens) {
      window::win = nullptr;
      widget::Group::group = nullptr;
      widget::Tab::tab = nullptr;
      widget::Browser::browser = nullptr;
      Fl_Group::current(nullptr);
      std::unique_ptr<widget::Application> app(new widget::Application());
      ASSERT_TRUE(app->load(screen.c_str())) << screen;
      widget::QuvoWindow* win = window::win;
      ASSERT_NE(win, nullptr) << screen;
      Check(win, std::string(lang) + " " + screen, overflows);
      // Pictures of the screens with the longest captions, to look at.
      if (Pictured(lang, screen)) {
        app->loop_run();
        quvo_test::Settle();
        const std::string name = screen.substr(screen.rfind('/') + 1);
        quvo_test::SaveScreenshot(std::string("languages_") + lang + "_" + name.substr(0, name.size() - 4));
        win->hide();
      }
      ++measured;
      app.reset();
      delete win;
      window::win = nullptr;
    }
  }
  EXPECT_EQ(measured, static_cast<int>(screens.size() * 10));
  std::string all;
  for (const auto& o : overflows) all += o + "\n";
  EXPECT_TRUE(overflows.empty()) << overflows.size() << " captions do not fit:\n" << all;
}

// The patient tab as an administrator may ask for it, every field switched
// on: each label and unit fits beside its field on every page, in every
// language.
TEST_F(CaptionFitTest, PatientTabWithEveryFieldFitsInEveryLanguage) {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  for (const std::string& f : widget::PatientInfoWidget::_all_info)
    ASSERT_TRUE(setup->SetNumericalNodeValue<int>("PatientInforSelect|" + f, 1)) << f;
  std::vector<std::string> overflows;
  for (const char* lang : kLanguages) {
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + lang + ".xml", "", '/'));
    YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
    window::win = nullptr;
    Fl_Group::current(nullptr);
    std::unique_ptr<widget::Application> app(new widget::Application());
    ASSERT_TRUE(app->load("/home/quvo/etc/GUIxml/Sample/InputPatientInfo.xml"));
    widget::QuvoWindow* win = window::win;
    ASSERT_NE(win, nullptr);
    Check(win, std::string(lang) + " every patient field", overflows);
    // Inside the tab's frame: which fields are asked decides the column a
    // field takes, so every field's label, put left of a left-column field,
    // stays off the frame at the page's left edge.
    auto* tabs = win->children() > 1 ? dynamic_cast<widget::PatientInfoWidget*>(win->child(1)) : nullptr;
    ASSERT_NE(tabs, nullptr);
    const int leftColumn = tabs->child(0)->as_group()->child(0)->x();
    for (int page = 0; page < tabs->children(); ++page) {
      Fl_Group* g = tabs->child(page)->as_group();
      ASSERT_NE(g, nullptr);
      for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* w = g->child(i);
        if (w->label() == nullptr || Trimmed(w->label()).empty() || Inside(w->align())) continue;
        const Rect text = TextRect(w);
        if (leftColumn - (w->x() - text.x) < tabs->x() + Fl::box_dx(tabs->box()) + 2)
          Report(overflows, std::string(lang) + " every patient field", w, "reaches the tab's frame in the left column");
      }
    }
    if (std::string(lang) == "En" || std::string(lang) == "German" || std::string(lang) == "Russian") {
      app->loop_run();
      auto* tab = win->children() > 1 ? dynamic_cast<widget::PatientInfoWidget*>(win->child(1)) : nullptr;
      ASSERT_NE(tab, nullptr);
      for (int page = 0; page < tab->children(); ++page) {
        tab->value(tab->child(page));
        tab->redraw();
        quvo_test::Settle();
        quvo_test::SaveScreenshot(std::string("languages_") + lang + "_patient_fields_" + std::to_string(page + 1));
      }
      win->hide();
    }
    app.reset();
    delete win;
    window::win = nullptr;
  }
  std::string all;
  for (const auto& o : overflows) all += o + "\n";
  EXPECT_TRUE(overflows.empty()) << overflows.size() << " captions do not fit:\n" << all;
}

// The answers that tell the operator what to tap after a barcode the screen
// did not ask for or a refused pack, in every language, as the message box
// shows them: the language's own text (not the bare id), drawn with glyphs
// of the box's font, its lines within the box's width and its three lines.
// Pictures of the newest in the languages of the longest words, to look at.
TEST_F(CaptionFitTest, TheAnswersFitTheirMessageBoxInEveryLanguage) {
  static const char* const kAnswers[] = {
      "TapScanCardFirst", "TapScanPackFirst", "TapScanLotFirst", "TapScanQCFirst", "QCCardScanned",
      "QCNoPackExpected", "QCAllScanned", "NoBarcodeExpected", "BarcodeUnrecognized", "InsertCardAfterScanQC",
      "RestartPopupCard", "CalPackDataUnreadable", "UnsupportedCaliBarcode", "SwipeCaliAgainForBeUsed",
      "SwipeCaliAgainForOverdue", "Error61", "ErrHint22", "SwipeCaliAgainForChecksum", "CaliRefusedForBeUsed",
      "CaliRefusedForOverdue", "CaliRefusedError61", "CaliRefusedErrHint22", "CaliRefusedUnsupported",
      "CaliRefusedChecksum", "CardChecksumTapScanCard", "QCChecksumTapScanQC", "LotScanNotALot",
      "AnalogBinNotOnUSB", "TouchScreenCalibrateFail", "RecordListUnread", "ResultNotStored", "CardNotRegistered",
      "CardCheckUnread", "PackNotRecorded", "PackEventNotStored", "SimulatorNotStored", "RecordsNotDeleted",
      "RecordNotModified", "SettingsNotSaved", "AccountsUnread", "AddOprNotStored", "PasswordNotChanged",
      "OperatorNotDeleted", "SampleIDCheckUnread"};
  static const char* const kPictured[] = {"TapScanQCFirst", "QCCardScanned", "QCNoPackExpected", "QCAllScanned",
                                          "SwipeCaliAgainForChecksum", "CardChecksumTapScanCard",
                                          "QCChecksumTapScanQC", "LotScanNotALot",
                                          "TouchScreenCalibrateFail", "ResultNotStored", "PackNotRecorded",
                                          "SampleIDCheckUnread"};
  std::vector<std::string> overflows;
  for (const char* lang : kLanguages) {
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + lang + ".xml", "", '/'));
    YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
    for (const char* id : kAnswers) {
      const std::string where = std::string(lang) + " " + id + ": ";
      const std::string text = YOZ::CLanguageManager::GetStringByID(id);
      if (text == id) {
        overflows.push_back(where + "no text");
        continue;
      }
      quvo_test::BoxHook hook;
      hook.WhileUp([&](const quvo_test::BoxHook::Record&) {
        Fl_Box* shown = nullptr;
        for (Fl_Window* w = Fl::first_window(); w != nullptr && shown == nullptr; w = Fl::next_window(w)) {
          auto* box = dynamic_cast<WarningWidget*>(w);
          for (int i = 0; box != nullptr && i < box->children(); ++i) {
            auto* b = dynamic_cast<Fl_Box*>(box->child(i));
            if (b != nullptr && b->label() != nullptr && *b->label() != '\0') shown = b;
          }
        }
        if (shown == nullptr) {
          overflows.push_back(where + "no message in its box");
          return;
        }
        const std::string missing = MissingGlyphs(shown->label(), shown->labelfont(), shown->labelsize());
        if (!missing.empty()) overflows.push_back(where + "has no glyph for \"" + missing + "\" in the box's font");
        // As the box draws it: wrapped at its width, centred in its height.
        fl_font(shown->labelfont(), shown->labelsize());
        int need = shown->w(), high = 0;
        fl_measure(shown->label(), need, high, 0);
        if (need > shown->w() || high > shown->h()) {
          overflows.push_back(where + "needs " + std::to_string(need) + " x " + std::to_string(high) + " px, has " +
                              std::to_string(shown->w()) + " x " + std::to_string(shown->h()));
        }
        if (PicturedLanguage(lang) && std::find_if(std::begin(kPictured), std::end(kPictured), [&](const char* p) {
                                        return std::string(p) == id;
                                      }) != std::end(kPictured)) {
          quvo_test::Settle();
          quvo_test::SaveScreenshot(std::string("languages_") + lang + "_box_" + id);
        }
      });
      { WarningWidget box(text, "", YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kWarn); }
      if (hook.boxes().size() != 1 || hook.boxes()[0].text != text) overflows.push_back(where + "no box");
    }
  }
  std::string all;
  for (const auto& o : overflows) all += o + "\n";
  EXPECT_TRUE(overflows.empty()) << overflows.size() << " answers do not fit:\n" << all;
}

// The texts of a language file, whatever their ids.
std::set<std::string> LanguageTexts(const std::string& file) {
  std::set<std::string> texts;
  YOZ::CTinyXmlParser p('/');
  if (!p.LoadFromFile(file) || !p.MoveToRoot()) return texts;
  const unsigned int n = p.GetChildCount();
  for (unsigned int i = 0; i < n; ++i) {
    if (!p.MoveToChild(static_cast<int>(i))) break;
    texts.insert(p.GetNodeText());
    p.MoveToParent();
  }
  return texts;
}

// The cells of a list row, as its columns show them: without the format
// marks ("@c" and the like) that lead each cell.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row);
  std::string cell;
  while (std::getline(in, cell, '\t')) {
    while (cell.size() >= 2 && cell[0] == '@' && cell[1] != '@') cell.erase(0, 2);
    cells.push_back(cell);
  }
  return cells;
}

// The Wi-Fi tab's list as the code fills it (the stored network, open and
// secured), in every language: the word of its security column is a text of
// the language file, drawn with glyphs of the list's font, and fits its
// column as the list draws a cell (3 pixels in from each side).
TEST_F(CaptionFitTest, WordsTheCodePutsIntoListsAreTheLanguagesAndFit) {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  std::vector<std::string> overflows;
  for (const char* lang : kLanguages) {
    const std::string file = std::string("/home/quvo/etc/") + lang + ".xml";
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString(file, "", '/'));
    YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
    const std::set<std::string> texts = LanguageTexts(file);
    ASSERT_GT(texts.size(), 100u) << lang;
    window::win = nullptr;
    widget::Group::group = nullptr;
    widget::Tab::tab = nullptr;
    widget::Browser::browser = nullptr;
    Fl_Group::current(nullptr);
    std::unique_ptr<widget::Application> app(new widget::Application());
    ASSERT_TRUE(app->load("/home/quvo/etc/GUIxml/Configuration/Net.xml"));
    widget::QuvoWindow* win = window::win;
    ASSERT_NE(win, nullptr);
    auto* tabs = win->children() > 1 ? dynamic_cast<widget::MwTabs*>(win->child(1)) : nullptr;
    ASSERT_NE(tabs, nullptr);
    auto* wifi = tabs->children() > 2 ? dynamic_cast<Fl_Group*>(tabs->child(2)) : nullptr;
    ASSERT_NE(wifi, nullptr);
    auto* list = wifi->children() > 0 ? dynamic_cast<widget::QuvoMwBrowser*>(wifi->child(0)) : nullptr;
    ASSERT_NE(list, nullptr);
    for (const char* psk : {"", "Clinic-pass-1"}) {
      ASSERT_TRUE(setup->SetStringNodeValue("Net|ConnectWifi|ssid", "Clinic"));
      ASSERT_TRUE(setup->SetStringNodeValue("Net|ConnectWifi|psk", psk));
      NetConfig::load_wifi_connect_ssid(wifi, nullptr);
      ASSERT_EQ(list->size(), 1) << lang;
      const std::vector<std::string> cells = Cells(list->text(1));
      ASSERT_EQ(cells.size(), 3u) << lang << " " << list->text(1);
      const std::string& word = cells[1];
      const std::string where = std::string(lang) + " Wi-Fi list, security of " + (*psk ? "a secured" : "an open") +
                                " network: \"" + word + "\" ";
      if (!texts.count(word)) overflows.push_back(where + "is no text of the language");
      const std::string missing = MissingGlyphs(word, list->textfont(), list->textsize());
      if (!missing.empty()) overflows.push_back(where + "has no glyph for \"" + missing + "\" in the list's font");
      fl_font(list->textfont(), list->textsize());
      const int need = static_cast<int>(fl_width(word.c_str()) + 0.5);
      const int room = list->column_widths()[1] - 6;
      if (need > room)
        overflows.push_back(where + "needs " + std::to_string(need) + " px, has " + std::to_string(room));
      if (*psk && Pictured(lang, "Configuration/Net.xml")) {
        tabs->value(wifi);
        app->loop_run();
        quvo_test::Settle();
        quvo_test::SaveScreenshot(std::string("languages_") + lang + "_wifi_list");
        win->hide();
      }
    }
    app.reset();
    delete win;
    window::win = nullptr;
  }
  std::string all;
  for (const auto& o : overflows) all += o + "\n";
  EXPECT_TRUE(overflows.empty()) << overflows.size() << " list words are wrong:\n" << all;
}

}  // namespace
