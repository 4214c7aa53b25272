// The language file chosen at start from the settings' option index, and the
// default font family that every language gets.
#include <gtest/gtest.h>

#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CSystemInit.h"
#include "CYozSingleton.h"
#include "StepsHarness.h"

namespace {

// The order is the option index of the settings: 0 is Ch, 1 is En, 2 is French and so on to 9 for
// Polish. The rows below depend on it.
const char* const kFiles[] = {"Ch", "En", "French", "German", "Italian",
                              "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};

// The attribute text brings its own leading blank, so an empty string gives an element without the
// attribute. The number of options sets the upper limit for clamping.
std::string Settings(const std::string& attribute, int options) {
  std::string s = "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><System><Language" + attribute + ">";
  for (int i = 0; i < options; ++i) s += "<Opt" + std::to_string(i) + ">x</Opt" + std::to_string(i) + ">";
  return s + "</Language></System></SysSetup>\n";
}

class LanguageTest : public quvo_test::RootTest {};

// With ten options, 40 is clamped to 9 (Polish) and -3 to 0 (Ch). With twelve options, 11 passes
// the clamp but has no file, and Ch is taken. A missing attribute gives En, not option 0.
TEST_F(LanguageTest, FileFollowsTheOptionIndex) {
  struct Row {
    const char* name;
    std::string attribute;
    int options;
    const char* expect;  // the stem whose file was loaded
  } rows[] = {
      {"French", " CurrentOption=\"2\"", 10, "French"},
      {"Polish", " CurrentOption=\"9\"", 10, "Polish"},
      {"Chinese", " CurrentOption=\"0\"", 10, "Ch"},
      {"missing attribute", "", 10, "En"},
      {"above the list is clamped", " CurrentOption=\"40\"", 10, "Polish"},
      {"negative is clamped", " CurrentOption=\"-3\"", 10, "Ch"},
      {"index past the ten files", " CurrentOption=\"11\"", 12, "Ch"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    quvo_test::TempRoot root;
    // Each file holds its own stem as its text, so the looked-up string names the file that was
    // loaded.
    for (const char* f : kFiles)
      root.Write(std::string("/home/quvo/etc/") + f + ".xml",
                 std::string("<?xml version=\"1.0\" ?>\n<Lang><Which>") + f + "</Which></Lang>\n");
    root.Write("/home/quvo/data/SysSetup.xml", Settings(r.attribute, r.options));
    std::string expect = r.expect;
    startup_test::InChild([&] {
      CSystemInit::LanguageInit();
      EXPECT_EQ(YOZ::CLanguageManager::GetStringByID("Which"), expect);
      EXPECT_EQ(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultType(), YOZ::FONT_YAHEI);
    });
  }
}

// Index 3 is valid, but no language file was written to this root. The lookup must return the id
// itself, and the default font must still be set.
TEST_F(LanguageTest, MissingFileLeavesIdsAsTheirOwnText) {
  root_.Write("/home/quvo/data/SysSetup.xml", Settings(" CurrentOption=\"3\"", 10));
  startup_test::InChild([] {
    CSystemInit::LanguageInit();
    EXPECT_EQ(YOZ::CLanguageManager::GetStringByID("Which"), "Which");
    EXPECT_EQ(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultType(), YOZ::FONT_YAHEI);
  });
}

}  // namespace
