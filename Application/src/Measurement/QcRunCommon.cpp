/*
 * Names, judges, stores and prints the result of a QC run, for three kinds of run that differ in
 * their QcTwin table. QcLoadResult conducts the end of a run: it shows the screen, lets the step's
 * display function stage the values, adds identifier and accession number, and then inserts,
 * prints and exports. The Sample document supplies the board's values and the accession counter,
 * while Temp holds the staged record under the twin's table name. QcResultPrint takes the run's
 * data from Temp, so the values must be staged before anything is printed. The controlLimits
 * switch decides whether values are judged against a material's range or just listed.
 */
#include "QcRunCommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "PrintPack.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"
#include "RunRefusals.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

// Labels and values are joined in QcPrimeInfo with nothing between them, so the blanks inside
// these texts are part of the output: "CardBarcode:" gives "CardBarcode:123", the liquid twin's
// "CardBarcode: " gives "CardBarcode: 123". The differences between the twins are therefore not
// interchangeable.
const QcTwin kCalverTwin = {"CalverDB",       2,           4,           false,         "SystemID:",
                            "\r\n\r\nCalver Meas Info\r\n", "CardBarcode:", "CalipackBarcode:", "CalverBarcode:",
                            "CardType:",      "CalverType:", "CalverLot:", "CalverLevel:", "Calver_Common",
                            "Calver_HCT",     "Calver_NONE",  "CalverReport", "CalverResultReport", "CalverRangeReport"};
// The true here is hctLevelWords: for the HCT material the level is staged as "Low" or "High"
// instead of its number.
const QcTwin kLiquidTwin = {"LiquidCtlDB",    1,            3,            true,           "SystemID: ",
                            "\r\n\r\nLiquid Meas Info\r\n", "CardBarcode: ", "CalipackBarcode: ", "LiquidBarcode: ",
                            "CardType: ",     "LiquidType: ", "LiquidLot:", "LiquidLevel: ", "Liquid_Common",
                            "Liquid_HCT",     "Liquid_NONE",  "LiquidReport", "LiquidResultReport", "LiquidRangeReport"};
// No material, no control limits: the prime information has the card, the
// pack and the card type only, and no range heading is printed.
const QcTwin kProficiencyTwin = {"ProficiencyMeasureDB", 0, 0, false, "SystemID: ", "\r\nProficiency Prime Info\r\n",
                                 "CardBarcode:", "CalipackBarcode:", "", "CardType:", "", "", "", "", "", "",
                                 "ProficiencyReport", "ProficiencyResultReport", "", false};

namespace {

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Temp;

std::string Text(YOZ::CXmlEditor* doc, const std::string& node) {
  std::string v;
  doc->GetStringNodeValue(node, v);
  return v;
}
std::string SetupText(const std::string& node) {
  std::string v;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue(node, v);
  return v;
}

// "YYYY-MM-DD" -> "YYMMDD".
std::string DatePart(const std::string& date) {
  std::string digits;
  for (char c : date)
    if (c != '-') digits += c;
  // "2024-03-05" becomes 20240305, and the six characters from index 2 give "240305". Fewer than
  // eight characters give an empty prefix.
  return digits.size() >= 8 ? digits.substr(2, 6) : std::string();
}

bool Digits(const std::string& s) {
  // An empty text is no number; without this test the loop would pass it.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The sequence number of an identifier of this day, or -1.
int SequenceOf(const std::string& qcid, const std::string& prefix) {
  // An identifier is six date digits and three sequence digits, so "240305007" with prefix
  // "240305" gives 7. The length is tested first, which keeps substr(6) within the text, and atoi
  // below sees nothing but digits.
  if (qcid.size() != 9 || qcid.compare(0, 6, prefix) != 0 || !Digits(qcid.substr(6))) return -1;
  return std::atoi(qcid.c_str() + 6);
}

std::string Format(const std::string& prefix, int n) {
  char buf[32];
  // Pads to three digits, 7 to "007". A number above 999 would print four digits and SequenceOf
  // would no longer accept the result, so callers keep n within 0 to 999.
  std::snprintf(buf, sizeof buf, "%s%.3d", prefix.c_str(), n);
  return buf;
}

std::string Today() {
  const std::string now = get_current_time();
  // Cuts the clock time off; the date is what stands before the first blank.
  return now.substr(0, now.find(' '));
}

}  // namespace

// "Last" means the record of that day with the highest accession number, not the highest
// identifier. The two differ once the sequence has passed 999 and started again.
std::string QcLastQCID(const QcTwin& twin, const std::string& date) {
  const std::string prefix = DatePart(date);
  // The table name is joined into the text because SQL parameters can stand for values but not for
  // names. The cast orders accession numbers as numbers; as text, 9 would rank above 10.
  const std::string sql = std::string("SELECT * FROM ") + twin.table +
                          " WHERE Date >= ?1 AND Date <= ?2 ORDER BY CAST(Accession AS INT) DESC LIMIT 1";
  // Dates written year first sort as text in time order, so these two bounds take in the whole
  // day, both ends included.
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str(), {date + " 00:00:00", date + " 23:59:59"});
  if (t.GetRowCount() < 1) return prefix + "000";
  t.GoRow(0);
  const char* q = t.GetStringValue("QCID");
  const std::string qcid = q ? q : "";
  // An identifier of another form or day counts as none: the caller then starts from 000 and tries
  // 001.
  return SequenceOf(qcid, prefix) >= 0 ? qcid : prefix + "000";
}

