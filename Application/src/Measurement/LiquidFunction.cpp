#include "LiquidFunction.h"

#include "CYozMessageCenter.h"

namespace function {

namespace {
const int kMessages[] = {83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 234, 248};
}  // namespace

LiquidFunction::LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

LiquidFunction::~LiquidFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void LiquidFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

void LiquidFunction::LiquidBGEnterCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidHctEnterCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidScanCartridgeBarCodeCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidScanQCBarCodeCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidResultPrintCB(Fl_Widget*, void*) {}
void LiquidFunction::LiquidResultHomeCB(Fl_Widget*, void*) {}

}  // namespace function
