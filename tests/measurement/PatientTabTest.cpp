// The patient information tab in a real window: which fields the switches lay
// out where, what is staged for a new sample and for a change, and the
// operator "demo". Each case runs in a child on a fresh root.
#include "PatientTabFixture.h"

#include "CLanguageManager.h"
#include "MeasureCommon.h"
#include "PatientInfoEdit.h"
#include "ScreenApplication.h"
#include "ValueElements.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;

// GoogleTest builds one fixture object per test, so a test with several InChild blocks hands the
// same root_ to each; that is why every block calls Start(root_) again before it touches settings
// or staging.
class PatientTabTest : public ::testing::Test {
 protected:
  PatientTabTest() : root_(true) {}
  quvo_test::TempRoot root_;
};

struct Place {
  int x, y, w, h;
};
// A missing widget becomes a rectangle of -1s, which matches no expected place. A lookup that
// finds nothing then fails the comparison and prints (-1, -1, -1 x -1) instead of dereferencing
// null.
Place At(Fl_Widget* w) { return w ? Place{w->x(), w->y(), w->w(), w->h()} : Place{-1, -1, -1, -1}; }
bool operator==(const Place& a, const Place& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
std::ostream& operator<<(std::ostream& o, const Place& p) {
  return o << "(" << p.x << ", " << p.y << ", " << p.w << " x " << p.h << ")";
}

TEST_F(PatientTabTest, AllFieldsFillFourPagesOfEight) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    Switch({"*"});
    EXPECT_EQ(PatientInfoSelectNum(), 27);
    TabWindow w;
    ASSERT_EQ(PIW::_group_nr, 4);
    EXPECT_EQ(PIW::_select_nr, 27);
    // The pages add up to the selection: 8 + 8 + 8 + 3 = 27. The fifth entry must read 0, so a
    // page that is not built leaves no count behind.
    EXPECT_EQ(std::vector<int>(PIW::_item_nr, PIW::_item_nr + 5), (std::vector<int>{8, 8, 8, 3, 0}));
    // With every switch on, the selection keeps the order of _all_info. The slot positions below
    // depend on that order.
    for (int i = 0; i < 27; ++i) EXPECT_EQ(PIW::_select_info[i], PIW::_all_info[i]);
    EXPECT_EQ(w.tab->children(), 4);
    EXPECT_EQ(w.tab->GetMinTabWidth(), 120);
    EXPECT_EQ(w.tab->color(), 255u);
    EXPECT_EQ(w.tab->selection_color(), 7u);
    EXPECT_STREQ(PIW::_group_list[1]->label(), "PatientInfor2");
    // The page starts 35 below the top of the tab and is 35 shorter, which leaves the strip for
    // the page labels: 50 + 35 = 85 and 320 - 35 = 285. The extra parentheses around Place{...}
    // keep its commas from splitting the macro argument.
    EXPECT_TRUE(At(PIW::_group_list[0]) == (Place{20, 85, 760, 285})) << At(PIW::_group_list[0]);

    // Slots row by row, left column first; the ninth field opens page 2.
    EXPECT_TRUE(At(Field("PatientID")) == (Place{140, 105, 160, 40})) << At(Field("PatientID"));
    // Counting slots from 0 within a page, x is 140 for even slots and 520 for odd ones, and y is
    // 105 + 55 * (slot / 2). OperatorID is slot 1, so (520, 105); RQ is slot 7, so (520, 105 + 165
    // = 270).
    EXPECT_TRUE(At(Field("OperatorID")) == (Place{520, 105, 160, 40}));
    EXPECT_TRUE(At(Field("SampleID")) == (Place{140, 160, 160, 40}));
    EXPECT_TRUE(At(Field("FIO2")) == (Place{140, 270, 160, 40})) << At(Field("FIO2"));
    EXPECT_TRUE(At(Field("RQ")) == (Place{520, 270, 160, 40})) << At(Field("RQ"));
    EXPECT_TRUE(At(Field("tHb")) == (Place{140, 105, 160, 40})) << At(Field("tHb"));
    EXPECT_EQ(Field("tHb")->parent(), PIW::_group_list[1]);
    EXPECT_EQ(Field("DateOfBirth")->parent(), PIW::_group_list[3]);
    // DateOfBirth is the last of the 27. Three pages take 24, so it is the third field of page 4:
    // slot 2, left column, second row.
    EXPECT_TRUE(At(Field("DateOfBirth")) == (Place{140, 160, 160, 40})) << At(Field("DateOfBirth"));

    // Kinds, labels, precision, the operator, the default sample ID.
    EXPECT_NE(Field<widget::MwComboList>("Sex"), nullptr);
    EXPECT_NE(Field<widget::MwComboList>("Bypass"), nullptr);
    // The typed lookup gives null when the field exists but is of another kind, so this line and
    // the next together pin PatientID as a plain text input.
    EXPECT_EQ(Field<widget::MwNumInput>("PatientID"), nullptr);
    ASSERT_NE(Field<widget::MwInput>("PatientID"), nullptr);
    EXPECT_STREQ(Field("Temperature")->label(), "Temperature");
    EXPECT_EQ(Field<widget::MwNumInput>("Temperature")->item_name(), "Temperature");
    EXPECT_EQ(Field<widget::MwNumInput>("Temperature")->precision(), 1u);
    EXPECT_EQ(Field<widget::MwNumInput>("FIO2")->precision(), 2u);
    EXPECT_EQ(Field<widget::MwNumInput>("tHb")->precision(), 1u);
    // Fails only if a precision was set and it is not 0; an unset precision passes whatever
    // precision() returns.
    EXPECT_FALSE(Field<widget::MwNumInput>("Rate")->precision_set() &&
                 Field<widget::MwNumInput>("Rate")->precision() != 0u);
    EXPECT_EQ(Field<widget::MwNumInput>("SampleID")->precision(), 0u);
    EXPECT_EQ(Text("OperatorID"), "op1");
    EXPECT_FALSE(Field("OperatorID")->active());
    // The default ID is the day, 20250610, followed by a three-digit number that starts at 001
    // when no sample of that day is stored.
    EXPECT_EQ(Text("SampleID"), "20250610001");

    // Unit labels and scan buttons beside the fields, in creation order.
    Fl_Box* unit = dynamic_cast<Fl_Box*>(After("Temperature", 1));
    ASSERT_NE(unit, nullptr);
    // The unit box starts 10 right of the field: 520 + 160 + 10 = 690. Temperature is slot 5,
    // hence the third row at 215.
    EXPECT_TRUE(At(unit) == (Place{690, 215, 64, 40})) << At(unit);
    // The degree unit in the words of the units page, which every face draws.
    EXPECT_EQ(std::string(unit->label()), YOZ::CLanguageManager::GetStringByID("UnitC"));
    EXPECT_STREQ(dynamic_cast<Fl_Box*>(After("FIO2", 1))->label(), "");  // the fraction shows no unit
    EXPECT_STREQ(dynamic_cast<Fl_Box*>(After("PatientID", 1))->label(), "");
    for (const char* f : {"PatientID", "SampleID", "DateOfBirth"}) {
      // Siblings are found by their distance from the field: the unit box is 1 after it and the
      // scan button 2 after it. Creating another widget in between would shift these offsets.
      Fl_Button* scan = dynamic_cast<Fl_Button*>(After(f, 2));
      ASSERT_NE(scan, nullptr) << f;
      EXPECT_TRUE(scan->visible()) << f;
      // The button carries the page of its field as callback data, not the field itself.
      EXPECT_EQ(scan->user_data(), Field(f)->parent()) << f;
      ASSERT_NE(scan->image(), nullptr);
      EXPECT_EQ(scan->image()->w(), 40) << "the scan picture is loaded";
    }
    EXPECT_EQ(dynamic_cast<Fl_Button*>(After("OperatorID", 2)), nullptr);

    quvo_test::SaveScreenshot("patient_tab_page1");
    // Page() counts from 0, so 3 is the fourth page.
    w.Page(3);
    quvo_test::SaveScreenshot("patient_tab_page4");
  });
}

