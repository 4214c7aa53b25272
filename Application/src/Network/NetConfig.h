// The network configuration and socket layer of the data-manager link: which
// transport carries the link (wired LAN or the Wi-Fi module), which connection
// kind and record protocol the settings choose, the four configured addresses,
// one socket interface over both transports, the heartbeat, the link state and
// the link flags.
//
// The flags are shared by the network thread, the GUI thread (status bar, clock
// timers, settings pages) and the device threads. Each is an atomic value read
// and written whole; no lock spans several of them.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <string>

class Fl_Widget;
class NetWifiModule;

// Descriptor of the kept-open data-manager socket (connection kind 1); -1 none.
extern std::atomic<int> socket_connect_attribute;
// 1 while a receive on the kept-open socket or a record transfer is under way.
extern std::atomic<int> socket_recv_status;
// 1 while a receive poll is queued, a kept-open connection is being set up or a
// record transfer runs.
extern std::atomic<int> socket_transmit_status;
// 1 while the kept-open socket is connected and usable for HL7 records.
extern std::atomic<int> socket_connect_status;
// 1 while the status bar shows the data-manager link as connected.
extern std::atomic<int> socket_connect_icon_status;
// Receive buffer of the kept-open socket: up to 1000 bytes and a zero byte.
extern unsigned char socket_tmp_buff[1001];
// Descriptor of "/dev/spidev1.0" for the cable-link query; -1 not open.
extern std::atomic<int> socket_dev_fd;
// Byte count of the last delivery of the RS9113 receive callback.
extern std::atomic<int> g_tcp_recv_length;
// 1 = a delivery is waiting (also armed by a failed heartbeat).
extern std::atomic<int> g_tcp_recv_flag;

// Cable-link word request of the board's driver on "/dev/spidev1.0".
enum { NET_CABLE_LINK_REQUEST = 0x80123408u };

// True when the process runs in a network namespace of its own making (a
// test's): only there may a probe leave the host's loopback under a root.
bool NetInPrivateNamespace();
// A command line that ends with "pkill udhcpc": journalled whole under a root;
// on the instrument its head goes to the command service and the program's own
// DHCP client is stopped by its process id (nothing is killed by name).
void NetRunStopLine(const std::string& line);
// "udhcpc &": the program's own DHCP client for the wired interface (only
// journalled under a root); a client it started before is stopped first.
void NetStartDhcpClient();

class NetConfig {
 public:
  virtual ~NetConfig() {}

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
  // Freezes the transport for the network thread's kept-open link; an
  // unreadable setting keeps the frozen value.
  static void EnterLockSocketMode();
  static int GetLockSocketMode();

  // The configured addresses as dotted text, octet by octet from the settings;
  // a missing octet key takes the default address's octet, an empty one stays
  // empty.
  static std::string GetLocalIPSet(std::string& p1, std::string& p2, std::string& p3, std::string& p4);
  static std::string GetMaskSet(std::string& p1, std::string& p2, std::string& p3, std::string& p4);
  static std::string GetGatewaySet(std::string& p1, std::string& p2, std::string& p3, std::string& p4);
  static std::string GetDMIPSet(std::string& p1, std::string& p2, std::string& p3, std::string& p4);
  static std::string GetLocalIPSet();
  static std::string GetDMIPSet();
  // The data-manager server's port ("Net|DMIP|Port", 8000 when unreadable).
  static int GetDMPort();
  // True for four decimal octets 0..255 joined by "." and nothing else.
  static bool IsDottedIPv4(const std::string& text);

  // The socket interface. The forms without a transport take GetSocketMode();
  // the network thread passes GetLockSocketMode(). Handles are plain ints.
  static int SocketCreate(int domain, int type, int protocol);
  static int SocketCreate(int domain, int type, int protocol, int transport);
  static int SocketSetOpt(int handle, int option, int seconds);
  static int SocketSetOpt(int handle, int option, int seconds, int transport);
  static int SetServerIP(const char* address, int port);
  static int SetServerIP(const char* address, int port, int transport);
  static int SetServerIP_wifi(const char* address, int port);
  static int SocketConnect(int handle);
  static int SocketConnect(int handle, int transport);
  static int SocketSend(int handle, const void* data, int length, int flags);
  static int SocketRecv(int handle, void* buffer, int length, unsigned int flags, int timeout);
  static int SocketRecv_wifi(int handle, void* buffer, int length, unsigned int flags, int timeout);
  // Whether bytes (or the peer's close) wait on the wired socket within ms:
  // 1 yes, 0 the time passed. On Wi-Fi always 1: the module's receive waits
  // by itself.
  static int SocketWaitReadable(int handle, int ms);
  static int SocketClose(int handle);
  static int SocketClose(int handle, int transport);

