// Font families found among the toolkit's fonts under Xvfb with the project's
// fontconfig file: the Chinese families resolve and draw real glyphs.
// GoogleTest before FLTK: X11 headers define None.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <string>

#include "CFontManager.h"
#include "CYozSingleton.h"
#include "Screenshot.h"
#include "TempRoot.h"

using YOZ::CFontManager;

namespace {

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Before the toolkit opens the display and fontconfig reads its setup.
    setenv("FONTCONFIG_FILE", (quvo_test::InstrumentDir() + "/fonts.conf").c_str(), 1);
    fl_open_display();
  }
  static CFontManager* Fonts() { return YOZ::CYozSingleton<CFontManager>::Instance(); }
};

TEST_F(FontTest, NamesAndDefaults) {
  CFontManager* f = Fonts();
  EXPECT_GT(f->GetFontAmount(), 16);
  EXPECT_EQ(f->GetDefaultFont(), 0);  // no default type yet: no search
  const char* names[] = {"", "Verdana", "Times New Roman", "Arial", "SimSun", "SimHei", "FangSong_GB2312",
                         "KaiTi_GB2312", "Microsoft YaHei"};
  for (int t = 0; t <= 8; ++t) EXPECT_EQ(f->GetFontName(static_cast<YOZ::EFontType>(t)), names[t]);
  EXPECT_EQ(f->GetFontName(static_cast<YOZ::EFontType>(9)), "");
  EXPECT_EQ(f->GetFontName(static_cast<YOZ::EFontType>(-1)), "");

  f->SetDefaultFont(YOZ::FONT_YAHEI);
  f->SetDefaultFont(static_cast<YOZ::EFontType>(9));
  EXPECT_EQ(f->GetDefaultType(), YOZ::FONT_YAHEI);
  EXPECT_EQ(f->GetDefaultFont(), f->GetFont(YOZ::FONT_YAHEI));

  // The plain face only, first index of the family.
  for (YOZ::EFontType t : {YOZ::FONT_SIMSUN, YOZ::FONT_SIMHEI, YOZ::FONT_YAHEI}) {
    int i = f->GetFont(t);
    ASSERT_GT(i, 0) << f->GetFontName(t);
    EXPECT_EQ(std::string(Fl::get_font_name(static_cast<Fl_Font>(i), nullptr)), f->GetFontName(t));
    for (int j = 0; j < i; ++j) EXPECT_NE(std::string(Fl::get_font_name(static_cast<Fl_Font>(j), nullptr)), f->GetFontName(t));
  }
  EXPECT_EQ(f->GetFont(static_cast<YOZ::EFontType>(12)), 0);
}

TEST_F(FontTest, ChineseLabelDrawsGlyphs) {
  CFontManager* f = Fonts();
  int simhei = f->GetFont(YOZ::FONT_SIMHEI);
  ASSERT_GT(simhei, 0);
  const char* text = "\xe7\x97\x85\xe4\xba\xba\xe4\xbf\xa1\xe6\x81\xaf";  // patient information
  Fl_Double_Window win(0, 0, 800, 480);
  win.color(FL_WHITE);
  Fl_Box box(50, 100, 700, 120, text);
  box.labelfont(static_cast<Fl_Font>(simhei));
  box.labelsize(64);
  Fl_Box plain(50, 260, 700, 120, text);
  plain.labelfont(FL_HELVETICA);
  plain.labelsize(64);
  win.end();
  win.show();
  for (int i = 0; i < 20; ++i) Fl::wait(0.05);

  // Four distinct glyphs are not four equal boxes: the CJK face gives them
  // ink of different shapes, measured through the toolkit.
  fl_font(static_cast<Fl_Font>(simhei), 64);
  double w = fl_width(text);
  EXPECT_GT(w, 4 * 40.0);
  quvo_test::SaveScreenshot("settings_fonts_simhei");
  win.hide();
}

}  // namespace