TEST_F(PatientTabTest, TwoPartFieldAloneAndTheUnreadableSwitch) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    Switch({"IERatio"});
    {
      // The inner block destroys the window before the last check, which needs the tab to be gone.
      TabWindow w;
      ASSERT_EQ(PIW::_group_nr, 1);
      ASSERT_EQ(PIW::_select_nr, 1);
      Fl_Group* page = PIW::_group_list[0];
      ASSERT_EQ(page->children(), 3);
      // Both parts share the width of one ordinary field: 75 + 10 + 75 = 160. The second therefore
      // starts at 140 + 75 + 10 = 225, and the unit box stays at 140 + 160 + 10 = 310.
      EXPECT_TRUE(At(page->child(0)) == (Place{140, 105, 75, 40})) << At(page->child(0));
      EXPECT_TRUE(At(page->child(1)) == (Place{225, 105, 75, 40})) << At(page->child(1));
      EXPECT_STREQ(page->child(1)->label(), "/");
      EXPECT_TRUE(At(page->child(2)) == (Place{310, 105, 64, 40})) << At(page->child(2));
      // Lock "0" marks a field the form offers and "1" one it leaves out. The single IERatio
      // switch governs both parts, while the second part of the unselected BiLevelPressure stays
      // locked.
      EXPECT_EQ(Lock("IERatio"), "0");
      EXPECT_EQ(Lock("IERatio2"), "0");
      EXPECT_EQ(Lock("BiLevelPressure2"), "1");
      quvo_test::SaveScreenshot("patient_tab_ieratio");
    }
    // The tab went with its window: nothing is found any more.
    EXPECT_EQ(PIW::FieldWidget("IERatio"), nullptr);
  });

  // tHb (the first slot of page 2) has no switch in the settings: its slot
  // stays empty, yet the fields after it still stand on page 2.
  InChild([this] {
    // The edit removes the switch node itself, which is different from a switch set to 0. If the
    // settings text no longer held this exact tag, find would return npos and erase would throw,
    // so the case cannot pass with the switch still present.
    Start(root_, [](std::string& s) {
      const std::string sw = "<tHb>1</tHb>";
      s.erase(s.find(sw), sw.size());
    });
    Operator("op1");
    // The loop skips tHb so that the removed node is not written to; the other 26 switches are
    // turned on one by one.
    for (const std::string& f : PIW::_all_info)
      if (f != "tHb") Settings()->SetNumericalNodeValue<int>("PatientInforSelect|" + f, 1);
    EXPECT_EQ(PatientInfoSelectNum(), 26);
    TabWindow w;
    ASSERT_EQ(PIW::_group_nr, 4);
    // The gap is counted on its own page: 8 + 7 + 8 + 3 = 26. No field moves up from page 3 to
    // fill page 2.
    EXPECT_EQ(std::vector<int>(PIW::_item_nr, PIW::_item_nr + 4), (std::vector<int>{8, 7, 8, 3}));
    EXPECT_EQ(PIW::FieldWidget("tHb"), nullptr);
    ASSERT_NE(Field("LiterFlow"), nullptr);
    EXPECT_EQ(Field("LiterFlow")->parent(), PIW::_group_list[1]);
    // LiterFlow keeps slot 1, the right column of the first row, although slot 0 beside it is
    // empty.
    EXPECT_TRUE(At(Field("LiterFlow")) == (Place{520, 105, 160, 40})) << At(Field("LiterFlow"));
  });
}

