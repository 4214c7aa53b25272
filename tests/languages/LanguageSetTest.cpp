// The shipped language files: each one loads with the program's loader, holds
// exactly the ids of the English file with a non-empty UTF-8 text, and every id
// a screen file or the code asks for is there. A missing id would show the bare
// id to the operator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CTinyXmlParser.h"
#include "TempRoot.h"

using YOZ::CLanguageManager;

namespace {

namespace fs = std::filesystem;

const char* const kEtc = "/home/quvo/etc/";
const char* const kLanguages[] = {"En",      "Ch",      "French",     "German",  "Italian",
                                  "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};
// Shown by the loader for an id its table lacks.
const char* const kMissing = "\x01missing";

// Ids the code passes through its local wrappers or tables, where no literal
// GetStringByID("...") call names them. Found with
//   grep -rnE '\b(Tr|Text|Box|WarnBox|Caption|Translate)\(' Application --include=*.cpp
// and by reading the tables those wrappers are fed from (password dialog rows and
// results, soft keyboard function keys, date/time captions, keypad titles).
const char* const kCodeIds[] = {
    // Startup: status bar, shutdown and log-out popups, USB and power messages.
    "OK", "Cancel", "ShutDown", "NoteLogOut", "SureShutDown", "SureLogOut", "DisableCardOut", "EnableCardOut",
    "IPConflict", "UnrecognizedUSBDisk", "USBDiskExisted", "LowPowerAlarm", "LowPowerDisableMeasure",
    "PowerStateAbnormal", "DisableShutdown", "DisableShutdownInCali", "DisableShutdownWhenPrinting",
    "HelpAfterCaliChangeOver", "HelpAfterMeasureOver", "UmountUSB", "USBDiskReadOnly", "CanNotGetUSBInfo",
    "USBFreeSpaceNotEnough", "InputError", "PasswordError",
    // Screen engine: refusals, settings boxes, the cleaning screen, list titles.
    "AccessReject", "SureResetSyspas", "ResetSysPasswordOK", "WaitCleanScreen", "XMLReadErr",
    // Operator account and system password dialogs, their field checks and boxes.
    "ChangeSysPassword", "InputOldPassword", "InputNewPassword", "InputNewPasswordAgain", "ChangePasswordOK",
    "ChangePasswordError", "SecurityAdd", "ChangePassword", "IDInput", "PasswordInput", "PasswordInputAgain",
    "SearchOperatorID", "ButtonOK", "ButtonCancel", "OperatorIDInvalid", "UserInvalid", "OperatorIDExist",
    "PasswordInvalid", "Correct", "SysPasswordError", "InputOperatorID", "InputPassword", "AddOprOK",
    "PleaseInputOperatorID", "SecurityDBMustDeleteOutData",
    // QC and log records: print-outs, statistics windows, send refusal.
    "ThisFunctionIsNotAvailable", "SystemID", "CurTime", "TestTime", "ReportType", "LiquidReport", "CalverReport",
    "ProficiencyReport", "ReportOperatorID", "QCLot", "CalibrateResult", "LiquidResultReport",
    "CalverResultReport", "ProficiencyResultReport", "LiquidRangeReport", "CalverRangeReport",
    "ExterSimulatorReport", "InterSimulatorReport", "Simulator", "ErrorTime", "NoteTime", "ErrorReport",
    "NoteReport", "Code", "Event", "Note0", "Note1", "Note2", "Note3", "Note4", "Note5", "UnderControl",
    "OutControl", "CaliFail", "Pass", "Fail", "LiquidStatistic", "CalverStatistic", "ProficiencyStatistic",
    "ErrorStatistic", "Parameter", "QCPf", "Result", "Unit", "ReferRange", "CaliPf", "LevelIs", "ButtonReturn",
    // Widgets: keyboards, date and time spinners, waiting box.
    "SoftKeyBoard", "NumKey", "Exit", "CapsLock", "Space", "CLR", "Backspace", "year", "month", "day", "hour",
    "minute", "second", "WaitingTimeout",
    // Database lists, service, the Wi-Fi list's security words.
    "Page", "PleaseUpdateAnalogSoftWare", "ClrDataFail", "WifiSecured", "WifiOpen",
    // Patient information tab: page title, field labels, entry and scan refusals.
    "PatientInfor", "PatientID", "OperatorID", "SampleID", "Sex", "AnimalType", "Temperature", "FIO2", "RQ", "tHb",
    "LiterFlow", "MCHC", "PEEP", "CPAP", "Rate", "TVol", "MVol", "PIP", "HbType", "PunctureSite", "VentMode",
    "O2Mode", "Pplat", "PS", "BiLevelPressure", "IERatio", "Bypass", "DateOfBirth", "OutOfLen16", "NotAlnumChar",
    "SampleIDIsExist", "SampleIDCheckUnread", "Input1to999", "DateOfBirthInvalid", "BirthMoreThanSystime",
    // Sample run: start refusals, pack and state boxes, stage texts, the board states of the error document.
    "AppUnMatch", "LowPowerDisableMeasure", "AnalogModeErr", "InterSimulatorFailWarning", "ExterSimulatorFailWarning",
    "CaliOutAbnormal", "CaliDoorOpenAbnormal", "InsertCardLater", "TodaySampleIDAllUsed", "CalibrationInvalid",
    "CalibrationUsedUp", "ErrHint2010", "CalPackDataUnreadable", "TestCardOveruse", "Calibrating", "Sampling", "Measuring", "BoardNotReady",
    "BoardTemperatureFault", "BoardPressureFault", "BoardPumpFault",
    // Error handler: barcode, printer and main-board boxes, the kinds of barcode.
    "BarcodeScanError", "ErrorBarcode", "TestCartridge", "CalibrantFluidPack", "BGControlLiquid",
    "HCTControlLiquid", "TestCartridgeHuman", "TestCartridgeVet", "BarcodeUnrecognized", "TapScanCardFirst", "TapScanPackFirst",
    "NoBarcodeExpected", "TapScanLotFirst", "TapScanQCFirst", "QCCardScanned", "QCNoPackExpected", "QCAllScanned",
    "CardChecksumTapScanCard", "QCChecksumTapScanQC", "LotScanNotALot",
    "BarcodeChecksumErr",
    "PrtShortPaper", "InstallCalPack", "Error5007", "Error5008", "Error5009", "RestartPopupCard",
    // Sample reports: head, sections and footnotes.
    "SampleReport", "ReportPatientID", "LotID", "PatientInfoReport", "PatientRangeReport", "CommentHead",
    "CalculateValueComment", "CalibrateFailComment", "OutControlLockComment", "OutControlUnlockComment",
    "InvalidValueComment", "UpRefRangeComment", "DownRefRangeComment", "UpMeasureComment", "DownMeasureComment",
    // Sample results: calibration boxes, result headings, the export box, the
    // parameter names the lists translate.
    "CaliParaAllFail", "CaliParaFail", "RemoveSample", "NetSetErr", "TransWait", "BloodGasValue", "OxygenValue",
    "ElectronicValue", "MetabliteValue", "TemperatureFixValue", "AcidStatus", "pH", "pO2", "pCO2", "Na", "K", "Ca",
    "Cl", "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2", "tHbest", "cH", "HCO3act", "HCO3std", "BEecf", "BEB", "BBB",
    "ctCO2", "sO2est", "pO2A_a", "pO2aA", "RI", "pO2FIO2", "Ca74", "AnGap", "cHT", "pHT", "pCO2T", "pO2T",
    "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2", "mOsm",
    // QC runs: refusals of the material, the card and the calibration.
    "QCBarcodeTypeError", "Error3", "InsertCardAfterScanQC", "CalibrationFailAndTestAgain",
    // Pack change: a wrong check digit, the refusals of the attempt that ends it.
    "SwipeCaliAgainForChecksum", "CaliRefusedForBeUsed", "CaliRefusedForOverdue", "CaliRefusedError61", "CaliRefusedErrHint22",
    "CaliRefusedUnsupported", "CaliRefusedChecksum"};

std::string SourceDir() { return fs::path(QUVO_SOURCE_INSTRUMENT_DIR).parent_path().string(); }

// What shows a text given by its id: the translation itself and the code's
// helpers that translate for a box, a caption, a button or a waiting window.
// Each takes the id whole, as one argument of its own.
const char* const kTextCalls[] = {"GetStringByID", "Tr",           "tr",            "Box",        "Notice",
                                  "Warn",          "WarnBox",      "Ask",           "Refuse",     "Success",
                                  "OpenWait",      "CloseWait",    "Caption",       "Button",     "DialogButton",
                                  "WindowButton",  "_SetStageText", "_SecretDialog", "_ShowWaitingWin",
                                  "_ShowWaitText"};
// Bus messages whose text is an id to show: the error box (199), the waiting
// box's end and start (307, 308, 319, by number or by a file's own name).
const char* const kTextMessages[] = {"199", "307", "308", "319", "kMsgWaitDone", "kMsgWaitFailed", "kMsgOpenWaitBox"};
const char* const kPostText[] = {"PostText", "SendText"};

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The source with its comments blanked (string and character literals kept).
std::string WithoutComments(const std::string& src) {
  std::string out = src;
  size_t i = 0;
  while (i < out.size()) {
    const char c = out[i];
    if (c == '"' || c == '\'') {
      for (++i; i < out.size() && out[i] != c; ++i)
        if (out[i] == '\\') ++i;
      ++i;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      for (; i < out.size() && out[i] != '\n'; ++i) out[i] = ' ';
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      for (; i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/'); ++i)
        if (out[i] != '\n') out[i] = ' ';
      if (i < out.size()) out[i] = out[i + 1] = ' ';
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// The arguments of the call whose '(' is at `open`, each as written (nested
// calls and literals inside them kept as text).
std::vector<std::string> Arguments(const std::string& src, size_t open) {
  std::vector<std::string> args(1);
  int depth = 0;
  for (size_t i = open; i < src.size(); ++i) {
    const char c = src[i];
    if (c == '"' || c == '\'') {
      const size_t from = i;
      for (++i; i < src.size() && src[i] != c; ++i)
        if (src[i] == '\\') ++i;
      if (depth >= 1) args.back() += src.substr(from, i - from + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) return args;
    } else if (c == ',' && depth == 1) {
      args.emplace_back();
      continue;
    }
    args.back() += c;
  }
  return {};
}

// The ids an argument gives whole: a literal alone, or the literals a
// conditional chooses between (c ? "A" : "B"); never a part of a longer id
// ("Note" + n) nor a literal inside another call or a comparison.
std::vector<std::string> WholeIds(const std::string& arg) {
  static const std::regex literal("\"([A-Za-z][A-Za-z0-9_]*)\"");
  const char* const space = " \t\r\n";
  std::vector<std::string> ids;
  for (std::sregex_iterator it(arg.begin(), arg.end(), literal), end; it != end; ++it) {
    const size_t at = static_cast<size_t>(it->position(0));
    const size_t before = at == 0 ? std::string::npos : arg.find_last_not_of(space, at - 1);
    const size_t after = arg.find_first_not_of(space, at + static_cast<size_t>(it->length(0)));
    const bool opens = before == std::string::npos || arg[before] == '?' || arg[before] == ':';
    const bool closes = after == std::string::npos || arg[after] == ':';
    if (opens && closes) ids.push_back((*it)[1].str());
  }
  return ids;
}

std::string Trimmed(const std::string& s) {
  const size_t from = s.find_first_not_of(" \t\r\n");
  if (from == std::string::npos) return std::string();
  return s.substr(from, s.find_last_not_of(" \t\r\n") - from + 1);
}

// Every literal text id the program's sources hand to what shows it, with the
// file it is in.
std::map<std::string, std::string> CodeTextIds() {
  std::map<std::string, std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(SourceDir() + "/Application")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string src = WithoutComments(ss.str());
    for (size_t i = 0; i < src.size(); ++i) {
      if (!IdentChar(src[i]) || (i > 0 && IdentChar(src[i - 1]))) continue;
      size_t end = i;
      while (end < src.size() && IdentChar(src[end])) ++end;
      const std::string name = src.substr(i, end - i);
      i = end - 1;
      const auto is = [&](const char* n) { return name == n; };
      const bool shows = std::any_of(std::begin(kTextCalls), std::end(kTextCalls), is);
      if (!shows && std::none_of(std::begin(kPostText), std::end(kPostText), is)) continue;
      const size_t open = src.find_first_not_of(" \t\r\n", end);
      if (open == std::string::npos || src[open] != '(') continue;
      const std::vector<std::string> args = Arguments(src, open);
      if (shows) {
        for (const std::string& a : args)
          for (const std::string& id : WholeIds(a)) found.emplace(id, e.path().filename().string());
      } else if (args.size() == 2) {
        std::string message = Trimmed(args[0]);
        if (message.rfind("YOZ::", 0) == 0) message = message.substr(5);
        const auto named = [&](const char* m) { return message == m; };
        if (std::any_of(std::begin(kTextMessages), std::end(kTextMessages), named))
          for (const std::string& id : WholeIds(args[1])) found.emplace(id, e.path().filename().string());
      }
    }
  }
  return found;
}

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// Ids of a language file in file order, read with the program's XML parser.
bool ReadIds(const std::string& logical, std::vector<std::string>& ids, std::map<std::string, std::string>& texts) {
  YOZ::CTinyXmlParser parser('/');
  if (!parser.LoadFromFile(logical) || !parser.MoveToRoot()) return false;
  const unsigned int n = parser.GetChildCount();
  for (unsigned int i = 0; i < n; ++i) {
    if (!parser.MoveToChild(static_cast<int>(i))) return false;
    ids.push_back(parser.GetNodeTag());
    texts.emplace(parser.GetNodeTag(), parser.GetNodeText());
    parser.MoveToParent();
  }
  return true;
}

// Every caption a screen element asks the language table for: its "text" unless
// that starts with '*' (no caption), and then each entry of "listmember".
void CollectScreenIds(YOZ::CTinyXmlParser& p, const std::string& where, std::map<std::string, std::string>& out) {
  const std::string text = p.HasAttribute("text") ? p.GetAttribute("text") : std::string();
  if (!text.empty() && text[0] != '*') out.emplace(text, where + " " + p.GetNodeTag());
  if (!text.empty() && text[0] == '*' && p.HasAttribute("listmember")) {
    std::stringstream members(p.GetAttribute("listmember"));
    std::string m;
    while (std::getline(members, m, ','))
      if (!m.empty()) out.emplace(m, where + " " + p.GetNodeTag() + " listmember");
  }
  const unsigned int n = p.GetChildCount();
  for (unsigned int i = 0; i < n; ++i) {
    if (!p.MoveToChild(static_cast<int>(i))) return;
    CollectScreenIds(p, where, out);
    p.MoveToParent();
  }
}

class LanguageSetTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/etc");
    std::map<std::string, std::string> texts;
    ASSERT_TRUE(ReadIds(std::string(kEtc) + "En.xml", english_, texts));
    englishSet_.insert(english_.begin(), english_.end());
  }
  void TearDown() override {
    CLanguageManager::SetDefaultString("");
    CLanguageManager::LoadString(std::string(kEtc) + "En.xml", "", '/');
  }
  std::vector<std::string> english_;
  std::set<std::string> englishSet_;
};

TEST_F(LanguageSetTest, EveryLanguageHoldsTheEnglishIdsWithRealTexts) {
  ASSERT_GT(english_.size(), 50u);
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    const std::string file = std::string(kEtc) + lang + ".xml";
    const std::string raw = root_.Read(file);
    EXPECT_NE(raw.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_TRUE(ValidUtf8(raw));

    std::vector<std::string> ids;
    std::map<std::string, std::string> texts;
    ASSERT_TRUE(ReadIds(file, ids, texts));
    EXPECT_EQ(ids.size(), texts.size()) << "an id is given twice";
    const std::set<std::string> set(ids.begin(), ids.end());
    for (const std::string& id : englishSet_) EXPECT_TRUE(set.count(id)) << "missing " << id;
    for (const std::string& id : set) EXPECT_TRUE(englishSet_.count(id)) << "extra " << id;

    // The program's own loader sees the same table.
    CLanguageManager::SetDefaultString(kMissing);
    ASSERT_TRUE(CLanguageManager::LoadString(file, "", '/'));
    for (const std::string& id : english_) {
      const std::string t = CLanguageManager::GetStringByID(id);
      EXPECT_NE(t, kMissing) << id;
      EXPECT_EQ(t, texts[id]) << id;
      EXPECT_NE(t.find_first_not_of(" \t\r\n"), std::string::npos) << "empty text for " << id;
    }
  }
}

TEST_F(LanguageSetTest, TranslationsAreNotLeftInEnglish) {
  std::map<std::string, std::string> en;
  std::vector<std::string> ids;
  ASSERT_TRUE(ReadIds(std::string(kEtc) + "En.xml", ids, en));
  for (const char* lang : kLanguages) {
    if (std::string(lang) == "En") continue;
    SCOPED_TRACE(lang);
    std::map<std::string, std::string> texts;
    ids.clear();
    ASSERT_TRUE(ReadIds(std::string(kEtc) + lang + ".xml", ids, texts));
    // Short words such as "OK", "Volume" or "System" may read alike; whole
    // sentences may not.
    for (const auto& kv : en) {
      if (kv.second.find(' ') == std::string::npos) continue;
      EXPECT_NE(texts[kv.first], kv.second) << kv.first << " is still English";
    }
    // Long texts would not fit the 800x480 screen where the English just fits.
    for (const auto& kv : texts) {
      const std::size_t enLen = en[kv.first].size();
      std::size_t chars = 0;
      for (unsigned char c : kv.second) chars += (c & 0xC0) != 0x80;
      EXPECT_LE(chars, enLen * 2 + 8) << kv.first;
    }
  }
}

// True when the text holds the caption as words of their own (not inside a
// longer word).
bool NamesCaption(const std::string& text, const std::string& caption) {
  auto word = [](unsigned char c) { return std::isalnum(c) != 0; };
  if (caption.empty()) return false;
  for (size_t at = text.find(caption); at != std::string::npos; at = text.find(caption, at + 1)) {
    const size_t end = at + caption.size();
    if ((at == 0 || !word(static_cast<unsigned char>(text[at - 1]))) &&
        (end == text.size() || !word(static_cast<unsigned char>(text[end]))))
      return true;
  }
  return false;
}

// The pack change asks for the next pack only when its Scan button is tapped:
// each of its refusals, and its answer to a pack scanned before that, names
// the button as the language's barcode screen does.
TEST_F(LanguageSetTest, PackRefusalsNameTheScanButton) {
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    std::map<std::string, std::string> texts;
    std::vector<std::string> ids;
    ASSERT_TRUE(ReadIds(std::string(kEtc) + lang + ".xml", ids, texts));
    const std::string scan = texts["CaliChangeScan"];
    ASSERT_FALSE(scan.empty());
    for (const char* id : {"UnsupportedCaliBarcode", "SwipeCaliAgainForBeUsed", "SwipeCaliAgainForOverdue", "Error61",
                           "ErrHint22", "SwipeCaliAgainForChecksum", "TapScanPackFirst"})
      EXPECT_TRUE(NamesCaption(texts[id], scan)) << id << ": " << texts[id];
    // The refusal of the attempt that ends the change asks for no scan: the
    // failure box follows it, and the change takes no other pack.
    for (const char* id : {"CaliRefusedForBeUsed", "CaliRefusedForOverdue", "CaliRefusedError61",
                           "CaliRefusedErrHint22", "CaliRefusedUnsupported", "CaliRefusedChecksum"}) {
      ASSERT_FALSE(texts[id].empty()) << id;
      EXPECT_FALSE(NamesCaption(texts[id], scan)) << id << ": " << texts[id];
    }
  }
}

// An answer that tells the operator what to tap names the button in the
// caption the language's screen shows on it: Scan Card on the card screens,
// Scan control on the QC runs' information screens, Scan Lot on the
// proficiency test's lot screen, and the road to the pack change from a run
// screen, which has no Scan button for a pack. One that asks for nothing
// (the card and the material are scanned) names none of them.
TEST_F(LanguageSetTest, AnswersNameTheButtonsTheyAskFor) {
  const struct {
    const char* id;
    std::vector<const char*> captions;
  } answers[] = {
      {"TapScanCardFirst", {"ScanCard"}},
      {"RestartPopupCard", {"ScanCard"}},
      {"TapScanQCFirst", {"ScanQC"}},
      {"QCCardScanned", {"ScanQC"}},
      {"QCNoPackExpected", {"ScanQC"}},
      {"TapScanLotFirst", {"ScanLot"}},
      {"CardChecksumTapScanCard", {"ScanCard"}},
      {"QCChecksumTapScanQC", {"ScanQC"}},
      {"LotScanNotALot", {"ScanLot"}},
      {"CalPackDataUnreadable", {"Configuration", "ConfigMeasure", "CaliChange"}},
      {"QCAllScanned", {}},
  };
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    std::map<std::string, std::string> texts;
    std::vector<std::string> ids;
    ASSERT_TRUE(ReadIds(std::string(kEtc) + lang + ".xml", ids, texts));
    for (const auto& a : answers) {
      ASSERT_FALSE(texts[a.id].empty()) << a.id;
      for (const char* caption : a.captions)
        EXPECT_TRUE(NamesCaption(texts[a.id], texts[caption])) << a.id << " lacks " << caption << ": " << texts[a.id];
      // A run screen's answer does not send the operator to the pack change's
      // Scan button, nor one screen's to another's button.
      if (std::string(a.id) == "CalPackDataUnreadable") {
        EXPECT_FALSE(NamesCaption(texts[a.id], texts["CaliChangeScan"])) << texts[a.id];
      }
      if (a.captions.empty() || std::string(a.captions[0]) == "ScanQC") {
        for (const char* other : {"ScanCard", "ScanLot"})
          EXPECT_FALSE(NamesCaption(texts[a.id], texts[other])) << a.id << " names " << other << ": " << texts[a.id];
      }
      if (a.captions.empty()) {
        EXPECT_FALSE(NamesCaption(texts[a.id], texts["ScanQC"])) << texts[a.id];
      }
    }
  }
}

// A card pushed in out of turn gets one box whether no test was started or
// Scan Card was tapped and the barcode not yet scanned: its text must hold in
// both, so it may not say that no test was waiting for the card, as it did.
TEST_F(LanguageSetTest, ACardPushedInIsNotToldNoTestWaited) {
  const std::map<std::string, std::string> untrue = {
      {"En", "no test was waiting"},         {"Ch", "没有测试等待"},
      {"French", "aucun test ne l'attendait"}, {"German", "ohne dass ein Test sie erwartet"},
      {"Italian", "nessun test la attendeva"}, {"Russian", "ни один тест её не ожидал"},
      {"Spanish", "sin que ninguna prueba la esperara"}, {"Portuguese", "sem que nenhum teste o esperasse"},
      {"Turkish", "Hiçbir test beklemezken"},  {"Polish", "żaden test na nią nie czekał"}};
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    std::map<std::string, std::string> texts;
    std::vector<std::string> ids;
    ASSERT_TRUE(ReadIds(std::string(kEtc) + lang + ".xml", ids, texts));
    ASSERT_EQ(untrue.count(lang), 1u);
    ASSERT_FALSE(texts["RestartPopupCard"].empty());
    EXPECT_EQ(texts["RestartPopupCard"].find(untrue.at(lang)), std::string::npos) << texts["RestartPopupCard"];
  }
}

