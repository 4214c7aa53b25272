// SaveFile of the factory settings document (one value changed per save) beside
// TinyXML's own SaveFile of the same document and beside the floor of any
// durable save of those bytes (temporary file, fsync, rename, folder fsync),
// all in the same run; and a cached GetStringNodeValue beside the first,
// uncached read of each path.
#include <tinyxml.h>

#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "CXmlEditor.h"

namespace {

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Every element path below the root that holds a text of its own.
void CollectLeaves(TiXmlElement* e, const std::string& prefix, std::vector<std::string>& out) {
  for (TiXmlElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
    std::string path = prefix.empty() ? c->ValueStr() : prefix + "|" + c->ValueStr();
    if (c->FirstChildElement() == nullptr) {
      out.push_back(path);
    } else {
      CollectLeaves(c, path, out);
    }
  }
}

bool Copy(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  char buf[8192];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = ok && std::fwrite(buf, 1, n, out) == n;
  std::fclose(in);
  return std::fclose(out) == 0 && ok;
}

// The least a save that survives a power cut must do with the document's
// bytes: write a temporary file beside it, flush it to disk, rename it over the
// old one and flush the folder, so the rename itself is on disk.
bool DurableWrite(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  const std::string tmp = path + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) return false;
  if (rename(tmp.c_str(), path.c_str()) != 0) return false;
  int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return false;
  bool ok = fsync(d) == 0;
  close(d);
  return ok;
}

}  // namespace

int main() {
  char dir[] = "/tmp/quvo-bench-settings-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  const std::string root(dir);
  if (!Copy(QUVO_FACTORY_SYSSETUP, root + "/SysSetup.xml") || !Copy(QUVO_FACTORY_SYSSETUP, root + "/Tiny.xml")) {
    std::fprintf(stderr, "cannot stage the settings document\n");
    return 1;
  }

  TiXmlDocument tiny((root + "/Tiny.xml").c_str());
  if (!tiny.LoadFile() || tiny.RootElement() == nullptr) return 1;
  std::vector<std::string> leaves;
  CollectLeaves(tiny.RootElement(), "", leaves);
  if (leaves.empty()) return 1;
  TiXmlElement* tinyLeaf = tiny.RootElement();
  {
    // The baseline changes the same element as the editor.
    std::string rest = leaves[0];
    while (!rest.empty()) {
      size_t bar = rest.find('|');
      tinyLeaf = tinyLeaf->FirstChildElement(rest.substr(0, bar).c_str());
      rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
  }

  // The same bytes as the saves below (the two values alternating), printed
  // before the timing so only the durable write is measured.
  std::string bytes[2];
  for (int v = 0; v < 2; ++v) {
    TiXmlText text(v ? "1" : "0");
    tinyLeaf->Clear();
    tinyLeaf->InsertEndChild(text);
    TiXmlPrinter printer;
    tiny.Accept(&printer);
    bytes[v] = printer.Str();
  }

  YOZ::CXmlEditor editor("/SysSetup.xml", '|');
  if (!editor.IsLoaded()) return 1;
  // The three saves take turns, one of each per round, so a disk whose flush
  // time drifts during the run weighs on all three alike; the first rounds
  // only warm the caches.
  const int kWarm = 20;
  const int kSaves = 300;
  int64_t editorNs = 0, tinyNs = 0, floorNs = 0;
  for (int i = 0; i < kWarm + kSaves; ++i) {
    const bool counted = i >= kWarm;
    int64_t t0 = NowNs();
    editor.SetStringNodeValue(leaves[0], i % 2 ? "1" : "0");
    if (!editor.SaveFile()) return 1;
    int64_t t1 = NowNs();
    TiXmlText text(i % 2 ? "1" : "0");
    tinyLeaf->Clear();
    tinyLeaf->InsertEndChild(text);
    if (!tiny.SaveFile()) return 1;
    int64_t t2 = NowNs();
    if (!DurableWrite(root, "Floor.xml", bytes[i % 2])) return 1;
    int64_t t3 = NowNs();
    if (counted) {
      editorNs += t1 - t0;
      tinyNs += t2 - t1;
      floorNs += t3 - t2;
    }
  }

  // Uncached: the first read of every path on a fresh editor (made outside the
  // timing); cached: the same reads again on the same editor.
  const int kRounds = 20;
  int64_t firstNs = 0, cachedNs = 0, t0 = 0;
  size_t reads = 0;
  std::string value;
  for (int r = 0; r < kRounds; ++r) {
    YOZ::CXmlEditor fresh("/SysSetup.xml", '|');
    t0 = NowNs();
    for (const std::string& p : leaves) fresh.GetStringNodeValue(p, value);
    firstNs += NowNs() - t0;
    t0 = NowNs();
    for (const std::string& p : leaves) fresh.GetStringNodeValue(p, value);
    cachedNs += NowNs() - t0;
    reads += leaves.size();
  }

  std::printf("document: %zu leaf values\n", leaves.size());
  std::printf("save: editor %.1f us, TinyXML SaveFile %.1f us, ratio %.2f\n", editorNs / 1000.0 / kSaves,
              tinyNs / 1000.0 / kSaves, static_cast<double>(editorNs) / static_cast<double>(tinyNs));
  std::printf("save: editor %.1f us, durable floor (write, fsync, rename, folder fsync) %.1f us, ratio %.2f\n",
              editorNs / 1000.0 / kSaves, floorNs / 1000.0 / kSaves,
              static_cast<double>(editorNs) / static_cast<double>(floorNs));
  std::printf("read: cached %.0f ns, uncached %.0f ns, ratio %.3f\n", cachedNs / static_cast<double>(reads),
              firstNs / static_cast<double>(reads), static_cast<double>(cachedNs) / static_cast<double>(firstNs));
  std::remove((root + "/SysSetup.xml").c_str());
  std::remove((root + "/Tiny.xml").c_str());
  std::remove((root + "/Floor.xml").c_str());
  rmdir(dir);
  return 0;
}
