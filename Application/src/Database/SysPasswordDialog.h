// The system-password change dialog: the old password, the new one and the
// new one again, each masked, with OK and Cancel. The screens bind it directly
// by name, so it checks the log-in level (administrator) and the old password
// itself before anything is written.
#pragma once

#include <string>

#include "PopUpWindow.h"

class Fl_Button;
class Fl_Widget;

namespace widget {
class MwSecretInput;
}

namespace database {

class SysPasswordDialog : public PopUpWindow {
 public:
  enum Result { kChanged = 0, kRefused, kWrongOld, kMismatch, kInvalid, kCancelled };

  SysPasswordDialog();
  ~SysPasswordDialog() override;

  // Opens the dialog when the level allows it and carries out the change on
  // OK; the outcome is told in a message box.
  static Result Run();
  // The change itself, without the dialog: the level, the old password against
  // the stored one, the two new entries equal and of six decimal digits; the
  // new password is written and saved only when all hold.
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
  static void _OkCB(Fl_Widget*, void* self);
  static void _CancelCB(Fl_Widget*, void* self);

  widget::MwSecretInput* _old = nullptr;
  widget::MwSecretInput* _new = nullptr;
  widget::MwSecretInput* _again = nullptr;
  Fl_Button* _ok = nullptr;
  Fl_Button* _cancel = nullptr;
  bool _accepted = false;
};

}  // namespace database
