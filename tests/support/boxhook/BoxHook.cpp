#include "BoxHook.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include "CLanguageManager.h"

#include "Screenshot.h"

namespace quvo_test {

BoxHook::BoxHook() { WarningWidget::SetAnswerHook(&BoxHook::Answer, this); }

BoxHook::~BoxHook() { WarningWidget::SetAnswerHook(nullptr, nullptr); }

void BoxHook::Queue(std::vector<int> answers) {
  for (int a : answers) queued_.push_back(a);
}

int BoxHook::Answer(const Record& box, void* data) {
  auto* self = static_cast<BoxHook*>(data);
  self->boxes_.push_back(box);
  // Every two-button question keeps OK on its OK button and Cancel on its
  // exit button, so an operator's habit never presses the other answer.
  if (box.hasExit) {
    const std::string ok = YOZ::CLanguageManager::GetStringByID("OK");
    const std::string cancel = YOZ::CLanguageManager::GetStringByID("Cancel");
    if (!ok.empty() && !cancel.empty() && ok != cancel && (box.exitText == ok || box.okText == cancel))
      ADD_FAILURE() << "\"" << box.text << "\": OK and Cancel swapped (exit \"" << box.exitText << "\", OK \""
                    << box.okText << "\")";
  }
  if (!self->shotPrefix_.empty()) {
    // The box is up; let it paint before the picture is taken.
    for (int i = 0; i < 5; ++i) {
      Fl::flush();
      if (fl_display) XSync(fl_display, False);
      Fl::check();
    }
    self->shots_.push_back(
        SaveScreenshot(self->shotPrefix_ + "_" + std::to_string(self->boxes_.size())));
  }
  if (self->whileUp_) self->whileUp_(box);
  int answer = self->default_;
  if (!self->queued_.empty()) {
    answer = self->queued_.front();
    self->queued_.pop_front();
  }
  return answer;
}

}  // namespace quvo_test