TEST_F(PatientTabTest, ModifyModeRowsAndTheStoredValues) {
  InChild([this] {
    Start(root_);
    Operator("op2");
    // Nine fields make two pages: eight on the first and IERatio alone on the second.
    Switch({"PatientID", "OperatorID", "SampleID", "Sex", "AnimalType", "Temperature", "FIO2", "RQ", "IERatio"});
    Settings()->SetCurOptIndex("Unit|Temperature", 1);  // shown in ℉
    // As the record store stages a stored row.
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"SampleID", "20250101007"}, {"PatientID", "Rex42"},  {"OperatorID", "op9"}, {"Sex", "Female"},
        {"AnimalType", "Horse"},     {"Temperature", "37.0"}, {"FIO2", "NUL"},       {"RQ", "0.85"},
        {"IERatio", "1"},            {"IERatio2", "2"}};
    // The values must be staged before the window is built, because the tab fills its fields from
    // them during construction.
    for (const auto& kv : stored) Staging()->SetStringNodeValue("PatientInforDB|" + kv.first + "|Result", kv.second);
    TabWindow w(true);
    ASSERT_EQ(PIW::_group_nr, 2);
    // In change mode the rows are 65 apart: 105, 170, 235, 300. OperatorID shares the first row
    // with PatientID, so it has the same y.
    for (const auto& fy : std::vector<std::pair<const char*, int>>{
             {"PatientID", 105}, {"SampleID", 170}, {"AnimalType", 235}, {"FIO2", 300}, {"OperatorID", 105}})
      EXPECT_EQ(Field(fy.first)->y(), fy.second) << fy.first;
    EXPECT_FALSE(Field("SampleID")->active());
    EXPECT_FALSE(After("SampleID", 2)->visible()) << "no sample ID scan for a stored record";
    EXPECT_TRUE(After("PatientID", 2)->visible());
    EXPECT_EQ(Text("SampleID"), "20250101007");
    EXPECT_EQ(Text("PatientID"), "Rex42");
    EXPECT_EQ(Text("OperatorID"), "op9") << "the stored operator";
    // The stage holds the default unit and the field the chosen one: 37.0 * 9 / 5 + 32 = 98.6.
    EXPECT_EQ(Text("Temperature"), "98.6");
    // "NUL" is the staged mark for no value and must show as an empty field, not as text.
    EXPECT_EQ(Text("FIO2"), "");
    EXPECT_EQ(Text("RQ"), "0.85");
    EXPECT_EQ(Field<widget::MwComboList>("Sex")->get_string(), "Female");
    EXPECT_EQ(Field<widget::MwComboList>("AnimalType")->get_string(), "Horse");
    EXPECT_EQ(Text("IERatio"), "1");
    EXPECT_EQ(dynamic_cast<widget::MwInput*>(After("IERatio", 1))->value(), std::string("2"));
    quvo_test::SaveScreenshot("patient_tab_modify");
  });
  // Input mode rows are 55 apart.
  InChild([this] {
    Start(root_);
    Operator("op2");
    Switch({"*"});
    TabWindow w;
    EXPECT_EQ(Field("PatientID")->y(), 105);
    EXPECT_EQ(Field("SampleID")->y(), 160);
    EXPECT_EQ(Field("AnimalType")->y(), 215);
    EXPECT_EQ(Field("FIO2")->y(), 270);
  });
}