int QcQCIDExists(const QcTwin& twin, const std::string& qcid) {
  const std::string sql = std::string("SELECT * FROM ") + twin.table + " WHERE QCID = ?1";
  return objDB.QuerySQL(sql.c_str(), {qcid}).GetRowCount() > 0 ? 1 : 0;
}

// Tries the number after the last one and returns it when free, which spares the walk over the
// day's records. The walk is needed when that number is taken, for example after the sequence has
// wrapped.
std::string QcCurrentQCID(const QcTwin& twin) {
  const std::string today = Today();
  database::DataAbstract store;
  store.creat_table(twin.table);
  const std::string last = QcLastQCID(twin, today);
  const std::string prefix = last.substr(0, 6);
  int n = std::atoi(last.c_str() + 6);
  // After 999 the sequence goes on at 001; 000 is left out as a normal number because it stands
  // for "none yet".
  if (n == 999) n = 0;
  ++n;
  const std::string candidate = Format(prefix, n);
  if (QcQCIDExists(twin, candidate) == 0) return candidate;

  const std::string sql = std::string("SELECT * FROM ") + twin.table + " WHERE Date >= ?1 AND Date <= ?2 ORDER BY QCID ASC";
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str(), {today + " 00:00:00", today + " 23:59:59"});
  std::vector<int> taken;
  for (int r = 0; r < t.GetRowCount() && r < 1000; ++r) {
    t.GoRow(r);
    const char* q = t.GetStringValue("QCID");
    // Foreign identifiers enter as -1. They can never equal n, which is at least 1 during the
    // walk, so they are passed over.
    taken.push_back(SequenceOf(q ? q : "", prefix));
  }
  // Identifier order: one pass finds the smallest free number from n up;
  // past 999 the walk starts again from 1, and a second pass gives up.
  int wraps = 0;
  // With 1, 2, 3, 5 taken and n = 1, the walk raises n to 2, 3 and 4; 5 does not match, and 004 is
  // the result. This relies on the ascending order of the query.
  for (size_t i = 0; i < taken.size();) {
    if (taken[i] == n) ++n;
    if (n > 999) {
      if (++wraps == 1) {
        // Example: with 1, 998, 999 taken and n = 998, the walk reaches 1000, restarts at 1 and
        // ends with 002. The continue skips the ++i, otherwise the first entry would not be
        // compared in the second pass.
        n = 1;
        i = 0;
        continue;
      }
      // Everything from 1 to 999 is taken; the result is the day's 000.
      n = 0;
      break;
    }
    ++i;
  }
  return Format(prefix, n);
}

