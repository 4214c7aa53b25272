// The hooks start-up hands the layers below it: each lower call reaches what
// it reached before the layers were split, and only once they are registered.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <string>

#include "CYozMessageCenter.h"
#include "DataAbstract.h"
#include "DiagnoseFunction.h"
#include "InChild.h"
#include "SampleFunction.h"
#include "StartupHooks.h"
#include "StatusUI.h"
#include "TempRoot.h"

namespace {

using quvo_test::InChild;

class StartupHooksTest : public quvo_test::RootTest {};

// The record screens' home button and the status bar's grab button.
TEST_F(StartupHooksTest, LowerCallsReachTheHigherLayersOnceRegistered) {
  InChild([] {
    YOZ::YozInit("");
    Fl_Box button(0, 0, 10, 10);
    Fl_Window holder(0, 0, 100, 100);
    widget::StatusUI::grabscreen = new Fl_Button(0, 0, 10, 10);
    holder.end();
    widget::StatusUI::grabscreen->hide();

    // Unregistered: the home button leaves the sample type, the grab button stays.
    function::SampleFunction::_m_cBloodType = 4;
    database::DataAbstract::statistic_home_cb(&button, new Fl_Window(0, 0, 10, 10));
    EXPECT_EQ(function::SampleFunction::_m_cBloodType, 4);
    function::DiagnoseFunction::ShowGrabButton(true);
    EXPECT_FALSE(widget::StatusUI::grabscreen->visible());

    RegisterStartupHooks();
    database::DataAbstract::statistic_home_cb(&button, new Fl_Window(0, 0, 10, 10));
    EXPECT_EQ(function::SampleFunction::_m_cBloodType, 1);
    function::DiagnoseFunction::ShowGrabButton(true);
    EXPECT_TRUE(widget::StatusUI::grabscreen->visible());
    function::DiagnoseFunction::ShowGrabButton(false);
    EXPECT_FALSE(widget::StatusUI::grabscreen->visible());
    YOZ::CYozMessageCenter::DispatchPending();
  });
}

}  // namespace
