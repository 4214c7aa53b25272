// Answers the program's modal message boxes in tests: every box is recorded
// (text, buttons, kind, icon) while it is on screen and then OK or Exit is
// pressed, so refusal and confirmation paths run without a person.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "WarningWidget.h"

namespace quvo_test {

class BoxHook {
 public:
  enum Answer { kExit = 0, kOk = 1, kLeave = -1 };
  using Record = WarningWidget::BoxRecord;

  // Installs itself; until told otherwise every box is answered with OK.
  BoxHook();
  ~BoxHook();
  BoxHook(const BoxHook&) = delete;
  BoxHook& operator=(const BoxHook&) = delete;

  // Answers for the next boxes, in order; afterwards the default answer.
  void Queue(std::vector<int> answers);
  void Default(int answer) { default_ = answer; }
  // Saves a screenshot of each box before answering it: <prefix>_<n>.
  void ScreenshotEach(const std::string& prefix) { shotPrefix_ = prefix; }
  // Runs f while each box is up, before it is answered: what the box's own
  // loop meets meanwhile (a card scanned, a board report). A box f brings
  // runs it too.
  void WhileUp(std::function<void(const Record&)> f) { whileUp_ = std::move(f); }

  const std::vector<Record>& boxes() const { return boxes_; }
  const std::vector<std::string>& shots() const { return shots_; }
  void Clear() { boxes_.clear(); shots_.clear(); }

 private:
  static int Answer(const Record& box, void* self);

  std::vector<Record> boxes_;
  std::vector<std::string> shots_;
  std::deque<int> queued_;
  int default_ = kOk;
  std::string shotPrefix_;
  std::function<void(const Record&)> whileUp_;
};

}  // namespace quvo_test
