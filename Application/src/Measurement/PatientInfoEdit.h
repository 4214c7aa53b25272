// Patient information entry.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

class PatientInfoEdit {
 public:
  static void InputPatientInfo(Fl_Widget* widget, void* data);
};