TEST_F(LanguageSetTest, EveryScreenTextIsInEnglish) {
  std::vector<std::string> files{std::string(kEtc) + "MainLogin.xml", std::string(kEtc) + "FirstLogin.xml"};
  const std::string guiHost = root_.Path(std::string(kEtc) + "GUIxml");
  for (const auto& e : fs::recursive_directory_iterator(guiHost)) {
    if (e.is_regular_file() && e.path().extension() == ".xml")
      files.push_back(e.path().string().substr(root_.host().size()));
  }
  ASSERT_GT(files.size(), 5u);
  std::map<std::string, std::string> used;
  for (const std::string& f : files) {
    YOZ::CTinyXmlParser p('/');
    ASSERT_TRUE(p.LoadFromFile(f)) << f;
    ASSERT_TRUE(p.MoveToRoot()) << f;
    CollectScreenIds(p, f, used);
  }
  EXPECT_GT(used.size(), 20u);
  for (const auto& kv : used) EXPECT_TRUE(englishSet_.count(kv.first)) << kv.first << " used by " << kv.second;
}

TEST_F(LanguageSetTest, EveryCodeTextIsInEnglish) {
  for (const char* id : kCodeIds) EXPECT_TRUE(englishSet_.count(id)) << id;

  // Every literal id the program's sources translate, show in a box, a
  // caption or a button, or post for a box to show.
  const std::map<std::string, std::string> found = CodeTextIds();
  for (const auto& kv : found) EXPECT_TRUE(englishSet_.count(kv.first)) << kv.first << " in " << kv.second;
  EXPECT_GT(found.size(), 200u);
  // One of each road: a direct lookup, a box helper, a choice of two, a
  // caption, and the board link's posted error box.
  for (const char* id : {"WaitCleanScreen", "CalibrationUsedUp", "ValveOK", "ValveErr", "InputOldPassword",
                         "RestartPopupCard", "TransWait", "BackUpErr"})
    EXPECT_TRUE(found.count(id)) << id << " not found by the walk";
}