// Builds the text block for the protocol file: system versions, then the run's barcodes and types.
// The order of the entries below is the order in the output, and the twin supplies labels and
// headings.
std::string QcPrimeInfo(const QcTwin& twin) {
  SampleData* s = Sample();
  int type = 0;
  s->GetNumericalNodeValue<int>("QCInformation|Type", type);
  // Used when the type matches neither of the twin's materials: barcode "0" and the twin's
  // typeNone name.
  std::string material = "0";
  const char* typeName = twin.typeNone;
  if (type == twin.commonCode) {
    material = Text(s, "QCInformation|CommonBarcode");
    typeName = twin.typeCommon;
  } else if (type == twin.hctCode) {
    material = Text(s, "QCInformation|HctBarcode");
    typeName = twin.typeHct;
  }
  unsigned char card = 0;
  s->GetNumericalNodeValue<unsigned char>("CartridgeInformation|Type", card);
  // The bound keeps the index inside the range used of the name table; a higher card type prints
  // an empty name.
  const std::string cardName = card <= 22 ? CartridgeType[card] : std::string();

  // The proficiency block follows its values with a bare comma.
  const std::string separator = twin.controlLimits ? ", " : ",";
  std::string text = "System Info\r\n";
  // The labels that begin with a line break start a new output line, so the main board and analog
  // board entries each get their own.
  const std::pair<std::string, std::string> system[] = {
      {twin.systemId, SetupText("SystemInfor|SystemID")},
      {"\r\nMainHardVersion:", Text(s, "BoardVersion|MainBoard|HardWare")},
      {"SoftwareVersion:", Text(s, "BoardVersion|MainBoard|SoftWare")},
      {"\r\nAnalogHardVersion:", Text(s, "BoardVersion|AnalogBoard|HardWare")},
      {"FirmwareVersion:", Text(s, "BoardVersion|AnalogBoard|SoftWare")},
      {"FrontBoardID:", Text(s, "BoardVersion|AnalogBoard|FrontBoardID")},
  };
  for (const auto& p : system) text += p.first + p.second + separator;
  text += twin.measInfo;
  std::vector<std::pair<std::string, std::string>> run = {
      {twin.cardBarcode, Text(s, "CartridgeInformation|Barcode")},
      {twin.packBarcode, Text(s, "CalibrationInformation|Barcode")},
  };
  // Material, type, lot and level exist just for runs with control limits. The barcode goes in
  // ahead of the card type, which is why the condition appears twice.
  if (twin.controlLimits) run.push_back({twin.materialBarcode, material});
  run.push_back({twin.cardType, cardName});
  if (twin.controlLimits) {
    run.push_back({twin.materialType, typeName});
    run.push_back({twin.lot, Text(s, "QCInformation|Lot")});
    run.push_back({twin.level, Text(s, "QCInformation|Level")});
  }
  for (const auto& p : run) text += p.first + p.second + ",\r\n";
  return text + "\r\n";
}

