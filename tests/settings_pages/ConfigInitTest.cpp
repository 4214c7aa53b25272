// The settings applied at start: volume, brightness and printer choice, the
// SIGPIPE handler, the network thread and the chosen transport's bring-up, and
// the language file of the system page.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CFontManager.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CSoundManager.h"
#include "CYozSingleton.h"
#include "ConfigFunction.h"
#include "HostCommand.h"
#include "InChild.h"
#include "NetConfig.h"
#include "PrinterManager.h"
#include "StartupTables.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

using function::ConfigFunction;
using quvo_test::InChild;

namespace {

const char kBrightness[] = "/sys/class/leds/LCD_BRIGHTNESS_CTRL/brightness";

std::string Option(const std::string& tag, int current, int options) {
  std::string s = "<" + tag;
  if (current >= 0) s += " CurrentOption=\"" + std::to_string(current) + "\"";
  s += ">";
  for (int i = 0; i < options; ++i) s += "<Opt" + std::to_string(i) + ">" + std::to_string(i) + "</Opt" + std::to_string(i) + ">";
  return s + "</" + tag + ">";
}

// Settings for one case; "" leaves an element out.
std::string Doc(int port, const std::string& volume, const std::string& backlight, const std::string& usbPrinter,
                int language = 1) {
  return "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><System>" + Option("Language", language, 12) +
         "<Audio>" + volume + "</Audio></System><PowerSetup>" + backlight + "</PowerSetup><Printer>" + usbPrinter +
         "</Printer><Communications>" + Option("port", port, 2) + Option("mode", 1, 2) + Option("format", 0, 2) +
         "</Communications><Net>" + Option("IP", 0, 2) + "</Net></SysSetup>\n";
}

class ConfigInitTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/etc");
    root_.MakeDir("/sys/class/leds/LCD_BRIGHTNESS_CTRL");
  }
  void Write(const std::string& doc) { root_.Write("/home/quvo/data/SysSetup.xml", doc); }
};

// What start-up has done by the time it calls config_init.
void StartUpBefore() {
  quvo_test::StartBus();
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(AppGPIO, 8);
  MxPrinterInit();
}

int Volume() { return YOZ::CYozSingleton<YOZ::CSoundManager>::Instance()->GetVolume(); }

// Waits until the network thread has handled everything posted before.
void SettleThread(quvo_test::MessageRecorder& rec) {
  YOZ::CYozMessageCenter::SendMessage(288);
  YOZ::CYozMessageCenter::SendMessage(289);
  ASSERT_TRUE(quvo_test::WaitFor([&] { return rec.Count(304) > 0; }));
}

TEST_F(ConfigInitTest, WiredStart) {
  Write(Doc(0, Option("VolumeLevel", 3, 5), "<BackLightMode>35</BackLightMode>", "<USBPrinter>2</USBPrinter>"));
  InChild([&] {
    StartUpBefore();
    quvo_test::MessageRecorder rec({280, 290, 304});
    ConfigFunction::config_init();
    // The USB printer chosen here is probed by the printer status thread,
    // which may restart the print service at any moment: not start-up's own.
    std::vector<std::string> journal = host::CommandSeam::Journal();
    journal.erase(std::remove(journal.begin(), journal.end(), std::string("pkill cupsd;cupsd")), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"ifconfig eth0 down;", "ifconfig eth0 up;"}));
    EXPECT_EQ(root_.Read(kBrightness), "35");
    EXPECT_EQ(MxPrinterGetType(), 1);
    EXPECT_EQ(Volume(), 100);
    // The cable node is missing under the root: stored as it came, and the link
    // counts as up.
    EXPECT_EQ(socket_dev_fd, -1);
    EXPECT_EQ(NetConfig::GetNetworkLinkStatus(), 0);
    EXPECT_EQ(socket_transmit_status, 1);
    struct sigaction now;
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, &function::Print);
    EXPECT_TRUE(now.sa_flags & SA_RESTART);
    // The thread runs and has its subscriptions.
    SettleThread(rec);
    EXPECT_EQ(rec.Count(280), 0);
  });
}

