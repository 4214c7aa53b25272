// A fresh instrument root per test: a temporary folder that QUVO_ROOT points at
// for the test's lifetime, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quvo_test {

class TempRoot {
 public:
  // With stageInstrument, the repository's instrument tree is copied in first.
  explicit TempRoot(bool stageInstrument = false);
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& host() const { return host_; }
  // Host path of a logical path inside this root.
  std::string Path(const std::string& logical) const { return host_ + logical; }
  // Writes a file at a logical path (folders made as needed).
  void Write(const std::string& logical, const std::string& content) const;
  std::string Read(const std::string& logical) const;
  bool Exists(const std::string& logical) const;
  void MakeDir(const std::string& logical) const;
  // Copies a file or folder of the repository's instrument tree into the root.
  void Stage(const std::string& logical) const;
  // Places the report font (a Debian CJK face) at "/home/quvo/Template/simsun.ttf".
  void StageReportFont() const;

 private:
  std::string host_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// A temporary folder that is no root (QUVO_ROOT is left alone): the host
// outside a root, where a test's links out of one lead. Removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& host() const { return host_; }
  std::string Path(const std::string& relative) const { return host_ + relative; }
  // Writes a file at a path below the folder (folders made as needed).
  void Write(const std::string& relative, const std::string& content) const;
  // Every entry below the folder, one line each with its kind, mode and the
  // content of a file or the target of a link: equal snapshots, nothing changed.
  std::string Snapshot() const;

 private:
  std::string host_;
};

// Test fixture base with a root of its own per test.
class RootTest : public ::testing::Test {
 protected:
  TempRoot root_;
};

std::string InstrumentDir();
// The host file the report font is staged from.
std::string ReportFontSource();

}  // namespace quvo_test
