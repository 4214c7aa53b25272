// The service screen's board pages: main-board versions and the analog
// version check, the analog and power board information, the board
// self-tests and the printer test.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DiagnoseFunction.h"
#include "MeasureCommon.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "RunRefusals.h"
#include "UIManager.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

const char kMainHardware[] = "V1.00";
const char kMainSoftware[] = "V1.25";
const char kMainDate[] = "2022-04-18";
const char kMainRevision[] = "511";
const char kRequiredAnalog[] = "V1.67";

using YOZ::shortcuts::Tr;

void Box(const std::string& id, int kind) { WarningWidget box(Tr(id), "", Tr("OK"), kind); }

std::string Sample(const std::string& path) {
  std::string value;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue(path, value)) value.clear();
  return value;
}

using YOZ::shortcuts::Post;

unsigned int U16(const char* p) {
  return static_cast<unsigned char>(p[0]) | (static_cast<unsigned int>(static_cast<unsigned char>(p[1])) << 8);
}

void AddLine(widget::QuvoMwBrowser* list, const std::string& line) {
  if (list == nullptr) return;
  list->add(line.c_str());
  list->redraw();
}

}  // namespace

const char* const DiagnoseFunction::pUSBPrinterTest =
    "((70))1234567890\n((70))abcdefghijklmnopqrstuvwxyz\xe7\x8b\x97\xe7\x8c\xab\xe9\xa9\xac\xe7\x89\x9b\xe5\x85\x94"
    "\xe5\x85\xb6\xe4\xbb\x96\n((70))ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
const char* const DiagnoseFunction::pThermosPrinterTest =
    "((2))1234567890\n((2))abcdefghijklmnopqrstuvwxyz\xe7\x8b\x97\xe7\x8c\xab\xe9\xa9\xac\xe7\x89\x9b\xe5\x85\x94"
    "\xe5\x85\xb6\xe4\xbb\x96\n((2))ABCDEFGHIJKLMNOPQRSTUVWXYZ\n";

// ---- main board and the version check ----

void DiagnoseFunction::UpdateMainboardVersion() {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  doc->LockedSave(true);
  doc->SetStringNodeValue("BoardVersion|MainBoard|HardWare", kMainHardware);
  doc->SetStringNodeValue("BoardVersion|MainBoard|SoftWare", kMainSoftware);
  doc->SetStringNodeValue("BoardVersion|MainBoard|SoftWareSVN", kMainRevision);
  doc->LockedSave(false);
  doc->SaveFile();
}

RunRefusal DiagnoseFunction::VersionRefusal() {
  // A text comparison, as the board's version texts have always been compared.
  if (Sample("BoardVersion|AnalogBoard|SoftWare").compare(kRequiredAnalog) >= 0) return {};
  return {"PleaseUpdateAnalogSoftWare", WarningWidget::kWarn};
}

bool DiagnoseFunction::CheckVersion() {
  const RunRefusal r = VersionRefusal();
  if (r.id == nullptr) return true;
  Box(r.id, r.kind);
  return false;
}

void DiagnoseFunction::DiagnoseMainboardCB(Fl_Widget* widget, void*) {
  widget::QuvoMwBrowser* list = _PrepareList(widget, browser_width3);
  if (list == nullptr) return;
  AddLine(list, Tr("MainHardVersion") + "\t" + kMainHardware);
  AddLine(list, Tr("MainSoftVersion") + "\t" + kMainSoftware);
  AddLine(list, std::string("\t") + kMainDate);
  AddLine(list, Tr("SVN") + "\t" + kMainRevision);
}

std::string DiagnoseFunction::SoftwareVersionText() {
  return std::string(kMainSoftware) + "." + Sample("BoardVersion|AnalogBoard|SoftWare");
}

const char* const DiagnoseFunction::kAboutScreen = "/home/quvo/etc/GUIxml/Configuration/About.xml";

