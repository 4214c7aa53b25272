#include "BoxHook.h"

#include <FL/Fl.H>
#include <FL/x.H>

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
  int answer = self->default_;
  if (!self->queued_.empty()) {
    answer = self->queued_.front();
    self->queued_.pop_front();
  }
  return answer;
}

}  // namespace quvo_test
