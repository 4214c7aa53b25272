// Bus message ids. Every sender and receiver uses these names, never bare
// numbers. A block is named by its first and last id; receivers of a block
// subscribe to each id of it. Ids not listed here are not used.
#pragma once

namespace YOZ {
namespace msgid {

enum MessageId {
  // Hot-plug events of the hot-plug monitor; payload: the device name text.
  MSG_HOTPLUG_NET_WARNING = 0,   // network warning (event 2)
  MSG_HOTPLUG_UNUSED_1 = 1,      // event 3, no receiver
  MSG_HOTPLUG_USB_DISK = 2,      // USB disk (event 0)
  MSG_HOTPLUG_UNUSED_3 = 3,      // event 1, no receiver
  MSG_HOTPLUG_EVENT_4 = 4,       // event 4
  MSG_HOTPLUG_USB_MOUSE = 5,     // USB mouse (event 5)
  MSG_HOTPLUG_FIRST = 0,
  MSG_HOTPLUG_LAST = 5,

  // FTP client: done, progress, error.
  MSG_FTP_DONE = 8,
  MSG_FTP_PROGRESS = 9,
  MSG_FTP_ERROR = 11,

  MSG_LOAD_SCREEN = 50,          // path text; empty clears the screen
  MSG_HIDE_CURSOR = 51,
  MSG_SHOW_CURSOR = 52,

  MSG_SAMPLE_FIRST = 54,         // sample workflow: card out ...
  MSG_SAMPLE_LAST = 70,          // ... leaving the sample screen
  MSG_DEMO_FIRST = 72,
  MSG_DEMO_LAST = 79,
  MSG_SAMPLE_RESULT_FETCHED = 80,
  MSG_SAMPLE_RESULT_EDITED = 81,
  MSG_LIQUID_QC_FIRST = 83,
  MSG_LIQUID_QC_LAST = 98,
  MSG_CALVER_FIRST = 99,
  MSG_CALVER_LAST = 114,
  MSG_PROFICIENCY_FIRST = 115,
  MSG_PROFICIENCY_LAST = 128,
  MSG_EXTER_SIM_FIRST = 129,
  MSG_EXTER_SIM_LAST = 134,
  MSG_INTER_SIM_START = 135,
  MSG_INTER_SIM_RESULT = 136,
  MSG_INTER_SIM_SETTINGS_SAVED = 137,
  MSG_DIAGNOSE_STATE = 138,
  MSG_CALI_CHANGE_FIRST = 139,
  MSG_CALI_CHANGE_LAST = 148,
  MSG_CALI_DOOR_STATE = 149,
  MSG_CALI_PACK_QUERY = 150,
  MSG_CALI_CHANGE_EXTRA_FIRST = 150,
  MSG_CALI_CHANGE_EXTRA_LAST = 152,
  MSG_STATUS_POWER = 154,
  MSG_STATUS_FIRST_LOGIN_DONE = 155,
  MSG_STATUS_TEXT_FIRST = 157,
  MSG_STATUS_TEXT_159 = 159,     // text payload
  MSG_STATUS_TEXT_160 = 160,     // text payload
  MSG_STATUS_CARD_FIRST = 161,   // also handled by the error workflow
  MSG_STATUS_CARD_LAST = 163,
  MSG_STATUS_TIMER_RESTART = 165,
  MSG_STATUS_LAST = 165,
  MSG_MEASURE_CANCELLED = 166,
  MSG_CALI_CHANGE_TIME_SET = 167,
  MSG_TIME_FORMAT_CHANGED = 169, // two bytes
  MSG_STATUS_BUSY = 171,
  MSG_STATUS_IDLE = 172,
  MSG_STATUS_IDLE_UNLESS_MEASURING = 173,
  MSG_POWERSAVE_SETTINGS_SAVED = 174,

