/*
 * Builds two network pages, one for the instrument's own address, mask and gateway and one for a
 * destination address, then checks and stores what was entered. The widgets are reached through
 * static pointers, where null means that the page is not there; checking and saving skip such
 * fields. Fields are filled from the settings while a page is built, marked red when an octet is
 * invalid, and written back as text by ip_save. Special page widgets clear the pointers when their
 * screen is destroyed, so building, saving and leaving a page can follow each other in any order.
 */
#include "IPSet.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "ConfigFunction.h"
#include "HookElements.h"
#include "MwLabel.h"
#include "MwNumInput.h"
#include "WarningWidget.h"
#include "WidgetCallBack.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace widget {

Fl_Group* IPSet::IP_Group = nullptr;
Fl_Round_Button* IPSet::auto_IP = nullptr;
Fl_Round_Button* IPSet::set_IP = nullptr;
MwLabel* IPSet::get_auto_ip = nullptr;
MwLabel* IPSet::get_fix_ip = nullptr;
Fl_Group* IPSet::SetIP_Group = nullptr;
MwLabel* IPSet::IP_address_lab = nullptr;
MwLabel* IPSet::net_mask_lab = nullptr;
MwLabel* IPSet::net_gate_lab = nullptr;
MwNumInput* IPSet::IP_address1 = nullptr;
MwNumInput* IPSet::IP_address2 = nullptr;
MwNumInput* IPSet::IP_address3 = nullptr;
MwNumInput* IPSet::IP_address4 = nullptr;
MwNumInput* IPSet::mask_address1 = nullptr;
MwNumInput* IPSet::mask_address2 = nullptr;
MwNumInput* IPSet::mask_address3 = nullptr;
MwNumInput* IPSet::mask_address4 = nullptr;
MwNumInput* IPSet::gate_address1 = nullptr;
MwNumInput* IPSet::gate_address2 = nullptr;
MwNumInput* IPSet::gate_address3 = nullptr;
MwNumInput* IPSet::gate_address4 = nullptr;
// The destination row belongs to another page and is cleared separately from the pointers above.
MwLabel* IPSet::dm_ip_lab = nullptr;
MwNumInput* IPSet::DM_IP1 = nullptr;
MwNumInput* IPSet::DM_IP2 = nullptr;
MwNumInput* IPSet::DM_IP3 = nullptr;
MwNumInput* IPSet::DM_IP4 = nullptr;

