// Process-wide tables of the patient records, built before main runs.
#include "PatientDatDatabase.h"

namespace database {

const std::string db_head_info[3] = {"Date", "Accession", "SampleType"};

const std::string db_all_info[27] = {
    "SampleID", "PatientID", "Temperature", "FIO2",  "OperatorID",      "tHb",     "Sex",
    "AnimalType", "LiterFlow", "MCHC",      "RQ",    "PEEP",            "CPAP",    "Rate",
    "TVol",     "MVol",      "PIP",         "Pplat", "PS",              "BiLevelPressure",
    "IERatio",  "HbType",    "PunctureSite", "VentMode", "O2Mode",      "Bypass",  "DateOfBirth"};

std::string getsampletype;

// Slots 0 to 8 hold the marks the printouts explain, in the order of their
// comment lines; the rest stay empty.
const std::string PatientDatDatabase::comment_name[40] = {
    ",r", "---", "xxx", "***", "......", "\u2191", "\u2193", ">", "<"};

SMeasureData PatientDatDatabase::s_MeasData;

}  // namespace database