// Stages all thirteen parameters in Temp and adds a list row for those that apply. Each gets a
// Lock code that QcResultPrint reads later: 0 a normal value, 1 not part of this run, 2
// calibration failed, 3 calibrated but without a usable value.
void QcResultDisplay(const QcTwin& twin, char qcType, widget::QuvoMwBrowser* list) {
  SampleData* s = Sample();
  TempData* temp = Temp();
  const std::string prefix = std::string(twin.table) + "|";
  const bool limits = twin.controlLimits;
  const bool common = qcType == twin.commonCode;
  std::string level = Text(s, "QCInformation|Level");
  // Level "1" becomes "Low"; every other text, an empty one included, becomes "High".
  if (twin.hctLevelWords && !common) level = level == "1" ? "Low" : "High";

  temp->LockedSave(true);
  temp->SetStringNodeValue(prefix + "Date", measure_start_time);
  temp->SetStringNodeValue(prefix + "OperatorID", SetupText("Security|Login|OperatorID"));
  if (limits) {
    // The proficiency lot was staged when the operator confirmed it.
    temp->SetStringNodeValue(prefix + "QCType", common ? "CommonQC" : "HctQC");
    temp->SetStringNodeValue(prefix + "Level", level);
    temp->SetStringNodeValue(prefix + "QCLot", Text(s, "QCInformation|Lot"));
  }

  int card = 0;
  s->GetNumericalNodeValue<int>("CartridgeInformation|Type", card);
  int flags[13] = {0};
  // Begins with the parameters of this card type; the material then narrows them. A common
  // material drops index 9, an HCT material keeps index 9 alone, and a run without limits uses the
  // card's set unchanged.
  measure_para_in_card(card, flags);
  const int hct = 9;
  if (limits && common) {
    flags[hct] = 0;
  } else if (limits) {
    for (int& f : flags) f = 0;
    flags[hct] = 1;
  }

  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    const std::string v = Text(s, "MeasureResult|" + p + "|Result");
    const std::string high = Text(s, "QCInformation|" + p + "|High");
    const std::string low = Text(s, "QCInformation|" + p + "|Low");
    const std::string cali = Text(s, "CalibrateResult|" + p + "|Result");
    // The raw board value is staged before the lock is decided, unconverted, so units are applied
    // at display and print time.
    temp->SetStringNodeValue(prefix + p + "|Result", v);
    if (limits) {
      temp->SetStringNodeValue(prefix + p + "|High", high);
      temp->SetStringNodeValue(prefix + p + "|Low", low);
    }
    if (!flags[i]) {
      // No calibration result or judgement is staged for such a parameter; readers have to look at
      // Lock first, as the print sections do.
      temp->SetStringNodeValue(prefix + p + "|Lock", "1");
      continue;
    }
    std::string shown = v;
    std::string lock = "0";
    std::string caliRt;
    std::string judged;
    if (cali == "1") {
      // This one text is treated as "no value": dots are shown in its place. The calibration still
      // counts as passed, and with limits the comparison below still runs.
      if (v == "-9999.999") {
        lock = "3";
        shown = "......";
      }
      caliRt = "Pass";
      if (limits) {
        // The board's value against the material's limits, at the resolution
        // the limits are shown with; a value at a limit is under control.
        const bool inside = UnitTranslate::compare_shown_qc(p, v, low) >= 0 &&
                            UnitTranslate::compare_shown_qc(p, v, high) <= 0;
        judged = inside ? "UnderControl" : "OutControl";
        s->LockedSave(true);
        // Written for calibrated parameters alone: "0" under control, "1" out of control. After a
        // failed calibration the node keeps what it held before.
        s->SetStringNodeValue("QCLockout|" + p + "|Lock", judged == "UnderControl" ? "0" : "1");
        s->LockedSave(false);
        s->SaveFile();
      }
    } else {
      lock = "2";
      shown = "---";
      caliRt = "Fail";
      judged = "CaliFail";
    }
    temp->SetStringNodeValue(prefix + p + "|CaliRt", caliRt);
    if (limits) temp->SetStringNodeValue(prefix + p + "|Pf", judged);
    temp->SetStringNodeValue(prefix + p + "|Lock", lock);
    if (limits) {
      // 1 under control, 2 out of control, 0 for a failed calibration.
      const int status = judged == "UnderControl" ? 1 : judged == "OutControl" ? 2 : 0;
      s->LockedSave(true);
      s->SetNumericalNodeValue<int>("QCStatus|" + p + "|status", status);
      s->LockedSave(false);
      s->SaveFile();
    }
    // Conversion is for real values; the dashes and dots set above must reach the list as they
    // are.
    if (lock == "0") shown = UnitTranslate::unit_tr(p, v);
    // Without a list the staging still has to finish for all parameters, so just the row is
    // skipped.
    if (list == nullptr) continue;
    char row[512];
    if (limits) {
      // In FLTK browser lines "@c" centres a field and the tab ends it. This form has six fields
      // with the range in brackets; the one without limits has four, with the calibration result
      // in place of the judgement. The step's widths must match.
      std::snprintf(row, sizeof row, "@c%s\t@c%s\t@c%s\t@c[%s-%s]\t@c%s\t",
                    YOZ::CLanguageManager::GetStringByID(p).c_str(), shown.c_str(),
                    UnitTranslate::DisplayCurUnit(p).c_str(), UnitTranslate::unit_tr_qc(p, low).c_str(),
                    UnitTranslate::unit_tr_qc(p, high).c_str(), YOZ::CLanguageManager::GetStringByID(judged).c_str());
    } else {
      std::snprintf(row, sizeof row, "@c%s\t@c%s\t@c%s\t@c%s\t", YOZ::CLanguageManager::GetStringByID(p).c_str(),
                    shown.c_str(), UnitTranslate::DisplayCurUnit(p).c_str(),
                    YOZ::CLanguageManager::GetStringByID(caliRt).c_str());
    }
    list->add(row);
  }
  temp->LockedSave(false);
  temp->SaveFile();
}