namespace {

using YOZ::shortcuts::Setup;

using YOZ::shortcuts::Tr;

// Clears pointers and deletes nothing, since the widgets belong to their FLTK groups.
void ForgetOwnPage() {
  IPSet::IP_Group = nullptr;
  IPSet::auto_IP = IPSet::set_IP = nullptr;
  IPSet::get_auto_ip = IPSet::get_fix_ip = nullptr;
  IPSet::SetIP_Group = nullptr;
  IPSet::IP_address_lab = IPSet::net_mask_lab = IPSet::net_gate_lab = nullptr;
  IPSet::IP_address1 = IPSet::IP_address2 = IPSet::IP_address3 = IPSet::IP_address4 = nullptr;
  IPSet::mask_address1 = IPSet::mask_address2 = IPSet::mask_address3 = IPSet::mask_address4 = nullptr;
  IPSet::gate_address1 = IPSet::gate_address2 = IPSet::gate_address3 = IPSet::gate_address4 = nullptr;
}

void ForgetServerPage() {
  IPSet::dm_ip_lab = nullptr;
  IPSet::DM_IP1 = IPSet::DM_IP2 = IPSet::DM_IP3 = IPSet::DM_IP4 = nullptr;
}

// The page's groups and the server row's label forget the page's widgets when
// the screen goes, so a later save cannot reach widgets that are gone.
// A page built anew before the old screen goes keeps its own pointers.
class OwnPageGroup : public Fl_Group {
 public:
  OwnPageGroup(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {}
  // The first of the two groups to be destroyed clears everything; the second then finds no match.
  // If a new page has been built meanwhile, the pointers name its groups, neither old group
  // matches, and the new page is left alone.
  ~OwnPageGroup() override {
    if (IPSet::IP_Group == this || IPSet::SetIP_Group == this) ForgetOwnPage();
  }
};

class ServerPageLabel : public MwLabel {
 public:
  ServerPageLabel(int x, int y, int w, int h, const char* text) : MwLabel(x, y, w, h, text, 0) {}
  // The label stands for the whole destination row, as that row has no group of its own.
  ~ServerPageLabel() override {
    if (IPSet::dm_ip_lab == this) ForgetServerPage();
  }
};

// The pointer is cleared before the delete so that a destructor which compares it with its own
// address, as ServerPageLabel does, finds no match.
template <typename T>
void DeleteAndClear(T*& p) {
  T* w = p;
  p = nullptr;
  delete w;
}

// Returns a static array that is refilled from the current pointers on each call, so the result
// should be used at once and not kept across a page change. Entries are null while the page is
// absent.
MwNumInput** OwnFields() {
  static MwNumInput** fields[12] = {&IPSet::IP_address1,   &IPSet::IP_address2,   &IPSet::IP_address3,
                                    &IPSet::IP_address4,   &IPSet::mask_address1, &IPSet::mask_address2,
                                    &IPSet::mask_address3, &IPSet::mask_address4, &IPSet::gate_address1,
                                    &IPSet::gate_address2, &IPSet::gate_address3, &IPSet::gate_address4};
  static MwNumInput* values[12];
  for (int i = 0; i < 12; ++i) values[i] = *fields[i];
  return values;
}

// Same order as OwnFields: entry 5 is "Net|Mask2" there and mask_address2 here. Filling and saving
// pair the two by index.
const char* const kOwnKeys[12] = {"Net|IP1",   "Net|IP2",   "Net|IP3",   "Net|IP4",   "Net|Mask1", "Net|Mask2",
                                  "Net|Mask3", "Net|Mask4", "Net|Gate1", "Net|Gate2", "Net|Gate3", "Net|Gate4"};
const char* const kServerKeys[4] = {"Net|DMIP|IP1", "Net|DMIP|IP2", "Net|DMIP|IP3", "Net|DMIP|IP4"};

// The changed callback is attached here, so every octet of both pages goes through judgenumber.
MwNumInput* OctetField(int x, int y, int w, int font, const std::string& title) {
  MwNumInput* field = new MwNumInput(x, y, w, 30);
  field->SetPrecision(0);
  field->_changed_cb = IPSet::judgenumber;
  field->textfont(font);
  field->item_name(title);
  return field;
}

// Empty, or decimal digits only with a value 0..255.
bool OctetText(const char* text) {
  if (text == nullptr || *text == '\0') return true;
  // The digit test refuses signs, blanks and points, and the length limit keeps the number small
  // for strtol. "007" passes, "256" fails on its value and "0255" on its length.
  if (std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 3) return false;
  return std::strtol(text, nullptr, 10) <= 255;
}

// A key that cannot be read leaves its field empty.
void Fill(MwNumInput* field, const char* key) {
  std::string text;
  if (field == nullptr || !Setup()->GetStringNodeValue(key, text)) return;
  // An invalid stored text is still shown, in red, so the user can see and correct it.
  field->value(text.c_str());
  if (!OctetText(field->value())) field->textcolor(FL_RED);
}

// The null test is needed because a std::string must not be built from a null pointer.
std::string FieldText(const MwNumInput* field) {
  return field != nullptr && field->value() != nullptr ? std::string(field->value()) : std::string();
}

MwLabel* PageLabel(MwLabel* label, int font) {
  label->labelsize(16);
  label->labelfont(font);
  return label;
}

}  // namespace

// Clears each static pointer along with its widget, so the save and check methods find nothing to
// use afterwards.
IPSet::~IPSet() {
  // Deleting a child takes it out of its group; the groups stay.
  for (MwNumInput** p : {&IP_address1, &IP_address2, &IP_address3, &IP_address4, &mask_address1, &mask_address2,
                         &mask_address3, &mask_address4, &gate_address1, &gate_address2, &gate_address3,
                         &gate_address4, &DM_IP1, &DM_IP2, &DM_IP3, &DM_IP4})
    DeleteAndClear(*p);
  DeleteAndClear(auto_IP);
  DeleteAndClear(set_IP);
  for (MwLabel** p : {&get_auto_ip, &get_fix_ip, &IP_address_lab, &net_mask_lab, &net_gate_lab, &dm_ip_lab})
    DeleteAndClear(*p);
}

void IPSet::ip_ui(Fl_Widget*, void*) {
  const int font = AppWidget::get_label_font();

  // An FLTK group collects the widgets created after it until end() is called. The buttons and the
  // fields need separate groups: radio buttons exclude each other within one parent, and the
  // fields are switched on and off together.
  IP_Group = new OwnPageGroup(120, 100, 430, 100);
  auto_IP = new Fl_Round_Button(120, 110, 260, 40, "");
  set_IP = new Fl_Round_Button(120, 150, 260, 40, "");
  for (Fl_Round_Button* b : {auto_IP, set_IP}) {
    b->type(FL_RADIO_BUTTON);
    b->down_box(FL_ROUND_DOWN_BOX);
    b->labelsize(18);
  }
  auto_IP->callback(net_auto_ip_cb, nullptr);
  set_IP->callback(net_set_ip_cb, nullptr);
  // The captions reach the group's right edge, so a long translation fits.
  get_auto_ip = new MwLabel(155, 115, 395, 30, Tr("GetIPAddressAuto").c_str(), 0);
  get_fix_ip = new MwLabel(155, 155, 395, 30, Tr("UseIPAddressBelow").c_str(), 0);
  IP_Group->end();

  SetIP_Group = new OwnPageGroup(120, 200, 550, 150);
  MwNumInput** rows[3][4] = {{&IP_address1, &IP_address2, &IP_address3, &IP_address4},
                             {&mask_address1, &mask_address2, &mask_address3, &mask_address4},
                             {&gate_address1, &gate_address2, &gate_address3, &gate_address4}};
  MwLabel** labels[3] = {&IP_address_lab, &net_mask_lab, &net_gate_lab};
  const char* const ids[3] = {"IPAddress", "NetMask", "NetGate"};
  const int ys[3] = {210, 255, 300};
  for (int r = 0; r < 3; ++r) {
    // Each caption ends where the row's first field starts.
    *labels[r] = new MwLabel(120, ys[r], 80, 30, Tr(ids[r]).c_str(), 0);
    // Field c starts at 200 + 120 * c, so the last one covers 560 to 660 and stays inside the
    // group's right edge at 670.
    for (int c = 0; c < 4; ++c) *rows[r][c] = OctetField(200 + 120 * c, ys[r], 100, font, Tr(ids[r]));
  }
  SetIP_Group->end();

  // Has to wait until all twelve fields exist, because OwnFields copies the pointers as they are
  // at the time of the call.
  MwNumInput** fields = OwnFields();
  for (int i = 0; i < 12; ++i) Fill(fields[i], kOwnKeys[i]);
  for (MwLabel* l : {get_auto_ip, get_fix_ip, IP_address_lab, net_mask_lab, net_gate_lab}) PageLabel(l, font);

  // Mode 0 is automatic and mode 1 is fixed. With any other value, or none that can be read,
  // neither button is pressed and the fields stay open for entry.
  int mode = -1;
  if (!function::ConfigFunction::ReadChosenOption("Net|IP", mode)) mode = -1;
  if (mode == 0) {
    // setonly() does not run the button's callback, so the field group has to be switched here as
    // well.
    auto_IP->setonly();
    SetIP_Group->deactivate();
  } else if (mode == 1) {
    set_IP->setonly();
    SetIP_Group->activate();
  } else {
    auto_IP->value(0);
    set_IP->value(0);
    SetIP_Group->activate();
  }
}

// The label and fields join whichever group is current when the page is built. Field i starts at
// 260 + 100 * i, so the last covers 560 to 640.
void IPSet::ip_dmui(Fl_Widget*, void*) {
  const int font = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
  // The caption ends where the first field starts.
  dm_ip_lab = new ServerPageLabel(120, 300, 140, 30, Tr("DestinationIP").c_str());
  PageLabel(dm_ip_lab, font);
  dm_ip_lab->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  MwNumInput** fields[4] = {&DM_IP1, &DM_IP2, &DM_IP3, &DM_IP4};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = OctetField(260 + 100 * i, 300, 80, font, Tr("DestinationIP"));
    Fill(*fields[i], kServerKeys[i]);
  }
}

