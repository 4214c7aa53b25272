// The measuring board on "/dev/ttyS1": workflow messages become command frames,
// the board's reports are dispatched and acknowledged, and the run state of the
// current measurement advances with them. Handlers run on the device-manager
// thread once the module is registered there; all run state is static since
// the board runs one card at a time.
#pragma once

#include <atomic>
#include <string>

#include "CFdModule.h"
#include "CYozMessageCenter.h"

namespace device {
namespace analog {

// Descriptor of the board's port (-1 when it could not be opened).
extern int uart_port;

class AnalogBoardModule : public YOZ::CFdModule {
 public:
  explicit AnalogBoardModule(unsigned int queueBytes);
  ~AnalogBoardModule() override;
  AnalogBoardModule(const AnalogBoardModule&) = delete;
  AnalogBoardModule& operator=(const AnalogBoardModule&) = delete;

  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  // Opens and configures the port; false when it cannot be opened, so the
  // module is never registered on a dead descriptor.
  bool FdOpen() override;
  bool FdClose() override;
  void FdHandleEvent(int fd, void* data) override;

  // 115200 8N1 raw on the resolved "/dev/ttyS1", then the eight wake-up bytes
  // 00..07; the descriptor or -1.
  static int init_uart();

  // --- run state (one run at a time) ---
  static char* _send_buf;
  static char* _recv_buf;
  static unsigned char _analog_state;
  static unsigned char _measure_type;
  static unsigned char _cancel_measure_flag;
  static unsigned char _cali_fail_flag;
  static unsigned char _Measure_flag;

  const std::string& firmware_path() const { return _m_strFirmwarePath; }

  // What the board link reaches of the layers above it, registered at start-up
  // by the layers that own it; the handlers read them on the device-manager
  // thread. Unset: no failed calibration holds a cancel back, the sample ID is
  // empty, no demonstration runs, and a calibration result or a card that
  // ends a run tells nobody.
  typedef bool (*FlagHook)();
  typedef std::string (*TextHook)();
  typedef int (*StateHook)();
  typedef void (*NoticeHook)();
  // The sample workflow's failed calibration (a cancel is not sent then).
  static void SetCalibrateFailHook(FlagHook hook);
  // The record stores' current sample ID, sent to the board on a card insert.
  static void SetSampleIdHook(TextHook hook);
  // A calibration result came in: the data-manager link resends.
  static void SetCalibrationResultHook(NoticeHook hook);
  // The demonstration run's state (2: running).
  static void SetDemoStateHook(StateHook hook);
  // The sample workflow's sample-type reset when a card insert ends a run.
  static void SetSampleTypeResetHook(NoticeHook hook);

  // --- commands ---
  // Frames and writes one command; payloads above 253 bytes are refused.
  bool _pack_packet(unsigned char command, const unsigned char* payload, int n);
  void _send_measure_type(unsigned char type);
  void _send_Calver_date();
  void _send_barcode(unsigned char command, const char* text, int length);
  void _send_barcode(const char* text, int length);  // long cartridge code
  void _send_blood_type(unsigned char type);
  void _start_measure();
  void _continue_measure();
  void _cancel_measure();
  void _send_patient_info();
  void _SendKBInfo();
  void _send_history_sample(const char* data, int n);
  void _send_insert_query(unsigned char q);
  void _send_power_freq(unsigned char f);
  void _send_enter_low_power();
  void _send_exit_low_power();
  void _send_query_instrument_state();
  void _Send_Remove_Sample_Cmd();
  void _Send_CaliSelect_Config_Info();
  void _Send_User_Permission_Info(unsigned char u);
  void _Send_SampleID_info();
  void _SendQueryModeCmd();
  void _SendLabviewCmdToAnalog(const char* body, int length);
  void _send_version_cmd();
  void _send_diagnose_environment();
  void _send_diagnose(unsigned char k);
  void _send_diagnose_tempe_presure();
  void _send_update();
  void _send_system_time();
  void _send_response(unsigned char code);
  // Board firmware by YMODEM over the port, taken away from the watcher meanwhile.
  void _UpdateAnalog();

  // --- report dispatch ---
  void _analyze_cmd(const unsigned char* body, int length);
  void _analyze_error_info(const unsigned char* d, int n);
  void _AnalyzeModeAckCmd(const unsigned char* d, int n);
  void _analyze_burn_cali_data(const unsigned char* d, int n);
  void _analyze_caliselect_lock_result(const unsigned char* d, int n);
  void _analyze_system_info_query(const unsigned char* d, int n);
  void _analyze_measure_settings(const unsigned char* d, int n);
  void _AnalyzeAnalogDataToLabview(const unsigned char* body, int length);

  // --- run control ---
  void _analyze_response(const unsigned char* d, int n);
  void _ProcessMeasureStartAck();
  void _cancel_measure_process();
  void _analyze_instrument_state(const unsigned char* d, int n);
  void _CTRL_ProcessCardInsert();
  void _CTRL_ProcessCardRemove();
  void _CTRL_ProcessDoorOpen();
  void _CTRL_ProcessDoorClose();

  // --- measurement reports ---
  void _analyze_measure_result(const unsigned char* d, int n);
  void _analyze_calculate_result(const unsigned char* d, int n);
  void _analyze_ori_result(unsigned char* body, int n);
  void _analyze_measure_realtime_result(const unsigned char* d, int n);
  void _analyze_temperature_presure(const unsigned char* d, int n);
  void _analyze_electrode_order(const unsigned char* d, int n);
  void _analyze_environment_status(const unsigned char* d, int n);

  // --- information reports ---
  void _analyze_insert(const unsigned char* d, int n);
  void _analyze_calibrate_result(const unsigned char* d, int n);
  void _analyze_simulator_result(const unsigned char* d, int n);
  void _analyze_calibration_info(const unsigned char* d, int n);
  void _analyze_cartridge_info(const unsigned char* d, int n);
  void _analyze_QC_info(const unsigned char* d, int n);
  void _analyze_module_version(const unsigned char* d, int n);
  void _analyze_diagnose_result(const unsigned char* d, int n);

 private:
  std::string _m_strFirmwarePath;

  static std::atomic<FlagHook> s_calibrate_fail;
  static std::atomic<TextHook> s_sample_id;
  static std::atomic<NoticeHook> s_calibration_result;
  static std::atomic<StateHook> s_demo_state;
  static std::atomic<NoticeHook> s_sample_type_reset;
};

}  // namespace analog
}  // namespace device