// The order here carries the logic: values are staged by the display call, number and identifier
// are added, and only then is the record inserted. Print and export come last because they use the
// finished record.
void QcLoadResult(const QcResultStep& step) {
  const QcTwin& twin = *step.twin;
  YOZ::CYozMessageCenter::SendMessage(163, 0, nullptr);
  // Built at once: the result shows before the slower steps below; the
  // screen shown before stays until the end.
  UIManager::save_old_ui();
  UIManager::load_new_ui(step.screen);
  *step.list = nullptr;
  // The result list is expected as the window's second child. The pointer was set to null just
  // before, so a screen without it leaves no stale list from an earlier run for the display
  // function to write to.
  if (window::win != nullptr && window::win->children() > 1)
    *step.list = dynamic_cast<widget::QuvoMwBrowser*>(window::win->child(1));
  if (*step.list != nullptr) (*step.list)->column_widths(step.widths);
  step.display();
  if (window::win != nullptr) window::win->flush();
  // Gives FLTK up to ten milliseconds to handle pending events before the database work starts on
  // this same thread.
  Fl::wait(0.01);

  const std::string qcid = QcCurrentQCID(twin);
  int accession = 1;
  Sample()->GetNumericalNodeValue<int>(step.counter, accession);
  const std::string sql = std::string("SELECT Accession  FROM ") + twin.table + " ORDER BY CAST(Accession AS INT) DESC LIMIT 1";
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str());
  int highest = 0;
  if (t.GetRowCount() > 0) {
    t.GoRow(0);
    highest = t.GetIntValue(0);
  }
  // The counter may lag behind the table. With the counter at 5 and 7 as the highest stored
  // number, the record gets 8 and the counter moves to 9; with the counter at 12 it gets 12.
  if (accession <= highest) accession = highest + 1;
  const std::string prefix = std::string(twin.table) + "|";
  TempData* temp = Temp();
  temp->LockedSave(true);
  temp->SetNumericalNodeValue<int>(prefix + "Accession", accession);
  temp->SetStringNodeValue(prefix + "QCID", qcid);
  temp->LockedSave(false);
  temp->SaveFile();
  Sample()->LockedSave(true);
  Sample()->SetNumericalNodeValue<int>(step.counter, accession + 1);
  Sample()->LockedSave(false);
  Sample()->SaveFile();
  const bool stored = step.insert();
  if (!stored) {
    // Shown and printable, but no record: its number is not spent.
    Sample()->LockedSave(true);
    // Set to the number just tried, not to the counter's earlier value: in the example above it
    // returns to 8, not 5.
    Sample()->SetNumericalNodeValue<int>(step.counter, accession);
    Sample()->LockedSave(false);
    Sample()->SaveFile();
    std::fprintf(stderr, "QC run: result %d of %s not stored\n", accession, twin.table);
  }
  RunResultStored();
  // Called exactly once, before or after the automatic print depending on cloudAtInsert. It
  // captures step by reference, so it must not outlive this call.
  auto procedureEnds = [&step] {
    const std::string cloud = step.cloud;
    // The length includes the terminating zero, so the receiver gets a complete C string.
    YOZ::CYozMessageCenter::SendMessage(316, static_cast<unsigned int>(cloud.size() + 1),
                                        const_cast<char*>(cloud.c_str()));
    SetCurrentProceduce("Unkown");
  };
  if (step.cloudAtInsert) procedureEnds();
  YOZ::CYozMessageCenter::SendMessage(197, 0, nullptr);

  int autoPrint = 0;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetNumericalNodeValue<int>("Printer|AutoPrint", autoPrint);
  if (autoPrint == 1) step.print();
  if (!step.cloudAtInsert) procedureEnds();
  // An unstored result ends here, after the print but before the export, as there is no record to
  // send. Both exits drop the old screen kept by save_old_ui.
  if (!stored) {
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("ResultNotStored"), "",
                      YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kError);
    UIManager::delete_old_ui();
    return;
  }

  int exportOption = -1;
  // A setting that cannot be read becomes -1, which matches no option, so nothing is exported.
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Communications|Export", exportOption)) exportOption = -1;
  if (step.exportKind != 0 && exportOption == 0) {
    if (!NetConfig::Net_DM_OK) {
      WarningWidget box(YOZ::CLanguageManager::GetStringByID("NetSetErr"), "", YOZ::CLanguageManager::GetStringByID("OK"),
                        WarningWidget::kWarn);
    } else {
      // Drawn before the request goes out; its time-out closes it should the
      // network thread never answer (the box is modal).
      WaitingWidget::OpenForWorker(YOZ::CLanguageManager::GetStringByID("TransWait"));
      char request[64];
      // Kind and accession number as text: kind 2 and record 15 give "2,15".
      std::snprintf(request, sizeof request, "%d,%s", step.exportKind, Text(temp, prefix + "Accession").c_str());
      YOZ::CYozMessageCenter::SendMessage(285, static_cast<unsigned int>(std::strlen(request) + 1), request);
    }
  }
  UIManager::delete_old_ui();
}