// Greys out the address fields but keeps their texts, which ip_save still stores in automatic
// mode.
void IPSet::net_auto_ip_cb(Fl_Widget*, void*) {
  if (auto_IP != nullptr && SetIP_Group != nullptr && auto_IP->value()) SetIP_Group->deactivate();
}

void IPSet::net_set_ip_cb(Fl_Widget*, void*) {
  if (set_IP != nullptr && SetIP_Group != nullptr && set_IP->value()) SetIP_Group->activate();
}

// Runs after an entry and gives feedback; the colour returns to normal once the octet is valid.
// Whether a save may go ahead is answered by octets_valid.
void IPSet::judgenumber(Fl_Widget* field, void*) {
  Fl_Input* input = dynamic_cast<Fl_Input*>(field);
  if (input == nullptr) return;
  const bool valid = OctetText(input->value());
  // A refused octet is never replaced by a made-up one: it stays, marked.
  input->textcolor(valid ? FL_FOREGROUND_COLOR : FL_RED);
  input->redraw();
  if (!valid) WarningWidget box(Tr("IPInvalid"), "", Tr("OK"), WarningWidget::kWarn);
}

// Empty octets and absent fields pass, so with neither page built the answer is true.
bool IPSet::octets_valid() {
  MwNumInput** own = OwnFields();
  for (int i = 0; i < 12; ++i)
    if (own[i] != nullptr && !OctetText(own[i]->value())) return false;
  for (MwNumInput* f : {DM_IP1, DM_IP2, DM_IP3, DM_IP4})
    if (f != nullptr && !OctetText(f->value())) return false;
  return true;
}

