// The record-store base: the class-wide list state that every record screen
// shares (the list widget on screen, its page and page count, the search in
// force), the filling of a record list with one page of a table, the making
// of a table from its definition in TempData, the staged insert with the
// capacity rule of each table, and the small operations every store shares.
//
// Every table name that reaches SQL text is one of the record database's own
// twelve tables (KnownTable); every value is bound.
#pragma once

#include <string>
#include <vector>

#include "QuvoMwBrowser.h"
#include "WidgetRef.h"

class Fl_Widget;
class Fl_Group;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

// How export_trans announces its file: 1 a compressed record archive (the
// length alone), any other value a plain document ("UNCOMPRESSED" + length);
// 2 also keeps the file after the transfer.
enum FLAG_IS_DATA_COMPRESSED { IS_DATA_UNCOMPRESSED = 0, IS_DATA_COMPRESSED = 1, IS_DATA_KEEP = 2 };

class DataAbstract {
 public:
  // Making a store ends any search in progress.
  DataAbstract();
  virtual ~DataAbstract() {}

  // The stores' own exports. key is an Accession or "ALL"; mode 0 the data
  // manager, 1 the USB disk, 2 a USB backup. 0 when exported, negative when
  // not (-1 for the USB disk). The base has nothing to export.
  virtual int data_export(std::string key, int mode);
  // One record as an HL7 message.
  virtual int data_export_HL7(std::string key);
  // The XML report file of one record.
  virtual int export_insert_data(std::string accession);

  // Sends the file at path to the data-manager server on a connection of its
  // own: announcement, "START", chunks of at most 1000 bytes each answered by
  // "CONTINUE", then "SUCCESS". The file is deleted afterwards unless flag is
  // IS_DATA_KEEP. 0 sent; -1 unreadable file, failed send or wrong or missing
  // reply; -2 unusable server address; -3 no socket; -4 link down or
  // connection refused. Both transfer flags are 0 again when it returns.
  static int export_trans(std::string path, FLAG_IS_DATA_COMPRESSED flag);
  // Sends one HL7 message framed by 0x0B and 0x1C 0x0D, on the kept-open
  // socket (connection kind 1) or a connection of its own, and takes the
  // reply once it is whole (its frame's end, the acknowledgement byte, or an
  // unframed acknowledgement segment) or has paused for the quiet wait. A
  // reply whose MSA-2 names another message's control ID is passed over. An
  // acknowledgement whose MSA-1 is AE, AR, CE or CR gives -1, any other reply
  // of one byte or more 0; no reply -1. Codes as export_trans.
  static int export_trans_HL7(const char* message, int& length);
  // Reply waits in seconds of the file transfer (5) and of the HL7
  // acknowledgement (50); test builds shorten them.
  static void SetTransferWaits(int fileSeconds, int hl7Seconds);
  // How long a begun HL7 reply may pause before it is taken (1000 ms).
  static void SetHl7QuietWait(int ms);

  // What the exports need of the data-manager link; the network layer fills
  // it in (RegisterNetworkHooks). With none set there is no link: the link
  // reads down, a transfer gives -4 (a file not kept is removed, as after any
  // failed transfer) and no connection is kept open.
  struct DataManagerLink {
    // The data manager is configured and its link up (Net_DM_OK).
    bool (*up)() = nullptr;
    // The transfers of export_trans and export_trans_HL7, given the reply
    // waits; their codes.
    int (*sendFile)(const std::string& path, FLAG_IS_DATA_COMPRESSED flag, int waitSeconds) = nullptr;
    int (*sendHl7)(const char* message, int length, int waitSeconds, int quietMs) = nullptr;
    // Raises (true) or lowers (false) the link's two transfer flags.
    void (*hold)(bool raised) = nullptr;
    // Closes the kept-open connection before a paged export: false when the
    // link keeps none (connection per transfer).
    bool (*dropKept)() = nullptr;
  };
  static void SetDataManagerLink(const DataManagerLink& link);
  // True when the data-manager link is up (false with no link set).
  static bool DataManagerUp();
  // The kept-open connection closed before a paged export: true when there
  // was one to close.
  static bool DropKeptLink();

  // Holds both transfer flags raised while it lives. Holds nest (an export of
  // every record holds them over all its archives while each transfer holds
  // them again); the last one to end lowers them, whatever path it leaves by.
  class TransferHold {
   public:
    TransferHold();
    ~TransferHold();
    TransferHold(const TransferHold&) = delete;
    TransferHold& operator=(const TransferHold&) = delete;
  };

