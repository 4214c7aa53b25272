// The start-up steps one by one: the MAC table and macconf, the kernel
// command-line codes and the flash clear, the calibrant pack's open time, the
// late record-database columns, the board queries and the callback table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DiagnoseFunction.h"
#include "HostClock.h"
#include "SampleFunction.h"
#include "SetUIParameter.h"
#include "StepsHarness.h"
#include "WidgetCallBack.h"
#include "XmlDocuments.h"

using startup_test::Contains;
using startup_test::InChild;

namespace {

class StepsTest : public quvo_test::RootTest {};

// ---------------------------------------------------------------------------
// MAC table

const char kMacConf[] = "/home/quvo/data/macconf";

std::string MacTableDoc(const std::string& version, const std::vector<std::string>& entries, int total = -1) {
  std::string s = "<?xml version=\"1.0\" ?>\n<MAINROOT><Version>" + version + "</Version><MacTotal>" +
                  std::to_string(total < 0 ? static_cast<int>(entries.size()) : total) + "</MacTotal>";
  for (size_t i = 0; i < entries.size(); ++i)
    s += "<ROOT" + std::to_string(i + 1) + ">" + entries[i] + "</ROOT" + std::to_string(i + 1) + ">";
  return s + "</MAINROOT>\n";
}

void WriteMacDocs(const quvo_test::TempRoot& root, const std::string& systemID, int flag, const std::string& mac,
                  const std::string& table) {
  root.Write("/home/quvo/data/SysSetup.xml",
             "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><SystemInfor><SystemID>" + systemID +
                 "</SystemID></SystemInfor><SysConfig><Mac>-</Mac></SysConfig></SysSetup>\n");
  root.Write("/home/quvo/data/SystemConfig.xml",
             "<?xml version=\"1.0\" ?>\n<SystemConfig><Version>1</Version><Net><MAC>" + mac +
                 "</MAC><SetMACFlag>" + std::to_string(flag) + "</SetMACFlag></Net></SystemConfig>\n");
  root.Write("/home/quvo/data/MacTable.xml", table);
  root.Write("/home/quvo/etc/MacTable.xml", table);
}

const std::vector<std::string> kFive = {"Q73A0001;02:11:22:33:44:01", "Q73A0002;02:11:22:33:44:02",
                                        "Q73A0003;02:11:22:33:44:03", "Q73A0004;02:11:22:33:44:04",
                                        "Q73A0005;02:11:22:33:44:05"};

TEST_F(StepsTest, MacFromTheThirdOfFiveEntries) {
  WriteMacDocs(root_, "Q73A0003", 0, "00:00:00:00:00:00", MacTableDoc("1", kFive));
  InChild([] { CSystemInit::CheckMac(); });
  EXPECT_EQ(root_.Read(kMacConf), "MONITOR_MAC=02:11:22:33:44:03\n ifconfig eth0 hw ether $MONITOR_MAC \n");
  struct stat st;
  ASSERT_EQ(::stat(root_.Path(kMacConf).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  std::string cfg = root_.Read("/home/quvo/data/SystemConfig.xml");
  EXPECT_TRUE(Contains(cfg, "<MAC>02:11:22:33:44:03</MAC>")) << cfg;
  EXPECT_TRUE(Contains(cfg, "<SetMACFlag>2</SetMACFlag>")) << cfg;
  EXPECT_TRUE(Contains(root_.Read("/home/quvo/data/SysSetup.xml"), "<Mac>02:11:22:33:44:03</Mac>"));
}

TEST_F(StepsTest, MacAssignmentCases) {
  struct Row {
    const char* name;
    std::string systemID;
    int flag;
    std::vector<std::string> entries;
    int total;
    bool macconfWritten;
    const char* flagAfter;
    const char* macPrefix;  // of Net|MAC afterwards
  } rows[] = {
      {"prefix only is no match", "Q73A000", 0, kFive, -1, true, "<SetMACFlag>3</SetMACFlag>", "<MAC>08:"},
      {"longer ID is no match", "Q73A00031", 0, kFive, -1, true, "<SetMACFlag>3</SetMACFlag>", "<MAC>08:"},
      {"flag 1 untouched", "Q73A0003", 1, kFive, -1, false, "<SetMACFlag>1</SetMACFlag>", "<MAC>0a:0b:"},
      {"flag 2 untouched", "Q73A0003", 2, kFive, -1, false, "<SetMACFlag>2</SetMACFlag>", "<MAC>0a:0b:"},
      {"empty ID never matches", "", 0, {";02:11:22:33:44:99"}, -1, true, "<SetMACFlag>3</SetMACFlag>", "<MAC>08:"},
      {"total beyond the entries", "Q73A0009", 0, kFive, 9, true, "<SetMACFlag>3</SetMACFlag>", "<MAC>08:"},
      {"bad MAC refused", "Q73A0003", 0, {"Q73A0003;02:11:22:33:44:5; reboot"}, -1, false,
       "<SetMACFlag>0</SetMACFlag>", "<MAC>0a:0b:"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    quvo_test::TempRoot root;
    WriteMacDocs(root, r.systemID, r.flag, "0a:0b:0c:0d:0e:0f", MacTableDoc("1", r.entries, r.total));
    root.Write(kMacConf, "old");
    InChild([] { CSystemInit::CheckMac(); });
    std::string conf = root.Read(kMacConf);
    if (r.macconfWritten)
      EXPECT_TRUE(Contains(conf, "MONITOR_MAC=08:")) << conf;
    else
      EXPECT_EQ(conf, "old");
    std::string cfg = root.Read("/home/quvo/data/SystemConfig.xml");
    EXPECT_TRUE(Contains(cfg, r.flagAfter)) << cfg;
    EXPECT_TRUE(Contains(cfg, r.macPrefix)) << cfg;
    // The MAC in force always reaches the settings for display.
    std::string mac = cfg.substr(cfg.find("<MAC>") + 5, 17);
    EXPECT_TRUE(Contains(root.Read("/home/quvo/data/SysSetup.xml"), "<Mac>" + mac + "</Mac>"));
  }
}

TEST_F(StepsTest, MacTableEntryInAnotherFormIsWrittenAsSixPairs) {
  for (const char* form : {"0211:2233:4403", "021122334403"}) {
    SCOPED_TRACE(form);
    quvo_test::TempRoot root;
    WriteMacDocs(root, "Q73A0003", 0, "0a:0b:0c:0d:0e:0f", MacTableDoc("1", {std::string("Q73A0003;") + form}));
    InChild([] { CSystemInit::CheckMac(); });
    EXPECT_TRUE(Contains(root.Read(kMacConf), "MONITOR_MAC=02:11:22:33:44:03\n")) << root.Read(kMacConf);
    EXPECT_TRUE(Contains(root.Read("/home/quvo/data/SystemConfig.xml"), "<MAC>02:11:22:33:44:03</MAC>"));
    EXPECT_TRUE(Contains(root.Read("/home/quvo/data/SysSetup.xml"), "<Mac>02:11:22:33:44:03</Mac>"));
  }
}

TEST_F(StepsTest, NewMacTableReassignsUnlessTheServiceToolSetIt) {
  for (int flag : {2, 1}) {
    SCOPED_TRACE(flag);
    quvo_test::TempRoot root;
    WriteMacDocs(root, "Q73A0003", flag, "0a:0b:0c:0d:0e:0f", MacTableDoc("1", {}));
    root.Write("/home/quvo/etc/MacTable.xml", MacTableDoc("2", kFive));
    InChild([] {
      CSystemInit::MacTableInit();
      CSystemInit::CheckMac();
    });
    EXPECT_TRUE(startup_test::JournalHas("cp -rf /home/quvo/etc/MacTable.xml /home/quvo/data/MacTable.xml"));
    std::string cfg = root.Read("/home/quvo/data/SystemConfig.xml");
    if (flag == 2) {
      EXPECT_TRUE(Contains(cfg, "<MAC>02:11:22:33:44:03</MAC>")) << cfg;
      EXPECT_TRUE(Contains(cfg, "<SetMACFlag>2</SetMACFlag>")) << cfg;
    } else {
      EXPECT_TRUE(Contains(cfg, "<MAC>0a:0b:0c:0d:0e:0f</MAC>")) << cfg;
      EXPECT_TRUE(Contains(cfg, "<SetMACFlag>1</SetMACFlag>")) << cfg;
    }
  }
}

TEST_F(StepsTest, GeneratedMacKeepsItsIdBytes) {
  host::Clock::Freeze(1700000000);
  std::string a = function::DiagnoseFunction::_CreatRandomMac("AB-123456789-77");
  host::Clock::Freeze(1700000999);
  std::string b = function::DiagnoseFunction::_CreatRandomMac("123456789");
  host::Clock::Reset();
  ASSERT_EQ(a.size(), 17u);
  EXPECT_EQ(a.substr(0, 3), "08:");
  EXPECT_EQ(a.substr(9), b.substr(9));  // the same nine digits
  EXPECT_TRUE(CSystemInit::_IsValidMac(a));
  EXPECT_FALSE(CSystemInit::_IsValidMac("08:00:00:00:00:0g"));
  EXPECT_FALSE(CSystemInit::_IsValidMac("08-00-00-00-00-00"));
  EXPECT_FALSE(CSystemInit::_IsValidMac("08:00:00:00:00:00 "));
}

// ---------------------------------------------------------------------------
// Kernel command line and flash clear

TEST_F(StepsTest, KernelCommandLineCodes) {
  struct Row {
    const char* name;
    const char* cmdline;  // nullptr: no /proc/cmdline
    const char* dept;
    const char* instru;
  } rows[] = {
      {"pic code", "console=ttyS0 pic=xbc instru=q73VET quiet\n", "12", "q73VET"},
      {"long instru cut to 15", "root=/dev/mmcblk0 instru=ABCDEFGHIJKLMNOPQRST rw\n", "00", "ABCDEFGHIJKLMNO"},
      {"instru last on the line", "rw instru=q73HUM\n", "00", "q73HUM"},
      {"short pic value ignored", "pic=x1", "00", "q73VET"},
      {"missing keys", "console=ttyS0 rw\n", "00", "q73VET"},
      {"no file", nullptr, "00", "q73VET"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    quvo_test::TempRoot root;
    if (r.cmdline) root.Write("/proc/cmdline", r.cmdline);
    std::string dept = r.dept, instru = r.instru;
    InChild([&] {
      CSystemInit::GetManufacturer();
      CSystemInit::GetInstru();
      EXPECT_EQ(CSystemInit::sQ73Dept, dept);
      EXPECT_EQ(CSystemInit::sQ73Instru, instru);
    });
  }
}

TEST_F(StepsTest, FlashClearWritesEightZerosInPlace) {
  root_.Write("/dev/mtdblock5", "ROOTAUTHKEY-rest");
  InChild([] { CSystemInit::GetInstru(); });
  EXPECT_EQ(root_.Read("/dev/mtdblock5"), "00000000KEY-rest");
  quvo_test::TempRoot fresh;
  InChild([] { CSystemInit::GetInstru(); });
  EXPECT_EQ(fresh.Read("/dev/mtdblock5"), "00000000");
  EXPECT_TRUE(host::CommandSeam::Journal().empty()) << "no shell line for the flash";
}

// ---------------------------------------------------------------------------
// Calibrant pack open time

struct Collector : YOZ::CYozThreadDev {
  std::vector<std::pair<int, std::string>> got;
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    got.emplace_back(m->GetId(), std::string(m->GetData() ? m->GetData() : "", m->GetLength()));
  }
};

TEST_F(StepsTest, CalibrantOpenTimeSinceShutdown) {
  const long now = 1800000000;
  struct Row {
    const char* name;
    int remain;
    long shutdown;
    int expectRemain;
    bool written;
  } rows[] = {
      {"30 min 59 s", 100, now - (30 * 60 + 59), 70, true},
      {"three days", 100, now - 3 * 24 * 3600, 0, true},
      {"used up", 0, now - 600, 0, false},
      {"clock set back", 100, now + 3600, 100, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    quvo_test::TempRoot root;
    root.Write("/home/quvo/data/SampleData.xml",
               "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version><CalibrationInformation><RemainDaysOpen>" +
                   std::to_string(r.remain) + "</RemainDaysOpen><ShutDownTime>" + std::to_string(r.shutdown) +
                   "</ShutDownTime></CalibrationInformation></SampleData>\n");
    std::string before = root.Read("/home/quvo/data/SampleData.xml");
    bool written = r.written;
    InChild([&] {
      YOZ::YozInit("");
      Collector c;
      YOZ::CYozMessageCenter::SubscribeMessage(c, 150);
      host::Clock::Freeze(now);
      CSystemInit::UpdateCalibrationInfoStart();
      YOZ::CYozMessageCenter::DispatchPending();
      EXPECT_EQ(c.got.size(), written ? 1u : 0u);
      YOZ::CYozMessageCenter::UnsubscribeMessage(c, 150);
    });
    std::string after = root.Read("/home/quvo/data/SampleData.xml");
    if (!r.written) {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_TRUE(Contains(after, "<RemainDaysOpen>" + std::to_string(r.expectRemain) + "</RemainDaysOpen>")) << after;
    EXPECT_TRUE(Contains(after, "<ShutDownTime>" + std::to_string(now) + "</ShutDownTime>")) << after;
  }
}

TEST_F(StepsTest, BoardQueriesInOrder) {
  InChild([] {
    YOZ::YozInit("");
    Collector c;
    YOZ::CYozMessageCenter::SubscribeMessage(c, 187);
    YOZ::CYozMessageCenter::SubscribeMessage(c, 215);
    CSystemInit::QueryAnalogState();
    YOZ::CYozMessageCenter::DispatchPending();
    ASSERT_EQ(c.got.size(), 4u);
    EXPECT_EQ(c.got[0], std::make_pair(187, std::string("\x01", 1)));
    EXPECT_EQ(c.got[1], std::make_pair(187, std::string("\x03", 1)));
    EXPECT_EQ(c.got[2], std::make_pair(187, std::string("\x04", 1)));
    EXPECT_EQ(c.got[3], std::make_pair(215, std::string()));
    YOZ::CYozMessageCenter::UnsubscribeMessage(c, 187);
    YOZ::CYozMessageCenter::UnsubscribeMessage(c, 215);
  });
}

TEST_F(StepsTest, WorkflowObjectsListenOnceMade) {
  root_.Write("/home/quvo/data/SampleData.xml",
              "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version><BoardVersion><MainBoard><HardWare />"
              "<SoftWare /><SoftWareSVN /></MainBoard></BoardVersion></SampleData>\n");
  InChild([] {
    YOZ::YozInit("");
    CSystemInit::FunctionInit();
    CSystemInit::DatabaseInit();
    // All fifteen are held for the process, the one that listens to nothing too.
    const std::vector<YOZ::CYozThreadDev*>& held = CSystemInit::LongLivedObjects();
    ASSERT_EQ(held.size(), 15u);
    EXPECT_NE(dynamic_cast<function::SetUIParameter*>(held[8]), nullptr);
    const char live[2] = {0x34, 0x12};
    YOZ::CYozMessageCenter::SendMessage(63, 2, live);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(function::SampleFunction::_Measuring_RealTimeResult, 0x1234);
    YOZ::CYozMessageCenter::SendMessage(64);
    // The demonstration log-in carries no payload and leaves the run idle.
    YOZ::CYozMessageCenter::SendMessage(73);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(function::SampleFunction::_Measuring_RealTimeResult, 65535);
    EXPECT_EQ(function::SampleDemo::_m_iState, 0);
    // The scanner's accepted cartridge barcode moves it to waiting for the card.
    YOZ::CYozMessageCenter::SendMessage(233);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(function::SampleDemo::_m_iState, 2);
    YOZ::CYozMessageCenter::SendMessage(251);
    YOZ::CYozMessageCenter::DispatchPending();
  });
  std::string state = root_.Read("/home/quvo/data/SampleData.xml");
  EXPECT_TRUE(Contains(state, "<HardWare>V1.00</HardWare>")) << state;
  EXPECT_TRUE(Contains(state, "<SoftWare>V1.25</SoftWare>"));
  EXPECT_TRUE(Contains(state, "<SoftWareSVN>511</SoftWareSVN>"));
}

// ---------------------------------------------------------------------------
// Late record-database columns

std::string CreateWithColumns(const char* table, int n, const char* first) {
  std::string sql = std::string("CREATE TABLE ") + table + " (" + first + " TEXT";
  for (int i = 1; i < n; ++i) sql += ", C" + std::to_string(i) + " TEXT";
  return sql + ")";
}

// Columns of the table's definition (a query result of an empty table has none).
int ColumnCount(const char* table) {
  YOZ::CSqlite3Table t = objDB.QuerySQL((std::string("PRAGMA table_info(") + table + ")").c_str());
  return t.GetRowCount();
}

TEST_F(StepsTest, DatabaseCompatibilityAddsMissingColumns) {
  struct Row {
    const char* name;
    int infoCols;
    bool infoRow;
    int measureCols;
    bool measureRow;
    int infoAfter;
    int measureAfter;
  } rows[] = {
      {"59 and 70 with rows", 59, true, 70, true, 61, 75},
      {"60 and 71 columns", 60, true, 71, true, 60, 71},
      {"no rows", 59, false, 70, false, 59, 70},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    quvo_test::TempRoot root;
    root.MakeDir("/home/quvo/data");
    Row row = r;
    InChild([&] {
      ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
      objDB.ExecSQL(CreateWithColumns("PatientInforDB", row.infoCols, "Accession").c_str());
      objDB.ExecSQL(CreateWithColumns("PatientMeasureDB", row.measureCols, "Accession").c_str());
      if (row.infoRow) objDB.ExecSQL("INSERT INTO PatientInforDB (Accession) VALUES ('1')");
      if (row.measureRow) objDB.ExecSQL("INSERT INTO PatientMeasureDB (Accession) VALUES ('1')");
      CSystemInit::DatabaseCompatibility();
      EXPECT_EQ(ColumnCount("PatientInforDB"), row.infoAfter);
      EXPECT_EQ(ColumnCount("PatientMeasureDB"), row.measureAfter);
      if (row.infoAfter == 61) {
        YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT DateOfBirthResult, DateOfBirthLock FROM PatientInforDB");
        ASSERT_EQ(t.GetRowCount(), 1);
        EXPECT_STREQ(t.GetStringValue(0), "NULL");
        YOZ::CSqlite3Table m = objDB.QuerySQL("SELECT LotIDLock FROM PatientMeasureDB");
        EXPECT_EQ(m.GetColCount(), 1);
      }
    });
  }
}

// ---------------------------------------------------------------------------
// Named callbacks

const char* const kNames[] = {
    "load_database", "home_up", "load_QC", "load_config_login", "start_scan_operator", "main_login_match",
    "log_init_match", "config_up", "load_printer", "load_net_set", "load_system", "load_power",
    "load_clean_screen", "load_Diagnose_login", "load_patient_infor", "load_range", "cattle_range_cb",
    "cat_range_cb", "dog_range_cb", "horse_range_cb", "rabbit_range_cb", "others_range_cb", "load_unit",
    "load_correlation", "load_liquid_lockout", "LoadInterSimulatorSetting", "LoadCaliSelectSetting",
    "load_security", "DiagnoseResetPassWordCB", "power_config_up", "calibration_change_cb", "print_save_cb",
    "CalculatePrintSelectAllCB", "PrintCalculateCheckCB", "net_save_cb", "system_save_cb", "power_save_cb",
    "lockout_save_cb", "patient_infor_save_cb", "hct_save_cb", "Info1CheckAllCB", "Info2CheckAllCB",
    "Info1CheckCB", "Info2CheckCB", "clean_screen_cb", "back_light_cb", "unit_save_cb", "correlation_save_cb",
    "InterSimulatorSaveCB", "SimSelectCB", "CaliSelectSaveCB", "CaliSelectAllCB", "CaliSelectCheckCB",
    "range_save_cb", "range1_set", "range2_set", "range3_set", "range4_set", "range5_set", "range6_set",
    "range_select_button", "range_tab_cb", "wifi_scan_cb", "wifi_select_cb", "net_tab_cb", "ip_ui", "ip_dmui",
    "correlation_set", "InputPatientInfo", "DiagnoseAnalogboardCB", "DiagnosePowerboardCB",
    "DiagnoseMainboardCB", "DiagnosePumpCB", "DiagnoseValveCB", "DiagnoseIntersimulatorCB", "DiagnoseTouchCB",
    "DiagnoseFactoryCB", "DiagnoseUpdateCB", "DiagnosePrinterCB", "DiagnoseExportCB", "DiagnoseScanSystemIDCB",
    "DiagnoseExportLogCB", "DiagnoseClrDataCB", "SoftWareUpdateCB", "RootAuthCB", "security_tab_cb",
    "sys_passwd_modify", "cancel_sample", "sample_type_arterical_cb", "sample_type_venous_cb",
    "sample_type_mix_cb", "sample_type_capillary_cb", "sample_type_cpb_cb", "sample_type_qa_cb",
    "swipe_barcode_login", "SampleConfirmInfoCB", "print_sample_report", "SampleResultHomeCB",
    "LiquidBGEnterCB", "LiquidHctEnterCB", "liquid_scan_cartrige_barcode", "liquid_scan_qc_barcode",
    "liquidfun_print_cb", "LiquidResultHomeCB", "CalverBGEnterCB", "CalverHctEnterCB",
    "calver_scan_cartrige_barcode", "calver_scan_qc_barcode", "calverfun_print_cb", "CalverResultHomeCB",
    "proficiency_login", "proficiency_scan_cartrige_barcode", "ProficiencyScanQCBarcodeCB",
    "proficiency_mix_insert", "proficiencyfun_print_cb", "ProficiencyResultHomeCB", "ExterSimulator_login",
    "ExSimulatorResultHomeCB", "start_scan_calibration", "CancelOpenDoorCB", "CancelRemovePackCB",
    "CancelSwipCaliCB", "load_demo_QC", "load_demo_config", "load_database_demo", "cancel_demo_sample",
    "load_demo_insert", "SampleDemoConfirmInfoCB", "sample_demo_print", "sample_demo_result_home",
    "patient_infor_cb", "liquid_control_cb", "calver_cb", "patient_date_cb", "proficiency_date_cb",
    "patient_data_cb", "Simulator_cb", "error_data_cb", "security_login_cb", "note_data_cb",
    "SearchStartDateCB", "SearchEndDateCB", "backup_data_cb", "backup_cb", "browser_del", "up_cb",
    "last_page_cb", "next_page_cb", "calver_statistic_cb", "calver_print_cb", "calver_usb_cb",
    "calver_search_cb", "calver_search_up_cb", "calver_search", "calver_export_cb", "liquidCtl_statistic_cb",
    "liquidCtl_print_cb", "liquidCtl_usb_cb", "liquidCtl_search_cb", "liquidCtl_search_up_cb",
    "liquidCtl_search", "liquidctl_export_cb", "patientdat_export_cb", "patientdat_modify_cb",
    "patient_statistic_cb", "patient_data_print_cb", "patientdate_search_cb", "patientdate_search_up_cb",
    "patientdate_search", "patientdat_usb_cb", "Simulator_search_cb", "Simulator_search",
    "Simulator_search_up_cb", "Simulator_usb_cb", "Simulator_print_cb", "Simulator_export_cb",
    "Error_statistic_cb", "Error_print_cb", "Error_usb_cb", "Error_search_cb", "Error_search",
    "Error_search_up_cb", "proficiency_search_cb", "proficiency_search_up_cb", "proficiency_search",
    "proficiency_print_cb", "proficiency_usb_cb", "proficiency_statistic_cb", "proficiency_export_cb",
    "security_add_cb", "security_delete_cb", "security_passwd_modify", "security_search_cb", "security_search",
    "security_search_up_cb", "Note_search_cb", "Note_search", "Note_print_cb", "Note_search_up_cb",
    "Note_usb_cb",
};

TEST_F(StepsTest, CallbackTableHoldsExactlyTheTwoHundredNames) {
  InChild([] {
    CSystemInit::CallBackRegister();
    const auto& reg = widget::WidgetCallBack::_xml_ui_manager_handler;
    std::set<std::string> expected(std::begin(kNames), std::end(kNames));
    ASSERT_EQ(sizeof kNames / sizeof kNames[0], 200u);
    ASSERT_EQ(expected.size(), 200u);
    EXPECT_EQ(reg.size(), 200u);
    for (const auto& kv : reg) {
      EXPECT_TRUE(expected.count(kv.first)) << "unexpected name " << kv.first;
      EXPECT_NE(kv.second, nullptr) << kv.first;
    }
    using widget::WidgetCallBack;
    EXPECT_EQ(WidgetCallBack::get_xml_widget_cb("patient_data_cb"), WidgetCallBack::get_xml_widget_cb("patient_date_cb"));
    EXPECT_EQ(WidgetCallBack::get_xml_widget_cb("cancel_demo_sample"),
              WidgetCallBack::get_xml_widget_cb("sample_demo_result_home"));
    EXPECT_NE(WidgetCallBack::get_xml_widget_cb("Simulator_cb"), nullptr);
    EXPECT_EQ(WidgetCallBack::get_xml_widget_cb("simulator_cb"), nullptr);
    EXPECT_NE(WidgetCallBack::get_xml_widget_cb("home_up"), WidgetCallBack::get_xml_widget_cb("load_database"));
    // A second registration under a taken name keeps the first function.
    WidgetCallBack::Callback first = WidgetCallBack::get_xml_widget_cb("home_up");
    WidgetCallBack::add_xml_widget_cb("home_up", WidgetCallBack::get_xml_widget_cb("load_QC"));
    EXPECT_EQ(WidgetCallBack::get_xml_widget_cb("home_up"), first);
    CSystemInit::CallBackRegister();
    EXPECT_EQ(reg.size(), 200u);
  });
}

}  // namespace
