// The measuring board's firmware update from the service screen: the image
// from the USB disk or, on the wired network with a fixed address, from a
// TFTP server; checked against its checksum file, then handed to the board
// link, with a progress window until the board link reports the end.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "CFontManager.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DiagnoseDialogs.h"
#include "DiagnoseFunction.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "Md5.h"
#include "QuvoWindow.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"

// Picks the image that fits the measuring board's generation, puts a working copy in /tmp, checks
// it against its MD5 file and posts the copy's path in message 259. The generation in analogHwType
// is shared state: DiagnoseUpdateCB sets it, and the checksum test and both USB fetches read it.
// q73SoftUpdateFlag carries the USB-only route's choice to _UpdateFinished, where 1 means reboot
// and any other value means a success box and message 218. The progress methods share _win_wait,
// so _ShowProgress comes before _UpdateProgress, and _HideProgress ends it.
int q73SoftUpdateFlag = 0;

namespace function {

// -1 until DiagnoseUpdateCB has read the board version, then 0 for V1.00 and V1.10 or 1 for V1.20.
// The value is also the index into kSets.
int analogHwType = -1;

namespace {

struct FileSet {
  const char* image;     // on the USB disk
  const char* checksum;  // on the USB disk
  const char* work;      // the working copy handed to the board link
  const char* server;    // the name on the TFTP server
};

// The order is fixed by analogHwType. Each work path must stay "/tmp/" plus the server name,
// because the TFTP download runs in /tmp and keeps that name.
const FileSet kSets[2] = {
    {"/mnt/usb/target/q73_Analog.bin", "/mnt/usb/target/q73_Analog.bin.md5sum", "/tmp/q73_Analog.bin",
     "q73_Analog.bin"},
    {"/mnt/usb/target/q73N_Analog.bin", "/mnt/usb/target/q73N_Analog.bin.md5sum", "/tmp/q73N_Analog.bin",
     "q73N_Analog.bin"},
};

using diagnose_dialogs::Ask;
using diagnose_dialogs::Box;
using diagnose_dialogs::Tr;

void PostPath(const std::string& path) {
  // The length counts the terminating NUL: "/tmp/q73_Analog.bin" has 19 characters and goes out as
  // 20 bytes.
  YOZ::CYozMessageCenter::SendMessage(259, static_cast<unsigned int>(path.size() + 1),
                                      const_cast<char*>(path.c_str()));
}

bool UsbPresent() { return host::Exists("/dev/usb"); }

bool NonEmptyFile(const std::string& path) {
  struct stat st {};
  return host::Stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

void RemoveWorkingCopies() {
  for (const FileSet& set : kSets) host::Unlink(set.work);
}

}  // namespace

bool DiagnoseFunction::ValidIpv4(const std::string& text) {
  int parts = 0;
  size_t i = 0;
  // Running up to i equal to the size lets the empty part after a trailing dot be seen: "1.2.3."
  // reaches i = 6, finds an empty part and is refused, as is an empty text.
  while (i <= text.size()) {
    size_t end = text.find('.', i);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(i, end - i);
    // Must come before std::stoi: with one to three digits it can neither throw nor overflow. It
    // also keeps blanks and shell characters out of the command line.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    if (std::stoi(part) > 255) return false;
    ++parts;
    i = end + 1;
    if (end == text.size()) break;
  }
  return parts == 4;
}

bool DiagnoseFunction::_Compute_file_md5(std::string image, std::string checksum) {
  FILE* f = host::Fopen(checksum, "r");
  if (f == nullptr) return false;
  char buf[512];
  std::memset(buf, 0, sizeof buf);
  // At most 511 bytes go into the zeroed 512, so the text stays terminated for the string searches
  // below.
  const size_t n = std::fread(buf, 1, 511, f);
  std::fclose(f);
  (void)n;
  // The checksum file must name the image of this generation. Neither name is contained in the
  // other, so the other board's checksum file does not pass.
  const char* name = analogHwType == 1 ? "q73N_Analog.bin" : analogHwType == 0 ? "q73_Analog.bin" : " ";
  if (std::strstr(buf, name) == nullptr) return false;
  // The digest is what stands before the first blank; the cut there leaves it alone in buf for the
  // comparison.
  char* blank = std::strchr(buf, ' ');
  if (blank == nullptr) return false;
  *blank = '\0';
  char digest[33];
  if (Compute_file_md5(image.c_str(), digest) != 0) return false;
  return std::strcmp(digest, buf) == 0;
}

bool DiagnoseFunction::_GetUpdateFileFromUSB() {
  if (!UsbPresent()) return false;
  const FileSet& set = kSets[analogHwType == 1 ? 1 : 0];
  if (!host::Exists(set.image) || !host::Exists(set.checksum)) return false;
  host::CommandSeam::Run(std::string("cp -rf ") + set.image + " " + set.work);
  if (!host::Exists(set.work)) {
    // A fact: the caller asks next whether to fetch it from the network.
    Box("AnalogBinNotOnUSB", 2);
    return false;
  }
  // The sum is taken over the working copy, not the file on the disk, so damage done while copying
  // is caught too.
  if (!_Compute_file_md5(set.work, set.checksum)) {
    Box("MD5CheckSumError", 2);
    return false;
  }
  return true;
}

void DiagnoseFunction::DiagnoseUpdateCB(Fl_Widget*, void*) {
  std::string hardware;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("BoardVersion|AnalogBoard|HardWare", hardware))
    hardware = "V1.10";
  int generation;
  if (hardware == "V1.20") {
    generation = 1;
  } else if (hardware == "V1.10" || hardware == "V1.00") {
    generation = 0;
  } else {
    // No image is known for this board: nothing to hand over.
    Box("ErrorGetAnalogBin", 2);
    return;
  }
  // Set before the fetch, since _GetUpdateFileFromUSB and _Compute_file_md5 choose their file
  // names by it.
  analogHwType = generation;
  const FileSet& set = kSets[generation];
  if (!Ask("SureUpdate", true)) return;
  if (_GetUpdateFileFromUSB()) {
    PostPath(set.work);
    return;
  }
  if (!Ask("ErrorGetAnalogBinFromUSB", false)) return;

  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  // The defaults refuse: a port that cannot be read stays 1 and an unread IP option stays 0, and
  // either one ends in the error box below.
  int port = 1, ip = 0;
  if (!setup->GetCurOptIndex("Communications|port", port)) port = 1;
  if (!setup->GetCurOptIndex("Net|IP", ip)) ip = 0;
  std::string server;
  if (!setup->GetStringNodeValue("Net|TftpServer", server)) server.clear();
  // The address reaches a command line: only a dotted IPv4 address goes.
  if (port != 0 || ip == 0 || !ValidIpv4(server)) {
    Box("ErrorGetAnalogBin", 2);
    return;
  }
  // Old checksum files and working copies go first, so a failed download cannot be taken for a
  // good one on the strength of an earlier run's files.
  for (const FileSet& s : kSets) host::Unlink(std::string("/tmp/") + s.server + ".md5sum");
  if (host::Exists(set.work)) RemoveWorkingCopies();