// Stores the texts as they stand, without checking them, so octets_valid has to be asked
// beforehand. Fields of a page that is not built keep their stored values. The result tells
// whether the save succeeded.
bool IPSet::ip_save() {
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  // With no page built the stored mode stays; otherwise anything but the
  // automatic button counts as fixed.
  if (auto_IP != nullptr) setup->SetCurOptIndex("Net|IP", auto_IP->value() ? 0 : 1);
  MwNumInput** own = OwnFields();
  for (int i = 0; i < 12; ++i)
    if (own[i] != nullptr) setup->SetStringNodeValue(kOwnKeys[i], FieldText(own[i]));
  MwNumInput* server[4] = {DM_IP1, DM_IP2, DM_IP3, DM_IP4};
  for (int i = 0; i < 4; ++i)
    if (server[i] != nullptr) setup->SetStringNodeValue(kServerKeys[i], FieldText(server[i]));
  setup->LockedSave(false);
  return setup->SaveOrRestore();
}

// Gives an empty string unless the fixed address is chosen on a built page. Empty octets are kept
// as gaps: 192, 168, 1 and an empty field give "192.168.1.".
std::string IPSet::GetCurInputIP() {
  if (set_IP == nullptr || !set_IP->value()) return std::string();
  return FieldText(IP_address1) + "." + FieldText(IP_address2) + "." + FieldText(IP_address3) + "." +
         FieldText(IP_address4);
}

void IPSet::find_callback(const char* name, Fl_Widget* w) { WidgetCallBack::back(w, nullptr, name); }

}  // namespace widget
