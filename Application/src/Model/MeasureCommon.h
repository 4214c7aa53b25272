// Shared tables, run globals and file helpers of the measurement workflows and
// the measuring-board link: the card type names, the parameter names in
// card-table order, the card, derivation and stage tables, the current run's
// protocol and raw-data files, and the date-time texts of the whole system.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ResultMarks.h"

// Card type names by type number (1..22); index 0 is the empty text.
extern const std::string CartridgeType[23];
// The 13 measured and 24 calculated parameter names, in card-table order; the
// board's result reports use the same order.
extern const std::string measure_para[13];
extern const std::string calculate_para[24];
// The five patient values the measuring board needs, in the order it takes them.
extern const std::string key_patient_info[5];
// The 29 patient-information field keys in record order.
extern const std::string patient_infor_para[29];
// Row (card type 1..22) of which measured parameters a card measures.
extern const int card_measure_list[22][13];
// Row (card type 1..22) of which calculated values are reported for a card.
extern const int card_calculate_list[22][24];
// Row (calculated parameter, in calculate_para order) of the measured values
// it is derived from.
extern const int calculate_related_list[24][13];
// Row (measuring stage 1, 2) of the measured parameters of that stage.
extern const int measure_stage_list[2][13];

// Copies row cardType of card_measure_list into flags and returns 1; returns 0
// with flags untouched for a null flags or a type outside 1..22.
int measure_para_in_card(int cardType, int* flags);
// The same over card_calculate_list (24 flags).
int calculate_para_in_card(int cardType, int* flags);
// The same over measure_stage_list for stage 1 or 2 (13 flags).
int measure_para_get_stage(int stage, int* flags);

// Items set visible in each measured-value group pack of the sample report
// since the sample workflow last zeroed them: 0 BG, 1 BO, 2 EV, 3 MV, 4 TF, 5 AS.
// GUI thread only, no lock.
inline int para_assort_flag[6] = {0, 0, 0, 0, 0, 0};
// 1 when the sample report last composed has a patient temperature: the
// temperature-corrected group prints only then. GUI thread only.
inline int g_iTempFlags = 0;

// Process-wide run globals.
extern bool g_bSystemReady;
extern int g_iLogUserLevel;     // copy of the log-in level for the board link
extern bool g_bSelect_Sim;      // an internal simulator check was chosen
extern bool g_bLowPowerAlarm;
extern std::string strOriDataSaveFile;       // raw-data file of the current run
extern std::string strProtocolDataTempFile;  // "/tmp/ProtocolDataTemp"
extern int iOriLastState;
extern int iOriLastPara;

// Appends text to a measurement text file in one write on an O_APPEND
// descriptor, so sections appended from two threads never interleave; false
// when the file cannot be opened or the write is short (the section is lost).
bool AppendSection(const std::string& file, const std::string& text);

// Guards strOriDataSaveFile, iOriLastState and iOriLastPara; the file
// functions below take it themselves, so never hold it while calling them.
std::mutex& RawDataMutex();

// Appends one raw record (state, channel, 32-bit samples) to the current run's
// raw-data file, creating the file from the protocol file first.
void SaveOriginalData(const char* data, int length);
// Creates folder/name with the content of source and deletes source once it
// was copied; true when the file was created.
bool SaveAnalogDataFile(std::string folder, std::string name, std::string source);
// Deletes the oldest regular file of a folder holding more than its limit
// (200 for "Sample", 50 otherwise).
void CheckFileNumber(std::string folder);
int GetDirectoryFiles(const char* folder, std::vector<std::string>& names);
// A run's protocol head (its information block): appended to the protocol
// file, and the sections that follow belong to this run.
void AppendProtocolHead(const std::string& text);
// A later section of the current run's protocol: to the protocol file while
// the run has no raw-data file yet, afterwards to the run's raw-data file (as
// a section of its own after the raw sections), so that each raw-data file
// holds its own run's whole protocol and the next run's begins with its own.
void AppendProtocolSection(const std::string& text);
// Appends one section of board values to the protocol file (to the current
// run's protocol, see AppendProtocolSection, when file is the protocol file):
// kind 0 calibration verdicts, 1 measured values, 2 calculated values.
void SaveProtocolData(const char* data, int length, std::string file, int kind);

// Date-times are stored and exchanged as local time "%F %X" (YYYY-MM-DD
// hh:mm:ss); dates are shown in the "System|TimeFormat" option.
// The local time now as "%F %X", and the date as "%F".
std::string get_current_time();
std::string GetCurrentDay();
// The local date-time one month before now (the lower bound of the one-month
// record lists): January gives December of the year before; a day past the
// 28th of March gives the last of February; the 31st gives the 30th of the
// month before, except in August (July 31).
std::string get_last_month_time();
// A stored date-time minus the given minutes, in the stored form; "" for a
// text that is not a stored date-time.
std::string GetSubtractionTime(std::string& text, int minutes);
// A stored date-time with its date part in the display format, and a shown
// date-time back in the stored form. "%Y-%m-%d" passes unchanged, "%m-%d-%Y"
// reads month first, every other option day first. A text without a blank
// after its date, or with a date part too short, is returned unchanged.
std::string translate_cur_tmformat(std::string text);
std::string translate_default_tmformat(std::string text);
// The instrument's system ID ("SystemInfor|SystemID"; "" when unreadable).
std::string GetSystemID();
// Stores the running procedure's name in SampleData and saves it.
void SetCurrentProceduce(std::string name);

// 1 when the patient field is entered by an option list (its stored values are
// language ids): "Sex", "SampleType", "HbType", "PunctureSite", "Bypass",
// "O2Mode", "VentMode", "AnimalType"; else 0.
int IsListBoxPatientInfo(std::string field);