TEST_F(PatientTabTest, ResetStagesTheDefaultsOnce) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    // A stored 001 makes the next default 002, so the checks below can tell a computed ID from a
    // fixed first one.
    StoreSampleID("20250610001");
    Switch({"PatientID", "Sex", "IERatio", "Temperature"});
    // RQ is not switched on here, so this leftover value must be replaced by "NUL" and locked;
    // otherwise the previous sample's value would go into the new one.
    Staging()->SetStringNodeValue("PatientInforDB|RQ|Result", "0.9");
    TabWindow w;
    EXPECT_EQ(PIW::_m_strDefaultSampleID, "20250610002");
    EXPECT_EQ(Result("SampleID"), "20250610002");
    // SampleID, OperatorID and DateOfBirth are not among the switches set above, yet the reset
    // leaves them unlocked, unlike RQ.
    EXPECT_EQ(Lock("SampleID"), "0");
    EXPECT_EQ(Result("OperatorID"), "op1");
    EXPECT_EQ(Lock("OperatorID"), "0");
    EXPECT_EQ(Lock("DateOfBirth"), "0");
    EXPECT_EQ(Result("RQ"), "NUL");
    EXPECT_EQ(Lock("RQ"), "1");
    EXPECT_EQ(Result("BiLevelPressure2"), "NUL");
    EXPECT_EQ(Lock("BiLevelPressure2"), "1");
    for (const char* f : {"PatientID", "Sex", "IERatio", "IERatio2", "Temperature"}) EXPECT_EQ(Lock(f), "0") << f;
    // The reset itself is on disk (the field locks follow at the next save).
    const std::string onDisk = root_.Read("/home/quvo/data/TempData.xml");
    EXPECT_NE(onDisk.find("20250610002"), std::string::npos);
  });
}

