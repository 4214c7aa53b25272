// Helpers shared by the pack writers and setting readers of the data-manager
// documents: typed reads that give "" or 0 for a missing key, and the
// suspend-write-resume-save frame of one document.
#pragma once

#include <string>

#include "CXmlEditor.h"
#include "CYozSingleton.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {
namespace dms {

using YOZ::shortcuts::Setup;
inline SampleData* State() { return YOZ::CYozSingleton<SampleData>::Instance(); }
inline DMSDataSettingPack* Pack() { return YOZ::CYozSingleton<DMSDataSettingPack>::Instance(); }
inline SetInstrumentData* Received() { return YOZ::CYozSingleton<SetInstrumentData>::Instance(); }

inline std::string Text(YOZ::CXmlEditor* doc, const std::string& path) {
  std::string text;
  if (!doc->GetStringNodeValue(path, text)) text.clear();
  return text;
}

// Base-10, leading blanks and a sign allowed, digits up to the first other
// character ("1abc" is 1); missing or without digits: 0.
inline int Int(YOZ::CXmlEditor* doc, const std::string& path) {
  int value = 0;
  if (!doc->GetNumericalNodeValue<int>(path, value)) value = 0;
  return value;
}

// Saving of one document suspended over a group of writes, then one save.
class SaveFrame {
 public:
  explicit SaveFrame(YOZ::CXmlEditor* doc) : doc_(doc) { doc_->LockedSave(true); }
  ~SaveFrame() {
    doc_->LockedSave(false);
    doc_->SaveFile();
  }
  SaveFrame(const SaveFrame&) = delete;
  SaveFrame& operator=(const SaveFrame&) = delete;

 private:
  YOZ::CXmlEditor* doc_;
};

}  // namespace dms
}  // namespace function
