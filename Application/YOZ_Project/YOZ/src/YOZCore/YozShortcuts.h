// The few one-line reaches into the framework that screens and workflows make
// all the time: a text of the current language, a settings document, a message
// on the bus, the default font. A file takes the ones it uses with
// `using YOZ::shortcuts::Tr;` and so on, instead of writing them again.
#pragma once

#include <cstring>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "XmlDocuments.h"

namespace YOZ {
namespace shortcuts {

// The text of id in the current language.
inline std::string Tr(const std::string& id) { return CLanguageManager::GetStringByID(id); }

// The process-wide settings documents.
inline SysSetup* Setup() { return CYozSingleton<SysSetup>::Instance(); }
inline SampleData* Sample() { return CYozSingleton<SampleData>::Instance(); }
inline TempData* Temp() { return CYozSingleton<TempData>::Instance(); }

// A message without payload.
inline void Post(int id) { CYozMessageCenter::SendMessage(id); }
// A message whose payload is the first length bytes of data.
inline void Post(int id, const char* data, unsigned int length) { CYozMessageCenter::SendMessage(id, length, data); }
// A message with a binary payload counted the board's way: a count of zero or
// less posts none.
inline void PostBytes(int id, const void* data, int n) {
  CYozMessageCenter::SendMessage(id, n > 0 ? static_cast<unsigned>(n) : 0u,
                                 n > 0 ? static_cast<const char*>(data) : nullptr);
}
// A text with its terminating NUL, as the receivers read it.
inline void PostText(int id, const char* text) {
  CYozMessageCenter::SendMessage(id, static_cast<unsigned>(std::strlen(text) + 1), text);
}
inline void PostText(int id, const std::string& text) {
  CYozMessageCenter::SendMessage(id, static_cast<unsigned>(text.size() + 1), text.c_str());
}

inline int DefaultFont() { return CYozSingleton<CFontManager>::Instance()->GetDefaultFont(); }
inline void SetDefaultFont(EFontType type) { CYozSingleton<CFontManager>::Instance()->SetDefaultFont(type); }

}  // namespace shortcuts
}  // namespace YOZ
