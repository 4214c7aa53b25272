// The cloud connection thread: brings the link up (cloud interface, device
// registration, broker configuration), pings every 30 s and restarts a link
// whose ping went unanswered, publishes each report request as a JSON
// document, keeps what could not be published in a retry folder and resends
// it after each start. No other subsystem starts it: an owner constructs it,
// calls StartThread and posts 318.
#pragma once

#include <string>

#include "CYozThread.h"

namespace YOZ {
class CYozMessage;
}

// The retry folder, "/home/quvo/database/FailedToCloudFiles".
extern const char* FAILED_SENDTO_ONENET_PATH;
// The cell location each report carries, filled at each successful start;
// read and written on the cloud thread only.
extern std::string location;

// Getters of the cloud's values in the instrument documents.
std::string GetOneNetDeviceID();
void SetOneNetDeviceID(std::string id);
std::string GetOneNetProductID();
std::string GetOneNetAPIKey();
std::string GetOneNetRegisterKey();
std::string GetCurrentProceduce();
int TransformCurrentProceduce();
std::string GetMeasureReuslt(std::string p);
int GetCalibrateReuslt(std::string p);
int GetCalibrationRemainTimes();
std::string GetCalibrationLot();
int GetCalibrationRemainDay();
int GetCartridgeRemainDay();
int GetCartridgeType();
std::string GetCartridgeLot();
std::string GetEnvironmentPressure();
std::string GetPowerBoradVersion();
std::string GetMainBoradVersion();
std::string GetAnalogVersion();
std::string GetSampleMeasureTime();
std::string GetLiquidControlTime();
std::string GetCalverControlTime();
std::string GetProficiencyControlTime();
std::string GetSimulatorTime();
int GetSampleType();
std::string GetSimulatorType();
std::string GetSimulatorControlResult();
std::string GetLiquidControlResult(std::string p);
std::string GetCalverControlResult(std::string p);
std::string GetProficiencyControlResult(std::string p);
int GetLiquidControlCaliResult(std::string p);
int GetCalverControlCaliResult(std::string p);
int GetProficiencyControlCaliResult(std::string p);
bool IsSystemIdVaild();
// The hardware address of ifname, each byte as "%2x" (12 characters), or "".
std::string GetLocalMacAddress(const char* ifname);
// The same formatting over six bytes.
std::string FormatMacAddress(const unsigned char bytes[6]);

class OneNetThread : public YOZ::CYozThread {
 public:
  OneNetThread();
  ~OneNetThread() override;

  void ThreadTaskHandle() override {}
  void SetupThread() override {}
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  static void PingOneNetTimer(void*);
  static int StartUpOneNet();
  // Kinds 0 to 6; out becomes the report document. Always true.
  static bool GenerateJsonFile(int kind, std::string& out);
  // The report kind of a request text (0 for any other text).
  static int ReportKind(const std::string& request);

  // Handlers of the three messages, on the cloud thread.
  void OnStart();
  void OnPingTick();
  void OnReport(const std::string& request);
  void ResendFailedFiles();

 private:
  // Arms the 30 s ping timer once, on the GUI thread.
  static void ArmPingTimer();
};
