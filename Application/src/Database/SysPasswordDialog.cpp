/*
 * Changes the stored system password, from the typed fields to the settings document. Run opens
 * the window and waits until a callback sets _done. change_sys_pwd hands the field texts to
 * Change, which does the checks and the write, while quit_change_sys ends without one. Wrong
 * entries keep the window open; the other outcomes end the loop and reach Run through _result. The
 * static field pointers in SecurityDatabase are set by the constructor and cleared by the
 * destructor, so they serve only while a dialog lives.
 */
#include "SysPasswordDialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

#include <string>

#include "LogInSession.h"
#include "LoginSecrets.h"
#include "MwSecretInput.h"
#include "QuvoMwBrowser.h"
#include "SecurityDatabase.h"
#include "SecurityDialogLayout.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"

namespace database {

using account_dialog::Tr;

namespace {

const char kPasswordKey[] = "Security|Login|SysPassword";

std::string FieldText(Fl_Input* field) { return field != nullptr && field->value() != nullptr ? field->value() : ""; }

// The label carries the field's check message, so a null or empty label means that no complaint is
// showing.
bool HasMessage(Fl_Widget* field) {
  return field != nullptr && field->label() != nullptr && field->label()[0] != '\0';
}

// Overwrites a typed secret before the field lets it go, and clears its
// message.
void Empty(widget::MwSecretInput* field) {
  if (field == nullptr) return;
  std::string blank(static_cast<std::size_t>(field->size()), ' ');
  field->value(blank.c_str());
  field->value("");
  field->copy_label("");
  field->redraw();
}

}  // namespace

SysPasswordDialog::SysPasswordDialog() : PopUpWindow(0, 0, 800, 430) {
  using namespace account_dialog;
  SecurityDatabase::syspassold = nullptr;
  SecurityDatabase::password = nullptr;
  SecurityDatabase::passwdagain = nullptr;
  Frame(this, "ChangeSysPassword");
  Caption(0, 220, "InputOldPassword");
  Caption(1, 220, "InputNewPassword");
  Caption(2, 220, "InputNewPasswordAgain");
  // Holds the addresses of the members, so the loop fills _old, _new and _again themselves. Row 2,
  // for example, gets y = 130 + 70 * 2 = 270, level with Caption(2).
  widget::MwSecretInput** fields[] = {&_old, &_new, &_again};
  Fl_Callback* checks[] = {SecurityDatabase::sysold_warn_cb, SecurityDatabase::password_warn_cb,
                           SecurityDatabase::passwdagain_warn_cb};
  for (int i = 0; i < 3; ++i) {
    *fields[i] = new widget::MwSecretInput(360, 130 + 70 * i, 230, 40);
    Field(*fields[i]);
    (*fields[i])->_changed_cb = checks[i];
  }
  _ok = Button(490, "ButtonOK", "/home/quvo/pics/ok.png");
  _ok->callback(SecurityDatabase::change_sys_pwd, this);
  _cancel = Button(620, "ButtonCancel", "/home/quvo/pics/cancel.png");
  _cancel->callback(SecurityDatabase::quit_change_sys, this);
  // Closes the group that the window's constructor opened; widgets made later would otherwise
  // become children of this dialog.
  end();
  // Not modal: it covers the screen above the status bar, and a modal window
  // would take the bar's taps too, leaving its help and power keys dead.
  SecurityDatabase::syspassold = _old;
  SecurityDatabase::password = _new;
  SecurityDatabase::passwdagain = _again;
}

// This body runs before the base class deletes the child fields, so they can still be emptied
// here. A static pointer is cleared only while it names this dialog's own field, because a later
// dialog may have put its field there.
SysPasswordDialog::~SysPasswordDialog() {
  Empty(_old);
  Empty(_new);
  Empty(_again);
  if (SecurityDatabase::syspassold == _old) SecurityDatabase::syspassold = nullptr;
  if (SecurityDatabase::password == _new) SecurityDatabase::password = nullptr;
  if (SecurityDatabase::passwdagain == _again) SecurityDatabase::passwdagain = nullptr;
}

SysPasswordDialog::Result SysPasswordDialog::Change(const std::string& old_password,
                                                    const std::string& new_password,
                                                    const std::string& again) {
  if (widget::LogInSession::loginlevel != 2) return kRefused;
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  std::string stored;
  // An empty stored password counts as unknown; otherwise it would compare equal to an empty
  // entry.
  const bool known = setup->GetStringNodeValue(kPasswordKey, stored) && !stored.empty();
  const bool old_ok = known && LoginSecrets::ConstantTimeEqual(stored, old_password);
  // Wiped before the result is looked at, so none of the returns below leaves the text in this
  // local.
  std::fill(stored.begin(), stored.end(), '\0');
  if (!old_ok) return kWrongOld;
  if (new_password.empty() || !SecurityDatabase::PasswordMessage(new_password).empty()) return kInvalid;
  if (!LoginSecrets::ConstantTimeEqual(new_password, again)) return kMismatch;
  // "Security|Login|Password" keeps the log-in's marker: typed passwords stay
  // out of the settings document.
  setup->LockedSave(true);
  const bool set = setup->SetStringNodeValue(kPasswordKey, new_password);
  setup->LockedSave(false);
  if (!set) return kInvalid;
  if (!setup->SaveOrRestore()) return kNotStored;
  // Set only after the save, so the session keeps its old password when the file was not written.
  widget::LogInSession::cur_pas = new_password;
  return kChanged;
}

// The three entry errors share one text, so the box does not tell which field was wrong.
const char* SysPasswordDialog::TextOf(Result r) {
  switch (r) {
    case kChanged: return "ChangePasswordOK";
    case kRefused: return "AccessReject";
    case kNotStored: return "PasswordNotChanged";
    case kWrongOld:
    case kMismatch:
    case kInvalid: return "ChangePasswordError";
    case kCancelled: break;
  }
  return "";
}

void SecurityDatabase::change_sys_pwd(Fl_Widget*, void* data) {
  auto* d = static_cast<SysPasswordDialog*>(data);
  // Nothing more once the dialog has its outcome.
  if (d == nullptr || d->_done) return;
  // A field showing its check message does not pass, whatever it holds.
  std::string fresh = FieldText(d->_new);
  // A marked new password goes to Change as an empty text, which gives kInvalid there once the
  // level and the old password have passed.
  const bool marked = HasMessage(d->_new);
  SysPasswordDialog::Result r =
      SysPasswordDialog::Change(FieldText(d->_old), marked ? std::string() : fresh, FieldText(d->_again));
  std::fill(fresh.begin(), fresh.end(), '\0');
  // These outcomes end the dialog without a box here; Run shows it after the window is gone.
  if (r == SysPasswordDialog::kRefused || r == SysPasswordDialog::kNotStored) {
    d->_result = r;
    d->_done = true;
    return;
  }
  if (r == SysPasswordDialog::kChanged) {
    if (d->_list != nullptr) {
      d->_list->clear();
      d->_list->add((std::string("@cadmin\t@c") + kMask + "\t").c_str());
    }
    d->_result = r;
    d->_done = true;
    return;
  }
  WarningWidget box(Tr("ChangePasswordError"), "", Tr("OK"), WarningWidget::kWarn);
  if (r == SysPasswordDialog::kWrongOld) Empty(d->_old);
  // After kWrongOld both the old field and a marked new field are emptied. A plain mismatch clears
  // only the repetition, so the new password need not be typed again.
  if (HasMessage(d->_new) || r == SysPasswordDialog::kInvalid) {
    Empty(d->_new);
  } else if (r == SysPasswordDialog::kMismatch) {
    Empty(d->_again);
  }
}

void SecurityDatabase::quit_change_sys(Fl_Widget*, void* data) {
  auto* d = static_cast<SysPasswordDialog*>(data);
  if (d == nullptr || d->_done) return;
  d->_result = SysPasswordDialog::kCancelled;
  d->_done = true;
}

SysPasswordDialog::Result SysPasswordDialog::Run(widget::QuvoMwBrowser* list) {
  Result r = kCancelled;
  if (widget::LogInSession::loginlevel != 2) {
    r = kRefused;
  } else {
    // On the heap and marked, as the other account windows: a log-out
    // closes it, and then there is no outcome to tell.
    auto* dialog = new SysPasswordDialog();
    dialog->_list = list;
    dialog->MarkPrivate();
    Fl_Widget_Tracker open(dialog);
    dialog->show();
    while (!open.deleted() && !dialog->_done) Fl::wait(0.1);
    // The window was deleted during the wait, so dialog must not be touched any more, not even to
    // read _result.
    if (open.deleted()) return kCancelled;
    r = dialog->_result;
    dialog->hide();
    delete dialog;
  }
  if (r == kCancelled) return r;
  WarningWidget box(Tr(TextOf(r)), "", Tr("OK"), r == kChanged ? WarningWidget::kSuccess : WarningWidget::kWarn);
  return r;
}

}  // namespace database
