// Patient records: one stored sample is one row in each of PatientMeasureDB
// (measured values), PatientCalculateDB (calculated values) and
// PatientInforDB (patient information), joined by its accession number. The
// store inserts and deletes them through the record-store base, copies stored
// rows back into TempData, and numbers the day's samples.
#pragma once

#include <string>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "SMeasureData.h"

class Fl_Group;
class Fl_Widget;
class SampleReport;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

// Head columns of PatientInforDB and the patient-information fields (without
// the second values BiLevelPressure2 and IERatio2, which follow their first).
extern const std::string db_head_info[3];
extern const std::string db_all_info[27];
// Sample type of the record the patient report print is composing.
extern std::string getsampletype;
// Headings and widths of the details window's two tabs.
extern const std::string statis_meacolumn_name[5];
extern int patient_measure_static_width[6];
extern const std::string statis_patinfocolumn_name[3];
extern int patientinfor_static_width[4];

class PatientDatDatabase : public DataAbstract {
 public:
  // Sets self and makes the sample report.
  PatientDatDatabase();
  ~PatientDatDatabase() override;

  static PatientDatDatabase* self;
  // The sample report with its print packs (the patient prints fill it).
  static SampleReport* cSample;
  // The HL7 export's record of the sample being sent.
  static SMeasureData s_MeasData;
  // Result-mark symbols that printed reports explain; slots 9 to 39 empty.
  static const std::string comment_name[40];

  // Sample ID of the record whose report files are being written.
  std::string _m_strSampleID;

  // Writes the two XML reports of a stored sample into the report folder,
  // replacing older ones: 0, or -1 when its rows do not allow it (none, or
  // two PatientInforDB rows: old reports kept) or a template is unreadable.
  int export_insert_data(std::string accession) override;
  // Packs report files into archives: one record as "PatientSample.tar.gz",
  // "ALL" as "PatientSample_<page>_<pages>.tar.gz" of 1000 records (the
  // server's automatic transfer may ask for the new ones only); mode 0 sends
  // them to the data-manager server (at most eight), 1 moves them to the USB
  // disk, 2 to its backup folder (every page). 0, the failed transfer's code,
  // or -1 when a move to the disk failed.
  int data_export(std::string selection, int mode) override;
  // Sends one stored sample as an HL7 result message: -1 when it cannot be
  // read or encoded, else the transfer's result.
  int data_export_HL7(std::string accession) override;
  // The patient-information report of each of the first count rows; -1 when
  // the template cannot be loaded. The last argument is not read.
  int export_patientinfor_item(YOZ::CSqlite3Table rows, int count, int unused);
  // The result report of each of the first count row pairs; -1 when the
  // template cannot be loaded.
  int export_item(YOZ::CSqlite3Table measured, YOZ::CSqlite3Table calculated, int count, int unused);
  // Fill s_MeasData from a sample's first PatientInforDB row (header and
  // information entries) and its first measured and calculated rows (result
  // rows); both return 0.
  static int fetch_patient_data(YOZ::CSqlite3Table rows, int unused);
  static int fetch_result_data(YOZ::CSqlite3Table measured, YOZ::CSqlite3Table calculated, int unused);

  // Stores the staged sample: the capacity rule, then the measured,
  // calculated and patient-information rows in that order as one transaction
  // (all three or none), then its report files.
  // True when the sample's three rows are stored; its report file is
  // written only then.
  static bool patientdat_insert();
  // The staged measured and calculated rows of a recalculated record in
  // place of its stored ones, in one transaction: true when stored; else the
  // stored rows stay as they were.
  static bool patientresult_replace(std::string accession);
  // The staged measured or calculated row alone.
  static void patientmeasure_insert();
  static void patientcalculate_insert();
  static void patientmeasure_del(std::string accession);
  static void patientcaculate_del(std::string accession);
  // The accession's rows leave all three tables, together: false when they
  // could not (then none left).
  static bool delete_patdat_item(std::string accession);
  // Copies a stored record's head, measured results and marks, and its
  // calculated marks, into TempData; the 13 measured results into values.
  static void patientmeasure_query(std::string accession, float* values);
  // Copies a stored PatientInforDB row into TempData.
  static void patientinfor_set_tempdata(std::string accession);
  // The accessions of every measured row, newest first, in a new array the
  // caller frees; their number (0: list untouched).
  static int PatientGetAllPrintAccess(int*& list);

