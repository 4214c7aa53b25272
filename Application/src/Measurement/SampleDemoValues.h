// Reads of the fixed demonstration document, shared by the demonstration run
// and its report. A missing key gives "" or 0. GUI thread only.
#pragma once

#include <string>

#include "CYozSingleton.h"
#include "XmlDocuments.h"

namespace function::demo_values {

inline DemoData* Demo() { return YOZ::CYozSingleton<DemoData>::Instance(); }

inline std::string DemoText(const std::string& key) {
  std::string v;
  Demo()->GetStringNodeValue(key, v);
  return v;
}

inline int DemoInt(const std::string& key) {
  int v = 0;
  Demo()->GetNumericalNodeValue<int>(key, v);
  return v;
}

}  // namespace function::demo_values