  // Three spaces on the socket: 3 sent, -1 failed (the link is then marked down).
  static int SendHeartPack(int handle);
  // The cable-link word: 0 link up. A missing node counts as up.
  static int GetNetworkLinkStatus();
  // 0 the link of the frozen transport is usable, -1 not.
  static int GetNetworkStatus();
  // 1 the server accepts a connection, 0 not, -1 the probe could not be made.
  static int QueryConnectDM(char* interface);
  static void SetNetStatusToUp();
  static void SetNetStatusToDown();
  static void SetWifiStatusToRemove();
  // Called by the Wi-Fi driver inside its task pump with one delivery.
  static void wifi_9113_socket_async_recive_callback(unsigned int socket, unsigned char* data,
                                                     unsigned int length, unsigned int remoteAddress,
                                                     unsigned short port);

  // Wi-Fi module control, over the module's kit (NetWifiModule). With no
  // module they fail: probe "UNKNOW", joins, queries and sends -1.
  // Finds the fitted generation at start, starts it, stores "wifimodule".
  static void wifi_module_probe();
  // Restarts the older module before a scan: Wifi_Module_Status after.
  static int wifi_module_init();
  // The scan of message 278 for the fitted generation: 0 done.
  static int wifi_scan();
  // 0 joined; -1 not joined or no module; -4 the older module's query failed;
  // -5 it reported an odd state.
  static int QueryWIFIConnect();
  // 0 left the network, -1 failed (Wifi_Join_OK then unchanged).
  static int WIFIDisConnect();
  // Joins cur_wifi_sid and sets the module's address: 0 or -1 (the two
  // arguments are not used).
  static int SetWIFILocalIP(std::string address, std::string mask);
  // Joins the stored network and sets the module's address: 0 or -1.
  static int SetWIFILobalIP_InAutoConnect();
  // Stores the joined network ("NUL" as an empty pass phrase).
  static void _SaveWiFiConnectInfo(std::string ssid, std::string psk, int security);
  // The newer module's scan results: count byte, 46-byte entries from byte 8.
  static void wifi_9113_scan_response(unsigned short status, const unsigned char* buffer, unsigned short length);
  // 0 joined; else clears Wifi_Join_OK, relabels the button and returns -1.
  static int GetWIFIStatus();
  // The stored network's SSID and pass phrase (a stored "NUL" reads empty).
  static std::string _GetWiFiSSID();
  static std::string _GetWiFiPSK();
  static int wifi_rejoin();
  static void wifi_enter_pwrsave();
  static void wifi_quit_pwrsave();

  // The next join's network, chosen on the Wi-Fi tab: it holds until the join
  // (279) takes it, whatever automatic join (280) runs in between.
  static void SetJoinTarget(const std::string& ssid, const std::string& passPhrase, int security);
  static std::string GetJoinSSID();
  static int GetJoinSecurity();

  // The last scan, as the list reads it. count is what the module reported
  // (the list checks it); at most kScanEntries entries are kept.
  // A network name is at most 32 bytes; a WPA pass phrase 8 to 63
  // characters, or the key itself as 64 hexadecimal digits.
  enum { kScanEntries = 15, kMaxSsid = 32, kMaxPassPhrase = 64 };
  // What a join can carry to the module: a name of 1 to kMaxSsid bytes and a
  // pass phrase of up to 63 characters or of 64 hexadecimal digits.
  static bool FitsModule(const std::string& ssid, const std::string& passPhrase);
  struct ScanTable {
    int count = 1;
    std::string ssid[kScanEntries];
    int security[kScanEntries] = {};
    int rssi[kScanEntries] = {};
  };
  static ScanTable GetScanTable();
  // Takes the older module's scan out of its last response.
  static void LoadOlderScanResponse();