TEST_F(PatientTabTest, SaveStagesEveryShownField) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    Switch({"PatientID", "OperatorID", "SampleID", "Sex", "AnimalType", "Temperature", "tHb", "IERatio",
            "BiLevelPressure", "DateOfBirth"});
    Settings()->SetCurOptIndex("Unit|Temperature", 1);
    Settings()->SaveFile();
    TabWindow w;
    widget::MwComboList* sex = Field<widget::MwComboList>("Sex");
    ASSERT_NE(sex, nullptr);
    ASSERT_EQ(sex->size(), 4);
    // Item 0 stands for "NUL". Sex is left on it throughout, so the save has to turn the empty
    // item back into "NUL".
    EXPECT_EQ(sex->get_string(0), "") << "the NUL option shows an empty item";
    EXPECT_EQ(sex->get_string(1), "Male");
    Field<widget::MwComboList>("AnimalType")->set_index(1);  // Cat
    Field<widget::MwInput>("PatientID")->value("A1");
    Field<widget::MwInput>("SampleID")->value("");
    // Typed in the chosen unit and converted back on saving: (98.6 - 32) * 5 / 9 = 37.0.
    Field<widget::MwInput>("Temperature")->value("98.6");
    Field<widget::MwInput>("tHb")->value("");
    // A two-part value counts only when both parts are filled. The typed 1 is dropped and both
    // parts are staged as "NUL", whereas BiLevelPressure below has 12 and 5 and keeps both.
    Field<widget::MwInput>("IERatio")->value("1");  // second part left empty
    Field<widget::MwInput>("BiLevelPressure")->value("12");
    dynamic_cast<widget::MwInput*>(After("BiLevelPressure", 1))->value("5");
    Field<widget::MwInput>("DateOfBirth")->value("20200229");
    w.tab->SaveInfo();
    EXPECT_EQ(Result("Sex"), "NUL");
    EXPECT_EQ(Result("AnimalType"), "Cat");
    EXPECT_EQ(Result("PatientID"), "A1");
    EXPECT_EQ(Result("OperatorID"), "op1");
    EXPECT_EQ(Result("SampleID"), "20250610001") << "an empty sample ID keeps the default";
    EXPECT_EQ(Result("Temperature"), "37.0") << "staged in the default unit";
    EXPECT_EQ(Result("tHb"), "NUL");
    EXPECT_EQ(Result("IERatio"), "NUL");
    EXPECT_EQ(Result("IERatio2"), "NUL");
    EXPECT_EQ(Result("BiLevelPressure"), "12");
    EXPECT_EQ(Result("BiLevelPressure2"), "5");
    EXPECT_EQ(Result("DateOfBirth"), "20200229");
    EXPECT_NE(root_.Read("/home/quvo/data/TempData.xml").find("20200229"), std::string::npos);
    // The animal chosen is the settings' current animal, on disk.
    const std::string setup = root_.Read("/home/quvo/data/SysSetup.xml");
    // Cat is index 1 of the animal list, so the save writes that index as the current option.
    EXPECT_NE(setup.find("<AnimalTypeValue CurrentOption=\"1\">"), std::string::npos);
  });
}

