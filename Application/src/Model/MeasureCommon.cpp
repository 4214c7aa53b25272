/*
 * Holds the card and parameter tables, writes the raw-data and protocol files of a run, and
 * converts time stamps. Protocol text first collects in a temporary file. The first raw record of
 * a run creates the raw-data file, moves the protocol text into it, and later sections then follow
 * it there. One mutex guards that hand-over, because records arrive from more than one thread. The
 * last state and channel written decide when a new section header is due. The tables are tied
 * together only by their index order.
 */
#include "MeasureCommon.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <sys/stat.h>

#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostFile.h"
#include "HostPath.h"
#include "XmlDocuments.h"

// Indexed by card type, with 1 to 22 in use and an empty name at 0. The two card tables have no
// row for type 0, so type 20, "KBI", is their row 19.
const std::string CartridgeType[23] = {"",    "KBA",  "KBB",  "KBC",  "KBD",   "KBE",   "KBF",      "KBG",
                                       "KBH", "KCA",  "KCB",  "KCC",  "KCD",   "KCE",   "ACTc",     "ACTk",
                                       "PT",  "cTnI", "CK-MB", "NT-proBNP", "KBI", "KCF", "KBJ"};
// This order defines the columns of the card, stage and related-parameter tables, and the labels
// SaveProtocolData prints. Reordering it means reordering all of those.
const std::string measure_para[13] = {"pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl",
                                      "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
// The same order is used for the columns of card_calculate_list, the rows of
// calculate_related_list and the labels of the calculated protocol section.
const std::string calculate_para[24] = {"tHbest", "cH",      "HCO3act", "HCO3std", "BEecf", "BEB",
                                        "BBB",    "ctCO2",   "sO2est",  "pO2A_a",  "pO2aA", "RI",
                                        "pO2FIO2", "Ca74",   "AnGap",   "cHT",     "pHT",   "pCO2T",
                                        "pO2T",   "pO2A_aT", "pO2aAT",  "RIT",     "pO2TFIO2", "mOsm"};
const std::string key_patient_info[5] = {"Temperature", "FIO2", "RQ", "tHb", "MCHC"};
const std::string patient_infor_para[29] = {
    "SampleID", "PatientID", "Temperature", "FIO2",       "OperatorID",      "tHb",              "Sex",
    "AnimalType", "LiterFlow", "MCHC",      "RQ",         "PEEP",            "CPAP",             "Rate",
    "TVol",     "MVol",      "PIP",         "Pplat",      "PS",              "BiLevelPressure",  "BiLevelPressure2",
    "IERatio",  "IERatio2",  "HbType",      "PunctureSite", "VentMode",      "O2Mode",           "Bypass",
    "DateOfBirth"};

// pH pO2 pCO2 Na K Ca Cl Glu Lac Hct Cre BUN TCO2
const int card_measure_list[22][13] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},  // 1 KBA
    {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 2 KBB
    {1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0},  // 3 KBC
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0},  // 4 KBD
    {1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0},  // 5 KBE
    {1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0},  // 6 KBF
    {1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  // 7 KBG
    {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 8 KBH
    {0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},  // 9 KCA
    {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},  // 10 KCB
    {0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0},  // 11 KCC
    {0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0},  // 12 KCD
    {0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0},  // 13 KCE
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 14..19 immunoassay cards
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0},  // 20 KBI
    {0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1},  // 21 KCF
    {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0},  // 22 KBJ
};

// tHbest cH HCO3act HCO3std BEecf BEB | BBB ctCO2 sO2est pO2A_a pO2aA RI |
// pO2FIO2 Ca74 AnGap cHT pHT pCO2T | pO2T pO2A_aT pO2aAT RIT pO2TFIO2 mOsm
const int card_calculate_list[22][24] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 1 KBA
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 2 KBB
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 3 KBC
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 4 KBD
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 5 KBE
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 6 KBF
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0},  // 7 KBG
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0},  // 8 KBH
    {1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1},  // 9 KCA
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 10 KCB
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 11 KCC
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 12 KCD
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},  // 13 KCE
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 14 ACTc
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 15 ACTk
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 16 PT
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 17 cTnI
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 18 CK-MB
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 19 NT-proBNP
    {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0},  // 20 KBI
    {1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1},  // 21 KCF
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // 22 KBJ
};

