// The calibration-verification and liquid-QC runs on the GUI side: the QC
// menu, the start checks and their boxes, the one-shot barcode gate, the
// instrument-state answer, the stage table with its refusals and the screens
// of both twins. Each case runs in a child on a fresh root, in real windows,
// with boxes answered by the hook.
#include "PatientTabFixture.h"

#include <FL/Fl_Box.H>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CalverFunction.h"
#include "ExterSimulatorFunction.h"
#include "LiquidFunction.h"
#include "ProficiencyFunction.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "XmlUI.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using CV = function::CalverFunction;
using LQ = function::LiquidFunction;

std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }

// The widget of a window whose label is the given text.
Fl_Widget* Labelled(Fl_Group* g, const std::string& label, int nth = 0) {
  if (g == nullptr) return nullptr;
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() != nullptr && label == w->label() && nth-- == 0) return w;
  }
  return nullptr;
}

class QcRunTest : public ::testing::Test {
 protected:
  QcRunTest() : root_(true) {}
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
};

TEST_F(QcRunTest, MenuOffersTheSixRunsAndReturns) {
  InChild([this] {
    Start(root_);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    CSystemInit::_LogInUICBRegister();
    CSystemInit::_FunctionUICBRegister();
    ASSERT_TRUE(UIManager::load_new_ui("/home/quvo/etc/GUIxml/QC/QC.xml"));
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("qc_menu");
    using Cb = widget::WidgetCallBack::Callback;
    struct Entry {
      const char* label;
      int nth;
      Cb cb;
    };
    const std::vector<Entry> entries = {
        {"QCMenuBG", 0, CV::CalverBGEnterCB},
        {"QCMenuHct", 0, CV::CalverHctEnterCB},
        {"QCMenuBG", 1, LQ::LiquidBGEnterCB},
        {"QCMenuHct", 1, LQ::LiquidHctEnterCB},
        {"ProficiencyReport", 0, function::ProficiencyFunction::ProficiencyEnterCB},
        {"ExterSimulatorReport", 0, function::ExterSimulatorFunction::SimulatorEnterCB},
        {"ReturnHome", 0, XmlUI::home_up},
    };
    for (const Entry& e : entries) {
      Fl_Widget* w = Labelled(window::win, Tr(e.label), e.nth);
      ASSERT_NE(w, nullptr) << e.label << " " << e.nth;
      EXPECT_EQ(reinterpret_cast<void*>(w->callback()), reinterpret_cast<void*>(e.cb)) << e.label << " " << e.nth;
    }
    // The two columns of runs stand under their headings.
    Fl_Widget* calver = Labelled(window::win, Tr("CalverReport"));
    Fl_Widget* liquid = Labelled(window::win, Tr("LiquidReport"));
    ASSERT_NE(calver, nullptr);
    ASSERT_NE(liquid, nullptr);
    EXPECT_LT(calver->x(), Labelled(window::win, Tr("QCMenuBG"), 0)->x() + 1);
    EXPECT_LT(liquid->x(), Labelled(window::win, Tr("QCMenuBG"), 1)->x() + 1);
    EXPECT_LT(Labelled(window::win, Tr("QCMenuBG"), 0)->x() + 200, Labelled(window::win, Tr("QCMenuBG"), 1)->x());
  });
}

}  // namespace
