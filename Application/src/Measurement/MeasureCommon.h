// Shared tables, run globals and file helpers of the measurement workflows and
// the measuring-board link: the parameter names in card-table order, the card
// membership table, the current run's protocol and raw-data files.
#pragma once

#include <string>
#include <vector>

// The 13 measured and 24 calculated parameter names, in card-table order; the
// board's result reports use the same order.
extern const std::string measure_para[13];
extern const std::string calculate_para[24];
// The five patient values the measuring board needs, in the order it takes them.
extern const std::string key_patient_info[5];
// Row (card type 1..22) of which measured parameters a card measures.
extern const int card_measure_list[22][13];

// Copies row cardType of card_measure_list into flags and returns 1; returns 0
// with flags untouched for a null flags or a type outside 1..22.
int measure_para_in_card(int cardType, int* flags);

// Items set visible in each measured-value group pack of the sample report
// since the sample workflow last zeroed them: 0 BG, 1 BO, 2 EV, 3 MV, 4 TF, 5 AS.
// GUI thread only, no lock.
inline int para_assort_flag[6] = {0, 0, 0, 0, 0, 0};

// Process-wide run globals.
extern bool g_bSystemReady;
extern int g_iLogUserLevel;     // copy of the log-in level for the board link
extern bool g_bSelect_Sim;      // an internal simulator check was chosen
extern bool g_bLowPowerAlarm;
extern std::string strOriDataSaveFile;       // raw-data file of the current run
extern std::string strProtocolDataTempFile;  // "/tmp/ProtocolDataTemp"
extern int iOriLastState;
extern int iOriLastPara;

// Appends one raw record (state, channel, 32-bit samples) to the current run's
// raw-data file, creating the file from the protocol file first.
void SaveOriginalData(const char* data, int length);
// Creates folder/name with the content of source and deletes source.
void SaveAnalogDataFile(std::string folder, std::string name, std::string source);
// Deletes the oldest regular file of a folder holding more than its limit
// (200 for "Sample", 50 otherwise).
void CheckFileNumber(std::string folder);
int GetDirectoryFiles(const char* folder, std::vector<std::string>& names);
// Appends one section of board values to the protocol file: kind 0 calibration
// verdicts, 1 measured values, 2 calculated values.
void SaveProtocolData(const char* data, int length, std::string file, int kind);

// The local time now as "%F %X", and the date as "%F".
std::string get_current_time();
std::string GetCurrentDay();
// Stores the running procedure's name in SampleData and saves it.
void SetCurrentProceduce(std::string name);
