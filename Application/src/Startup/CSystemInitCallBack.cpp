// The screen callbacks by name. Screen files name the function a widget runs
// by a plain string, compared byte for byte; every name a screen file may use
// is entered here before the first screen is built.
#include "CSystemInit.h"

#include "CalverDatabase.h"
#include "CaliChangeFunction.h"
#include "CalverFunction.h"
#include "ConfigFunction.h"
#include "CorrFactorSet.h"
#include "DataAbstract.h"
#include "DatabaseUI.h"
#include "DiagnoseFunction.h"
#include "ErrorDatabase.h"
#include "ExterSimulatorFunction.h"
#include "IPSet.h"
#include "LiquidCtlDatabase.h"
#include "LiquidFunction.h"
#include "LogInUI.h"
#include "NetConfig.h"
#include "NoteDatabase.h"
#include "ParameterFunction.h"
#include "PatientDatDatabase.h"
#include "PatientInfoEdit.h"
#include "ProficiencyDatabase.h"
#include "ProficiencyFunction.h"
#include "RangeSet.h"
#include "SampleFunction.h"
#include "SecurityDatabase.h"
#include "SimulatorDatabase.h"
#include "WidgetCallBack.h"
#include "XmlConfig.h"
#include "XmlUI.h"

namespace {
// Binds one screen-file name to one C++ function. The compiler checks that the function fits the
// Callback type, but it can't check the string: a wrong letter or capital still compiles and no
// longer matches the screen file. The function may be renamed freely, while the name must change
// together with every screen file that uses it. The five groups below enter no name twice, and a
// new entry should keep that so.
inline void Add(const char* name, widget::WidgetCallBack::Callback cb) {
  // The functions are passed as plain pointers without an object, so entering them constructs
  // nothing. CallBackRegister therefore doesn't depend on FunctionInit or DatabaseInit having made
  // the workflow and database objects.
  widget::WidgetCallBack::add_xml_widget_cb(name, cb);
}
}  // namespace

// The main menu.
void CSystemInit::_LogInUICBRegister() {
  // Despite the method's name, this group binds XmlUI functions and the log-in functions are in
  // the next group. Look for an entry by its string, not by the name of the registering method.
  Add("load_database", XmlUI::load_database);
  Add("home_up", XmlUI::home_up);
  Add("load_QC", XmlUI::load_QC);
  Add("load_config_login", XmlUI::load_config_login);
}

// The log-in screen.
void CSystemInit::_MainUICBRegister() {
  // Name and function differ here: the screen files say start_scan_operator and xml_scan_operator
  // is what runs. A search for the C++ name alone won't lead to the widgets that use it.
  Add("start_scan_operator", widget::LogInUI::xml_scan_operator);
  Add("main_login_match", widget::LogInUI::main_login_match);
  Add("log_init_match", widget::LogInUI::log_init_match);
}