void DiagnoseFunction::ShowAboutVersions() {
  static int widths[] = {330, 300, 0};
  Fl_Window* page = window::win;
  if (page == nullptr) return;
  // A board's report fills the page's list again.
  widget::QuvoMwBrowser* list = nullptr;
  for (int i = 0; i < page->children() && list == nullptr; ++i)
    list = dynamic_cast<widget::QuvoMwBrowser*>(page->child(i));
  if (list == nullptr) {
    const int font = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
    Fl_Group* open = Fl_Group::current();
    Fl_Group::current(nullptr);
    list = new widget::QuvoMwBrowser(70, 80, 660, 280);
    page->add(list);
    Fl_Group::current(open);
    list->box(FL_FLAT_BOX);
    list->color(FL_WHITE);
    list->textfont(font);
    list->textsize(18);
    list->item_height(25);  // rows a little apart, text at 18
    list->column_widths(widths);
    list->clear_visible_focus();
  }
  list->clear();
  auto known = [](const std::string& path) {
    const std::string v = Sample(path);
    return v.empty() ? std::string("-") : v;
  };
  const std::string analog = Sample("BoardVersion|AnalogBoard|SoftWare");
  const std::string lines[][2] = {
      {"AboutSoftVersion", analog.empty() ? std::string(kMainSoftware) : SoftwareVersionText()},
      {"MainHardVersion", kMainHardware},
      {"MainSoftVersion", std::string(kMainSoftware) + " (" + kMainDate + ")"},
      {"AboutAnalogHard", known("BoardVersion|AnalogBoard|HardWare")},
      {"AboutAnalogSoft", known("BoardVersion|AnalogBoard|SoftWare")},
      {"FrontBoardID", known("BoardVersion|AnalogBoard|FrontBoardID")},
      {"FrontHardVersion", known("BoardVersion|FrontBoard|HardWare")},
      {"PowerSoftVersion", known("BoardVersion|PowerBoard|SoftWare")},
  };
  for (const auto& l : lines) list->add((Tr(l[0]) + "\t" + l[1]).c_str());
  list->redraw();
}

void DiagnoseFunction::_DisplaySwVersion() {
  const std::string version = SoftwareVersionText();
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetStringNodeValue("SystemInfor|SwVersion", version);
  setup->LockedSave(false);
  setup->SaveFile();
}

// ---- analog board ----

void DiagnoseFunction::DiagnoseAnalogboardCB(Fl_Widget* widget, void*) {
  _DeactiveAllWidget();
  UIManager::AddScreenTimeout(10.0, _AnalogInfoTimeOutTimer, nullptr);
  _PrepareList(widget, browser_width3);
  Post(252);
}

void DiagnoseFunction::_DisplayAnalogVersion() {
  widget::QuvoMwBrowser* list = _ResultList(nullptr);
  if (list == nullptr) return;
  std::string revision;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("BoardVersion|AnalogBoard|SoftWareSVN",
                                                                       revision))
    revision = " ";
  AddLine(list, Tr("AnalogHardVersion") + "\t" + Sample("BoardVersion|AnalogBoard|HardWare"));
  AddLine(list, Tr("AnalogSoftVersion") + "\t" + Sample("BoardVersion|AnalogBoard|SoftWare"));
  AddLine(list, Tr("SVNVersion") + "\t" + revision);
  AddLine(list, "\t" + Sample("BoardVersion|AnalogBoard|SoftWareDate"));
  AddLine(list, Tr("FrontBoardID") + "\t" + Sample("BoardVersion|AnalogBoard|FrontBoardID"));
  AddLine(list, Tr("FrontHardVersion") + "\t" + Sample("BoardVersion|FrontBoard|HardWare"));
  Fl::remove_timeout(_AnalogInfoTimeOutTimer, nullptr);
  UIManager::AddScreenTimeout(10.0, _AnalogInfoTimeOutTimer, nullptr);
  Post(253);
  Post(262);
}

