// Modification of a stored sample's patient information from the record
// list: the panel in modification mode over the list, and the save that
// replaces the information row, rewrites the reports and logs the change.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_PNG_Image.H>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CQuvoImageTextButton.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "QuvoMwBrowser.h"
#include "QuvoPngLoad.h"
#include "QuvoWindow.h"
#include "SaveModeUI.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

namespace {

using YOZ::shortcuts::Tr;
using YOZ::shortcuts::DefaultFont;

// FLTK adds a new widget to the group that is open at the time, so this must be called between the
// window's creation and its end(). The label is copied because the text from Tr is gone after the
// statement.
widget::CQuvoImageTextButton* Button(int x, const char* label, const char* path, Fl_Callback* cb, void* data) {
  auto* b = new widget::CQuvoImageTextButton(x, 370, 130, 65);
  b->copy_label(Tr(label).c_str());
  b->labelsize(18);
  b->labelfont(DefaultFont());
  // The window is made at each opening; its pictures are the shared ones.
  b->image(widget::SharedPng(path));
  b->align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_TEXT_OVER_IMAGE | FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  b->LayoutText(60, 120);
  b->callback(cb, data);
  return b;
}

// Patient ID update, delete and insert of the information row as one
// transaction: true when all three held; else nothing changed.
bool ReplaceRecord(const std::string& accession, const std::string& patientID) {
  // Held until the function returns, so that the staged insert and the commit or rollback all
  // happen under the same lock.
  DataAbstract::ConnectionLock lock;
  if (!objDB.BeginTransaction()) return false;
  // The patient ID is stored in the measured row too, and export_item takes it from there;
  // changing only the information row would let the two reports disagree. An update that matches
  // no row still counts as success.
  bool ok = objDB.ExecSQL("UPDATE PatientMeasureDB SET PatientID = ?1 WHERE Accession = ?2",
                          {patientID, accession}) == SQLITE_OK;
  // The old row goes before the staged one comes in, so the accession does not have two rows, a
  // state export_insert_data refuses. After a failed step the remaining ones are skipped, and a
  // failed commit is rolled back too.
  ok = ok && objDB.ExecSQL("DELETE FROM PatientInforDB WHERE Accession = ?1", {accession}) == SQLITE_OK;
  ok = ok && DataAbstract::insert_staged("PatientInforDB") == SQLITE_OK;
  if (ok && objDB.CommitTransaction()) return true;
  objDB.RollbackTransaction();
  return false;
}

// Set once at start-up.
PatientDatDatabase::PatientPanel g_panel;

}  // namespace

void PatientDatDatabase::SetPatientPanel(const PatientPanel& panel) { g_panel = panel; }

void PatientDatDatabase::patientdat_modify_cb(Fl_Widget*, void* data) {
  const std::string accession = ListAccession(data);
  if (accession.empty()) return;
  if (g_panel.make == nullptr || g_panel.fields == nullptr) return;
  if (g_panel.fields() == 0) {
    WarningWidget box(Tr("NoPatientInfoSelect"), "", Tr("OK"), WarningWidget::kWarn);
    return;
  }
  patientinfor_set_tempdata(accession);

  const Fl_Color grey = fl_rgb_color(243, 243, 243);
  Fl_Group* current = Fl_Group::current();
  // With no group open, the new window becomes a top-level one instead of a child of whatever was
  // being built. The former group is put back after end().
  Fl_Group::current(nullptr);
  auto* window = new widget::QuvoWindow(0, 0, 800, 430);
  window->clear_border();
  window->color(grey);
  // The title must stay the first child and the panel the second, because patientinfor_modify_save
  // finds the panel as child 1.
  auto* title = new Fl_Box(120, 10, 560, 40);
  title->box(FL_FLAT_BOX);
  title->color(grey);
  title->labelsize(28);
  title->labelfont(DefaultFont());
  title->copy_label(Tr("PatientInforModify").c_str());
  Fl_Group* panel = g_panel.make(20, 50, 760, 320);
  panel->callback(SaveModeUI::empty_cb);
  // Closes the panel as the open group, so that the two buttons below become children of the
  // window and not of the panel.
  panel->end();
  Button(530, "ButtonOK", "/home/quvo/pics/ok.png", patientinfor_modify_save, window);
  Button(660, "ButtonCancel", "/home/quvo/pics/cancel.png", DataAbstract::statistic_up_cb, window);
  window->end();
  Fl_Group::current(current);
  window->set_modal();
  window->MarkPrivate();
  window->position(0, 0);
  window->show();
}

void PatientDatDatabase::patientinfor_modify_save(Fl_Widget* okButton, void* data) {
  if (okButton == nullptr || data == nullptr) return;
  auto* window = static_cast<widget::QuvoWindow*>(data);
  if (window->children() < 2) return;
  Fl_Widget* panel = window->child(1);
  if (g_panel.check == nullptr || g_panel.save == nullptr) return;
  // A refused check returns before anything is changed; the window stays open with the entries as
  // typed.
  if (g_panel.check(panel) != 0) return;

  auto* wait = new WaitingWidget(Tr("WaitDBModify"));
  // The database work below blocks the event loop, so the notice has to be drawn now or it would
  // not show until the work is over.
  wait->flush();
  Fl::wait(0.1);
  okButton->deactivate();
  panel->deactivate();
  g_panel.save(panel);

  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  // Read only after the panel's save has run. An empty accession skips the database and ends in
  // the branch that reports no modification.
  std::string patientID, accession;
  temp->GetStringNodeValue("PatientInforDB|PatientID|Result", patientID);
  temp->GetStringNodeValue("PatientInforDB|Accession", accession);

  bool modified = true;
  if (!accession.empty() && ReplaceRecord(accession, patientID)) {
    // The list screen can be reached before the store was made.
    std::unique_ptr<PatientDatDatabase> made;
    // made owns a store only when it was created here and destroys it at the end of this block; an
    // existing self is just borrowed.
    PatientDatDatabase* store = self;
    if (store == nullptr) {
      made.reset(new PatientDatDatabase());
      store = made.get();
    }
    // Runs after the commit because it reads the information row back from the database. Its
    // result does not affect the modification, which is already stored.
    store->export_insert_data(accession);
    std::string opr;
    widget::LogInSession::get_current_opr(opr);
    // Note_insert takes no arguments, so date, operator and event have to be in TempData before it
    // is called.
    temp->LockedSave(true);
    temp->SetStringNodeValue("NoteDB|Date", get_current_time());
    temp->SetStringNodeValue("NoteDB|OperatorID", opr);
    temp->SetNumericalNodeValue<int>("NoteDB|Event", 5);
    temp->LockedSave(false);
    temp->SaveFile();
    NoteDatabase::Note_insert();
  } else {
    std::fprintf(stderr, "patient records: information of %s not modified\n", accession.c_str());
    modified = false;
  }

  if (browser != nullptr) {
    const int line = browser->current_line();
    view_query(browser, "PatientMeasureDB");
    if (line >= 1 && line <= browser->size()) {
      browser->select(line);
      browser->current_line(line);
    }
  }
  YOZ::CYozMessageCenter::SendMessage(80);
  delete wait;
  // Deletion is left to the event loop, since this callback was called by a button that belongs to
  // the window.
  Fl::delete_widget(window);
  if (!modified) {
    WarningWidget box(Tr("RecordNotModified"), "", Tr("OK"), WarningWidget::kError);
  }
}

}  // namespace database
