#include "DataStatisticsFun.h"

#include "CYozMessageCenter.h"

namespace function {

namespace {
const int kMessages[] = {202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214};
}  // namespace

DataStatisticsFun::DataStatisticsFun() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

DataStatisticsFun::~DataStatisticsFun() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void DataStatisticsFun::ThreadMessageHandle(YOZ::CYozMessage*) {}


}  // namespace function
