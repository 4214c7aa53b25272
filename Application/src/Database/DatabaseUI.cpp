/*
 * Runs the database menu: buttons open screens by posting a screen file's path as message 50, and
 * static pointers hold the stores from constructor to destructor. A backup starts in backup_cb,
 * which checks the USB disk and the ticked choices, then posts request 291. The result comes back
 * as message 292 to ThreadMessageHandle. On "ok", delete_backup_db offers to drop the tables just
 * backed up and clear their report folders; message 172 ends the sequence on either result.
 */
#include "DatabaseUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include <cstring>
#include <string>

#include "CDiskDevice.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "DataAbstract.h"
#include "DateTimeWidget.h"
#include "HostCommand.h"
#include "LogInSession.h"
#include "TarSocket.h"
#include "UIManager.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "QuvoWindow.h"
#include "WindowElements.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "LiquidCtlDatabase.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "ProficiencyDatabase.h"
#include "SecurityDatabase.h"
#include "SimulatorDatabase.h"
#include "YozShortcuts.h"

namespace ui {

namespace {
const int kMessages[] = {292};
}  // namespace

database::PatientDatDatabase* DatabaseUI::PDDB = nullptr;
database::CalverDatabase* DatabaseUI::CDB = nullptr;
database::LiquidCtlDatabase* DatabaseUI::LCDB = nullptr;
database::SimulatorDatabase* DatabaseUI::SDB = nullptr;
database::ProficiencyDatabase* DatabaseUI::PCPD = nullptr;
database::NoteDatabase* DatabaseUI::NDB = nullptr;
database::ErrorDatabase* DatabaseUI::ERRDB = nullptr;
database::SecurityDatabase* DatabaseUI::SCDB = nullptr;

DatabaseUI::DatabaseUI() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
  LCDB = new database::LiquidCtlDatabase();
  CDB = new database::CalverDatabase();
  PDDB = new database::PatientDatDatabase();
  SDB = new database::SimulatorDatabase();
  PCPD = new database::ProficiencyDatabase();
  ERRDB = new database::ErrorDatabase();
  SCDB = new database::SecurityDatabase();
  NDB = new database::NoteDatabase();
  UIManager::AddScreenHook(&database::DataAbstract::ScreenShown);
}

namespace {
template <typename T>
void Destroy(T*& store) {
  // The pointer is taken by reference, so the shared static itself becomes null rather than
  // dangling; destroying an already null store does nothing.
  delete store;
  store = nullptr;
}
}  // namespace

DatabaseUI::~DatabaseUI() {
  // The hook goes first, so a screen change cannot run it while the stores are being deleted.
  UIManager::RemoveScreenHook(&database::DataAbstract::ScreenShown);
  Destroy(LCDB);
  Destroy(CDB);
  Destroy(PDDB);
  Destroy(SDB);
  Destroy(PCPD);
  Destroy(ERRDB);
  Destroy(SCDB);
  Destroy(NDB);
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

namespace {

const char kScreens[] = "/home/quvo/etc/GUIxml/Database/";
const char kBackupScreen[] = "/home/quvo/etc/GUIxml/Database/DataBackup.xml";
// Also the byte length of request 291. Choices 0 to 4 have a table and a folder, so loops that use
// those stop at kChoices - 1.
const int kChoices = 6;

// Per backup choice: the table tested for emptiness and the report folder
// (choice 5, the logs and diagnostic data, has neither).
const char* const kChoiceTable[kChoices] = {"PatientInforDB", "CalverDB", "ProficiencyMeasureDB",
                                            "LiquidCtlDB", "SimulatorDB", nullptr};
const char* const kChoiceFolder[kChoices] = {"SampleReport", "CalverReport", "ProficiencyReport",
                                             "LiquidReport", "SimulatorReport", nullptr};

using YOZ::shortcuts::Tr;

void Notice(const std::string& id, int kind = WarningWidget::kWarn) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

void Show(const std::string& file) {
  const std::string path = kScreens + file;
  // The length includes the terminating null, so the receiver gets a complete C string.
  YOZ::CYozMessageCenter::SendMessage(50, static_cast<unsigned>(path.size() + 1), path.c_str());
}

void Open(Fl_Widget* widget, void* data, const char* file) {
  // Widget and data serve only as a guard here: a callback missing either one opens nothing.
  if (widget == nullptr || data == nullptr) return;
  Show(file);
}

bool RunCommand(const std::string& line) {
  // Goes through tf when that object exists and through the host layer otherwise.
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

// The backup screen's check buttons: the first six children of the window's
// third child; null entries where the screen holds something else.
bool Choices(Fl_Group* win, Fl_Button* (&buttons)[kChoices]) {
  if (win == nullptr || win->children() < 3) return false;
  Fl_Group* group = win->child(2)->as_group();
  if (group == nullptr) return false;
  for (int i = 0; i < kChoices; ++i)
    buttons[i] = i < group->children() ? dynamic_cast<Fl_Button*>(group->child(i)) : nullptr;
  return true;
}

// A null entry from Choices counts as not ticked, so callers need no check of their own.
bool Ticked(Fl_Button* b) { return b != nullptr && b->value() != 0; }

}  // namespace

void DatabaseUI::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message == nullptr || message->GetId() != 292) return;
  std::string payload;
  if (message->GetLength() > 0 && message->GetData() != nullptr)
    payload.assign(message->GetData(), strnlen(message->GetData(), message->GetLength()));
  // Only "fail" sends 172 from here; after "ok" delete_backup_db sends it, and any other text is
  // ignored.
  if (payload == "ok") {
    delete_backup_db();
  } else if (payload == "fail") {
    YOZ::CYozMessageCenter::SendMessage(172);
  }
}