// Fills one section of the report from the staged values and makes it visible. It never hides a
// whole section, so the caller has to do that beforehand.
void QcResultPrint(const QcTwin& twin, QCReport& report, int section) {
  TempData* temp = Temp();
  const std::string prefix = std::string(twin.table) + "|";
  auto staged = [&](const std::string& key) { return Text(temp, prefix + key); };
  auto tr = [](const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); };
  // Every staged key is read at each call, whatever the section.
  const std::string date = staged("Date"), op = staged("OperatorID"), accession = staged("Accession"),
                    lot = staged("QCLot");
  struct Param {
    std::string result, lock, caliRt, high, low, pf;
  };
  Param params[13];
  for (int i = 0; i < 13; ++i) {
    const std::string& p = measure_para[i];
    params[i] = {staged(p + "|Result"), staged(p + "|Lock"), staged(p + "|CaliRt"),
                 staged(p + "|High"),   staged(p + "|Low"),  staged(p + "|Pf")};
  }
  // Without control limits there is no QC-state or range section.
  if (!twin.controlLimits && (section == 5 || section == 6)) return;
  switch (section) {
    case 1: {
      HeadPrintPack* head = report.GetHeadPack();
      head->Visible(true);
      head->SetSystemID(tr("SystemID").c_str(), GetSystemID().c_str(), true);
      head->SetReportTime(tr("CurTime").c_str(), translate_cur_tmformat(get_current_time()).c_str(), true);
      head->SetMeasureTime(tr("TestTime").c_str(), translate_cur_tmformat(date).c_str(), true);
      head->SetReportType(tr("ReportType").c_str(), tr(twin.reportType).c_str(), true);
      head->SetAccession(tr("Accession").c_str(), accession.c_str(), true);
      // The arguments end in false: patient and sample type have no place on a QC report and their
      // lines are switched off.
      head->SetPatientID("", "", false);
      head->SetOperatorID(tr("ReportOperatorID").c_str(), op.c_str(), true);
      head->SetSampleType("", "", false);
      head->SetQCLot(tr("QCLot").c_str(), lot.c_str(), true);
      break;
    }
    case 3: {
      CalibratePrintPack* pack = report.GetCalibratePack();
      pack->Visible(true);
      pack->SetHead(tr("CalibrateResult").c_str(), true);
      for (int i = 0; i < 13; ++i) {
        const char* key = measure_para[i].c_str();
        if (params[i].lock == "1") {
          // Switches the line off explicitly, since the report object is reused and an earlier
          // card may have shown this parameter.
          pack->SetCaliData(key, "", "", false);
        } else {
          pack->SetCaliData(key, tr(key).c_str(), tr(params[i].caliRt).c_str(), true);
        }
      }
      break;
    }
    case 4: {
      MeasurePrintPack* pack = report.GetMeasurePack();
      pack->Visible(true);
      pack->SetHead(tr(twin.resultsHeading).c_str(), true);
      for (int i = 0; i < 13; ++i) {
        const std::string& p = measure_para[i];
        if (params[i].lock == "1") {
          pack->SetMeasureData(p.c_str(), "", "", "", "", false);
          continue;
        }
        // The same placeholders as on the screen: dashes for lock 2, dots for lock 3, otherwise
        // the raw value converted to the current unit.
        const std::string value = params[i].lock == "2"   ? std::string("---")
                                  : params[i].lock == "3" ? std::string("......")
                                                          : UnitTranslate::unit_tr(p, params[i].result);
        pack->SetMeasureData(p.c_str(), tr(p).c_str(), value.c_str(), "", UnitTranslate::DisplayCurUnit(p).c_str(),
                             true);
      }
      break;
    }
    case 5: {
      QCStatePrintPack* pack = report.GetQCStatePack();
      pack->Visible(true);
      pack->SetHead("", false);
      for (int i = 0; i < 13; ++i) {
        const char* key = measure_para[i].c_str();
        if (params[i].lock == "1") {
          pack->SetCaliData(key, "", "", false);
        } else {
          // Prints the judgement staged by QcResultDisplay, so the report repeats the verdict of
          // the run instead of judging again.
          pack->SetCaliData(key, tr(key).c_str(), tr(params[i].pf).c_str(), true);
        }
      }
      break;
    }
    case 6: {
      RangePrintPack* pack = report.GetRangePack();
      pack->Visible(true);
      pack->SetHead(tr(twin.rangeHeading).c_str(), true);
      for (int i = 0; i < 13; ++i) {
        const std::string& p = measure_para[i];
        if (params[i].lock == "1") {
          pack->SetRangeData(p.c_str(), "", "", "", false);
          continue;
        }
        // The limits are staged raw and converted here, so the range follows the unit that is
        // current when the report is printed.
        const std::string range =
            "[" + UnitTranslate::unit_tr_qc(p, params[i].low) + "-" + UnitTranslate::unit_tr_qc(p, params[i].high) + "]";
        pack->SetRangeData(p.c_str(), tr(p).c_str(), range.c_str(), UnitTranslate::DisplayCurUnit(p).c_str(), true);
      }
      break;
    }
    default: break;
  }
}