  // Creates table T from its TempData definition (head columns, then every
  // name joined with every suffix; the QC tables drop their last head entry
  // and get QCID last). The result of the last statement: 0 when the table
  // was made (or QCID added), non-zero when it existed or cannot be made.
  int creat_table(std::string table);
  // Deletes the rows of T whose key column (OperatorID for SecurityDB,
  // Accession otherwise) equals key: 1 when the statement ran (also when no
  // row had the key), 0 when it failed or T is not a record table.
  static int data_del(std::string key, std::string table);
  // 1 when T has no rows (or is not a record table), 0 when it has, -1 when
  // it cannot be counted.
  static int JudgeDBEmpty(std::string table);
  // Drops T; it comes back, empty, at its next staged insert. False when it
  // could not be dropped.
  static bool delete_db(std::string table);
  // The size of the file in bytes, -1 when it cannot be opened. length and
  // buffer are not used.
  static int read_file(std::string path, int length, char* buffer);

  // Stores the row staged in TempData under T's column keys, asking the
  // operator first when T is at its warning count or capacity. 1 when the
  // row is stored, 0 when not (the failure is logged; the caller tells).
  int data_insert(std::string table);
  // The first half of data_insert: makes T when it is missing and, when it
  // existed, asks the capacity question and carries out the answer.
  void make_room(std::string table);
  // The staged row of T inserted as it stands, with no capacity question
  // (a row that replaces one): the SQLite result code.
  static int insert_staged(std::string table);
  // The staged rows of several tables (one record spread over them) in one
  // transaction: all are stored or none. With a key, the rows of that
  // Accession in those tables are deleted first, in the same transaction (a
  // record stored again). No box may open here; make_room comes first. The
  // SQLite result code of the first failure, or 0.
  static int insert_staged_together(const std::vector<std::string>& tables, const std::string& replacing = "");

  // Holds the connection's own lock, so that no other thread's statement
  // lands inside a transaction of this one.
  class ConnectionLock {
   public:
    ConnectionLock();
    ~ConnectionLock();
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

   private:
    void* _m;
  };

  // The export that runs before a full table is emptied. While one lives on
  // a thread, that thread's row counts and key lists (Query_DB_Row,
  // Get_SearchAll_Accession) take every row, whatever search is in force,
  // and export_usb notes each archive it places on the disk.
  class WholeTableExport {
   public:
    WholeTableExport();
    ~WholeTableExport();
    WholeTableExport(const WholeTableExport&) = delete;
    WholeTableExport& operator=(const WholeTableExport&) = delete;
    static bool Active();
    // Called by export_usb for every archive it has placed.
    static void Placed(const std::string& path);
    const std::vector<std::string>& archives() const { return _archives; }

   private:
    WholeTableExport* _outer;
    std::vector<std::string> _archives;
  };
  // True when the archives (logical paths) can be read whole and hold the
  // report file of every record of T (one of the exportable tables).
  static bool ArchivesHoldTable(const std::string& table, const std::vector<std::string>& archives);
  // Capacity state: 0 room left (or no capacity), 1 exactly at the warning
  // count, 2 at or above the capacity, -1 when the rows cannot be counted.
  static int Query_DB_Range(std::string table);
  // Moves every record of T to the USB disk through this store's export
  // and empties the table and its report folder, but only once the archives
  // on the disk are read back and hold every record: the export's result
  // (-1 also when they fall short; then nothing is removed).
  int outdb_delete(std::string table);
  // Removes the oldest record of T instead.
  void outdb_cancel(std::string table);
  // Removes the oldest record of T (CaliDB: its first pack) with its report
  // files; a patient sample leaves all three patient tables.
  void outdata_delete(std::string table);

  // Column names of T in table order, from its TempData definition.
  static std::vector<std::string> TableColumns(const std::string& table);
  // Indexes on Accession of the three patient tables and on Date of
  // PatientMeasureDB, for the look-ups by sample and the oldest-row search;
  // made with each patient table and once for older databases.
  static void EnsurePatientIndexes();
  // True for the three QC tables (QCID last, the last head entry left out).
  static bool IsQcTable(const std::string& table);
  // The record database's file, on which start-up opens the one connection.
  static const char kDatabaseFile[];

  // The search in force: a statement "SELECT * FROM <table> ..." with "?"
  // placeholders (no ORDER BY, no LIMIT) and the values bound to them. Set,
  // cleared and read under one lock, since the network thread reads it while
  // it exports; searchflag and searchsql mirror it for readers of the list
  // state, and are written only here.
  struct Search {
    bool active = false;
    std::string sql;
    std::vector<std::string> values;
  };
  static void SetSearch(bool active, const std::string& sql = std::string(),
                        const std::vector<std::string>& values = {});
  static Search CurrentSearch();
  // A search lives on its result list and its search form (the record
  // screens "...SearchResult.xml" and "...Search.xml") only: any other screen
  // that becomes current ends it, however that screen was reached (a return
  // button, home, log-out, a run).
  static bool IsSearchScreen(const std::string& path);
  static void ScreenShown(const std::string& path);

