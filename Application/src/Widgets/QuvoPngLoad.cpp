#include "QuvoPngLoad.h"

#include "HostPath.h"

#include <string>

namespace widget {

Fl_PNG_Image* LoadPng(const char* logicalPath) {
  if (logicalPath == nullptr) return nullptr;
  const std::string hostPath = host::Resolve(logicalPath);
  return new Fl_PNG_Image(hostPath.c_str());
}

}  // namespace widget