// Checks the printer, fills the sections the settings ask for and prints the copies. Either
// printer fault ends the call with a box before the report is touched.
void QcPrint(const QcTwin& twin, QCReport& report) {
  auto box = [](const char* id) {
    WarningWidget w(YOZ::CLanguageManager::GetStringByID(id), "", YOZ::CLanguageManager::GetStringByID("OK"),
                    WarningWidget::kWarn);
  };
  // The status is a set of bits: 1 brings up the not-connected box, 2 the paper box. The first one
  // wins when both are set.
  if (MxPrinterGetStatus() & 1) return box("PrtUnconnect");
  if (MxPrinterGetStatus() & 2) return box("PrtShortPaper");
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int copies = 0;
  if (!setup->GetCurOptIndex("Printer|NumberCopies", copies)) copies = 0;
  // The setting is an option index counted from 0, so index 0 means one copy and index 2 means
  // three. An unreadable setting also gives one.
  ++copies;
  int calibration = 0, range = 0;
  setup->GetNumericalNodeValue<int>("Printer|CalibrationReport", calibration);
  if (twin.controlLimits) setup->GetNumericalNodeValue<int>("Printer|RangeReport", range);
  // Calibration and range are optional, and the report still holds the state of its last print.
  // Hidden first, they reappear only if their section is filled below.
  report.GetCalibratePack()->Visible(false);
  report.GetRangePack()->Visible(false);
  if (!twin.controlLimits) report.GetQCStatePack()->Visible(false);
  QcResultPrint(twin, report, 1);
  if (calibration != 0) QcResultPrint(twin, report, 3);
  QcResultPrint(twin, report, 4);
  if (twin.controlLimits) {
    QcResultPrint(twin, report, 5);
    if (range != 0) QcResultPrint(twin, report, 6);
  }
  YOZ::CYozMessageCenter::SendMessage(275, 0, nullptr);
  // The sections are filled once and the same content is printed for each copy.
  for (int i = 0; i < copies; ++i) report.PrintTaskHandle();
}

}  // namespace function