// pH pO2 pCO2 Na K Ca Cl Glu Lac Hct Cre BUN TCO2
const int calculate_related_list[24][13] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // tHbest
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // cH
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // HCO3act
    {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // HCO3std
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // BEecf
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // BEB
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // BBB
    {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // ctCO2
    {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // sO2est
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pO2A_a
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pO2aA
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // RI
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pO2FIO2
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},  // Ca74
    {1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},  // AnGap
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // cHT
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pHT
    {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pCO2T
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pO2T
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pO2A_aT
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pO2aAT
    {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // RIT
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // pO2TFIO2
    {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},  // mOsm
};

// The columns follow measure_para: stage 1 marks Ca and Cl, and stage 2 marks pO2, Na, K, Ca, Cl
// and Hct.
const int measure_stage_list[2][13] = {
    {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},  // stage 1
    {0, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0},  // stage 2
};

// Copies one card's row into the caller's array, which must have room for 13 values. For type 20
// it sets pH, pO2, pCO2, Glu and Lac. A type outside 1 to 22 returns 0 and leaves the array as it
// was, so check the result before reading it.
int measure_para_in_card(int cardType, int* flags) {
  if (flags == nullptr || cardType < 1 || cardType > 22) return 0;
  for (int i = 0; i < 13; ++i) flags[i] = card_measure_list[cardType - 1][i];
  return 1;
}

// Works like measure_para_in_card, but the array needs room for 24 values in the order of
// calculate_para.
int calculate_para_in_card(int cardType, int* flags) {
  if (flags == nullptr || cardType < 1 || cardType > 22) return 0;
  for (int i = 0; i < 24; ++i) flags[i] = card_calculate_list[cardType - 1][i];
  return 1;
}

// Only stages 1 and 2 exist; any other number returns 0 without touching the array of 13.
int measure_para_get_stage(int stage, int* flags) {
  if (flags == nullptr || (stage != 1 && stage != 2)) return 0;
  for (int i = 0; i < 13; ++i) flags[i] = measure_stage_list[stage - 1][i];
  return 1;
}

bool g_bSystemReady = false;
int g_iLogUserLevel = 0;
bool g_bSelect_Sim = false;
bool g_bLowPowerAlarm = false;
// While this path is empty, SaveOriginalData drops its records and protocol sections stay in the
// temporary file.
std::string strOriDataSaveFile;
std::string strProtocolDataTempFile = "/tmp/ProtocolDataTemp";
// The state and channel of the last raw record written. The value -1 matches no real record, so
// resetting both makes the next record write a header.
int iOriLastState = -1;
int iOriLastPara = -1;

namespace {

// Guards the raw-data globals: the board link's thread and the service
// handler on the GUI thread both feed records.
std::mutex g_rawMutex;
// True from the moment the current run's raw-data file took the protocol head
// until the next run's head begins: the run's later sections belong to that
// file, not to a protocol file the next run would inherit.
bool g_bSectionsToRawFile = false;

// Assembles the bytes by position, so the result does not depend on the host's byte order or on
// alignment. The casts to unsigned come before the shifts, because shifting a high byte into the
// sign bit of an int would overflow. Four FF bytes give -1.
int32_t I32LE(const unsigned char* p) {
  uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  int32_t s;
  std::memcpy(&s, &u, 4);
  return s;
}

// Reinterprets the 32 bits as an IEEE float instead of converting the integer: the bytes 00 00 80
// 3F give 1.0.
float F32LE(const unsigned char* p) {
  int32_t s = I32LE(p);
  float f;
  std::memcpy(&f, &s, 4);
  return f;
}

// Indexed by the record's channel number, whose order differs from measure_para: channel 1 is pCO2
// here, while measure_para[1] is pO2. Do not swap one table for the other.
const char* const kChannelNames[14] = {"pH",  "pCO2", "Na",  "K",   "Ca",  "Cl",  "BUN",
                                       "Lac", "Glu",  "pO2", "Cre", "Hct", "Ref", "Liq_HCT"};

bool SaveAnalogDataFileLocked(const std::string& folder, const std::string& name, const std::string& source);

}  // namespace

// The mutex is not recursive. Code holding it must not call SaveAnalogDataFile, SaveOriginalData
// or the AppendProtocol functions, which lock it themselves.
std::mutex& RawDataMutex() { return g_rawMutex; }

// Takes no lock itself, since most callers here already hold the raw-data mutex. The text goes out
// in one append write, retried only when a signal interrupts it. A short write is reported as
// false and not continued.
bool AppendSection(const std::string& file, const std::string& text) {
  int fd = host::Open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = ::write(fd, text.data(), text.size());
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n == static_cast<ssize_t>(text.size());
}

bool SaveAnalogDataFile(std::string folder, std::string name, std::string source) {
  std::lock_guard<std::mutex> lock(g_rawMutex);
  return SaveAnalogDataFileLocked(folder, name, source);
}

namespace {

// The caller must hold the raw-data mutex. True means that the target file was created, not that
// the source was copied: a missing source still gives true and an empty file. An empty source name
// fails before anything is created.
bool SaveAnalogDataFileLocked(const std::string& folder, const std::string& name, const std::string& source) {
  iOriLastState = -1;
  iOriLastPara = -1;
  if (source.empty()) return false;
  size_t slash = folder.rfind('/');
  // Creates at most the parent and the folder itself. The results are ignored because the folders
  // usually exist already; a real failure shows when the file is opened.
  if (slash != std::string::npos && slash > 0) host::Mkdir(folder.substr(0, slash), 0700);
  host::Mkdir(folder, 0700);
  FILE* out = host::Fopen(folder + "/" + name, "w");
  if (out == nullptr) return false;
  // Runs after the new file exists, so that file counts towards the folder's limit.
  CheckFileNumber(folder);
  FILE* in = host::Fopen(source, "r");
  if (in == nullptr) {
    std::fclose(out);
    return true;
  }
  char buf[1000];
  size_t n;
  bool copied = true;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
    if (std::fwrite(buf, 1, n, out) != n) copied = false;
  }
  if (std::ferror(in)) copied = false;
  std::fclose(in);
  // Buffered data may reach the disk only at closing, so a failure here also counts as a failed
  // copy and keeps the source.
  if (std::fclose(out) != 0) copied = false;
  // The protocol is the only record of the run's head: keep it unless its
  // copy is safely in the raw-data file.
  if (copied) host::Unlink(source);
  return true;
}

}  // namespace

// Removes at most one file per call, the first in byte order of the names, so names must sort by
// age for the oldest to go. The 201st file triggers it in a folder named "Sample", the 51st in any
// other. It keeps a folder at its limit when called once per new file, but does not shrink an
// overfull one quickly.
void CheckFileNumber(std::string folder) {
  DIR* d = host::Opendir(folder);
  if (d == nullptr) return;
  std::vector<std::string> files;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    std::string logical = folder + "/" + n;
    // Links count as what they are, not what they point at.
    std::string hostPath = host::Resolve(logical);
    if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    files.push_back(n);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  size_t slash = folder.rfind('/');
  std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  size_t limit = last == "Sample" ? 200 : 50;
  if (files.size() > limit) host::Unlink(folder + "/" + files.front());
}

// Appends to the list without clearing it, in the directory's own order and with subfolders
// included. A folder that cannot be opened gives -1 and leaves the list unchanged.
int GetDirectoryFiles(const char* folder, std::vector<std::string>& names) {
  if (folder == nullptr) return -1;
  DIR* d = host::Opendir(folder);
  if (d == nullptr) return -1;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return 0;
}

// Appends one raw record to the run's file as decimal text. The record holds a state byte, a
// channel byte and then little-endian 32-bit integers. The lock covers the whole call, so values
// from two threads cannot mix under one header.
void SaveOriginalData(const char* data, int length) {
  std::lock_guard<std::mutex> lock(g_rawMutex);
  if (data == nullptr || strOriDataSaveFile.empty()) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  int state = p[0];
  if (length < 6) return;
  int channel = p[1];
  // Two header bytes, then four per value: a length of 11 gives (11 - 2) / 4 = 2 values, and the
  // odd last byte is ignored.
  int count = (length - 2) / 4;
  if (count <= 0) return;
  // State 2 is written as a measurement, while 1 and 3 are written as calibration.
  if (state < 1 || state > 3) return;
  struct stat st;
  // The raw-data file appears with the first record of a run, so its absence marks the moment to
  // take over the protocol text. The locked variant is called because this thread already holds
  // the mutex.
  if (::lstat(host::Resolve(strOriDataSaveFile).c_str(), &st) != 0) {
    size_t slash = strOriDataSaveFile.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : strOriDataSaveFile.substr(0, slash);
    std::string name = slash == std::string::npos ? strOriDataSaveFile : strOriDataSaveFile.substr(slash + 1);
    // The protocol goes only once it was copied into a created file.
    if (SaveAnalogDataFileLocked(folder, name, strProtocolDataTempFile)) g_bSectionsToRawFile = true;
  }
  std::string text;
  // Consecutive records of the same state and channel continue one line of numbers. This test must
  // come after the file is created, since creation resets both marks and so gives a new file its
  // first header.
  if (state != iOriLastState || channel != iOriLastPara) {
    // Channels beyond the table (only the service path can send them) print
    // their number instead of a name.
    std::string cname = channel < 14 ? kChannelNames[channel] : std::to_string(channel);
    text = "\r\n\r\n" + cname + " " + (state == 2 ? "MeasureResult" : "CalibrateResult") + "\r\n";
    iOriLastState = state;
    iOriLastPara = channel;
  }
  // The longest item, "-2147483648, ", takes 13 characters and the terminator.
  char buf[24];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%d, ", I32LE(p + 2 + 4 * i));
    text += buf;
  }
  AppendSection(strOriDataSaveFile, text);
}

// Starts a new run's protocol. Clearing the flag first sends this run's later sections to the
// temporary file as well, until its own raw-data file has been created; otherwise they would land
// in the previous run's file.
void AppendProtocolHead(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_rawMutex);
  g_bSectionsToRawFile = false;
  AppendSection(strProtocolDataTempFile, text);
}

