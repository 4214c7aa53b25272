#include "SysPasswordDialog.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <cctype>
#include <string>

#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "LogInUI.h"
#include "LoginSecrets.h"
#include "MwSecretInput.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"

namespace database {

namespace {

const char kPasswordKey[] = "Security|Login|SysPassword";

std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }

bool SixDigits(const std::string& s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Overwrites a typed secret before the field lets it go.
void Wipe(widget::MwSecretInput* field) {
  if (field == nullptr) return;
  std::string blank(static_cast<std::size_t>(field->size()), ' ');
  field->value(blank.c_str());
  field->value("");
}

}  // namespace

SysPasswordDialog::SysPasswordDialog() : PopUpWindow(150, 60, 500, 330) {
  color(0xF3F3F300);
  Fl_Box* title = new Fl_Box(0, 10, 500, 40);
  title->copy_label(Tr("ChangeSysPassword").c_str());
  title->labelsize(24);
  struct Row {
    const char* id;
    widget::MwSecretInput** field;
  } rows[] = {{"OldPassword", &_old}, {"NewPassword", &_new}, {"NewPasswordAgain", &_again}};
  int y = 70;
  for (const Row& r : rows) {
    Fl_Box* label = new Fl_Box(20, y, 200, 45);
    label->copy_label(Tr(r.id).c_str());
    label->labelsize(18);
    label->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
    *r.field = new widget::MwSecretInput(230, y, 240, 45);
    (*r.field)->textsize(20);
    y += 60;
  }
  _ok = new Fl_Button(70, 260, 160, 50);
  _ok->copy_label(Tr("OK").c_str());
  _ok->labelsize(20);
  _ok->callback(_OkCB, this);
  _cancel = new Fl_Button(270, 260, 160, 50);
  _cancel->copy_label(Tr("Cancel").c_str());
  _cancel->labelsize(20);
  _cancel->callback(_CancelCB, this);
  end();
  set_modal();
}

SysPasswordDialog::~SysPasswordDialog() {
  Wipe(_old);
  Wipe(_new);
  Wipe(_again);
}

void SysPasswordDialog::_OkCB(Fl_Widget*, void* self) {
  auto* d = static_cast<SysPasswordDialog*>(self);
  d->_accepted = true;
  d->_done = true;
}

void SysPasswordDialog::_CancelCB(Fl_Widget*, void* self) {
  auto* d = static_cast<SysPasswordDialog*>(self);
  d->_accepted = false;
  d->_done = true;
}

SysPasswordDialog::Result SysPasswordDialog::Change(const std::string& old_password,
                                                    const std::string& new_password,
                                                    const std::string& again) {
  if (widget::LogInUI::loginlevel != 2) return kRefused;
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  std::string stored;
  if (!setup->GetStringNodeValue(kPasswordKey, stored) || stored.empty() ||
      !LoginSecrets::ConstantTimeEqual(stored, old_password)) {
    return kWrongOld;
  }
  if (!LoginSecrets::ConstantTimeEqual(new_password, again)) return kMismatch;
  if (!SixDigits(new_password)) return kInvalid;
  setup->LockedSave(true);
  const bool set = setup->SetStringNodeValue(kPasswordKey, new_password);
  setup->LockedSave(false);
  if (!set || !setup->SaveFile()) return kInvalid;
  return kChanged;
}

const char* SysPasswordDialog::TextOf(Result r) {
  switch (r) {
    case kChanged: return "ChangeSysPasswordOK";
    case kRefused: return "AccessReject";
    case kWrongOld: return "OldPasswordWrong";
    case kMismatch: return "NewPasswordMismatch";
    case kInvalid: return "SysPasswordInvalid";
    case kCancelled: break;
  }
  return "";
}

SysPasswordDialog::Result SysPasswordDialog::Run() {
  Result r = kCancelled;
  if (widget::LogInUI::loginlevel != 2) {
    r = kRefused;
  } else {
    SysPasswordDialog dialog;
    dialog._popup();
    if (dialog._accepted) r = Change(dialog._old->value(), dialog._new->value(), dialog._again->value());
  }
  if (r == kCancelled) return r;
  WarningWidget box(Tr(TextOf(r)), "", Tr("OK"), r == kChanged ? WarningWidget::kSuccess : WarningWidget::kWarn);
  return r;
}

}  // namespace database