  // ---- the Wi-Fi tab of the network screen (GUI thread)
  static void load_scan_result();
  static void load_wifi_connect_ssid(Fl_Widget* widget, void* data);
  static void SelectWIFISet(Fl_Widget* widget, void* data);
  static void SelectWIFICancel(Fl_Widget* widget, void* data);
  // Relabels the connect button from Wifi_Join_OK while the network screen
  // is shown (any thread: the label changes on the GUI thread).
  static void wifi_connect_label();
  // The list row (1-based) to scan entry map of the last fill; -1 none.
  static int EntryOfRow(int row);
  // Strength of a signal magnitude as a percentage; -1 too weak to list.
  static int StrengthOf(int magnitude);

  // The fitted module (null: none); the caller keeps ownership.
  static void SetWifiModule(NetWifiModule* module);
  static NetWifiModule* GetWifiModule();
  // wifi_module under its lock; "RS9113" selects the newer module's paths.
  static std::string GetWifiModuleName();
  static void SetWifiModuleName(const std::string& name);
  static bool IsRS9113();
  // One pass of the RS9113 driver's task pump, under the module lock.
  static void WifiDriverTask();

  // The wired address. GetCurrentIP: what eth0 holds now ("" none).
  static std::string GetCurrentIP();
  // Applies the stored wired address: DHCP, or the network script.
  static void SetLANLocalIP();
  // Restarts DHCP on eth0: down with the client stopped, up, client started.
  static void RestartLANDhcp();
  // The network screen's Save: stores the address pages and applies the wired
  // address (GUI thread). -1 when the typed fixed address is invalid or in use,
  // else 0. Defined with the settings pages, whose widgets it reads.
  static int SetLocalIP();
  // Applies the stored address, then probes it; a conflict shows the warning.
  static void SetLocalIPWithConflictQuery();
  // The address-conflict check of the wired address: 1 another host answers
  // for target, else 0. The prober stands in for the ARP probe (tests); it
  // returns 1 when another host answers.
  using ConflictProber = int (*)(const std::string& source, const std::string& target);
  static int QueryIPConflict(std::string source, std::string target);
  static void SetConflictProber(ConflictProber prober);
  // One ARP request for target from source (network byte order) on ifname,
  // then up to 3 s for a reply from target: 0 answered, 1 none, -1 no socket.
  static int Arpping(unsigned int target, unsigned int source, unsigned char* mac, const char* ifname);
  // The network script's text for the three dotted addresses.
  static std::string NetconfText(const std::string& ip, const std::string& mask, const std::string& gate);

  static std::atomic<int> _m_iMode;
  static std::atomic<int> _m_iType;
  static std::atomic<int> _m_iProtocol;
  static std::atomic<int> _m_lockMode;
  static std::string wifi_module;
  // 1 while the Wi-Fi module is initialised.
  static std::atomic<unsigned char> Wifi_Module_Status;
  // 1 while the module is joined to an access point (the module's join state).
  static std::atomic<unsigned char> Wifi_Join_OK;
  // 1 once the network thread joined Wi-Fi (by hand or automatically); the
  // clock reads it.
  static std::atomic<unsigned char> wifi_Connect_OK;
  // 1 while the data-manager server link is up.
  static std::atomic<unsigned char> Net_DM_OK;
  // 1 while the server is believed reachable.
  static std::atomic<int> DMS_Status;
  // 1 once the network thread has set up the kept-open socket.
  static std::atomic<unsigned char> Net_SocketCreateSW;
  static std::atomic<unsigned char> Net_SocketStatus;
  // A transfer of all records requested by the data-manager server runs.
  static std::atomic<unsigned char> Net_DMS_Auto_Status;
  // Set by the wait box when a transfer's closing message arrives.
  static std::atomic<unsigned char> Net_Auto_Transmit;
  static std::atomic<int> iAuto_WIFI;
  // 1 when the last conflict probe found the fixed address free.
  static std::atomic<unsigned char> Net_LAN_QUERY;
  static std::atomic<int> fd_lan;
  static std::atomic<int> fd_wifi;

 private:
  static bool _AllowedServer(const in_addr& address);
  static int _WifiRecv(int handle, void* buffer, int length, unsigned int flags, int polls);

  static std::mutex _m_addrMutex;  // guards saddr
  static sockaddr_in saddr;
};

