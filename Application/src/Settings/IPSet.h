// The network address pages: the instrument's own IPv4 settings (automatic or
// fixed; address, net mask and gateway as four octet fields each) and the
// data-manager server's address. The screen file cannot express them, so its
// hook elements "ip_ui" and "ip_dmui" have them built here while the screen is
// built. Everything runs on the GUI thread.
#pragma once

#include <string>

class Fl_Group;
class Fl_Round_Button;
class Fl_Widget;

namespace widget {

class MwLabel;
class MwNumInput;

class IPSet {
 public:
  // Hooks of the screen file: build and fill the two pages in the group open now.
  static void ip_ui(Fl_Widget* widget, void* data);
  static void ip_dmui(Fl_Widget* widget, void* data);
  // The address-mode buttons: automatic greys the fixed-address rows.
  static void net_auto_ip_cb(Fl_Widget* widget, void* data);
  static void net_set_ip_cb(Fl_Widget* widget, void* data);
  // After-entry check of an octet field: anything but a number 0..255 (or an
  // empty entry) is answered by "IPInvalid"; the field keeps the refused text,
  // shown in red, so the next Save refuses it too.
  static void judgenumber(Fl_Widget* field, void* data);
  // True when every octet field of the built pages holds a byte or nothing.
  static bool octets_valid();
  // Writes both pages to the settings and saves them; false when the settings file did not take the addresses (the document
  // keeps the stored ones).
  static bool ip_save();
  // The typed fixed own address as dotted text; "" unless the fixed-address
  // button is on. Not validated here.
  static std::string GetCurInputIP();
  // Binds the callback registered under name to w, with no callback data.
  static void find_callback(const char* name, Fl_Widget* w);
  // No object is ever made; kept for symmetry with the other page holders.
  ~IPSet();

  // The pages' widgets; null until a page is built and again once it is gone.
  static Fl_Group* IP_Group;
  static Fl_Round_Button* auto_IP;
  static Fl_Round_Button* set_IP;
  static MwLabel* get_auto_ip;
  static MwLabel* get_fix_ip;
  static Fl_Group* SetIP_Group;
  static MwLabel* IP_address_lab;
  static MwLabel* net_mask_lab;
  static MwLabel* net_gate_lab;
  static MwNumInput* IP_address1;
  static MwNumInput* IP_address2;
  static MwNumInput* IP_address3;
  static MwNumInput* IP_address4;
  static MwNumInput* mask_address1;
  static MwNumInput* mask_address2;
  static MwNumInput* mask_address3;
  static MwNumInput* mask_address4;
  static MwNumInput* gate_address1;
  static MwNumInput* gate_address2;
  static MwNumInput* gate_address3;
  static MwNumInput* gate_address4;
  static MwLabel* dm_ip_lab;
  static MwNumInput* DM_IP1;
  static MwNumInput* DM_IP2;
  static MwNumInput* DM_IP3;
  static MwNumInput* DM_IP4;
};

}  // namespace widget
