/*
 * Builds PNG images from logical paths, resolved to the host first, and counts those alive through
 * a subclass whose constructor and destructor move one counter.
 */
#include "QuvoPngLoad.h"

#include "HostPath.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace widget {

namespace {

std::atomic<int> g_livePictures{0};

// A loaded picture that counts itself while it lives.
class CountedPng : public Fl_PNG_Image {
 public:
  explicit CountedPng(const char* hostPath) : Fl_PNG_Image(hostPath) { ++g_livePictures; }
  ~CountedPng() override { --g_livePictures; }
};

}  // namespace

Fl_PNG_Image* LoadPng(const char* logicalPath) {
  if (logicalPath == nullptr) return nullptr;
  const std::string hostPath = host::Resolve(logicalPath);
  return new CountedPng(hostPath.c_str());
}

Fl_PNG_Image* SharedPng(const char* logicalPath) {
  if (logicalPath == nullptr) return nullptr;
  static std::map<std::string, std::unique_ptr<Fl_PNG_Image>> pictures;
  // The key is the path as given, before resolving. A failed load is an object too, so it is kept
  // and not tried again.
  std::unique_ptr<Fl_PNG_Image>& picture = pictures[logicalPath];
  if (!picture) picture.reset(LoadPng(logicalPath));
  return picture.get();
}

int LivePngCount() { return g_livePictures.load(); }

}  // namespace widget