// Settings, service and range pages.
void CSystemInit::_ConfigUICBRegister() {
  Add("config_up", XmlConfig::config_up);
  Add("load_printer", XmlConfig::load_printer);
  Add("load_net_set", XmlConfig::load_net_set);
  Add("load_system", XmlConfig::load_system);
  Add("load_power", XmlConfig::load_power);
  Add("load_clean_screen", XmlConfig::load_clean_screen);
  Add("load_Diagnose_login", XmlConfig::load_Diagnose_login);
  Add("load_patient_infor", XmlConfig::load_patient_infor);
  Add("load_range", XmlConfig::load_range);
  // One name for each of six choices. The range page later works from the stored animal a: set a
  // holds its arterial limits and set a + 6 its venous ones, which is how six choices fill Range1
  // to Range12.
  Add("cattle_range_cb", XmlConfig::cattle_range_cb);
  Add("cat_range_cb", XmlConfig::cat_range_cb);
  Add("dog_range_cb", XmlConfig::dog_range_cb);
  Add("horse_range_cb", XmlConfig::horse_range_cb);
  Add("rabbit_range_cb", XmlConfig::rabbit_range_cb);
  Add("others_range_cb", XmlConfig::others_range_cb);
  Add("load_unit", XmlConfig::load_unit);
  Add("load_correlation", XmlConfig::load_correlation);
  Add("load_liquid_lockout", XmlConfig::load_liquid_lockout);
  Add("LoadInterSimulatorSetting", XmlConfig::LoadInterSimulatorSetting);
  Add("LoadCaliSelectSetting", XmlConfig::LoadCaliSelectSetting);
  // The next two names don't tell which page opens: load_security runs load_about, and
  // DiagnoseResetPassWordCB runs load_reset_syspass. Follow the function on the right when tracing
  // either one.
  Add("load_security", XmlConfig::load_about);
  Add("DiagnoseResetPassWordCB", XmlConfig::load_reset_syspass);
  Add("power_config_up", function::ConfigFunction::power_config_up);
  Add("calibration_change_cb", function::ConfigFunction::calibration_change_cb);
  // SysSetupFileInit writes 0 to Printer|CalibrationReport at every start, so a value stored under
  // that key by any page doesn't outlast a restart.
  Add("print_save_cb", function::ConfigFunction::print_save_cb);
  Add("CalculatePrintSelectAllCB", function::ConfigFunction::CalculatePrintSelectAllCB);
  Add("PrintCalculateCheckCB", function::ConfigFunction::PrintCalculateCheckCB);
  Add("net_save_cb", function::ConfigFunction::net_save_cb);
  Add("system_save_cb", function::ConfigFunction::system_save_cb);
  Add("power_save_cb", function::ConfigFunction::power_save_cb);
  Add("lockout_save_cb", function::ConfigFunction::lockout_save_cb);
  // Part of the patient selection is rewritten at every start by SysSetupFileInit. Sixteen
  // PatientInforSelect fields, such as PEEP and VentMode, go back to 0. Info1All is worked out
  // again from eleven others: eleven readings of 1 give 1, ten give 0. A choice stored under one
  // of these keys lasts only until then, so a change to the page may need a change there too.
  Add("patient_infor_save_cb", function::ConfigFunction::patient_infor_save_cb);
  Add("hct_save_cb", function::ConfigFunction::hct_save_cb);
  Add("Info1CheckAllCB", function::ConfigFunction::Info1CheckAllCB);
  Add("Info2CheckAllCB", function::ConfigFunction::Info2CheckAllCB);
  Add("Info1CheckCB", function::ConfigFunction::Info1CheckCB);
  Add("Info2CheckCB", function::ConfigFunction::Info2CheckCB);
  Add("clean_screen_cb", function::ConfigFunction::clean_screen_cb);
  Add("back_light_cb", function::ConfigFunction::back_light_cb);
  Add("unit_save_cb", function::ParameterFunction::unit_save_cb);
  Add("correlation_save_cb", function::ParameterFunction::correlation_save_cb);
  Add("InterSimulatorSaveCB", function::ParameterFunction::InterSimulatorSaveCB);
  // The screen name is shorter than the function's, unlike the InterSimulatorSaveCB entry above,
  // where both are the same.
  Add("SimSelectCB", function::ParameterFunction::InterSimulatorSelectCB);
  Add("CaliSelectSaveCB", function::ParameterFunction::CaliSelectSaveCB);
  Add("CaliSelectAllCB", function::ParameterFunction::CaliSelectAllCB);
  Add("CaliSelectCheckCB", function::ParameterFunction::CaliSelectCheckCB);
  Add("range_save_cb", RangeSet::range_save_cb);
  // These six run as hooks while the page is being built, not on a press, yet they share the table
  // and the signature of the button callbacks. The first two follow the stored animal: with a = 2,
  // range1_set shows Range2 and range2_set shows Range8. The other four show Range3 to Range6
  // whatever animal is stored.
  Add("range1_set", RangeSet::range1_set);
  Add("range2_set", RangeSet::range2_set);
  Add("range3_set", RangeSet::range3_set);
  Add("range4_set", RangeSet::range4_set);
  Add("range5_set", RangeSet::range5_set);
  Add("range6_set", RangeSet::range6_set);
  // Also a build hook: it makes the row of four buttons and marks the stored choice.
  // RangeSet::range_set, range_select_cb and _range_cb have the same signature but aren't entered
  // in this group, so a screen file can't reach them through it.
  Add("range_select_button", RangeSet::range_select_button);
  Add("range_tab_cb", RangeSet::range_tab_cb);
  Add("wifi_scan_cb", NetConfig::wifi_scan_cb);
  Add("wifi_select_cb", NetConfig::wifi_select_cb);
  Add("net_tab_cb", NetConfig::net_tab_cb);
  Add("ip_ui", widget::IPSet::ip_ui);
  Add("ip_dmui", widget::IPSet::ip_dmui);
  Add("correlation_set", CorrFactorSet::correlation_set);
  Add("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
  Add("DiagnoseAnalogboardCB", function::DiagnoseFunction::DiagnoseAnalogboardCB);
  Add("DiagnosePowerboardCB", function::DiagnoseFunction::DiagnosePowerboardCB);
  Add("DiagnoseMainboardCB", function::DiagnoseFunction::DiagnoseMainboardCB);
  Add("DiagnosePumpCB", function::DiagnoseFunction::DiagnosePumpCB);
  Add("DiagnoseValveCB", function::DiagnoseFunction::DiagnoseValveCB);
  Add("DiagnoseIntersimulatorCB", function::DiagnoseFunction::DiagnoseIntersimulatorCB);
  Add("DiagnoseTouchCB", function::DiagnoseFunction::DiagnoseTouchCB);
  Add("DiagnoseFactoryCB", function::DiagnoseFunction::DiagnoseFactoryCB);
  Add("DiagnoseUpdateCB", function::DiagnoseFunction::DiagnoseUpdateCB);
  Add("DiagnosePrinterCB", function::DiagnoseFunction::DiagnosePrinterCB);
  // The string speaks of an export, but the function bound to it is DiagnoseLoadCaliDataCB. Two
  // lines below, DiagnoseExportLogCB likewise runs DiagnoseGrabScreenOnOffCB. Change these by the
  // function, not by what the name suggests.
  Add("DiagnoseExportCB", function::DiagnoseFunction::DiagnoseLoadCaliDataCB);
  Add("DiagnoseScanSystemIDCB", function::DiagnoseFunction::DiagnoseScanSystemIDCB);
  Add("DiagnoseExportLogCB", function::DiagnoseFunction::DiagnoseGrabScreenOnOffCB);
  Add("DiagnoseClrDataCB", function::DiagnoseFunction::DiagnoseClrDataCB);
  Add("SoftWareUpdateCB", function::DiagnoseFunction::VersionUpdateCB);
  // This ties in with GetInstru, which at start-up overwrites the first eight bytes of the flash
  // partition with '0' characters to clear what a root authorisation left there. A change to where
  // or how the authorisation is stored has to be matched in that step.
  Add("RootAuthCB", function::DiagnoseFunction::GetRootAuthCB);
  Add("security_tab_cb", database::SecurityDatabase::security_tab_cb);
  Add("sys_passwd_modify", database::SecurityDatabase::sys_passwd_modify);
}

// Sample, quality-control, calibrant-pack and demonstration workflows.
void CSystemInit::_FunctionUICBRegister() {
  Add("cancel_sample", function::SampleFunction::CancelMeasure);
  // The spelling "arterical" is part of the key. Correcting it here alone would cut the link to a
  // screen file that uses it, so both sides have to change together.
  Add("sample_type_arterical_cb", function::SampleFunction::SampleTypeArtericalCB);
  Add("sample_type_venous_cb", function::SampleFunction::SampleTypeVenousCB);
  Add("sample_type_mix_cb", function::SampleFunction::SampleTypeMixCB);
  Add("sample_type_capillary_cb", function::SampleFunction::SampleTypeCapillaryCB);
  Add("sample_type_cpb_cb", function::SampleFunction::SampleTypeCPBCB);
  Add("sample_type_qa_cb", function::SampleFunction::SampleTypeQACB);
  // Although the name ends in login, what runs is the sample workflow's cartridge barcode scan.
  // The liquid, calver and proficiency workflows have scan names of their own below, spelled
  // "cartrige", and that spelling must be kept as well.
  Add("swipe_barcode_login", function::SampleFunction::SampleScanCartridgeBarCodeCB);
  Add("SampleConfirmInfoCB", function::SampleFunction::SampleConfirmInfoCB);
  Add("print_sample_report", function::SampleFunction::SampleResultPrintCB);
  Add("SampleResultHomeCB", function::SampleFunction::SampleResultHomeCB);
  Add("LiquidBGEnterCB", function::LiquidFunction::LiquidBGEnterCB);
  Add("LiquidHctEnterCB", function::LiquidFunction::LiquidHctEnterCB);
  Add("liquid_scan_cartrige_barcode", function::LiquidFunction::LiquidScanCartridgeBarCodeCB);
  Add("liquid_scan_qc_barcode", function::LiquidFunction::LiquidScanQCBarCodeCB);
  Add("liquidfun_print_cb", function::LiquidFunction::LiquidResultPrintCB);
  Add("LiquidResultHomeCB", function::LiquidFunction::LiquidResultHomeCB);
  Add("CalverBGEnterCB", function::CalverFunction::CalverBGEnterCB);
  Add("CalverHctEnterCB", function::CalverFunction::CalverHctEnterCB);
  Add("calver_scan_cartrige_barcode", function::CalverFunction::CalverScanCartridgeBarCodeCB);
  Add("calver_scan_qc_barcode", function::CalverFunction::CalverScanQCBarCodeCB);
  Add("calverfun_print_cb", function::CalverFunction::CalverResultPrintCB);
  Add("CalverResultHomeCB", function::CalverFunction::CalverResultHomeCB);
  Add("proficiency_login", function::ProficiencyFunction::ProficiencyEnterCB);
  Add("proficiency_scan_cartrige_barcode", function::ProficiencyFunction::ProficiencyScanCartridgeBarCodeCB);
  Add("ProficiencyScanQCBarcodeCB", function::ProficiencyFunction::ProficiencyScanQCBarcodeCB);
  // The name speaks of an insert, while the function bound is the confirmation of the proficiency
  // input.
  Add("proficiency_mix_insert", function::ProficiencyFunction::ProficiencyInputConfirmCB);
  Add("proficiencyfun_print_cb", function::ProficiencyFunction::ProficiencyResultPrintCB);
  Add("ProficiencyResultHomeCB", function::ProficiencyFunction::ProficiencyResultHomeCB);
  Add("ExterSimulator_login", function::ExterSimulatorFunction::SimulatorEnterCB);
  Add("ExSimulatorResultHomeCB", function::ExterSimulatorFunction::ExSimulatorResultHomeCB);
  Add("start_scan_calibration", CaliChangeFunction::ScanCalBarcodeCB);
  Add("CancelOpenDoorCB", CaliChangeFunction::CancelOpenDoorCB);
  Add("CancelRemovePackCB", CaliChangeFunction::CancelRemovePackCB);
  Add("CancelSwipCaliCB", CaliChangeFunction::CancelSwipCaliCB);
  Add("load_demo_QC", XmlUI::load_demo_QC);
  Add("load_demo_config", XmlUI::load_demo_config);
  // Here "demo" stands at the end of the name, not in the middle as in load_demo_QC and
  // load_demo_config.
  Add("load_database_demo", XmlUI::load_database_demo);
  // DemoLoadMainUICB is entered twice, here for cancelling and below as sample_demo_result_home. A
  // change to it affects both ways out of the demonstration.
  Add("cancel_demo_sample", function::SampleDemo::DemoLoadMainUICB);
  Add("load_demo_insert", function::SampleDemo::SampleDemoScanCardBarCodeCB);
  Add("SampleDemoConfirmInfoCB", function::SampleDemo::SampleDemoConfirmInfoCB);
  Add("sample_demo_print", function::SampleDemo::SampleDemoResultPrintCB);
  Add("sample_demo_result_home", function::SampleDemo::DemoLoadMainUICB);
}

// The database screens.
void CSystemInit::_DatabaseUICBRegister() {
  Add("patient_infor_cb", ui::DatabaseUI::patient_infor_cb);
  Add("liquid_control_cb", ui::DatabaseUI::liquid_control_cb);
  Add("calver_cb", ui::DatabaseUI::calver_cb);
  Add("patient_date_cb", ui::DatabaseUI::patient_date_cb);
  Add("proficiency_date_cb", ui::DatabaseUI::proficiency_date_cb);
  // A second name for patient_date_cb, entered above: "data" and "date" lead to the same function.
  // Keep both as long as a screen file may use either.
  Add("patient_data_cb", ui::DatabaseUI::patient_date_cb);
  // The name has a capital S and the function a small one. As names are compared byte for byte,
  // simulator_cb in a screen file would not match.
  Add("Simulator_cb", ui::DatabaseUI::simulator_cb);
  Add("error_data_cb", ui::DatabaseUI::error_data_cb);
  Add("security_login_cb", ui::DatabaseUI::security_login_cb);
  Add("note_data_cb", ui::DatabaseUI::note_data_cb);
  Add("SearchStartDateCB", ui::DatabaseUI::SearchStartDateCB);
  Add("SearchEndDateCB", ui::DatabaseUI::SearchEndDateCB);
  Add("backup_data_cb", ui::DatabaseUI::backup_data_cb);
  Add("backup_cb", ui::DatabaseUI::backup_cb);
  // These four are entered once, from DataAbstract, and not per database. The classes below add no
  // paging names of their own, and only the security database adds a delete name, so a change to
  // one of these functions can affect several record screens.
  Add("browser_del", database::DataAbstract::delete_cb);
  Add("up_cb", database::DataAbstract::up_cb);
  Add("last_page_cb", database::DataAbstract::last_page_cb);
  Add("next_page_cb", database::DataAbstract::next_page_cb);
  Add("calver_statistic_cb", database::CalverDatabase::calver_statistic_cb);
  Add("calver_print_cb", database::CalverDatabase::calver_print_cb);
  Add("calver_usb_cb", database::CalverDatabase::calver_usb_cb);
  Add("calver_search_cb", database::CalverDatabase::calver_search_cb);
  Add("calver_search_up_cb", database::CalverDatabase::calver_search_up_cb);
  Add("calver_search", database::CalverDatabase::calver_search);
  Add("calver_export_cb", database::CalverDatabase::calver_export_cb);
  Add("liquidCtl_statistic_cb", database::LiquidCtlDatabase::liquidCtl_statistic_cb);
  Add("liquidCtl_print_cb", database::LiquidCtlDatabase::liquidCtl_print_cb);
  Add("liquidCtl_usb_cb", database::LiquidCtlDatabase::liquidCtl_usb_cb);
  Add("liquidCtl_search_cb", database::LiquidCtlDatabase::liquidCtl_search_cb);
  Add("liquidCtl_search_up_cb", database::LiquidCtlDatabase::liquidCtl_search_up_cb);
  Add("liquidCtl_search", database::LiquidCtlDatabase::liquidCtl_search);
  // This key has a small c in "ctl", while the liquidCtl names above have a capital. The
  // difference counts in the lookup.
  Add("liquidctl_export_cb", database::LiquidCtlDatabase::liquidctl_export_cb);
  Add("patientdat_export_cb", database::PatientDatDatabase::patientdat_export_cb);
  Add("patientdat_modify_cb", database::PatientDatDatabase::patientdat_modify_cb);
  Add("patient_statistic_cb", database::PatientDatDatabase::patient_statistic_cb);
  // "data" in the name but "date" in the function, as with patient_data_cb above.
  Add("patient_data_print_cb", database::PatientDatDatabase::patient_date_print_cb);
  Add("patientdate_search_cb", database::PatientDatDatabase::patientdate_search_cb);
  Add("patientdate_search_up_cb", database::PatientDatDatabase::patientdate_search_up_cb);
  Add("patientdate_search", database::PatientDatDatabase::patientdate_search);
  Add("patientdat_usb_cb", database::PatientDatDatabase::patientdat_usb_cb);
  Add("Simulator_search_cb", database::SimulatorDatabase::Simulator_search_cb);
  Add("Simulator_search", database::SimulatorDatabase::Simulator_search);
  Add("Simulator_search_up_cb", database::SimulatorDatabase::Simulator_search_up_cb);
  Add("Simulator_usb_cb", database::SimulatorDatabase::Simulator_usb_cb);
  Add("Simulator_print_cb", database::SimulatorDatabase::Simulator_print_cb);
  Add("Simulator_export_cb", database::SimulatorDatabase::Simulator_export_cb);
  Add("Error_statistic_cb", database::ErrorDatabase::Error_statistic_cb);
  Add("Error_print_cb", database::ErrorDatabase::Error_print_cb);
  Add("Error_usb_cb", database::ErrorDatabase::Error_usb_cb);
  Add("Error_search_cb", database::ErrorDatabase::Error_search_cb);
  Add("Error_search", database::ErrorDatabase::Error_search);
  Add("Error_search_up_cb", database::ErrorDatabase::Error_search_up_cb);
  Add("proficiency_search_cb", database::ProficiencyDatabase::proficiency_search_cb);
  Add("proficiency_search_up_cb", database::ProficiencyDatabase::proficiency_search_up_cb);
  Add("proficiency_search", database::ProficiencyDatabase::proficiency_search);
  Add("proficiency_print_cb", database::ProficiencyDatabase::proficiency_print_cb);
  Add("proficiency_usb_cb", database::ProficiencyDatabase::proficiency_usb_cb);
  Add("proficiency_statistic_cb", database::ProficiencyDatabase::proficiency_statistic_cb);
  Add("proficiency_export_cb", database::ProficiencyDatabase::proficiency_export_cb);
  Add("security_add_cb", database::SecurityDatabase::security_add_cb);
  Add("security_delete_cb", database::SecurityDatabase::security_delete_cb);
  Add("security_passwd_modify", database::SecurityDatabase::security_passwd_modify);
  Add("security_search_cb", database::SecurityDatabase::security_search_cb);
  Add("security_search", database::SecurityDatabase::security_search);
  Add("security_search_up_cb", database::SecurityDatabase::security_search_up_cb);
  // As for the other record types, searching takes three separate names: Note_search_cb,
  // Note_search and Note_search_up_cb. A new searchable record screen that follows this pattern
  // needs all three entered.
  Add("Note_search_cb", database::NoteDatabase::Note_search_cb);
  Add("Note_search", database::NoteDatabase::Note_search);
  Add("Note_print_cb", database::NoteDatabase::Note_print_cb);
  Add("Note_search_up_cb", database::NoteDatabase::Note_search_up_cb);
  Add("Note_usb_cb", database::NoteDatabase::Note_usb_cb);
}
