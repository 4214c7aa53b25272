// The network layer's configuration getters and the link-state flags that the
// status bar, the status clock, the wait box and the workflows read. The flags
// are plain words shared by the GUI thread and the network thread; no lock is
// taken for them.
#pragma once

// 1 while the data-manager link shows as connected.
extern int socket_connect_icon_status;
// 1 while a poll of the open socket is pending or a transfer runs.
extern int socket_transmit_status;
// 1 while data is being received.
extern int socket_recv_status;

class Fl_Widget;

class NetConfig {
 public:
  // The Wi-Fi tab of the network screen, reached by name from its screen file.
  static void wifi_scan_cb(Fl_Widget* widget, void* data);
  static void wifi_select_cb(Fl_Widget* widget, void* data);
  static void net_tab_cb(Fl_Widget* widget, void* data);

  // Transport of "Communications|port": 2 Wi-Fi module (option 1), else 1 LAN.
  static int GetSocketMode();
  // Connection kind of "Communications|mode": 2 connect per transfer (option 0),
  // else 1 keep one socket open.
  static int GetSocketConnectType();
  // Record protocol of "Communications|format": 2 HL7 (option 1), else 1 the
  // data-manager file protocol.
  static int GetSocketProtocol();

  // 1 once the Wi-Fi module has joined its network.
  static unsigned char wifi_Connect_OK;
  // The same flag under the name the status bar's poll reads.
  static unsigned char& Wifi_Join_OK;
  // True while the data-manager server link is up.
  static bool Net_DM_OK;
  // A transfer of all records requested by the data-manager server runs.
  static bool Net_DMS_Auto_Status;
  // Set by the wait box when a transfer's closing message arrives.
  static bool Net_Auto_Transmit;
};
