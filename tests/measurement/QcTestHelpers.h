// What the QC-result and proficiency screen tests share: sample-document
// access, the card with K and Hct, and a fixture on a fresh root with the
// English texts, a frozen clock and operator op7 logged in.
#pragma once

#include "PatientTabFixture.h"

#include <string>

#include "CLanguageManager.h"
#include "LogInSession.h"
#include "MeasureCommon.h"

namespace qc_test {

inline SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
inline std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
inline void Set(const std::string& node, const std::string& v) { Sample()->SetStringNodeValue(node, v); }
inline std::string Get(const std::string& node) {
  std::string v = "<missing>";
  Sample()->GetStringNodeValue(node, v);
  return v;
}

// A card type that measures K and Hct, from the card table.
inline int CardWithKAndHct() {
  for (int t = 1; t <= 22; ++t)
    if (card_measure_list[t - 1][4] && card_measure_list[t - 1][9]) return t;
  return 0;
}

class QcScreenTest : public ::testing::Test {
 protected:
  QcScreenTest() : root_(true) {}
  void Begin() {
    tab_test::Start(root_);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    host::Clock::Freeze(quvo_test::LocalInstant(2024, 3, 5, 9, 30, 0));
    tab_test::Operator("op7");
    widget::LogInSession::cur_opr = "op7";
  }
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
};

}  // namespace qc_test
