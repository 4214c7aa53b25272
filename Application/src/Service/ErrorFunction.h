// Error and alarm handling: turns the boards' error reports and a few device
// and workflow events into error-log rows, alarm beeps, message boxes and the
// timed remove-card prompt. It has no screen; the bus runs it on the GUI thread.
#pragma once

#include <chrono>
#include <string>

#include "CYozThread.h"

namespace function {

// Run flags: a run has been entered (card-insert screen up), and the card is
// in and measuring. They decide whether a board error cancels the run.
extern bool bEnterMeasure;
extern bool bMeasuring;
// Display lists of level-1 and level-2 board errors: text ids, each followed
// by ",".
extern std::string _errA_display;
extern std::string _errB_display;

class ErrorFunction : public YOZ::CYozThreadDev {
 public:
  ErrorFunction();
  ~ErrorFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // 1 shown at once with an alarm, 2 shown on the result screen, 3 logged.
  static unsigned int _GetErrLevel(unsigned int code);
  // "Error<code>": a main-board error's text id and the error table's key.
  static std::string _GetErrInfo(unsigned int code);
  bool _ProcessErrA(unsigned int level, unsigned int code);
  bool _ProcessErrB(unsigned int level, unsigned int code);
  void _DisplayErrA();
  void _DisplayErrB();

  static void _alarm_timer(void* data);
  static void _measue_finish_prompt_timer(void* data);

  void _analyze_power_error(char* payload);
  void _analyze_main_error(char* payload);
  void _analyze_analog_error(char* payload);
  bool _StatisticsErr(int code);

  // The text id for a code of kind 1 to 4 (card, pack, control material), or
  // 0 for a text of no kind of ours, scanned on the screen of that path while
  // no scan was asked for: tap Scan Lot on the proficiency test's lot screen
  // (the lot is asked for by that button); else an unknown text is not recognised; tap
  // Scan on the pack change's barcode screen; on a QC run's information
  // screen tap Scan control for the material (the card is scanned already,
  // no pack is expected); tap Scan Card on the screens that ask for a card
  // by a button (a pack there is not recognised), and elsewhere that the
  // screen takes no barcode.
  static std::string UnaskedBarcodeText(const std::string& screen, unsigned int kind);
  // The answer to a code with a wrong check digit on the screen of that
  // path: the refusal spent the scan, so on a screen whose Scan Card or Scan
  // control asks for it the text names that button; elsewhere scan again.
  static std::string CheckDigitText(const std::string& screen);
  // Its box; where Scan Card or Scan control would only refuse again, that
  // refusal's own, and while the material Scan control took is with the
  // board, that the card and the material are both scanned.
  static void _UnaskedBarcode(unsigned int kind);
  // Stores one error-log row through the staged run-time data.
  static void StoreRow(unsigned int code, unsigned int level, const std::string& date);
  // Starts an alarm of `beeps` beeps 1 s apart unless one is pending.
  void StartAlarm(int beeps);

  int _m_iBeepCount = 0;
  int _m_iBeepTotal = 0;

 private:
  using Beat = std::chrono::steady_clock::time_point;
  // Arms `cb` for `due`, the next beat of a one-second beat kept from its
  // request; true when the timer came before its beat and was armed again.
  void _ArmBeat(const Beat& due, void (*cb)(void*));
  bool _BeforeBeat(const Beat& due, void (*cb)(void*));

  Beat _m_tAlarmBeat{};
  Beat _m_tPromptBeat{};
  void _Prompt(int beeps);
  void _WrongBarcode(const char* payload, unsigned int length);
  bool _ProcessErr(unsigned int want, unsigned int level, unsigned int code, std::string& list);
};

}  // namespace function
