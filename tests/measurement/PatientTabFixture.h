// The patient tab in a real window on a fresh instrument root: factory
// settings and staging documents with the case's switches, a record database
// with the patient tables, a frozen clock, and boxes answered by the hook.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/x.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CaliDatabase.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "GuiPump.h"
#include "HostClock.h"
#include "HostFile.h"
#include "InChild.h"
#include "LocalInstant.h"
#include "MwComboList.h"
#include "MwInput.h"
#include "MwNumInput.h"
#include "PatientInfoWidget.h"
#include "Screenshot.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace tab_test {

using PIW = widget::PatientInfoWidget;

inline SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }
inline TempData* Staging() { return YOZ::CYozSingleton<TempData>::Instance(); }

inline std::string Staged(const std::string& key) {
  std::string v = "<missing>";
  Staging()->GetStringNodeValue(key, v);
  return v;
}
inline std::string Result(const std::string& f) { return Staged("PatientInforDB|" + f + "|Result"); }
inline std::string Lock(const std::string& f) { return Staged("PatientInforDB|" + f + "|Lock"); }

// Factory documents as working copies; `edit` may change the settings text
// before anything loads it (to take a switch out, for example).
inline void Documents(quvo_test::TempRoot& root, const std::function<void(std::string&)>& edit = nullptr) {
  std::string setup = root.Read("/home/quvo/etc/SysSetup.xml");
  if (edit) edit(setup);
  root.Write("/home/quvo/data/SysSetup.xml", setup);
  root.Write("/home/quvo/data/TempData.xml", root.Read("/home/quvo/etc/TempData.xml"));
  root.Write("/home/quvo/data/SampleData.xml", root.Read("/home/quvo/etc/SampleData.xml"));
}

// Switches exactly the named fields on ("*" for all 27), as the settings
// screen would after start-up.
inline void Switch(const std::vector<std::string>& on) {
  for (const std::string& f : PIW::_all_info) {
    bool yes = !on.empty() && on[0] == "*";
    for (const std::string& o : on) yes = yes || o == f;
    Settings()->SetNumericalNodeValue<int>("PatientInforSelect|" + f, yes ? 1 : 0);
  }
}

inline void Operator(const std::string& id) { Settings()->SetStringNodeValue("Security|Login|OperatorID", id); }

// A measuring board whose firmware passes the entry checks and a valid pack,
// installed in the register, with uses and days left.
inline void InstalledPack() {
  SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
  sample->SetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", "V1.70");
  sample->SetStringNodeValue("CalibrationInformation|RemainTimesOpen", "10");
  sample->SetStringNodeValue("CalibrationInformation|RemainDays", "30");
  sample->SetStringNodeValue("CalibrationInformation|RemainDay", "30");
  sample->SetStringNodeValue("CalibrationInformation|RemainDaysOpen", "2881");
  sample->SetStringNodeValue("CalibrationInformation|Barcode", "PACK0000000000000000000000000001");
  database::CaliDatabase::Cali_insert("PACK0000000000000000000000000001", 10, 30);
}

// The record database with the patient tables of the factory definitions.
inline void Database() {
  host::MkdirP("/home/quvo/data");
  ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
  database::DataAbstract base;
  base.creat_table("PatientInforDB");
}

// A stored patient row carrying a sample ID.
inline void StoreSampleID(const std::string& id) {
  ASSERT_EQ(objDB.ExecSQL("INSERT INTO PatientInforDB (Date, Accession, SampleIDResult) VALUES (?1, ?2, ?3)",
                          {"2025-06-10 08:00:00", "1", id}),
            0);
}

// Common start of a case, inside its child: bus, display, documents, clock
// (10 June 2025, 10:00), database.
inline void Start(quvo_test::TempRoot& root, const std::function<void(std::string&)>& edit = nullptr) {
  quvo_test::StartBus();
  fl_open_display();
  Documents(root, edit);
  host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 0, 0));
  Database();
}

// A screen window holding one tab at (20, 50), 760 x 320.
struct TabWindow {
  std::unique_ptr<Fl_Double_Window> win;
  PIW* tab = nullptr;
  explicit TabWindow(bool modify = false) {
    win.reset(new Fl_Double_Window(0, 0, 800, 430));
    win->color(FL_GRAY);
    tab = new PIW(20, 50, 760, 320);
    if (modify) {
      tab->ModifyPatientInfo();
    } else {
      tab->InputPatientInfo();
    }
    tab->end();
    win->end();
    win->show();
    quvo_test::Settle();
  }
  void Page(int n) {
    tab->value(PIW::_group_list[n]);
    tab->redraw();
    quvo_test::Settle();
  }
};

template <typename T = Fl_Widget>
T* Field(const std::string& id) {
  return dynamic_cast<T*>(PIW::FieldWidget(id));
}

// The widget created after a field's (first) input widget, by offset.
inline Fl_Widget* After(const std::string& id, int offset) {
  Fl_Widget* w = PIW::FieldWidget(id);
  if (w == nullptr || w->parent() == nullptr) return nullptr;
  Fl_Group* page = w->parent();
  const int i = page->find(w) + offset;
  return i < page->children() ? page->child(i) : nullptr;
}

// Runs the check a field runs when its keyboard closes with OK.
inline void Enter(const std::string& id, const std::string& text) {
  widget::MwInput* in = Field<widget::MwInput>(id);
  ASSERT_NE(in, nullptr) << id;
  in->value(text.c_str());
  ASSERT_NE(in->_changed_cb, nullptr) << id;
  in->_changed_cb(in, in);
}

inline std::string Text(const std::string& id) {
  widget::MwInput* in = Field<widget::MwInput>(id);
  return in != nullptr && in->value() != nullptr ? in->value() : "<none>";
}

inline std::vector<std::string> Texts(const quvo_test::BoxHook& hook) {
  std::vector<std::string> out;
  for (const auto& b : hook.boxes()) out.push_back(b.text);
  return out;
}

}  // namespace tab_test
