// Ids within the framework's message blocks that the scanners, the service
// port and the firmware upgrade post or handle. The framework names the blocks;
// these are the places inside them that these modules rely on.
#pragma once

#include "YozMessageId.h"

namespace device {
namespace linkmsg {

enum : int {
  // Calibrant-pack change: pack barcode accepted, demonstration pack, refused.
  PACK_BARCODE_ACCEPTED = 142,
  PACK_BARCODE_DEMO = 143,
  PACK_BARCODE_REFUSED = 147,
  // Calibration data for the measuring board (barcode command 0x0F).
  CALIBRATION_DATA = 183,
  // The PC measuring tool's body for the board; the board's data for the PC.
  LABVIEW_TO_ANALOG = YOZ::MSG_ANALOG_216,
  ANALOG_TO_LABVIEW = YOZ::MSG_DEBUG_BOARD_DATA,
  // Scan requests: to the router, to the serial scanner, to the USB scanner.
  SCAN_REQUEST = 228,
  SCAN_REQUEST_UART = 229,
  SCAN_REQUEST_USB = 230,
  // Accepted barcodes by requester.
  BARCODE_SAMPLE = 232,
  BARCODE_DEMO = 233,
  BARCODE_LIQUID_QC = 234,
  BARCODE_CALVER = 235,
  BARCODE_PROFICIENCY = 236,
  BARCODE_EXT_SIMULATOR = 237,
  OPERATOR_ID_LOGIN = YOZ::MSG_SCANNED_OPERATOR_ID,  // 239
  OPERATOR_ID_SAMPLE = 240,
  PATIENT_ID = YOZ::MSG_SCANNED_PATIENT_ID,          // 241
  SAMPLE_ID = YOZ::MSG_SCANNED_SAMPLE_ID,            // 242
  SYSTEM_ID = YOZ::MSG_SCANNED_SYSTEM_ID,            // 243
  BIRTH_DATE = YOZ::MSG_SCANNED_BIRTH_DATE,          // 244
  BARCODE_CHECK_FAILED = YOZ::MSG_ERROR_245,
  BARCODE_REFUSED = YOZ::MSG_ERROR_246,
  // Board firmware upgrade.
  FIRMWARE_UPDATE = 259,
  UPGRADE_STARTED = 266,
  UPGRADE_DONE = 270,
  UPGRADE_FAILED = 271,
  UPGRADE_PROGRESS = 273,
  // System ID and MAC tool of the service port.
  MAC_TOOL_REQUEST = YOZ::MSG_SERVICE_PORT_SYSID,    // 314
  MAC_TOOL_ANSWER = YOZ::MSG_SERVICE_PORT_MAC,       // 315
};

}  // namespace linkmsg
}  // namespace device
