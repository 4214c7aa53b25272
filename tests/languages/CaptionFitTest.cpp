// Every shipped screen, built by the screen loader in each of the ten
// languages: each caption, measured with the font and size its widget was
// given, fits the widget's width (inside labels, labels above or below) or its
// share of the tab bar (tab titles). All overflows are listed at once.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Browser.h"
#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CSystemInit.h"
#include "CYozSingleton.h"
#include "DateTimeWidget.h"
#include "GroupElements.h"
#include "QuvoWindow.h"
#include "ScreenApplication.h"
#include "TempRoot.h"
#include "UIManager.h"
#include "GuiPump.h"
#include "Screenshot.h"
#include "WindowElements.h"
#include "XmlDocuments.h"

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

bool Inside(Fl_Align a) {
  // Centred labels (no side given) are drawn over the widget as well.
  return (a & FL_ALIGN_INSIDE) || (a & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) == 0;
}

void Check(Fl_Widget* w, const std::string& where, std::vector<std::string>& overflows) {
  Fl_Group* g = w->as_group();
  if (w->label() && *w->label() && w->labeltype() != FL_NO_LABEL && !w->as_window()) {
    const Fl_Tabs* tabs = w->parent() ? dynamic_cast<const Fl_Tabs*>(w->parent()) : nullptr;
    int room = -1;
    const auto* editor = w->parent() ? dynamic_cast<const widget::DateTimeWidget*>(w->parent()) : nullptr;
    if (tabs) {
      // A tab title has its share of the tab bar.
      room = tabs->w() / (tabs->children() > 0 ? tabs->children() : 1) - 10;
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
      // in from a side it is aligned to.
      room = w->w() - Fl::box_dw(w->box());
      if (room > 11 && (w->align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT))) room -= 6;
    }
    if (room >= 0) {
      const int need = CaptionWidth(w);
      if (need > room) {
        std::ostringstream line;
        line << where << ": \"" << w->label() << "\" needs " << need << " px, has " << room << " (size "
             << w->labelsize() << ")";
        overflows.push_back(line.str());
      }
    }
  }
  if (g) {
    for (int i = 0; i < g->children(); ++i) Check(g->child(i), where, overflows);
  }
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
    fl_open_display();
    CSystemInit::CallBackRegister();
    // Enters the screen engine's element classes into the loader's table.
    static UIManager* switcher = new UIManager();
    (void)switcher;
  }
  static void TearDownTestSuite() { root_.reset(); }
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
      if (std::string(lang) == "Russian" &&
          (screen == "/home/quvo/etc/MainLogin.xml" || screen == "/home/quvo/etc/GUIxml/Configuration/Config.xml")) {
        app->loop_run();
        quvo_test::Settle();
        const std::string name = screen.substr(screen.rfind('/') + 1);
        quvo_test::SaveScreenshot("languages_russian_" + name.substr(0, name.size() - 4));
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

}  // namespace
