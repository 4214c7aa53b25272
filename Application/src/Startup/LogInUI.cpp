#include "LogInUI.h"

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "XmlDocuments.h"

namespace widget {

int LogInUI::loginlevel = 0;
std::string LogInUI::cur_opr;
std::string LogInUI::cur_pas;

void LogInUI::get_current_opr(std::string& out) { out = cur_opr; }

namespace {
const char kLoginScreen[] = "/home/quvo/etc/MainLogin.xml";
}

void LogInUI::_wipe(std::string& secret) {
  volatile char* p = secret.empty() ? nullptr : &secret[0];
  for (size_t i = 0; p && i < secret.size(); ++i) p[i] = 0;
  secret.clear();
}

void LogInUI::_write_logged_out() {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->LockedSave(true);
  setup->SetStringNodeValue("Security|Login|LoginEnable", "0");
  setup->SetStringNodeValue("Security|Login|OperatorID", "-1");
  setup->SetStringNodeValue("Security|Login|Password", "-1");
  setup->LockedSave(false);
  setup->SaveFile();
}

void LogInUI::log_in_main() {
  _write_logged_out();
  cur_opr.clear();
  _wipe(cur_pas);
  loginlevel = 0;
  g_iLogUserLevel = 0;
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, sizeof kLoginScreen, kLoginScreen);
}

void LogInUI::xml_scan_operator(Fl_Widget*, void*) {}
void LogInUI::main_login_match(Fl_Widget*, void*) {}
void LogInUI::log_init_match(Fl_Widget*, void*) {}

}  // namespace widget

std::string measure_start_time = "2020-09-16";
