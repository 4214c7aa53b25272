// A private copy of the instrument's file tree for a benchmark that runs the
// program's own code on it, with the settings documents staged as installed.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "HostFile.h"

namespace bench {

// Copies `instrument` into a new folder named after `tmpl` (mkdtemp form),
// makes it the logical root and stages SysSetup, TempData and SampleData in
// /home/quvo/data. Returns the folder, or "" when it cannot be made.
inline std::string StageInstrumentRoot(const std::string& instrument, std::string tmpl) {
  if (mkdtemp(&tmpl[0]) == nullptr) return "";
  std::error_code ec;
  std::filesystem::copy(instrument, tmpl, std::filesystem::copy_options::recursive, ec);
  setenv("QUVO_ROOT", tmpl.c_str(), 1);
  for (const char* doc : {"SysSetup", "TempData", "SampleData"}) {
    std::string text;
    host::ReadFile(std::string("/home/quvo/etc/") + doc + ".xml", &text);
    host::WriteFileAtomic(std::string("/home/quvo/data/") + doc + ".xml", text);
  }
  return tmpl;
}

}  // namespace bench