void DiagnoseFunction::_DisplayAnalogInfo() {
  widget::QuvoMwBrowser* list = _ResultList(nullptr);
  if (list != nullptr) {
    AddLine(list, Tr("AnalogTemprature") + "\t" + Sample("Environment|AnalogBoard|Temperature") + " " + Tr("C"));
    AddLine(list, Tr("AnalogPressure") + "\t" + Sample("Environment|AnalogBoard|Pressure") + " " + Tr("mmHg"));
    AddLine(list, Tr("AnalogHeater1") + "\t" + Sample("Environment|AnalogBoard|Heater1") + " " + Tr("C"));
    AddLine(list, Tr("AnalogHeater2") + "\t" + Sample("Environment|AnalogBoard|Heater2") + " " + Tr("C"));
  }
  _ActiveAllWidget();
  Fl::remove_timeout(_AnalogInfoTimeOutTimer, nullptr);
}

// ---- power board ----

void DiagnoseFunction::DiagnosePowerboardCB(Fl_Widget* widget, void*) {
  _DeactiveAllWidget();
  _m_iPowerQueryCnt = 0;
  UIManager::AddScreenTimeout(1.5, _PowerInfoTimeOutTimer, nullptr);
  _PrepareList(widget, browser_width2);
  Post(220);
}

std::string DiagnoseFunction::_GetPowerVersion(char* field) {
  const unsigned int v = U16(field);
  const unsigned int a = v / 1000, b = (v % 1000) / 100, c = (v % 100) / 10, d = v % 10;
  char text[32];
  if (d != 0)
    std::snprintf(text, sizeof text, "%u.%u%u%u", a, b, c, d);
  else
    std::snprintf(text, sizeof text, "%u.%u%u", a, b, c);
  return text;
}

std::string DiagnoseFunction::_GetPowerVersionDate(char* field) {
  char text[32];
  std::snprintf(text, sizeof text, "%u-%u-%u", U16(field), static_cast<unsigned char>(field[2]),
                static_cast<unsigned char>(field[3]));
  return text;
}

std::string DiagnoseFunction::_GetPowerVolCur(char* field) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(static_cast<float>(U16(field)) / 100.0f));
  return text;
}

std::string DiagnoseFunction::_GetPowerTemperature(char* field) {
  const unsigned char t = static_cast<unsigned char>(field[0]);
  char text[16];
  std::snprintf(text, sizeof text, (t & 0x80) ? "-%d" : "%d", t & 0x7F);
  return text;
}

std::string DiagnoseFunction::_GetPowerFanSpeed(char* field) { return std::to_string(U16(field)); }

void DiagnoseFunction::_KeepPowerVersion(char* record) {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  doc->LockedSave(true);
  doc->SetStringNodeValue("BoardVersion|PowerBoard|SoftWare", "V" + _GetPowerVersion(record + 2));
  doc->LockedSave(false);
  doc->SaveFile();
}

void DiagnoseFunction::_DisplayPowerInfo(char* record) {
  widget::QuvoMwBrowser* list = _ResultList(nullptr);
  if (list != nullptr) {
    const std::string hard = _GetPowerVersion(record), soft = _GetPowerVersion(record + 2),
                      date = _GetPowerVersionDate(record + 4), v5 = _GetPowerVolCur(record + 8),
                      v12 = _GetPowerVolCur(record + 10), vpri = _GetPowerVolCur(record + 12),
                      battery = _GetPowerVolCur(record + 14), current = _GetPowerVolCur(record + 16),
                      temperature = _GetPowerTemperature(record + 18), fan = _GetPowerFanSpeed(record + 19);
    AddLine(list, Tr("PowerHardVersion") + "\tV" + hard);
    AddLine(list, Tr("PowerSoftVersion") + "\tV" + soft);
    AddLine(list, "\t" + date);
    AddLine(list, Tr("PowerV5") + "\t" + v5 + " " + Tr("V"));
    AddLine(list, Tr("PowerV12") + "\t" + v12 + " " + Tr("V"));
    AddLine(list, Tr("PowerVpri") + "\t" + vpri + " " + Tr("V"));
    AddLine(list, Tr("PowerBattery") + "\t" + battery + " " + Tr("V"));
    AddLine(list, Tr("PowerCurrent") + "\t" + current + " " + Tr("A"));
    AddLine(list, Tr("PowerTemperature") + "\t" + temperature + " " + Tr("C"));
    AddLine(list, Tr("PowerFanSpeed") + "\t" + fan + " " + Tr("RPM"));
  }
  _ActiveAllWidget();
  Fl::remove_timeout(_PowerInfoTimeOutTimer, nullptr);
}