// The Wi-Fi module's driver kit as the Wi-Fi control and the socket layer
// drive it: the newer module's operations and the older module's glue, one
// call per kit operation. NetConfig holds the algorithms (which call when,
// what the results mean); an implementation only carries each call to the
// module. The kit has no lock of its own; NetConfig serialises every call.
// Every operation fails (-1) unless an implementation says otherwise.
class NetWifiModule {
 public:
  virtual ~NetWifiModule() {}

  // ---- the newer module (RS9113)
  // Opens and sets up the module's SPI bus at 25 MHz: 0 or -1.
  virtual int SpiInit9113() { return -1; }
  // Hands the kit its working memory.
  virtual int DriverInit(unsigned char* memory, int size) { (void)memory; (void)size; return -1; }
  // Starts the module with a firmware image: 0 when a newer module answered.
  virtual int DeviceInit(int image) { (void)image; return -1; }
  virtual int WirelessInit(int mode, int coexistence) { (void)mode; (void)coexistence; return -1; }
  // The two first commands of a scan, then the antenna choice.
  virtual int WlanInit() { return -1; }
  // Query 5 (connection state) into a 2-byte answer: 0 or -1.
  virtual int WlanGetConnectionState(unsigned char answer[2]) { (void)answer; return -1; }
  // A scan for one SSID on a channel selector, results not kept.
  virtual int WlanScan(const std::string& ssid, int channel) { (void)ssid; (void)channel; return -1; }
  virtual int RescanInit() { return -1; }
  // Scan with a result handler (count byte, then 46-byte entries from byte 8).
  using ScanResponse = void (*)(unsigned short status, const unsigned char* buffer, unsigned short length);
  virtual int Scan9113(const std::string& ssid, int channel, ScanResponse response) {
    (void)ssid; (void)channel; (void)response; return -1;
  }
  virtual int WlanConnect(const std::string& ssid, int security, const std::string& passPhrase) {
    (void)ssid; (void)security; (void)passPhrase; return -1;
  }
  virtual int WlanDisconnect() { return -1; }
  // IPv4 address set-up: mode 1 DHCP (no addresses), 0 static (4 bytes each).
  virtual int ConfigIpAddress(int mode, const unsigned char* ip, const unsigned char* mask,
                              const unsigned char* gateway, unsigned char* answer, int answerLength) {
    (void)mode; (void)ip; (void)mask; (void)gateway; (void)answer; (void)answerLength; return -1;
  }

  // ---- the older module (RS9110): one command-and-wait call per operation
  // Full restart: 0 or -1.
  virtual int WifiInit() { return -1; }
  virtual int WifiScan() { return -1; }
  virtual int WifiJoin(const std::string& ssid, const std::string& passPhrase) {
    (void)ssid; (void)passPhrase; return -1;
  }
  virtual int WifiDisconnect() { return -1; }
  // mode 1 DHCP, 0 fixed with the three dotted addresses.
  virtual int SetLocalIp(int mode, const std::string& address, const std::string& mask, const std::string& gateway) {
    (void)mode; (void)address; (void)mask; (void)gateway; return -1;
  }
  // 1 joined, 0 not, -1 the query failed, anything else an odd state.
  virtual int QueryConnectionStatus() { return -1; }
  // The older module's last response (1456 bytes); null when there is none.
  virtual const unsigned char* LastResponse() { return nullptr; }

  // ---- sockets (both generations)
  virtual int SocketCreate(int domain, int type, int protocol) { (void)domain; (void)type; (void)protocol; return -1; }
  virtual int SetServer(const char* address, int port, int localPort) {
    (void)address; (void)port; (void)localPort; return -1;
  }
  virtual int Connect(int handle) { (void)handle; return -1; }
  virtual int Send(int handle, const void* data, int length, int flags) {
    (void)handle; (void)data; (void)length; (void)flags; return -1;
  }
  // The older module's receive with its poll budget.
  virtual int Receive(int handle, void* buffer, int length, unsigned int flags, int polls) {
    (void)handle; (void)buffer; (void)length; (void)flags; (void)polls; return -1;
  }
  virtual int Close(int handle) { (void)handle; return -1; }
  // One pass of the newer module's driver task; deliveries arrive through
  // NetConfig::wifi_9113_socket_async_recive_callback.
  virtual void DriverTask() {}
  virtual void EnterPowerSave() {}
  virtual void QuitPowerSave() {}
};
