// Patient information entry: the screen callback that builds the patient tab
// on the patient screen (input mode) and its twin for a stored record (modify
// mode). A holder of static callbacks; the screens reach them by name.
#pragma once

class Fl_Widget;

namespace widget {
class PatientInfoWidget;
}

class PatientInfoEdit {
 public:
  PatientInfoEdit();
  ~PatientInfoEdit();

  // "InputPatientInfo": run while the patient screen is built, so the tab
  // becomes a child of the group being built.
  static void InputPatientInfo(Fl_Widget* widget, void* data);
  static void ModifyPatientInfo(Fl_Widget* widget, void* data);
  static void _InfoTabCB(Fl_Widget* widget, void* data);

  // The tab built last by these callbacks; owned by its screen's window, and
  // cleared by the tab itself when it goes.
  static widget::PatientInfoWidget* _m_pWidget;
};
