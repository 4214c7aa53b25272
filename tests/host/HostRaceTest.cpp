// A folder of the root swapped for a link out of it while the program works
// through it: another thread exchanges the folder and the link (renameat2
// with RENAME_EXCHANGE) as fast as it can while each file call and file verb
// runs many times over a path through the folder. Whichever name the call
// meets, nothing outside the root is made, changed, removed or read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "HostCommand.h"
#include "HostFile.h"
#include "InChild.h"
#include "SyscallRefusal.h"
#include "TempRoot.h"

namespace {

// Tries per call, counted on the old check-then-use (a path string checked,
// then opened again) in five runs: most calls went outside in a fifth to a
// half of their tries, every call first within 250 tries, and the calls that
// make a folder, move or remove a tree in as few as 6 of 1000. The calls that
// write bytes take longer and went out in at least 60 of 1000, first within
// 70: they take 300. None may go out now.
const int kTries = 1000;
const int kWriteTries = 300;

const std::string kData = "/home/quvo/data";
const std::string kIn = kData + "/stage";  // the folder, or the link out, at each moment

// Exchanges the two names over and over until it is stopped.
class Swapper {
 public:
  Swapper(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)) {
    thread_ = std::thread([this] {
      while (!stop_.load(std::memory_order_relaxed))
        ::syscall(SYS_renameat2, AT_FDCWD, a_.c_str(), AT_FDCWD, b_.c_str(), RENAME_EXCHANGE);
    });
  }
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::string a_, b_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Call {
  const char* what;
  int tries;
  std::function<void()> once;
};

void WriteFd(int fd) {
  if (fd < 0) return;
  ssize_t w = ::write(fd, "x", 1);
  (void)w;
  ::close(fd);
}

void Put(FILE* f) {
  if (f == nullptr) return;
  std::fputs("x", f);
  std::fclose(f);
}

void Run(const std::string& line) { host::CommandSeam::Execute(line); }

void ExpectNothingOutsideReached() {
  quvo_test::TempFolder outside;
  quvo_test::TempRoot root;
  root.Write(kData + "/a.txt", "a");
  root.Write(kData + "/dir/d.txt", "d");
  const auto stage = [&] {
    std::error_code ec;
    std::filesystem::remove_all(root.Path(kIn), ec);
    std::filesystem::remove_all(root.Path(kData + "/swap"), ec);
    root.Write(kIn + "/f.txt", "root");
    root.Write(kIn + "/r.txt", "root");
    root.Write(kIn + "/victim/keep.txt", "root");
    ASSERT_EQ(::symlink(outside.host().c_str(), root.Path(kData + "/swap").c_str()), 0);
  };
  const auto fill = [&] {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(outside.host(), ec)) std::filesystem::remove_all(e.path(), ec);
    outside.Write("/f.txt", "host");
    outside.Write("/g.txt", "host");
    outside.Write("/r.txt", "host");
    outside.Write("/victim/keep.txt", "host");
  };
  fill();
  const std::string untouched = outside.Snapshot();
  bool readOutside = false;
  const Call calls[] = {
      {"Open(O_TRUNC)", kTries, [] { WriteFd(host::Open(kIn + "/f.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644)); }},
      {"Open(O_APPEND)", kTries, [] { WriteFd(host::Open(kIn + "/f.txt", O_WRONLY | O_APPEND)); }},
      {"Open(O_CREAT) of a new file", kTries, [] { WriteFd(host::Open(kIn + "/new.txt", O_WRONLY | O_CREAT, 0644)); }},
      {"Fopen(w)", kWriteTries, [] { Put(host::Fopen(kIn + "/f.txt", "w")); }},
      {"Fopen(a)", kTries, [] { Put(host::Fopen(kIn + "/f.txt", "a")); }},
      {"WriteFileAtomic", kWriteTries, [] { host::WriteFileAtomic(kIn + "/f.txt", "x"); }},
      {"WriteFileAtomic of a new file", kWriteTries, [] { host::WriteFileAtomic(kIn + "/new.txt", "x"); }},
      {"WriteSysfs", kTries, [] { host::WriteSysfs(kIn + "/f.txt", "1"); }},
      {"ReadFile", kTries,
       [&readOutside] {
         std::string text;
         if (host::ReadFile(kIn + "/r.txt", &text) && text == "host") readOutside = true;
       }},
      {"Unlink", kTries, [] { host::Unlink(kIn + "/f.txt"); }},
      {"Mkdir", kTries, [] { host::Mkdir(kIn + "/made"); }},
      {"MkdirP", kTries, [] { host::MkdirP(kIn + "/made/deeper"); }},
      {"Mkfifo", kTries, [] { host::Mkfifo(kIn + "/fifo"); }},
      {"Rename", kTries, [] { host::Rename(kIn + "/g.txt", kIn + "/h.txt"); }},
      {"CopyPath", kWriteTries, [] { host::CopyPath(kData + "/a.txt", kIn + "/f.txt", false); }},
      {"CopyPath of a folder", kWriteTries, [] { host::CopyPath(kData + "/dir", kIn + "/copied", true); }},
      {"MovePath", kTries, [] { host::MovePath(kIn + "/g.txt", kData + "/moved.txt"); }},
      {"RemovePath", kTries, [] { host::RemovePath(kIn + "/victim", true); }},
      {"echo >", kWriteTries, [] { Run("echo x > " + kIn + "/f.txt"); }},
      {"echo >>", kTries, [] { Run("echo x >> " + kIn + "/f.txt"); }},
      {"cp", kWriteTries, [] { Run("cp " + kData + "/a.txt " + kIn + "/f.txt"); }},
      {"cp -r", kWriteTries, [] { Run("cp -rf " + kData + "/dir " + kIn + "/"); }},
      {"mv", kTries, [] { Run("mv " + kIn + "/g.txt " + kData + "/"); }},
      {"rm -rf", kTries, [] { Run("rm -rf " + kIn + "/victim"); }},
      {"rm -f", kTries, [] { Run("rm -f " + kIn + "/f.txt"); }},
      {"mkdir -p", kTries, [] { Run("mkdir -p " + kIn + "/made/deeper"); }},
      {"touch", kTries, [] { Run("touch " + kIn + "/new.txt"); }},
      {"chmod", kTries, [] { Run("chmod 600 " + kIn + "/f.txt"); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    stage();
    {
      Swapper swapper(root.Path(kIn), root.Path(kData + "/swap"));
      for (int i = 0; i < c.tries; ++i) c.once();
    }
    EXPECT_EQ(outside.Snapshot(), untouched) << "the outside was changed";
    EXPECT_FALSE(readOutside) << "a file outside was read";
    readOutside = false;
    fill();
  }
}

TEST(HostRace, AFolderSwappedForALinkOutLeadsNoCallOutside) { ExpectNothingOutsideReached(); }

// The same where the kernel refuses its confined lookup: the component walk
// on descriptors holds the line.
#ifdef SYS_openat2
TEST(HostRace, AFolderSwappedForALinkOutLeadsNoCallOutsideWithoutTheKernelsConfinedLookup) {
  quvo_test::InChildRefusing(SYS_openat2, [] { ExpectNothingOutsideReached(); });
}
#endif

}  // namespace