// Chooses the file for a protocol section: the raw-data file once it has taken over the head and
// still exists, otherwise the temporary file. The check and the write share one lock, so a
// hand-over cannot happen between them.
void AppendProtocolSection(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_rawMutex);
  struct stat st;
  if (!g_bSectionsToRawFile || strOriDataSaveFile.empty() ||
      ::lstat(host::Resolve(strOriDataSaveFile).c_str(), &st) != 0) {
    AppendSection(strProtocolDataTempFile, text);
    return;
  }
  // In the raw-data file a section reads as the raw ones do: an empty line,
  // its header line, its item lines, no line end after the last; the next raw
  // record opens a section of its own.
  size_t from = 0, to = text.size();
  while (from < to && (text[from] == '\r' || text[from] == '\n')) ++from;
  while (to > from && (text[to - 1] == '\r' || text[to - 1] == '\n')) --to;
  // A text of nothing but line ends would leave an empty section, so nothing is written.
  if (from == to) return;
  // For example, "\r\nMeasure Data\r\npH:7.400000, \r\n" is written as "\r\n\r\nMeasure
  // Data\r\npH:7.400000, ".
  AppendSection(strOriDataSaveFile, "\r\n\r\n" + text.substr(from, to - from));
  // Without this reset, a raw record of the same state and channel as before would add its numbers
  // to the protocol section without a header.
  iOriLastState = -1;
  iOriLastPara = -1;
}