// A list shows its first option when the tab is built; for a new sample that
// option is what is staged, so a run nobody confirms goes out with what the
// form showed (the factory animal list starts with Dog, not "NUL"). A change
// keeps the stored value until it is saved; the demonstration stages nothing.
TEST_F(PatientTabTest, ListsStageTheOptionTheyShow) {
  // Each row stages a value that differs from the list's first option, so overwriting and keeping
  // give different results. In the first row the staged Cat becomes Dog and the staged Male
  // becomes "NUL"; in the third the form shows Dog while Horse stays staged.
  struct Case {
    const char* what;
    const char* user;
    bool modify;
    const char* animal;  // staged before the tab is built
    const char* shown;   // the animal list's item
    const char* staged;  // the animal staged once it is built
    const char* sex;
  } cases[] = {
      {"new sample", "op1", false, "Cat", "Dog", "Dog", "NUL"},
      {"change of a stored Cat", "op1", true, "Cat", "Cat", "Cat", "Male"},
      {"demonstration", "demo", false, "Horse", "Dog", "Horse", "Male"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InChild([this, &c] {
      Start(root_);
      Operator(c.user);
      Switch({"Sex", "AnimalType", "Temperature"});
      // Staged before the tab is built, since building it is the step that either replaces or
      // keeps these values.
      Staging()->SetStringNodeValue("PatientInforDB|AnimalType|Result", c.animal);
      Staging()->SetStringNodeValue("PatientInforDB|Sex|Result", "Male");
      TabWindow w(c.modify);
      widget::MwComboList* animal = Field<widget::MwComboList>("AnimalType");
      ASSERT_NE(animal, nullptr);
      EXPECT_EQ(animal->get_string(animal->get_index()), c.shown);
      EXPECT_EQ(Result("AnimalType"), c.staged);
      EXPECT_EQ(Result("Sex"), c.sex);
    });
  }
}

TEST_F(PatientTabTest, DemoOperatorGetsNoScanAndNothingStaged) {
  InChild([this] {
    Start(root_);
    Operator("demo");
    // For an ordinary operator this stored ID would move the default on to 002; the demonstration
    // must still show 001.
    StoreSampleID("20250610001");
    Staging()->SetStringNodeValue("PatientInforDB|PatientID|Result", "kept");
    Staging()->SetStringNodeValue("PatientInforDB|RQ|Result", "0.7");
    Switch({"*"});
    quvo_test::MessageRecorder rec{228};
    TabWindow w;
    EXPECT_EQ(Text("SampleID"), "20250610001") << "today and 001, stored or not";
    EXPECT_EQ(Result("PatientID"), "kept");
    EXPECT_EQ(Result("RQ"), "0.7");
    EXPECT_EQ(Result("SampleID"), Staged("PatientInforDB|SampleID|Result"));
    for (const char* f : {"PatientID", "SampleID", "DateOfBirth"}) EXPECT_FALSE(After(f, 2)->visible()) << f;
    // The scan buttons are hidden for this operator, so the callbacks are called directly to check
    // what they post.
    PIW::_ScanPatientID(nullptr, nullptr);
    PIW::_ScanSampleIDCB(nullptr, nullptr);
    EXPECT_TRUE(quvo_test::WaitFor([&] { return rec.Count() >= 1; }, 2000));
    // The condition is never true, so this simply waits 200 ms. A second, unwanted 228 would
    // arrive in that time and show up in the joined text below.
    quvo_test::WaitFor([] { return false; }, 200);
    EXPECT_EQ(rec.Joined(), "228{01 09}") << "no patient-ID scan for the demonstration";
  });
}

TEST_F(PatientTabTest, PatientScreenHoldsTheTabAsSecondChild) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    Switch({"PatientID", "Sex"});
    // The callback is registered under its name before the screen is loaded, because loading is
    // what puts the tab into the window.
    widget::WidgetCallBack::add_xml_widget_cb("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    widget::RegisterValueElements();
    std::unique_ptr<widget::Application> app(new widget::Application());
    ASSERT_TRUE(app->load("/home/quvo/etc/GUIxml/Sample/InputPatientInfo.xml"));
    Fl_Window* win = window::win;
    ASSERT_NE(win, nullptr);
    ASSERT_GE(win->children(), 4);
    PIW* tab = dynamic_cast<PIW*>(win->child(1));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab, PatientInfoEdit::_m_pWidget);
    EXPECT_TRUE(At(tab) == (Place{20, 50, 760, 320})) << At(tab);
    EXPECT_NE(dynamic_cast<Fl_Box*>(win->child(win->children() - 1)), nullptr) << "the stage text is last";
    // Two switched-on fields fit on one page, so the tab has a single child.
    EXPECT_EQ(tab->children(), 1);
    win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("patient_screen");
    // As the screen switcher: the element tree first, then the window.
    app.reset();
    // Deleting an FLTK window deletes its children, the tab among them. The global pointer is
    // cleared next so it does not dangle, and the tab's own static pointer must have become null
    // by itself.
    delete win;
    window::win = nullptr;
    EXPECT_EQ(PatientInfoEdit::_m_pWidget, nullptr);
  });
}

