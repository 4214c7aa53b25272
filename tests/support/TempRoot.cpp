/*
 * Makes temporary folders and fills, reads and removes them for tests. TempRoot also points
 * QUVO_ROOT at its folder and puts the earlier value back when it ends, so nested roots must end
 * in the reverse order of their making. Logical paths are appended to the folder's name as they
 * are, so they need a leading slash.
 */
#include "TempRoot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace quvo_test {

std::string InstrumentDir() {
  const char* env = std::getenv("QUVO_INSTRUMENT_DIR");
  if (env && *env) return env;
  return QUVO_SOURCE_INSTRUMENT_DIR;
}

namespace {
// A fresh folder in the temporary folder, named from prefix.
std::string MadeTemporary(const char* prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  char* made = ::mkdtemp(&tmpl[0]);
  // Going on with an empty folder name would make Path("/x") the host's own "/x".
  if (made == nullptr) std::abort();
  return made;
}

// The parent folders come first, because an ofstream creates a file but no folder.
void WriteMaking(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}
}  // namespace

TempRoot::TempRoot(bool stageInstrument) {
  // Whether the variable was set is kept apart from its value, so an empty one is restored as
  // empty and an unset one is unset again.
  const char* prev = std::getenv("QUVO_ROOT");
  if (prev) {
    hadPrevious_ = true;
    previous_ = prev;
  }
  host_ = MadeTemporary("quvo-root");
  if (stageInstrument) {
    std::error_code ec;
    fs::copy(InstrumentDir(), host_, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    StageReportFont();
  }
  ::setenv("QUVO_ROOT", host_.c_str(), 1);
}

std::string ReportFontSource() { return QUVO_REPORT_FONT_SOURCE; }

// Linked, not copied: the face is large and never written.
void TempRoot::StageReportFont() const {
  fs::path dest = Path("/home/quvo/Template/simsun.ttf");
  std::error_code ec;
  fs::create_directories(dest.parent_path(), ec);
  // A symlink cannot replace an existing entry, such as a font copied in with the instrument tree.
  // If the entry is a link, only the link goes, not its target.
  fs::remove(dest, ec);
  fs::create_symlink(ReportFontSource(), dest, ec);
}

TempRoot::~TempRoot() {
  if (hadPrevious_) ::setenv("QUVO_ROOT", previous_.c_str(), 1);
  else ::unsetenv("QUVO_ROOT");
  // Setting this variable, even to an empty value, keeps the folder for a look after the test.
  if (std::getenv("QUVO_KEEP_ROOT") == nullptr) {
    std::error_code ec;
    fs::remove_all(host_, ec);
  }
}

void TempRoot::Write(const std::string& logical, const std::string& content) const { WriteMaking(Path(logical), content); }

// A missing file reads as an empty string, the same as an empty file; Exists tells them apart.
std::string TempRoot::Read(const std::string& logical) const {
  std::ifstream in(Path(logical), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempRoot::Exists(const std::string& logical) const {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing.
  return fs::exists(fs::symlink_status(Path(logical), ec));
}

void TempRoot::MakeDir(const std::string& logical) const { fs::create_directories(Path(logical)); }

void TempRoot::Stage(const std::string& logical) const {
  fs::path dest = Path(logical);
  fs::create_directories(dest.parent_path());
  std::error_code ec;
  fs::copy(InstrumentDir() + logical, dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

TempFolder::TempFolder() : host_(MadeTemporary("quvo-outside")) {}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(host_, ec);
}

void TempFolder::Write(const std::string& relative, const std::string& content) const { WriteMaking(Path(relative), content); }

std::string TempFolder::Snapshot() const {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(host_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    // Links are not followed, so a changed target path shows up and a dangling link still gets its
    // line.
    const fs::file_status st = fs::symlink_status(p, ec);
    std::ostringstream line;
    // The folder's own name is cut off, leaving paths such as "/a/b.txt".
    line << p.string().substr(host_.size()) << " " << static_cast<int>(st.type()) << " " << std::oct
         << static_cast<unsigned>(st.permissions()) << " ";
    if (fs::is_symlink(st)) {
      line << fs::read_symlink(p, ec).string();
    } else if (fs::is_regular_file(st)) {
      std::ifstream in(p, std::ios::binary);
      line << in.rdbuf();
    }
    lines.push_back(line.str());
  }
  // Directory order is unspecified; sorting makes two snapshots of the same content compare equal.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace quvo_test