TEST_F(ConfigInitTest, WifiStartPostsTheAutomaticJoinAndRunsNoCommand) {
  Write(Doc(1, Option("VolumeLevel", 4, 5), "", "<USBPrinter>0</USBPrinter>"));
  InChild([&] {
    StartUpBefore();
    quvo_test::MessageRecorder rec({280, 290, 304});
    ConfigFunction::config_init();
    SettleThread(rec);
    EXPECT_TRUE(host::CommandSeam::Journal().empty());
    EXPECT_EQ(rec.Count(280), 1);
    EXPECT_EQ(rec.Messages()[0].hasData, false);
    EXPECT_EQ(root_.Read(kBrightness), "20");  // missing: 20
    EXPECT_EQ(MxPrinterGetType(), 0);
    EXPECT_EQ(Volume(), 0);  // index 4 mutes
  });
}

// After start-up a write to a connection whose peer has gone fails with an
// error and the process keeps running.
TEST_F(ConfigInitTest, WriteToAGoneConnectionReturnsAnError) {
  Write(Doc(0, "", "", ""));
  InChild([&] {
    StartUpBefore();
    ConfigFunction::config_init();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    close(pair[1]);
    EXPECT_EQ(write(pair[0], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(pair[0]);
  });
}

TEST_F(ConfigInitTest, VolumeBacklightAndPrinterTables) {
  Write(Doc(0, Option("VolumeLevel", 1, 6), "<BackLightMode>20</BackLightMode>", "<USBPrinter>0</USBPrinter>"));
  InChild([&] {
    StartUpBefore();
    auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    const int volumes[] = {0, 60, 80, 100, 0, 0};
    for (int i = 0; i < 6; ++i) {
      setup->SetCurOptIndex("System|Audio|VolumeLevel", i);
      ConfigFunction::_set_volume();
      EXPECT_EQ(Volume(), volumes[i]) << "index " << i;
    }
    // No chosen option: unreadable, the middle volume.
    setup->SetStringAttribute("System|Audio|VolumeLevel", "CurrentOption", "");
    ConfigFunction::_set_volume();
    EXPECT_EQ(Volume(), 60);

    for (const char* level : {"0", "-5", "250", "20"}) {
      setup->SetStringNodeValue("PowerSetup|BackLightMode", level);
      ConfigFunction::_set_backlight();
      EXPECT_EQ(root_.Read(kBrightness), level);
    }

    struct Row {
      const char* stored;
      int type;
    } rows[] = {{"1", 1}, {"0", 0}, {"2", 1}, {"not a number", 0}, {"-1", 1}};
    for (const Row& r : rows) {
      setup->SetStringNodeValue("Printer|USBPrinter", r.stored);
      ConfigFunction::_SetPrinterType();
      EXPECT_EQ(MxPrinterGetType(), r.type) << r.stored;
    }
  });
}

TEST_F(ConfigInitTest, NoVolumeAttributeAndNoPrinterKey) {
  Write(Doc(0, Option("VolumeLevel", -1, 5), "", ""));
  InChild([&] {
    StartUpBefore();
    MxPrinterSetType(1);
    ConfigFunction::config_init();
    EXPECT_EQ(Volume(), 60);
    EXPECT_EQ(MxPrinterGetType(), 0);
  });
}

TEST_F(ConfigInitTest, LanguageFileByIndex) {
  Write(Doc(0, "", "", "", 1));
  InChild([&] {
    EXPECT_EQ(ConfigFunction::LanguageFile(0), "/home/quvo/etc/Ch.xml");
    EXPECT_EQ(ConfigFunction::LanguageFile(9), "/home/quvo/etc/Polish.xml");
    EXPECT_EQ(ConfigFunction::LanguageFile(10), "/home/quvo/etc/Ch.xml");
    EXPECT_EQ(ConfigFunction::LanguageFile(-1), "/home/quvo/etc/Ch.xml");
    auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    ConfigFunction::_set_language();
    const std::string english = YOZ::CLanguageManager::GetStringByID("OK");
    setup->SetCurOptIndex("System|Language", 10);
    ConfigFunction::_set_language();
    const std::string chinese = YOZ::CLanguageManager::GetStringByID("OK");
    EXPECT_NE(english, chinese);
    setup->SetCurOptIndex("System|Language", 0);
    ConfigFunction::_set_language();
    EXPECT_EQ(YOZ::CLanguageManager::GetStringByID("OK"), chinese);
    // No chosen option: English.
    setup->SetStringAttribute("System|Language", "CurrentOption", "");
    ConfigFunction::_set_language();
    EXPECT_EQ(YOZ::CLanguageManager::GetStringByID("OK"), english);
    EXPECT_NE(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont(), 0);
  });
}

}  // namespace