void DatabaseUI::delete_backup_db() {
  Fl_Button* buttons[kChoices] = {};
  // The result may come after the box timed out and the operator left.
  if (UIManager::get_cur_ui_file() == kBackupScreen && ::window::win != nullptr &&
      Choices(::window::win, buttons)) {
    // Becomes true only when both questions return 1, the OK answer; refusing the first skips the
    // second.
    bool go = false;
    {
      // OK and Cancel where every other question has them: the operator has
      // just answered "SureBackup", and a swapped pair here deletes records.
      WarningWidget first(Tr("BackUpOK"), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion);
      go = first.value() == 1;
    }
    if (go) {
      WarningWidget second(Tr("SureDeleteBackupDB"), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion);
      go = second.value() == 1;
    }
    if (go) {
      WaitingWidget* wait = new WaitingWidget(Tr("DeleteWait"));
      // The deletes below keep this thread busy, so the box is drawn now and FLTK gets a brief
      // turn at its events; otherwise it might not show until the work is over.
      wait->flush();
      Fl::wait(0.01);
      // Read again now: a choice unticked since the request keeps its records.
      Choices(::window::win, buttons);
      bool deleted = true;
      // The last choice has a null table and folder and is left out, so ticked logs are backed up
      // but not deleted here.
      for (int i = 0; i < kChoices - 1; ++i) {
        if (!Ticked(buttons[i])) continue;
        bool dropped = database::DataAbstract::delete_db(kChoiceTable[i]);
        if (i == 0) {
          // Patient records span three tables. Each call stands to the left of &&, so a failed
          // drop does not stop the next one, yet dropped stays true only if all three succeed.
          dropped = database::DataAbstract::delete_db("PatientMeasureDB") && dropped;
          dropped = database::DataAbstract::delete_db("PatientCalculateDB") && dropped;
        }
        // The reports of rows that are still there stay with them.
        if (dropped) RunCommand(std::string("rm -rf /home/quvo/database/") + kChoiceFolder[i] + "/*");
        // One failure is remembered to the end while the remaining choices are still handled.
        deleted = deleted && dropped;
      }
      if (deleted) {
        Notice("DeleteOK", WarningWidget::kSuccess);
      } else {
        Notice("RecordsNotDeleted");
      }
      delete wait;
    }
  }
  // Sent on every path, also when the operator refuses or has left the backup screen, so the
  // sequence always ends.
  YOZ::CYozMessageCenter::SendMessage(172);
}

