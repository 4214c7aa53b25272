// The message boxes the service screen's maintenance and update functions
// share. GUI thread only.
#pragma once

#include <string>

#include "CLanguageManager.h"
#include "WarningWidget.h"
#include "YozShortcuts.h"

namespace function::diagnose_dialogs {

using YOZ::shortcuts::Tr;

inline void Box(const std::string& id, int kind) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

// Question with Cancel and OK; true on OK. repaint gives the box its wait
// after the press.
inline bool Ask(const std::string& id, bool repaint) {
  if (repaint) {
    WarningWidget box(Tr(id), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion, 1);
    return box.value() == 1;
  }
  WarningWidget box(Tr(id), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion);
  return box.value() == 1;
}

}  // namespace function::diagnose_dialogs
