/*
 * Each builder creates a patient tab, has it lay out its fields and leaves it in the class-wide
 * pointer. The end() that follows makes the tab's parent the current group, which also closes the
 * last page the build left open.
 */
#include "PatientInfoEdit.h"

#include "PatientInfoWidget.h"

widget::PatientInfoWidget* PatientInfoEdit::_m_pWidget = nullptr;

PatientInfoEdit::PatientInfoEdit() { _m_pWidget = nullptr; }

PatientInfoEdit::~PatientInfoEdit() {
  delete _m_pWidget;
  _m_pWidget = nullptr;
}

void PatientInfoEdit::InputPatientInfo(Fl_Widget*, void*) {
  _m_pWidget = new widget::PatientInfoWidget(20, 50, 760, 320);
  _m_pWidget->InputPatientInfo();
  _m_pWidget->end();
  _m_pWidget->callback(_InfoTabCB, nullptr);
}

void PatientInfoEdit::ModifyPatientInfo(Fl_Widget*, void*) {
  _m_pWidget = new widget::PatientInfoWidget(20, 50, 760, 320);
  _m_pWidget->ModifyPatientInfo();
  _m_pWidget->end();
  _m_pWidget->callback(_InfoTabCB, nullptr);
}

// Page changes need no action.
void PatientInfoEdit::_InfoTabCB(Fl_Widget*, void*) {}
