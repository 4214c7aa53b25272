// The LED and control lines: sysfs value files written with the decimal value.
// Reached through CYozSingleton<CGpioDevice>::Instance().
#pragma once
#include <string>

namespace YOZ {

struct SGPIOConfigFile {
  std::string path;  // logical path of the value file
  int fd;            // -1 when not open
};

enum EGpioLine {
  GPIO_BAR_TRIG = 0,
  GPIO_PWR_RED = 1,
  GPIO_PWR_GREEN = 2,
  GPIO_BAT_RED = 3,
  GPIO_BAT_GREEN = 4,
  GPIO_LCD_BRIGHTNESS_CTRL = 5,
  GPIO_SND_CTRL = 6,
  GPIO_LCD_BACKLIGHT_CTRL = 7,
  GPIO_LINE_COUNT = 8,
};

class CGpioDevice {
 public:
  CGpioDevice() : m_pTable(nullptr), m_iCount(0) {}
  // Keeps the caller's table (not copied); -1 when a line could not be opened.
  int GPIOInit(SGPIOConfigFile* table, int count);
  void GPIOSet(int line, int value);
  void GPIOClose();

 private:
  SGPIOConfigFile* m_pTable;
  int m_iCount;
};

}  // namespace YOZ
