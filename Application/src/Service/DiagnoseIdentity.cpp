// The service screen's identity functions: the system ID and calibration-data
// scans, the factory MAC/ID tool's requests, and the root authorisation text.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_PNG_Image.H>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DiagnoseFunction.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "MwSecretInput.h"
#include "PoctCrc8.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "TarSocket.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

char DiagnoseFunction::sendbuffer[50] = {};

namespace {

const char kMacConf[] = "/home/quvo/data/macconf";
const char kFlash[] = "/dev/mtdblock5";

using YOZ::shortcuts::Tr;

void Box(const std::string& id, int kind) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

void PostScan(char kind) {
  char request[2] = {0, kind};
  YOZ::CYozMessageCenter::SendMessage(228, 2, request);
}

bool IdChar(unsigned char c) { return std::isalnum(c) != 0 || c == '-'; }

// 12 to 30 letters, digits or '-'.
bool ValidSystemId(const std::string& id) {
  if (id.size() < 12 || id.size() > 30) return false;
  for (unsigned char c : id)
    if (c >= 0x80 || !IdChar(c)) return false;
  return true;
}

// The interface command: ifconfig on an argument vector's worth of checked text.
bool SetInterfaceMac(const std::string& mac) {
  const std::string line = "ifconfig eth0 down && ifconfig eth0 hw ether " + mac + " && ifconfig eth0 up \n";
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

}  // namespace

void DiagnoseFunction::DiagnoseScanSystemIDCB(Fl_Widget* widget, void*) {
  _PrepareList(widget, browser_width1);
  PostScan(10);
}

void DiagnoseFunction::DiagnoseLoadCaliDataCB(Fl_Widget*, void*) { PostScan(11); }

void DiagnoseFunction::_DisplaySystemID(const char* text, unsigned int length) {
  if (text == nullptr || length == 0) return;
  const std::string scanned(text, strnlen(text, length));
  if (scanned.empty()) return;
  if (!ValidSystemId(scanned)) {
    Box("InvalidSystemID", 2);
    return;
  }
  const std::string id = scanned.substr(scanned.size() - 12);
  if (widget::QuvoMwBrowser* list = _ResultList(nullptr)) {
    list->add((Tr("SystemID") + ":" + id).c_str());
    list->redraw();
  }
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetStringNodeValue("SystemInfor|SystemID", id);
  setup->LockedSave(false);
  setup->SaveFile();
  WaitingWidget* flash = new WaitingWidget(Tr("Wait"));
  flash->flush();
  Fl::wait(0.01);
  delete flash;
}

int DiagnoseFunction::Check_Mac_Valid(std::string mac) {
  std::string digits;
  for (char c : mac)
    if (c != ':') digits += c;
  if (digits.size() != 12) return 0;
  for (unsigned char c : digits)
    if (std::isxdigit(c) == 0) return 0;
  return 1;
}

std::string DiagnoseFunction::_MacPairs(const std::string& mac) {
  std::string digits, out;
  for (char c : mac)
    if (c != ':') digits += c;
  for (size_t i = 0; i < digits.size(); i += 2) {
    if (!out.empty()) out += ':';
    out += digits.substr(i, 2);
  }
  return out;
}

std::string DiagnoseFunction::_AnalyzeAndSetMac(const char* request, int length) {
  const std::string text = request != nullptr && length > 0 ? std::string(request, static_cast<size_t>(length)) : "";
  const size_t semi = text.find(';');
  const std::string id = semi == std::string::npos ? text : text.substr(0, semi);
  const std::string mac = semi == std::string::npos ? text.substr(0, 17) : text.substr(semi + 1, 17);
  if (id.size() < 12 || id.size() > 30) return "Error01";
  for (unsigned char c : id)
    if (c >= 0x80 || !IdChar(c)) return "Error02";
  std::string stored;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("SystemInfor|SystemID", stored)) stored.clear();
  if (stored != id) return "Error03";
  if (Check_Mac_Valid(mac) != 1) return "Error11";
  // Every place that holds the address gets the form the interface takes.
  const std::string address = _MacPairs(mac);
  if (!SetInterfaceMac(address)) return "Error12";
  SystemConfig* cfg = YOZ::CYozSingleton<SystemConfig>::Instance();
  cfg->LockedSave(true);
  cfg->SetStringNodeValue("Net|MAC", address);
  cfg->SetNumericalNodeValue<int>("Net|SetMACFlag", 1);
  cfg->LockedSave(false);
  cfg->SaveFile();
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetStringNodeValue("SysConfig|Mac", address);
  setup->LockedSave(false);
  setup->SaveFile();
  const int fd = host::Open(kMacConf, O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK, 0755);
  if (fd >= 0) {
    const std::string script = " MONITOR_MAC=" + address + "\n ifconfig eth0 hw ether $MONITOR_MAC \n";
    const ssize_t w = ::write(fd, script.data(), script.size());
    (void)w;
    ::fchmod(fd, 0755);  // on the file written, not on what its name leads to by now
    ::close(fd);
  }
  return "OK";
}

