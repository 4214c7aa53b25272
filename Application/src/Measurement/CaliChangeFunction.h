// The calibrant pack: its counters and validity, the status text, the days in
// use and the ring of daily notes; the change of the pack step by step on the
// board's door and pack reports; outside a change, the pack and door watch.
// All state is static; the one instance only receives bus messages, on the
// GUI thread. The screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CYozThread.h"

class Fl_Widget;

class CaliChangeFunction : public YOZ::CYozThreadDev {
 public:
  CaliChangeFunction();
  ~CaliChangeFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  static void ScanCalBarcodeCB(Fl_Widget* widget, void* data);
  static void CancelOpenDoorCB(Fl_Widget* widget, void* data);
  static void CancelRemovePackCB(Fl_Widget* widget, void* data);
  static void CancelSwipCaliCB(Fl_Widget* widget, void* data);

  // Loads the counters of the stored pack (a pack the register does not know
  // counts as fresh) and, outside a change, keeps the register in step.
  static void QueryCalInfo();
  // 0 the pack may be used, 2 its uses are spent, 3 it is not valid.
  static int CheckCalInfoValid();
  // Posts the pack status text (160), then the days in use and the note ring.
  static void DisplayCalInfo();

  static void _QueryCalPackInfo();
  static void _UpdateCalInfo();
  static void _CheckCaliValidData();
  static void _ProcessCaliDate();
  static void _CaliInfoUpdateNote();

  // Change steps.
  static void _QueryDoorClose();
  static void _ProcessDoorOpen();
  static void _ProcessCaliOut();
  static void _ProcessCaliIn();
  static void _ProcessDoorClose();
  static void _SendBarcode();
  static void _ProcessBarcodeErr(const unsigned char* data, unsigned int length);
  static void _ProcessBoardErr(const unsigned char* data, unsigned int length);
  static void _CheckCaliValid();
  static void _CheckFailCnt();
  static void _LoadFailUI();
  // The text id of a failed attempt's box: as given, which asks for another
  // pack, or its form without that ask when the attempt ends the change.
  static std::string AttemptText(const std::string& id);
  static void _LoadCaliOver();
  // The pack-change event into the event log: false when it is not stored.
  static bool _SaveCaliNote();
  // The new pack could not be recorded: the change ends as a failed one, the
  // old pack back on record.
  static void _PackNotRecorded();
  static void _ScanBarcode();
  static void _LoadSwipeUI();
  static void _LoadInsertPackUI();
  static void _LoadCloseCoverUI();
  static void _LoadRemovePackUI();
  static void _LoadOpenCoverUI();
  static void _LoadMainUI();

  // The open-life minutes a completed change gives a pack with `days` to
  // expiry and an open life of `open` days.
  static int OpenMinutes(int days, int open);
  // Minutes as days, a started day counting whole.
  static int DaysOf(int minutes);
  // The status text DisplayCalInfo posts for these counters and this state.
  static std::string StatusText(int uses, int minutes, int abnormal);
  // The error text of a refused pack barcode, bytes {scanned, expected}.
  static std::string BarcodeErrorText(unsigned char scanned, unsigned char expected);

  static int _m_iCalRemainTimes;             // uses left
  static int _m_iCalRemainDaysAfterFactory;  // days left until the pack expires
  static int _m_iCalRemainMinsOpen;          // minutes of open life left
  static int _m_iCalPackInsert;              // 1 while the board reports a pack in place
  static int _m_iCalPackOutFlag;             // a pack-out report waits for the door report
  static int _m_iPowerUpFlat;                // 1 until the first pack report after start
  static int _m_iErrCodes;                   // board error during the pack check
  static int _m_iFailCnt;                    // failed attempts of this change
  static int _m_iCaliState;                  // change state, 0 none .. 7 completing
  static std::string _m_strLastBarcode;      // the pack's barcode when the change began
};