  // 1 when a stored record carries this sample ID, or a result that could
  // not be stored was shown with it, 0 when none does, -1 when the records
  // cannot be read (bound, never spliced into SQL).
  static int JudgeSampleIDExsit(std::string sampleID);
  // A result shown and printable with this sample ID was not stored: no
  // later run of this session is given the ID (two results, one ID).
  static void KeepUnstoredSampleID(const std::string& sampleID);
  // Records stored today.
  static int Get_Today_IDNum();
  // The proposed-form ID (YYYYMMDDnnn) of the newest record of the day's
  // numbering window, or the day prefix followed by "000"; *read false when
  // the records could not be read.
  static std::string Get_Last_SampleID(std::string day, bool* read = nullptr);
  // The next free proposed sample ID of today, or the prefix and "000" when
  // every number of the day is taken or the stored IDs cannot be read (then
  // *read is false). The text is not used; both call forms of the workflows
  // reach this one function.
  static std::string Get_Current_SampleID(std::string unused = "", bool* read = nullptr);
  // Adds the osmolality columns to a calculated-value table made before they
  // existed, marking the old rows as without a value; run once after start.
  static void patientcalculate_add_column();

  // Printing of stored samples as sample reports through cSample. One
  // accession, or "ALL" (every record, newest first): 0, or -1 when the
  // printer read paper short after a record (the rest is dropped).
  static int PatientDat_basic_print(std::string selection);
  // Every record of the active search, newest first, 1 ms apart; the result
  // of the last record printed (0 when none). The argument is not read.
  static int PatientDat_searchline_all(int unused);
  // Sections of one record's report. mode 0: head, and every value, range
  // line and footnote reset; 1: measured values; 2: reference ranges.
  static void patientmeasure_print(std::string accession, char mode);
  static void patientcalculate_print(std::string accession);
  // The patient-information section (the byte is not read) and the
  // calibration verdicts.
  static void patientinfor_basic_print(std::string accession, char unused);
  static void patientcalibrate_print(std::string accession);

  // The patient list's buttons, reached by name from its screen file.
  static void patientdat_export_cb(Fl_Widget* widget, void* data);
  static void patientdat_modify_cb(Fl_Widget* widget, void* data);
  static void patient_statistic_cb(Fl_Widget* widget, void* data);
  static void patient_date_print_cb(Fl_Widget* widget, void* data);
  static void patientdate_search_cb(Fl_Widget* widget, void* data);
  static void patientdate_search_up_cb(Fl_Widget* widget, void* data);
  static void patientdate_search(Fl_Widget* widget, void* data);
  static void patientdat_usb_cb(Fl_Widget* widget, void* data);

  // One listed parameter of the details window's result tab.
  struct SampleDBItem {
    std::string name;         // parameter key
    std::string value;        // value, a blank and the flag
    std::string unit;         // current display unit
    std::string range;        // reference range; one blank when calculated
    std::string calibration;  // calibration state id; empty when calculated
    int group;                // 0 to 5
    bool measured;
  };
  // The accession of the record list's selected line (the list is child 2
  // of the screen window), "" for none or for a line without digits.
  static std::string ListAccession(void* data);
  // The details window's views of one record. The result view appends its
  // grouped lines; the patient view clears the browser first. The two
  // single-table views append the measured or the calculated values only.
  static void patientpara_statistic(std::string accession, widget::QuvoMwBrowser* browser);
  static void patientinfor_statistic(std::string accession, widget::QuvoMwBrowser* browser);
  static void patientmeasure_statistic(std::string accession, widget::QuvoMwBrowser* browser);
  static void patientcalulate_statistic(std::string accession, widget::QuvoMwBrowser* browser);
  // The modify window's OK: stores the edited patient information as one
  // transaction, rewrites the reports, logs event 5, refreshes the list and
  // asks for the recalculation (80).
  static void patientinfor_modify_save(Fl_Widget* widget, void* data);

  // The patient-information panel of the modify window, which the
  // measurement layer makes (RegisterMeasurementHooks): the number of fields
  // the settings switch on (PatientInfoSelectNum), the panel built in modify
  // mode from the staged record (still open for children), its entries
  // checked (0 good, as JudgeIBOK; not 0 for a widget that is no panel) and
  // staged. With none set the modify button does nothing.
  struct PatientPanel {
    int (*fields)() = nullptr;
    Fl_Group* (*make)(int x, int y, int w, int h) = nullptr;
    int (*check)(Fl_Widget* panel) = nullptr;
    void (*save)(Fl_Widget* panel) = nullptr;
  };
  static void SetPatientPanel(const PatientPanel& panel);
};

}  // namespace database
