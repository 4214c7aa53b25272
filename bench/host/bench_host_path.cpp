// The root's check of one file call on a file eight folders below the root
// (host::ResolveChecked, and host::Exists as a whole call) beside a plain stat
// of the host path and the kernel's own confined lookup of the same path
// (openat2 with RESOLVE_BENEATH from a descriptor of the root), and the
// opening call (host::Open, its check and its open one lookup) beside a plain
// open of the host path, in the same run; then the same in a child whose
// kernel refuses openat2, as a container's seccomp filter may: the component
// walk it falls back to. That walk opens each folder on the way from the one
// before (O_PATH) and closes it again, and stats the root's name: about
// twenty system calls a check where the earlier walk by path strings made
// one lstat per component, each an allocated and freed file besides, and
// under the refusing filter each call passes the filter too; that is what
// it costs more than before, the price of a check that no folder swapped
// meanwhile can lead out. Last, the checks under the same root reached by a
// name that holds a symbolic link (QUVO_ROOT a link to the folder): the road
// of the kernel's confined lookup from the root's folder, beside the same
// baselines.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "HostFile.h"
#include "HostPath.h"
#include "SyscallRefusal.h"

namespace {

const int kCalls = 20000;
const int kRounds = 7;
const std::string kFolder = "/home/quvo/database/SampleReport/2025/06/10/08";  // eight folders
const std::string kFile = kFolder + "/SampleReport_1.xml.gz";
const std::string kNew = kFolder + "/SampleReport_2.xml.gz";  // not there: a name a save makes

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Microseconds per call, the best round's mean.
double PerCallUs(const std::function<bool()>& call) {
  double best = 1e30;
  for (int r = 0; r < kRounds; ++r) {
    const int64_t t0 = NowNs();
    for (int i = 0; i < kCalls; ++i)
      if (!call()) {
        std::fprintf(stderr, "a measured call failed\n");
        std::exit(1);
      }
    best = std::min(best, (NowNs() - t0) / 1000.0 / kCalls);
  }
  return best;
}

int ConfinedLookup(int rootFd, const std::string& relative) {
  struct open_how how = {};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(::syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how));
}

bool Checks(const std::string& logical) {
  std::string p;
  return host::ResolveChecked(logical, &p) && !p.empty();
}

bool OpensAndCloses(int fd) { return fd >= 0 && ::close(fd) == 0; }

struct Baselines {
  double plainStat, confined, confinedNew, plainOpen, plainWrite;
};

struct Figures {
  double check, checkNew, exists, open, write;
};

// The figures, each beside its baseline of the same run.
void PrintFigures(const Figures& f, const char* checkLabel, const char* existsLabel, const char* openLabel,
                  const char* writeLabel, const Baselines& b) {
  std::printf("%-63s %6.2f us, ratio %.2f to the lookup\n", checkLabel, f.check, f.check / b.confined);
  std::printf("%-63s %6.2f us, ratio %.2f to its lookup\n", "check of the name not there:", f.checkNew,
              f.checkNew / b.confinedNew);
  std::printf("%-63s %6.2f us, ratio %.2f to plain stat\n", existsLabel, f.exists, f.exists / b.plainStat);
  std::printf("%-63s %6.2f us, ratio %.2f to plain open\n", openLabel, f.open, f.open / b.plainOpen);
  std::printf("%-63s %6.2f us, ratio %.2f to plain open\n", writeLabel, f.write, f.write / b.plainWrite);
  std::fflush(stdout);
}

Figures MeasureChecks() {
  Figures f;
  f.check = PerCallUs([] { return Checks(kFile); });
  f.checkNew = PerCallUs([] { return Checks(kNew); });
  f.exists = PerCallUs([] { return host::Exists(kFile); });
  f.open = PerCallUs([] { return OpensAndCloses(host::Open(kFile, O_RDONLY | O_CLOEXEC)); });
  f.write = PerCallUs([] { return OpensAndCloses(host::Open(kFile, O_WRONLY | O_TRUNC | O_CLOEXEC)); });
  return f;
}

}  // namespace

int main() {
  char dir[] = "/tmp/quvo-bench-host-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  if (!host::MkdirP(kFolder) || !host::WriteFileAtomic(kFile, "x")) return 1;
  const std::string hostFile = std::string(dir) + kFile;
  const int rootFd = ::open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) return 1;
  const int probe = ConfinedLookup(rootFd, kFile.substr(1));
  if (probe < 0) {
    std::fprintf(stderr, "openat2 unavailable here (errno %d): no baseline\n", errno);
    return 1;
  }
  ::close(probe);

  struct stat st;
  Baselines base;
  base.plainStat = PerCallUs([&] { return ::stat(hostFile.c_str(), &st) == 0; });
  base.confined = PerCallUs([&] { return OpensAndCloses(ConfinedLookup(rootFd, kFile.substr(1))); });
  base.confinedNew = PerCallUs([&] { return ConfinedLookup(rootFd, kNew.substr(1)) < 0 && errno == ENOENT; });
  base.plainOpen = PerCallUs([&] { return OpensAndCloses(::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC)); });
  base.plainWrite =
      PerCallUs([&] { return OpensAndCloses(::open(hostFile.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)); });
  const Figures now = MeasureChecks();

  std::printf("a file eight folders below the root, best of %d rounds of %d calls:\n", kRounds, kCalls);
  std::printf("baseline, plain stat of the host path:                          %6.2f us\n", base.plainStat);
  std::printf("baseline, the kernel's confined lookup (openat2, O_PATH+close): %6.2f us\n", base.confined);
  std::printf("baseline, the same lookup of a name not there (ENOENT):         %6.2f us\n", base.confinedNew);
  std::printf("baseline, plain open of the host path to read, and close:       %6.2f us\n", base.plainOpen);
  std::printf("baseline, plain open of the host path to write (O_TRUNC):       %6.2f us\n", base.plainWrite);
  PrintFigures(now, "check of the file (host::ResolveChecked):", "host::Exists of the file (the whole call):",
               "opening call to read (host::Open, and close):", "opening call to write (host::Open, O_TRUNC):", base);

  // The same checks where the kernel refuses openat2.
  const pid_t pid = fork();
  if (pid == 0) {
    if (!quvo_test::RefuseSyscall(SYS_openat2, ENOSYS)) _exit(2);
    const Figures walk = MeasureChecks();
    std::printf("openat2 refused (ENOSYS), the walk:\n");
    PrintFigures(walk, "check of the file:", "host::Exists of the file:", "opening call to read:",
                 "opening call to write:", base);
    _exit(0);
  }
  int status = 1;
  waitpid(pid, &status, 0);

  // The root's own name through a link: its name cannot be looked up in one
  // call that follows no link, so every check starts at the root's folder.
  const std::string linked = std::string(dir) + "-link";
  bool linkedOk = ::symlink(dir, linked.c_str()) == 0;
  if (linkedOk) {
    setenv("QUVO_ROOT", linked.c_str(), 1);
    const Figures viaLink = MeasureChecks();
    std::printf("root named through a link (QUVO_ROOT -> the folder), the lookup from the root's folder:\n");
    PrintFigures(viaLink, "check of the file:", "host::Exists of the file:", "opening call to read:",
                 "opening call to write:", base);
    setenv("QUVO_ROOT", dir, 1);
    ::unlink(linked.c_str());
  } else {
    std::fprintf(stderr, "no link could be made for the root: not measured\n");
  }
  ::close(rootFd);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return linkedOk && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