// The options of the patient tab's list fields are language ids too: the tab
// shows their texts and the records store the ids.
TEST_F(LanguageSetTest, EveryPatientOptionIsInEnglish) {
  YOZ::CTinyXmlParser p('/');
  ASSERT_TRUE(p.LoadFromFile(std::string(kEtc) + "SysSetup.xml"));
  int seen = 0;
  for (const char* f : {"Sex", "AnimalType", "HbType", "PunctureSite", "VentMode", "O2Mode", "Bypass"}) {
    ASSERT_TRUE(p.MoveToRoot());
    ASSERT_TRUE(p.MoveToPath(std::string("SysSetup/PatientInforSelect/") + f + "Value")) << f;
    const unsigned int n = p.GetChildCount();
    EXPECT_GT(n, 1u) << f;
    for (unsigned int i = 0; i < n; ++i) {
      ASSERT_TRUE(p.MoveToChild(static_cast<int>(i)));
      const std::string id = p.GetNodeText();
      if (id != "NUL") {
        EXPECT_TRUE(englishSet_.count(id)) << id << " of " << f;
        ++seen;
      }
      p.MoveToParent();
    }
  }
  EXPECT_GT(seen, 20);
}

// List headings come from the staging document ("width,title id"), and some
// list cells are stored words the list translates (the simulator's "Inter" and
// "Exter"): every one has a text in every language, or the bare id shows.
TEST_F(LanguageSetTest, EveryListHeadingAndStoredWordHasAText) {
  const std::string staging = root_.Read(std::string(kEtc) + "TempData.xml");
  const std::regex title("<Opt[0-9]+>-?[0-9]+,([A-Za-z0-9_]+)</Opt[0-9]+>");
  std::set<std::string> ids{"Inter", "Exter", "Pass", "Fail"};
  for (std::sregex_iterator it(staging.begin(), staging.end(), title), end; it != end; ++it) ids.insert((*it)[1].str());
  EXPECT_GT(ids.size(), 15u);
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    CLanguageManager::SetDefaultString(kMissing);
    ASSERT_TRUE(CLanguageManager::LoadString(std::string(kEtc) + lang + ".xml", "", '/'));
    for (const std::string& id : ids) EXPECT_NE(CLanguageManager::GetStringByID(id), kMissing) << id;
  }
}

