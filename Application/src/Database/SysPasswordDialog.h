// The system-password change dialog of "admin": the old password, the new one
// and the new one again, each masked, with OK and Cancel. The screens bind it
// by name, so it checks the log-in level (administrator) itself, and compares
// the old password in constant time before anything is written. It stays open
// after a refusal with the offending fields emptied.
#pragma once

#include <string>

#include "PopUpWindow.h"

class Fl_Button;
class Fl_Widget;

namespace widget {
class MwSecretInput;
class QuvoMwBrowser;
}  // namespace widget

namespace database {

class SysPasswordDialog : public PopUpWindow {
 public:
  // kNotStored: the settings file did not take the new password; the old one
  // stays in force.
  enum Result { kChanged = 0, kRefused, kWrongOld, kInvalid, kMismatch, kCancelled, kNotStored };

  SysPasswordDialog();
  ~SysPasswordDialog() override;

  // Opens the dialog at level 2 (else "AccessReject") and runs it until the
  // password was changed or Cancel; list, when given, then shows the
  // administrator line.
  static Result Run(widget::QuvoMwBrowser* list = nullptr);
  // The change itself: the level, the old password against the stored one,
  // the new one valid and repeated. Only kChanged writes, saves
  // "Security|Login|SysPassword" and sets the log-in's current password.
  static Result Change(const std::string& old_password, const std::string& new_password,
                       const std::string& again);
  // The box text of an outcome ("" for a cancel).
  static const char* TextOf(Result result);

  widget::MwSecretInput* old_field() const { return _old; }
  widget::MwSecretInput* new_field() const { return _new; }
  widget::MwSecretInput* again_field() const { return _again; }
  Fl_Button* ok_button() const { return _ok; }
  Fl_Button* cancel_button() const { return _cancel; }

 private:
  friend class SecurityDatabase;

  widget::MwSecretInput* _old = nullptr;
  widget::MwSecretInput* _new = nullptr;
  widget::MwSecretInput* _again = nullptr;
  Fl_Button* _ok = nullptr;
  Fl_Button* _cancel = nullptr;
  widget::QuvoMwBrowser* _list = nullptr;
  Result _result = kCancelled;
};

}  // namespace database