  _ShowWaitingWin("WaitTftpAnalogBin");
  // Draws the waiting window now, as this callback does not return to the event loop before both
  // downloads are through.
  Fl::flush();
  Fl::wait(0.1);
  host::CommandSeam::Run(std::string("cd /tmp; tftp -gr ") + set.server + " " + server);
  host::CommandSeam::Run(std::string("cd /tmp; tftp -gr ") + set.server + ".md5sum " + server);
  _HideWaitingWin();

  if (!NonEmptyFile(set.work)) {
    Box("ErrorGetAnalogBin", 2);
    return;
  }
  if (!_Compute_file_md5(set.work, std::string("/tmp/") + set.server + ".md5sum")) {
    Box("MD5CheckSumError", 2);
    return;
  }
  PostPath(set.work);
}

void DiagnoseFunction::VersionUpdateCB(Fl_Widget*, void*) {
  if (!Ask("SureUpdate", true)) return;
  if (!UsbPresent()) {
    WarningWidget box(Tr("InsertUDisk"), "", Tr("OK"), WarningWidget::kQuestion);
    return;
  }
  _GetVersionUpdateFileFromUSB();
}

bool DiagnoseFunction::_GetVersionUpdateFileFromUSB() {
  // With the generation still -1 there is no set, so image and checksum both count as missing and
  // both boxes appear.
  const FileSet* set = analogHwType == 0 ? &kSets[0] : analogHwType == 1 ? &kSets[1] : nullptr;
  // Cleared before any check, so an attempt that is refused leaves no reboot pending for
  // _UpdateFinished.
  q73SoftUpdateFlag = 0;
  const bool image = set != nullptr && host::Exists(set->image);
  const bool checksum = set != nullptr && host::Exists(set->checksum);
  // This button takes the image from the USB disk only: its boxes state what
  // is missing and ask nothing.
  if (!image) {
    Box("AnalogBinNotOnUSB", 2);
    if (!checksum) Box("NotFoundChecksumFile", 2);
    return false;
  }
  host::CommandSeam::Run(std::string("cp -rf ") + set->image + " " + set->work);
  if (!host::Exists(set->work)) {
    Box("AnalogBinNotOnUSB", 2);
    return false;
  }
  if (!checksum || !_Compute_file_md5(set->work, set->checksum)) {
    Box("MD5CheckSumError", 2);
    return false;
  }
  // Set before the path is posted, so the flag already stands when the update's end is handled.
  q73SoftUpdateFlag = 1;
  PostPath(set->work);
  return true;
}

void DiagnoseFunction::_ShowProgress() {
  YOZ::CYozMessageCenter::SendMessage(171, 0, nullptr);
  const int font = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
  // Without this the new window would become a child of whatever group is still open.
  Fl_Group::current(nullptr);
  auto* win = new widget::QuvoWindow(150, 100, 500, 250);
  _win_wait = win;
  auto* box = new Fl_Box(100, 50, 300, 40);
  box->copy_label(Tr("WaitUpdateAnalog").c_str());
  box->labelfont(font);
  box->labelsize(18);
  // The bar has to be the second child, after the text box: _UpdateProgress finds it as child(1).
  auto* bar = new Fl_Progress(50, 150, 400, 30);
  bar->minimum(0);
  bar->maximum(100);
  bar->value(0);
  bar->selection_color(216);
  bar->box(FL_BORDER_BOX);
  bar->labelfont(font);
  win->end();
  win->box(FL_BORDER_BOX);
  win->color(fl_rgb_color(240, 240, 240));
  win->set_modal();
  win->clear_border();
  widget::ShowFramed(win);
}

void DiagnoseFunction::_UpdateProgress(int percent) {
  // A report that comes while no progress window is open is dropped.
  if (_win_wait == nullptr || _win_wait->children() < 2) return;
  auto* bar = dynamic_cast<Fl_Progress*>(_win_wait->child(1));
  if (bar == nullptr) return;
  bar->value(static_cast<float>(percent));
  bar->redraw();
}

void DiagnoseFunction::_HideProgress() {
  YOZ::CYozMessageCenter::SendMessage(172, 0, nullptr);
  // Deleting the window also deletes its text and bar. The null afterwards turns late progress
  // reports into no-ops and keeps a second call from deleting twice.
  if (_win_wait != nullptr) delete _win_wait;
  _win_wait = nullptr;
}

void DiagnoseFunction::_UpdateFinished(bool ok) {
  // The working copies go on success and failure alike, so this may run only once the board link
  // no longer needs the file.
  RemoveWorkingCopies();
  if (!ok) {
    Box("UpdateFail", 2);
    _HideProgress();
    return;
  }
  // The reboot path returns with the progress window still up and shows no success box.
  if (q73SoftUpdateFlag == 1) {
    // The backlight line first, so the screen stays lit through the restart.
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOSet(YOZ::GPIO_LCD_BACKLIGHT_CTRL, 1);
    host::CommandSeam::Run("reboot");
    return;
  }
  Box("UpdateSuccess", 0);
  _HideProgress();
  YOZ::CYozMessageCenter::SendMessage(218, 0, nullptr);
}

}  // namespace function