// Words an operator reads as they are meant: one password field is not asked
// for twice, a patient's range is no control range, the lot on a QC or a
// proficiency print-out is the material's, FiO2 is written as clinicians write
// it and a fraction is not shown as "x.xx".
TEST_F(LanguageSetTest, OperatorWordsInEnglish) {
  std::map<std::string, std::string> en;
  std::vector<std::string> ids;
  ASSERT_TRUE(ReadIds(std::string(kEtc) + "En.xml", ids, en));
  const std::pair<const char*, const char*> words[] = {
      {"InputPassword", "Please enter a valid password."},
      {"ReferRange", "Range"},
      {"QCLot", "Material lot"},
      {"FIO2", "FiO2"},
      {"pO2FIO2", "pO2/FiO2"},
      {"pO2TFIO2", "pO2(T)/FiO2"},
      {"UnitFraction", "Fraction"},
      {"EnableCardOut", "Card ejected: take it out."},
      {"RemoveSample", "Take out the test card."},
      {"PleaseUpdateAnalogSoftWare", "Please update the measuring board software."},
      {"InsertCardAfterScanQC", "Remove the card, scan the control material, then insert the card."},
      {"Pf", "Result"},
      {"Inter", "Internal"},
      {"Exter", "External"},
      // Ticking a parameter makes its failed calibration stop the run; an
      // unticked one is only marked failed.
      {"CaliFailChoice", "A failed calibration of a ticked parameter stops the run"},
  };
  for (const auto& w : words) EXPECT_EQ(en[w.first], w.second) << w.first;
  // The symbols read the same in every language.
  for (const char* lang : kLanguages) {
    std::map<std::string, std::string> texts;
    ids.clear();
    ASSERT_TRUE(ReadIds(std::string(kEtc) + lang + ".xml", ids, texts));
    EXPECT_EQ(texts["FIO2"], "FiO2") << lang;
    EXPECT_EQ(texts["pO2FIO2"], "pO2/FiO2") << lang;
    EXPECT_NE(texts["UnitFraction"], "x.xx") << lang;
  }
}

// The record lists' page buttons sit beside their Return button: in every
// language the words for the previous and the next page are not the words
// for going back.
TEST_F(LanguageSetTest, PageWordsAreNotTheBackWords) {
  for (const char* lang : kLanguages) {
    SCOPED_TRACE(lang);
    std::map<std::string, std::string> texts;
    std::vector<std::string> ids;
    ASSERT_TRUE(ReadIds(std::string(kEtc) + lang + ".xml", ids, texts));
    for (const char* page : {"PreviousPage", "NextPage"}) {
      for (const char* back : {"Return", "ButtonReturn"}) EXPECT_NE(texts[page], texts[back]) << page << " and " << back;
    }
    EXPECT_NE(texts["PreviousPage"], texts["NextPage"]);
  }
}

}  // namespace