// ---- self-tests ----

namespace {

void StartBoardTest(Fl_Widget* widget, double seconds, int request) {
  Fl::add_timeout(seconds, DiagnoseFunction::_TimeOutTimer, nullptr);
  DiagnoseFunction::_ShowWaitingWin("WaitDiagnose");
  DiagnoseFunction::_PrepareList(widget, DiagnoseFunction::browser_width1);
  if (request == 177) {
    const char type = 6;
    YOZ::CYozMessageCenter::SendMessage(177, 1, const_cast<char*>(&type));
  } else {
    Post(request);
  }
}

}  // namespace

void DiagnoseFunction::DiagnoseValveCB(Fl_Widget* widget, void*) { StartBoardTest(widget, 30.0, 254); }

void DiagnoseFunction::DiagnosePumpCB(Fl_Widget* widget, void*) { StartBoardTest(widget, 30.0, 256); }

void DiagnoseFunction::DiagnoseIntersimulatorCB(Fl_Widget* widget, void*) {
  if (!CheckVersion()) return;
  StartBoardTest(widget, 240.0, 177);
}

void DiagnoseFunction::_AnalyzeInstrumentState(int state) {
  if (state == 0) {
    Post(258);
    return;
  }
  g_bSelect_Sim = true;
  const StateRefusal r = InstrumentStateRefusal(state);
  Box(r.id, r.kind);
}

void DiagnoseFunction::_DisplayValveResult(int code) {
  if (widget::QuvoMwBrowser* list = _ResultList(nullptr))
    AddLine(list, Tr(code == 1 ? "ValveOK" : code == 2 ? "ValveErr" : "Invalid"));
  _HideWaitingWin();
  Fl::remove_timeout(_TimeOutTimer, nullptr);
}

void DiagnoseFunction::_DisplayPumpResult(int code) {
  if (widget::QuvoMwBrowser* list = _ResultList(nullptr))
    AddLine(list, Tr(code == 1 ? "PumpOK" : code == 2 ? "PumpErr" : "Invalid"));
  _HideWaitingWin();
  Fl::remove_timeout(_TimeOutTimer, nullptr);
}

void DiagnoseFunction::_DisplayInterSimulatorResult(int code) {
  if (widget::QuvoMwBrowser* list = _ResultList(nullptr))
    AddLine(list, Tr(code == 1 ? "InterSimulatorPass" : code == 2 ? "InterSimulatorFail" : "Invalid"));
  _HideWaitingWin();
  Fl::remove_timeout(_TimeOutTimer, nullptr);
}

// ---- printer test ----

void DiagnoseFunction::DiagnosePrinterCB(Fl_Widget*, void*) {
  if (MxPrinterGetStatus() & 1) {
    Box("PrtUnconnect", 2);
    return;
  }
  if (MxPrinterGetStatus() & 2) {
    Box("PrtShortPaper", 2);
    return;
  }
  Post(275);
  MxPrinterCreatReport(MxPrinterGetType() != 0 ? pUSBPrinterTest : pThermosPrinterTest);
  MxPrinterPrintReport();
}

}  // namespace function