// Formats one block of results as a labelled section. Kind 0 carries one verdict byte per
// parameter, while kinds 1 and 2 carry little-endian floats for up to 13 measured or 24 calculated
// values. Blocks with too many values, or of another kind, are dropped whole, because the labels
// come from tables of fixed size.
void SaveProtocolData(const char* data, int length, std::string file, int kind) {
  if (data == nullptr || length <= 0) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  int count = length / 4;
  if (count == 0) return;
  std::string text;
  char buf[64];
  if (kind == 0) {
    if (count > 13) return;
    text = "\r\nCalibrate Data\r\n";
    // Verdict bytes past the 13 parameters have no name to print.
    for (int i = 0; i < length && i < 13; ++i) {
      // The byte 1 prints Pass and 2 prints Fail; a parameter with any other value is left out of
      // the line.
      if (p[i] == 1) text += measure_para[i] + ":Pass, ";
      if (p[i] == 2) text += measure_para[i] + ":Fail, ";
    }
    text += "\r\n";
  } else if (kind == 1 || kind == 2) {
    int limit = kind == 1 ? 13 : 24;
    if (count > limit) return;
    text = kind == 1 ? "\r\nMeasure Data\r\n" : "\r\nCalculate Data\r\n";
    for (int i = 0; i < count; ++i) {
      std::snprintf(buf, sizeof buf, "%f, ", static_cast<double>(F32LE(p + 4 * i)));
      text += (kind == 1 ? measure_para[i] : calculate_para[i]) + ":" + buf;
    }
    text += "\r\n";
  } else {
    return;
  }
  // The temporary file's name stands for the current protocol, which may by now be in the raw-data
  // file, so this case needs the locked routing. Any other file is appended to directly and
  // without the lock.
  if (file == strProtocolDataTempFile)
    AppendProtocolSection(text);
  else
    AppendSection(file, text);
}

