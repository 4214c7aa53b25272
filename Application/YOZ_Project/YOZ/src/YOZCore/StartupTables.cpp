/*
 * Plain initial data without any logic: a table of sound files and a table of sysfs brightness
 * files.
 */
#include "StartupTables.h"

// Entries 1 and 3 name the same file and differ only in the second value, so the index, not the
// path, tells them apart.
YOZ::SSoundConfigFile AppSound[5] = {
    {"/home/quvo/sound/alarm.wav", 2, 2000},
    {"/home/quvo/sound/heart.wav", 100, 5000},  // the background channel
    {"/home/quvo/sound/key.wav", 3, 1000},
    {"/home/quvo/sound/heart.wav", 3, 5000},
    {"/home/quvo/sound/lo_lev.wav", 3, 5000},
};

YOZ::SGPIOConfigFile AppGPIO[8] = {
    {"/sys/class/leds/BAR_TRIG/brightness", -1},
    {"/sys/class/leds/PWR_RED/brightness", -1},
    {"/sys/class/leds/PWR_GREEN/brightness", -1},
    {"/sys/class/leds/BAT_RED/brightness", -1},
    {"/sys/class/leds/BAT_GREEN/brightness", -1},
    {"/sys/class/leds/LCD_BRIGHTNESS_CTRL/brightness", -1},
    {"/sys/class/leds/SND_CTRL/brightness", -1},
    {"/sys/class/leds/LCD_BACKLIGHT_CTRL/brightness", -1},
};