  // Fills `list` with page `cur_page` of `table` (newest first), or of the
  // search in force, and sets `total_page`. Does nothing for a null list or a
  // table that is not one of the record database's own tables: table names
  // come from screen files and reach SQL only after this check. False when
  // the page cannot be read: the list then holds the one line
  // "RecordListUnread" instead of rows (and false for a null list or an
  // unknown table).
  static bool view_query(widget::QuvoMwBrowser* list, std::string table);
  // Rows behind the list: the search, the whole table (operator accounts and
  // proficiency tests) or the last month of it; -1 when they cannot be
  // counted (as for Query_DB_Row).
  static int View_DB_Row(std::string table);
  // Rows of the whole table, or of the search in force; -1 when they cannot
  // be counted.
  static int Query_DB_Row(std::string table);
  // True for a table of the record database.
  static bool KnownTable(const std::string& table);
  // True when the database can be read and has no table T (one dropped, not
  // made again yet): its reads failed, but it has no rows rather than
  // unreadable ones.
  static bool TableMissing(const std::string& table);
  // 1 when the start date of a search form (the editor; the end date is its
  // parent's second child) is not after the end date; otherwise tells the
  // operator and returns 0.
  static int SearchDetectDateCB(void* start_date);
  // The keys of every row of the search, newest first, in a new array the
  // caller frees; their number (0 and nothing allocated without a search,
  // -1 and nothing allocated when the search cannot be read).
  static int SearchAll_Prt_Accession(std::string table, int*& keys);
  // The report-file names of one page of the table or of the search, in
  // insertion order, each followed by a blank. *read (when given) is false
  // when the page cannot be read.
  static std::string Get_SearchAll_Accession(std::string table, int page, int per_page, bool* read = nullptr);

  // Shared buttons of the record screens, reached by name from screen files.
  // Previous and next page step `cur_page` within 1..total_page and refill.
  static void last_page_cb(Fl_Widget* widget, void* data);
  static void next_page_cb(Fl_Widget* widget, void* data);
  // Return button: ends the search in force, resets the paging and goes
  // back to the database menu.
  static void up_cb(Fl_Widget* widget, void* data);
  // Close button of a statistics window: destroys the window (data).
  static void statistic_up_cb(Fl_Widget* widget, void* data);
  // Callbacks no screen file can reach (start-up registers none of them).
  static void view_cb(Fl_Widget* widget, void* data);
  static void add_cb(Fl_Widget* widget, void* data);
  static void print_item(Fl_Widget* widget, void* data);
  static void statistic_cb(Fl_Widget* widget, void* data);
  static void search_cb(Fl_Widget* widget, void* data);
  static void cancel_del(Fl_Widget* widget, void* data);
  static void statistic_home_cb(Fl_Widget* widget, void* data);
  // What statistic_home_cb does to the sample screen's blood type before it
  // goes home (the measurement layer sets it: RegisterMeasurementHooks);
  // nothing while unset.
  static void SetSampleTypeResetHook(void (*reset)());
  // Raised (true) while print_cb asks the operator, lowered after: the status
  // bar's shutdown button is then held (start-up sets it); nothing while unset.
  static void SetShutdownHoldHook(void (*hold)(bool held));

  // The delete button ("browser_del"): the selected row, the rows of the
  // search shown, or the whole table, after asking.
  static void delete_cb(Fl_Widget* widget, void* data);
  // Deletes the row whose key is in tmpsql and refills the list.
  static void delete_item(Fl_Widget* widget, void* data);
  // Asks, then deletes the rows of the search result on this page.
  static void delete_search_all();
  // Drops the list's table and refills the list.
  static void delete_all(std::string table);
  static void delete_db_cb(Fl_Widget* widget, void* data);
  // The selected row's key in the list that is child 2 of data, "" for none.
  static std::string SelectedKey(Fl_Group* data);
  // What the print buttons are to print: a key, "ALL" or "NUL" (nothing).
  // data is the screen whose child 2 is the list.
  static std::string print_cb(Fl_Widget* widget, void* data);
  // What the USB button is to export: a key, "ALL" or "NUL"; with a key or
  // "ALL" the wait box is open and the instrument marked busy.
  static std::string usb_cb(Fl_Widget* widget, void* data);
  // 0 when an export to the data manager is to run (key set, or all set for
  // every row), -1 when not.
  static int export_cb(Fl_Widget* widget, void* data, std::string& key, bool& all);
  // Moves folder + archive into usb_folder under a time-stamped name: 0 when
  // the file is there, -1 otherwise (also when the disk went away).
  static int export_usb(std::string folder, std::string archive, std::string usb_folder);

  static widget::WidgetRef<widget::QuvoMwBrowser> browser;
  static int cur_page;
  static int page_item;
  static int total_page;
  static bool searchflag;
  static std::string searchsql;
  static std::string tmpsql;

  static const int kKinds = 7;
  static std::string All_DBname[kKinds];
  static std::string All_DBfile[kKinds];
  static const int Access_Pos[kKinds];
};

}  // namespace database