TEST_F(PatientTabTest, NoFieldAskedStillStagesTheDefaults) {
  InChild([this] {
    Start(root_);
    Operator("op3");
    Switch({});
    EXPECT_EQ(PatientInfoSelectNum(), 0);
    // As the sample workflow does when no field is switched on.
    PIW* tab = new PIW(0, 0, 0, 0);
    // An FLTK group makes itself the current group when constructed. Without end(), widgets
    // created later would be added to this tab, which is deleted shortly after.
    tab->end();
    tab->ResetInfo();
    // The tab is deleted before the checks, so what they read is the staged data and not the state
    // of a widget.
    delete tab;
    EXPECT_EQ(Result("OperatorID"), "op3");
    EXPECT_EQ(Result("SampleID"), "20250610001");
    EXPECT_EQ(Result("Temperature"), "NUL");
    EXPECT_EQ(Lock("Temperature"), "1");
    EXPECT_NE(root_.Read("/home/quvo/data/TempData.xml").find("<Result>op3</Result>"), std::string::npos)
        << "saved once at the end";
  });
}

TEST_F(PatientTabTest, ModifyCallbackBuildsTheTabForAStoredRecord) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    Switch({"PatientID", "SampleID"});
    Staging()->SetStringNodeValue("PatientInforDB|PatientID|Result", "Bella");
    Staging()->SetStringNodeValue("PatientInforDB|SampleID|Result", "20240101003");
    // Constructing the window makes it the current group, so the tab that the callback creates
    // becomes its child without being passed a parent.
    Fl_Double_Window win(0, 0, 800, 430);
    PatientInfoEdit::ModifyPatientInfo(nullptr, nullptr);
    win.end();
    ASSERT_NE(PatientInfoEdit::_m_pWidget, nullptr);
    EXPECT_EQ(PatientInfoEdit::_m_pWidget->parent(), &win);
    EXPECT_EQ(Text("PatientID"), "Bella");
    EXPECT_EQ(Text("SampleID"), "20240101003");
    // Switched-off fields leave no gap: SampleID, third when everything is on, takes slot 1 right
    // after PatientID. Only a switch missing from the settings leaves an empty slot.
    EXPECT_EQ(Field("SampleID")->x(), 520);
    EXPECT_FALSE(Field("SampleID")->active());
    EXPECT_EQ(Fl_Group::current(), nullptr) << "the tab's group is closed";
  });
}

TEST(PatientFields, ListFieldsAndTheSwitchCount) {
  for (const char* f : {"Sex", "SampleType", "HbType", "PunctureSite", "Bypass", "O2Mode", "VentMode", "AnimalType"})
    EXPECT_EQ(IsListBoxPatientInfo(f), 1) << f;
  // Names must match exactly: a different case, a trailing space or an empty name gives 0.
  for (const char* f : {"sex", "PatientID", "Temperature", "", "AnimalType "}) EXPECT_EQ(IsListBoxPatientInfo(f), 0) << f;
}

}  // namespace