  MSG_ANALOG_FIRST = 175,        // commands to the measuring board
  MSG_ANALOG_ENTER_LOW_POWER = 189,
  MSG_ANALOG_LEAVE_LOW_POWER = 190,
  MSG_ANALOG_LAST = 194,
  MSG_ANALOG_215 = 215,
  MSG_ANALOG_216 = 216,
  MSG_ANALOG_EXTRA_FIRST = 252,
  MSG_ANALOG_TEMP_PRESSURE_QUERY = 255,
  MSG_ANALOG_EXTRA_LAST = 260,

  MSG_ERROR_FIRST = 195,         // error prompts and alarms
  MSG_ERROR_LAST = 201,
  MSG_ERROR_245 = 245,
  MSG_ERROR_246 = 246,
  MSG_ERROR_320 = 320,
  MSG_STATISTICS_FIRST = 202,
  MSG_STATISTICS_LAST = 214,
  MSG_DEBUG_BOARD_DATA = 217,
  MSG_POWER_BOARD_FIRST = 218,
  MSG_POWER_BOARD_LAST = 221,
  MSG_POWER_KEY_PRESSED = 222,
  MSG_PRINTER_POWER_OFF_CMD = 223,
  MSG_PRINTER_POWER_ON_CMD = 224,
  MSG_PRINTER_POWER_OFF = 225,
  MSG_PRINTER_POWER_ON = 226,
  MSG_PRINTER_MANAGER = 227,
  MSG_SCAN_REQUEST_FIRST = 228,  // two bytes: requester, barcode kind
  MSG_SCAN_REQUEST_LAST = 230,
  MSG_BARCODE_ACCEPTED_FIRST = 232,
  MSG_BARCODE_ACCEPTED_LAST = 237,
  MSG_SCANNED_OPERATOR_ID = 239,
  MSG_SCANNED_PATIENT_ID = 241,
  MSG_SCANNED_SAMPLE_ID = 242,
  MSG_SCANNED_SYSTEM_ID = 243,
  MSG_SCANNED_BIRTH_DATE = 244,
  MSG_BARCODE_FOLLOWUP_FIRST = 247,
  MSG_BARCODE_FOLLOWUP_LAST = 250,
  MSG_SERVICE_VERSIONS = 251,
  MSG_SERVICE_FIRST = 261,       // versions, diagnosis, firmware update
  MSG_SERVICE_LAST = 274,
  MSG_PRINT_STARTED = 275,
  MSG_PRINT_FINISHED = 276,
  MSG_PRINT_ERROR = 277,
  MSG_NET_FIRST = 278,           // network thread, except 290 and 292
  MSG_NET_285 = 285,             // "%d,%s" text
  MSG_NET_286 = 286,             // "%d,%s" text
  MSG_NET_WIFI_POWERSAVE_ENTER = 288,
  MSG_NET_WIFI_POWERSAVE_LEAVE = 289,
  MSG_WIFI_POWERSAVE_ENTERED = 290,
  MSG_DATABASE_REFRESH = 292,
  MSG_NET_SOCKET_POLL_295 = 295,
  MSG_NET_SOCKET_POLL_296 = 296,
  MSG_NET_COMMAND_TIMEOUT = 303,
  MSG_NET_LAST = 306,
  MSG_WAIT_CLOSE_SUCCESS = 307,  // language id text
  MSG_WAIT_CLOSE_FAILURE = 308,  // language id text
  MSG_WAIT_CLOSE = 309,
  MSG_POWERSAVE_ALLOWED = 310,
  MSG_POWERSAVE_NOT_ALLOWED = 311,
  MSG_SERVICE_RESULTS = 312,
  MSG_SCREEN_GRAB = 313,
  MSG_SERVICE_PORT_SYSID = 314,  // frame body
  MSG_SERVICE_PORT_MAC = 315,    // frame body
  MSG_CLOUD_FIRST = 316,
  MSG_CLOUD_LAST = 318,
  MSG_SHOW_WAIT_BOX = 319,       // language id text

  // Never dispatched: wakes the GUI loop after device events.
  MSG_WAKEUP = 1024,
};

}  // namespace msgid
using namespace msgid;
}  // namespace YOZ
