// Start-up tables of the framework: the five sounds (id = index) and the eight
// LED and control lines (line = index; every descriptor starts closed, -1).
#pragma once

#include "CGpioDevice.h"
#include "CSoundManager.h"

extern YOZ::SSoundConfigFile AppSound[5];
extern YOZ::SGPIOConfigFile AppGPIO[8];