char* DiagnoseFunction::packet_mac_result(const char* answer) {
  const size_t n = std::min(std::strlen(answer), sizeof sendbuffer - 6);
  sendbuffer[0] = 0x55;
  sendbuffer[1] = static_cast<char>(0xA5);
  sendbuffer[2] = static_cast<char>(n + 2);
  sendbuffer[3] = 0x17;
  sendbuffer[4] = 0x60;
  sendbuffer[5] = static_cast<char>(DoCRC8(const_cast<char*>(answer), static_cast<unsigned int>(n)));
  std::memcpy(sendbuffer + 6, answer, n);
  return sendbuffer;
}

void DiagnoseFunction::_AnswerMacTool(const char* request, unsigned int length) {
  const std::string answer = _AnalyzeAndSetMac(request, static_cast<int>(length));
  char* frame = packet_mac_result(answer.c_str());
  YOZ::CYozMessageCenter::SendMessage(315, static_cast<unsigned int>(answer.size() + 6), frame);
}

// ---- root authorisation ----

namespace {

Fl_Button* DialogButton(int x, const char* textId, Fl_Callback* cb, void* data, int font) {
  auto* b = new Fl_Button(x, 190, 100, 35);
  b->copy_label(Tr(textId).c_str());
  static Fl_PNG_Image* face = nullptr;
  if (face == nullptr) {
    std::string path;
    if (host::ResolveChecked("/home/quvo/pics/Common/MessageButton.png", &path) && !path.empty())
      face = new Fl_PNG_Image(path.c_str());
  }
  if (face != nullptr && face->w() > 0) b->image(face);
  b->align(FL_ALIGN_IMAGE_BACKDROP);
  b->labelsize(18);
  b->labelfont(font);
  b->labelcolor(7);
  b->box(FL_NO_BOX);
  b->callback(cb, data);
  return b;
}

}  // namespace

Fl_Window* DiagnoseFunction::_SecretDialog(const char* promptId, Fl_Callback* ok, Fl_Callback* cancel,
                                           int maxLength) {
  const int font = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
  Fl_Group::current(nullptr);
  // Framed at every show: its field takes the focus back when the keyboard
  // closes, which shows the window again.
  auto* win = new widget::FramedWindow(100, 100, 600, 250);
  auto* prompt = new Fl_Box(0, 50, 600, 40);
  prompt->copy_label(Tr(promptId).c_str());
  prompt->labelsize(18);
  prompt->labelfont(font);
  auto* field = new widget::MwSecretInput(150, 90, 300, 40);
  field->textfont(font);
  field->textsize(14);
  if (maxLength > 0) field->maximum_size(maxLength);
  DialogButton(320, "ButtonOK", ok, win, font);
  DialogButton(450, "ButtonCancel", cancel, win, font);
  win->end();
  win->color(fl_rgb_color(240, 240, 240));
  win->set_modal();
  win->clear_border();
  win->show();
  return win;
}

void DiagnoseFunction::GetRootAuthCB(Fl_Widget*, void*) {
  _SecretDialog("RootAuthPW", _RootauthOkCB, _RootauthCancelCB, kRootAuthMax);
}

namespace {
std::string FieldText(void* window) {
  auto* win = static_cast<Fl_Group*>(window);
  if (win == nullptr || win->children() < 2) return "";
  auto* field = dynamic_cast<Fl_Input*>(win->child(1));
  return field != nullptr && field->value() != nullptr ? field->value() : "";
}
void Wipe(std::string& s) {
  volatile char* p = &s[0];
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}
void WipeField(void* window) {
  auto* win = static_cast<Fl_Group*>(window);
  if (win == nullptr || win->children() < 2) return;
  if (auto* field = dynamic_cast<Fl_Input*>(win->child(1))) field->value("");
}
}  // namespace

void DiagnoseFunction::_RootauthOkCB(Fl_Widget*, void* window) {
  std::string text = FieldText(window);
  if (text.size() > static_cast<size_t>(kRootAuthMax)) text.resize(kRootAuthMax);
  bool ok = true;
  if (!text.empty()) {
    // Written in place from the first byte, as the start-up's clear writes it.
    int flags = O_WRONLY;
    if (host::HasRoot()) {
      host::MkdirP("/dev");
      flags |= O_CREAT;
    }
    const int fd = host::Open(kFlash, flags, 0644);
    ok = fd >= 0 && ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
  }
  Wipe(text);
  WipeField(window);
  Box(ok ? "RootAuthOK" : "RootAuthFail", ok ? 0 : 2);
  if (window != nullptr) Fl::delete_widget(static_cast<Fl_Widget*>(window));
}

void DiagnoseFunction::_RootauthCancelCB(Fl_Widget*, void* window) {
  WipeField(window);
  if (window != nullptr) Fl::delete_widget(static_cast<Fl_Widget*>(window));
}

}  // namespace function