void DatabaseUI::patient_infor_cb(Fl_Widget* w, void* d) { Open(w, d, "PatientInforDBUI.xml"); }
void DatabaseUI::liquid_control_cb(Fl_Widget* w, void* d) { Open(w, d, "LiquidDBUI.xml"); }
void DatabaseUI::calver_cb(Fl_Widget* w, void* d) { Open(w, d, "CalverDBUI.xml"); }
void DatabaseUI::patient_date_cb(Fl_Widget* w, void* d) { Open(w, d, "PatientDateDBUI.xml"); }
void DatabaseUI::simulator_cb(Fl_Widget* w, void* d) { Open(w, d, "SimulatorDBUI.xml"); }
void DatabaseUI::proficiency_date_cb(Fl_Widget*, void*) { Show("ProficiencyDBUI.xml"); }
void DatabaseUI::note_data_cb(Fl_Widget*, void*) { Show("NoteDBUI.xml"); }
void DatabaseUI::backup_data_cb(Fl_Widget*, void*) { Show("DataBackup.xml"); }

void DatabaseUI::error_data_cb(Fl_Widget*, void*) {
  if (widget::LogInSession::loginlevel >= 3) {
    Show("ErrorDBUI.xml");
  } else {
    Notice("AccessReject");
  }
}

void DatabaseUI::security_login_cb(Fl_Widget*, void*) {
  // Exactly level 2 is required: level 3 and above, which may open the error screen, are refused
  // here.
  if (widget::LogInSession::loginlevel == 2) {
    Show("SecurityDBUI.xml");
  } else {
    Notice("AccessReject");
  }
}

void DatabaseUI::SearchStartDateCB(Fl_Widget* w, void* d) {
  if (w == nullptr || d == nullptr) return;
  // The cast is unchecked, so whoever wires this callback must pass a DateTimeWidget as its data.
  static_cast<widget::DateTimeWidget*>(d)->AdjustDate();
}

void DatabaseUI::SearchEndDateCB(Fl_Widget* w, void* d) { SearchStartDateCB(w, d); }

void DatabaseUI::backup_cb(Fl_Widget*, void* data) {
  if (!YOZ::CDiskDevice::IsMount("/dev/usb")) return Notice("UmountUSB");
  if (!YOZ::CDiskDevice::IsWritable("/mnt/usb")) return Notice("USBDiskReadOnly");
  const int64_t free_kib = YOZ::CDiskDevice::GetFreeSpace("/mnt/usb");
  // A negative value means the space could not be read; testing it first keeps it from being
  // reported as a full disk.
  if (free_kib < 0) return Notice("CanNotGetUSBInfo");
  // Integer division rounds down to whole MiB: 30719 KiB gives 29 and is refused, 30720 gives 30
  // and passes.
  if (free_kib / 1024 < 30) return Notice("USBFreeSpaceNotEnough");
  Fl_Button* buttons[kChoices] = {};
  if (data == nullptr || !Choices(static_cast<Fl_Group*>(data), buttons)) return;

  int selected = 0, empty = 0;
  bool is_empty[kChoices] = {};
  for (int i = 0; i < kChoices; ++i) {
    if (!Ticked(buttons[i])) continue;
    ++selected;
    // Only a result of 1 counts as empty. JudgeDBEmpty returns -1 when a table exists but cannot
    // be read, and such a choice stays in the request.
    if (i < kChoices - 1 && database::DataAbstract::JudgeDBEmpty(kChoiceTable[i]) == 1) {
      ++empty;
      is_empty[i] = true;
    }
  }
  if (selected == 0) return Notice("SelectBackDB");
  // Some empty choices are tolerated: with two ticked and one empty, the backup goes ahead with
  // the other.
  if (empty == selected) return Notice("AllSelectedDBEmpty");
  {
    WarningWidget ask(Tr("SureBackup"), Tr("Cancel"), Tr("OK"), WarningWidget::kQuestion);
    if (ask.value() != 1) return;
  }
  YOZ::CYozMessageCenter::SendMessage(171);
  // The network thread closes the box when the backup ends.
  WaitingWidget::OpenForWorker(Tr("TransWait"));
  char request[kChoices];
  // One byte per choice, in button order. With choices 0 and 2 ticked and 2 empty, the bytes are
  // 1, 0, 0, 0, 0, 0.
  for (int i = 0; i < kChoices; ++i) request[i] = (Ticked(buttons[i]) && !is_empty[i]) ? 1 : 0;
  YOZ::CYozMessageCenter::SendMessage(291, kChoices, request);
}

}  // namespace ui