// Returns an empty text when the local time cannot be read, so callers that store the stamp must
// expect one. The time part uses the locale's format, which is HH:MM:SS in the C locale.
std::string get_current_time() {
  struct tm t;
  if (!host::Clock::LocalNow(&t)) return std::string();
  char buf[64];
  std::strftime(buf, sizeof buf, "%F %X", &t);
  return buf;
}

std::string GetCurrentDay() {
  struct tm t;
  if (!host::Clock::LocalNow(&t)) return std::string();
  char buf[32];
  std::strftime(buf, sizeof buf, "%F", &t);
  return buf;
}

void SetCurrentProceduce(std::string name) {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  doc->LockedSave(true);
  doc->SetStringNodeValue("RemoteCloudInfo|CurrentProceduce", name);
  doc->LockedSave(false);
  doc->SaveFile();
}

namespace {

// Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool IsLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

std::string DateFormat() {
  // Preset to the stored format, in which case the two translate functions return their text
  // unchanged.
  std::string format = "%Y-%m-%d";
  YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptStrValue("System|TimeFormat", format);
  return format;
}

// Leading decimal digits of text from pos, at most count of them (0 if none).
int Digits(const std::string& text, size_t pos, size_t count) {
  int value = 0;
  for (size_t i = pos; i < text.size() && i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The date formatted with format; weekday and day of the year are filled in
// so that a format naming them shows the real ones. False when the text does
// not fit the buffer.
bool FormatDate(int year, int month, int day, const char* format, std::string& out) {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  struct tm norm = t;
  // timegm normalises an impossible date, turning 30 February 2023 into 2 March. The comparison
  // notices this, and the weekday and day of the year are then left at 0. Working in UTC keeps
  // time zones and clock changes out of the check. Midnight never gives the error value -1, which
  // is one second before 1970.
  if (timegm(&norm) != static_cast<time_t>(-1) && norm.tm_year == t.tm_year && norm.tm_mon == t.tm_mon &&
      norm.tm_mday == t.tm_mday) {
    t.tm_wday = norm.tm_wday;
    t.tm_yday = norm.tm_yday;
  }
  char buf[128] = {0};
  // strftime returns 0 both when the text does not fit and when the result is empty, so an empty
  // format is not taken for a failure.
  if (std::strftime(buf, sizeof buf, format, &t) == 0 && format[0] != '\0') return false;
  out = buf;
  return true;
}

}  // namespace

// Gives the same clock time one calendar month earlier and shortens the day where that month lacks
// it. 31 August becomes 31 July, 31 May becomes 30 April, and 15 January becomes 15 December of
// the year before.
std::string get_last_month_time() {
  struct tm now;
  if (!host::Clock::LocalNow(&now)) return std::string();
  int year = now.tm_year + 1900;
  int month = now.tm_mon + 1;
  int day = now.tm_mday;
  if (month == 1) {
    // December has 31 days, so the day needs no adjustment.
    year -= 1;
    month = 12;
  } else if (month == 3 && day > 28) {
    month = 2;
    // 30 March 2024 becomes 29 February, and 30 March 2023 becomes 28 February.
    day = IsLeapYear(year) ? 29 : 28;
  } else if (day == 31 && month != 8) {
    // Only May, July, October and December get here with day 31, and the month before each has 30
    // days. August is excluded because July has 31.
    month -= 1;
    day = 30;
  } else {
    month -= 1;
  }
  char buf[128] = {0};
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", year, month, day, now.tm_hour, now.tm_min,
                now.tm_sec);
  return buf;
}

// Subtracts minutes from a stored local time stamp: "2024-03-01 00:10:00" less 20 gives 23:50:00
// on 2024-02-29. Negative minutes move forward. Text that does not parse gives an empty result,
// and the input itself is not changed.
std::string GetSubtractionTime(std::string& text, int minutes) {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &t);
  if (end == nullptr) return std::string();
  // Lets mktime work out whether daylight saving applies; the zero left by memset would claim
  // standard time and shift summer stamps by an hour.
  t.tm_isdst = -1;
  time_t when = std::mktime(&t);
  if (when == static_cast<time_t>(-1)) return std::string();
  when -= static_cast<time_t>(minutes) * 60;
  struct tm out;
  if (!host::Clock::LocalTime(when, &out)) return std::string();
  char buf[64];
  std::strftime(buf, sizeof buf, "%F %X", &out);
  return buf;
}

// Turns a stored stamp into the display format and leaves the time part alone. With "%d-%m-%Y",
// "2024-03-05 08:00:00" becomes "05-03-2024 08:00:00". Text that cannot be converted comes back
// unchanged.
std::string translate_cur_tmformat(std::string text) {
  std::string format = DateFormat();
  if (format == "%Y-%m-%d" || text.empty()) return text;
  size_t blank = text.find(' ');
  // The date must fill at least ten characters before the first blank, so a date without a time is
  // returned as it is.
  if (blank == std::string::npos || blank < 10) return text;
  std::string date = text.substr(0, blank);
  std::string shown;
  if (!FormatDate(Digits(date, 0, 4), Digits(date, 5, 2), Digits(date, 8, 2), format.c_str(), shown)) return text;
  return shown + text.substr(blank);
}

// The reverse of translate_cur_tmformat, reading the date by fixed positions with a four-digit
// year last. Only "%m-%d-%Y" is read month first; every other non-default format is taken as day
// first. A new format with another layout therefore needs its own case here.
std::string translate_default_tmformat(std::string text) {
  std::string format = DateFormat();
  if (format == "%Y-%m-%d" || text.empty()) return text;
  size_t blank = text.find(' ');
  if (blank == std::string::npos || blank < 10) return text;
  std::string date = text.substr(0, blank);
  bool monthFirst = format == "%m-%d-%Y";
  int month = Digits(date, monthFirst ? 0 : 3, 2);
  int day = Digits(date, monthFirst ? 3 : 0, 2);
  int year = Digits(date, 6, 4);
  std::string stored;
  if (!FormatDate(year, month, day, "%Y-%m-%d", stored)) return text;
  return stored + text.substr(blank);
}

std::string GetSystemID() {
  std::string id;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("SystemInfor|SystemID", id);
  return id;
}
