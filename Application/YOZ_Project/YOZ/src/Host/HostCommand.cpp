#include "HostCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glob.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "HostFault.h"
#include "HostFile.h"
#include "HostPath.h"

namespace host {
namespace {

std::mutex& SeamLock() {
  static std::mutex m;
  return m;
}
CommandSeam::Forwarder& TheForwarder() {
  static CommandSeam::Forwarder f;
  return f;
}

bool HasGlob(const std::string& s) { return s.find_first_of("*?[") != std::string::npos; }

// A path argument as a logical path: relative ones are taken from "/" so that
// nothing under a root prefix can reach the process's working folder.
std::string Logical(const std::string& arg) { return arg.empty() || arg[0] == '/' ? arg : "/" + arg; }

// The host path of a file verb's operand: refused ("" and false) when any part
// of it that exists leads out of the root through a link, its last part too.
bool InRoot(const std::string& logical, std::string* hostPath = nullptr) {
  std::string p;
  if (!ResolveChecked(logical, &p, LastLink::kRefuse) || p.empty()) return false;
  if (hostPath != nullptr) *hostPath = p;
  return true;
}

// Expands a glob inside the root; the result is logical paths.
std::vector<std::string> Expand(const std::string& arg) {
  std::string logical = Logical(arg);
  if (!HasGlob(logical)) return {logical};
  std::string pattern;
  if (!InRoot(logical, &pattern)) return {};
  std::vector<std::string> out;
  glob_t g{};
  if (::glob(pattern.c_str(), 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      std::string l = ToLogical(g.gl_pathv[i]);
      if (!l.empty()) out.push_back(l);
    }
  }
  ::globfree(&g);
  return out;
}

struct Simple {
  std::vector<std::string> argv;
  std::string redirectOut;  // logical path after > or >>
  bool append = false;
};

// Options of the form "-rf" are flags; the rest are operands.
void SplitFlags(const std::vector<std::string>& argv, std::string* flags, std::vector<std::string>* ops) {
  bool optsDone = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (!optsDone && a == "--") {
      optsDone = true;
    } else if (!optsDone && a.size() > 1 && a[0] == '-') {
      *flags += a.substr(1);
    } else {
      ops->push_back(a);
    }
  }
}

bool Has(const std::string& flags, const char* any) { return flags.find_first_of(any) != std::string::npos; }

int RunExec(const std::vector<std::string>& argv, const std::string& cwdHost, std::string* output) {
  // Everything the child needs is made before the fork: the child of a
  // threaded process may not allocate (another thread can hold the
  // allocator's lock at the fork, and the child would wait for it forever).
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  const char* cwd = cwdHost.empty() ? nullptr : cwdHost.c_str();
  int pipefd[2];
  if (::pipe(pipefd) != 0) return -1;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return -1;
  }
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 2);
    }
    ::close(pipefd[0]);
    if (cwd != nullptr && ::chdir(cwd) != 0) ::_exit(126);
    ::execvp(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output) output->append(buf, static_cast<size_t>(n));
  }
  ::close(pipefd[0]);
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

// A relative operand of an archiver, taken in the logical folder `folder`:
// the form passed on (normalised, still relative, so the tool walks the path
// that was checked) and the logical path it names. Refused when it climbs out
// of that folder or its path leads out of the root.
bool RelativeIn(const std::string& folder, const std::string& operand, std::string* passed,
                std::string* logical = nullptr) {
  std::string inside;
  if (!NormaliseLogical("/" + operand, &inside)) return false;
  const std::string full = inside == "/" ? folder : (folder == "/" ? "" : folder) + inside;
  if (!InRoot(full)) return false;
  *passed = inside == "/" ? "." : inside.substr(1);
  if (logical != nullptr) *logical = full;
  return true;
}

// The names a relative "*" operand matches in the logical folder, as plain
// relative names; the pattern itself when nothing matches, as a shell leaves it.
std::vector<std::string> ExpandIn(const std::string& folder, const std::string& pattern) {
  const std::string base = folder == "/" ? "/" : folder + "/";
  std::vector<std::string> names = Expand(base + pattern);
  if (names.empty() || HasGlob(names[0])) return {pattern};
  for (auto& n : names)
    if (n.compare(0, base.size(), base) == 0) n = n.substr(base.size());
  return names;
}

// A plain name (no "/") in a folder already checked, at host path folderHost:
// inside the root when it is no link there (or not there at all), without a
// second check of the folder's path. A link is for the whole check. What the
// one lstat saw is left in st (there false when the name is not there).
bool PlainEntry(const std::string& folderHost, const std::string& name, struct stat* st, bool* there) {
  *there = false;
  if (name.find('/') != std::string::npos || name == "." || name == "..") return false;
  if (::lstat((folderHost + "/" + name).c_str(), st) != 0) return errno == ENOENT;
  *there = true;
  return !S_ISLNK(st->st_mode);
}

// One path operand of an archiver onto its argument list: an absolute one
// resolved, a relative one taken in `folder` (checked, at host path
// folderHost; "*" expanded there). False when one is refused. The host path
// of each goes to members, for the archiver's own checks, except a plain
// name's that is no folder: its lstat has told already whether it is a
// file with a second name (secondName set), and nothing lies below it.
bool PushOperand(const std::string& a, const std::string& folder, const std::string& folderHost,
                 std::vector<std::string>* argv, std::vector<std::string>* members, bool* secondName) {
  if (!a.empty() && a[0] == '/') {
    std::string p;
    if (!InRoot(a, &p)) return false;
    argv->push_back(p);
    members->push_back(p);
    return true;
  }
  for (const std::string& name : HasGlob(a) ? ExpandIn(folder, a) : std::vector<std::string>{a}) {
    std::string passed;
    struct stat st;
    bool there = false;
    if (HasGlob(name)) {
      argv->push_back(name);  // no match: the archiver reports it
    } else if (PlainEntry(folderHost, name, &st, &there)) {
      argv->push_back(name);
      if (there && SecondName(st)) *secondName = true;
      if (there && S_ISDIR(st.st_mode)) members->push_back(folderHost + "/" + name);
    } else if (RelativeIn(folder, name, &passed)) {
      argv->push_back(passed);
      members->push_back(passed == "." ? folderHost : folderHost + "/" + passed);
    } else {
      return false;
    }
  }
  return true;
}

// gzip and gunzip: absolute operands resolved, relative ones taken in the
// working folder. A recursive run is refused: with -f it would follow the
// links it finds. So is a file with a second name (with -f gzip packs one):
// its bytes may be a file outside the root.
int RunGzip(const Simple& c, std::string* output, const std::string& cwd, const std::string& dir) {
  std::vector<std::string> argv{c.argv[0]};
  std::vector<std::string> members;
  bool secondName = false;
  bool optsDone = false;
  for (size_t i = 1; i < c.argv.size(); ++i) {
    const std::string& a = c.argv[i];
    if (!optsDone && a == "--") {
      optsDone = true;
      argv.push_back(a);
    } else if (!optsDone && a.size() > 1 && a[0] == '-') {
      if (a == "--recursive" || (a[1] != '-' && a.find('r') != std::string::npos)) return 1;
      argv.push_back(a);
    } else if (!PushOperand(a, cwd, dir, &argv, &members, &secondName)) {
      return 1;
    }
  }
  if (secondName) return 1;
  for (const std::string& m : members)
    if (HardLinked(m)) return 1;
  return RunExec(argv, dir, output);
}

// tar in the forms the program uses (create and list, gzip, verbose, -f, -C):
// the archive and every folder and member resolved and checked, each member
// taken in the folder the last -C named. tar stores the links it meets as
// links; -h (follow them), extraction (a member could land through a link)
// and the options this seam cannot check are refused, as is a first word
// without its dash (old-style options it cannot read), and an archive made
// of a tree that holds a file with a second name (tar would carry its bytes,
// maybe a file outside the root's).
int RunTar(const Simple& c, std::string* output, const std::string& cwd, const std::string& dir) {
  std::vector<std::string> argv{"tar"};
  std::vector<std::string> members;
  bool secondName = false;
  if (c.argv.size() < 2 || c.argv[1].empty() || c.argv[1][0] != '-') return 1;
  std::string folder = cwd;  // where the members that follow are taken from
  std::string folderHost = dir;
  std::string archiveHost;   // the archive -f names, when a file
  bool creates = false;
  // -f names the archive from the working folder, -C a folder from the last.
  auto archive = [&](const std::string& v) {
    std::string p;
    if (v == "-") {
      argv.push_back(v);
      return true;
    }
    if (v.empty()) return false;
    if (v[0] == '/') {
      if (!InRoot(v, &p)) return false;
    } else {
      std::string passed, logical;
      if (!RelativeIn(cwd, v, &passed, &logical) || !InRoot(logical, &p)) return false;
    }
    argv.push_back(p);
    archiveHost = p;
    return true;
  };
  auto change = [&](const std::string& v) {
    std::string logical = v, p;
    if (v.empty()) return false;
    if (v[0] != '/') {
      std::string passed;
      if (!RelativeIn(folder, v, &passed, &logical)) return false;
    }
    while (logical.size() > 1 && logical.back() == '/') logical.pop_back();
    if (!InRoot(logical, &p)) return false;
    NormaliseLogical(logical, &folder);
    folderHost = p;
    argv.push_back(p);
    return true;
  };
  bool optsDone = false;
  for (size_t i = 1; i < c.argv.size(); ++i) {
    const std::string& a = c.argv[i];
    const bool hasNext = i + 1 < c.argv.size();
    if (!optsDone && a == "--") {
      optsDone = true;
      argv.push_back(a);
    } else if (!optsDone && a.compare(0, 2, "--") == 0) {
      const size_t eq = a.find('=');
      const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      if (name == "file" || name == "directory") {
        std::string v;
        if (eq != std::string::npos) v = a.substr(eq + 1);
        else if (hasNext) v = c.argv[++i];
        else return 1;
        argv.push_back(name == "file" ? "-f" : "-C");
        if (!(name == "file" ? archive(v) : change(v))) return 1;
      } else if (eq == std::string::npos && (name == "create" || name == "list" || name == "gzip" || name == "verbose")) {
        creates = creates || name == "create";
        argv.push_back(a);
      } else {
        return 1;
      }
    } else if (!optsDone && a.size() > 1 && a[0] == '-') {
      for (size_t k = 1; k < a.size(); ++k) {
        const char o = a[k];
        if (o == 'c' || o == 't' || o == 'z' || o == 'v') {
          creates = creates || o == 'c';
          argv.push_back(std::string("-") + o);
        } else if (o == 'f' || o == 'C') {
          // The option's value: the rest of this word or the next word.
          std::string v = a.substr(k + 1);
          if (v.empty()) {
            if (!hasNext) return 1;
            v = c.argv[++i];
          }
          argv.push_back(std::string("-") + o);
          if (!(o == 'f' ? archive(v) : change(v))) return 1;
          break;
        } else {
          return 1;
        }
      }
    } else if (!PushOperand(a, folder, folderHost, &argv, &members, &secondName)) {
      return 1;
    }
  }
  // tar truncates the archive it makes and writes it in place.
  if (creates && (secondName || HardLinked(archiveHost))) return 1;
  if (creates)
    for (const std::string& m : members)
      if (HoldsHardLinked(m)) return 1;
  return RunExec(argv, dir, output);
}

// Archive tools run inside the root with their path operands resolved.
// cwd is the logical working folder a "cd" set earlier on the line; relative
// operands are taken from it and "*" operands expand there to plain names.
int RunArchiver(const Simple& c, std::string* output, const std::string& cwd) {
  std::string dir;
  if (!InRoot(cwd, &dir)) return 1;
  return c.argv[0] == "tar" ? RunTar(c, output, cwd, dir) : RunGzip(c, output, cwd, dir);
}

// A file of the seam's own under "/.host" ("/.host/commands.journal"),
// opened for writing through the checked open as every other path: refused
// (-1) when ".host" or the file leads out of the root, or the file has
// another name (a hard link, maybe outside the root). Folders on the way are
// made; with truncate the file is cut once it is known to be the root's own.
int OpenOwnFile(const std::string& logical, bool truncate) {
  for (size_t slash = logical.find('/', 1); slash != std::string::npos; slash = logical.find('/', slash + 1))
    Mkdir(logical.substr(0, slash));
  const int fd =
      OpenChecked(logical, O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0644, LastLink::kRefuse);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The host copy of the report font map: the root's map with every absolute
// path in parentheses resolved, in a folder of the root's own that is put
// first on Ghostscript's search path. "" when the root has no map.
std::string StageFontMap() {
  std::string map;
  if (!ReadFile("/home/quvo/Template/cidfmap", &map)) return "";
  std::string out;
  size_t i = 0;
  while (i < map.size()) {
    size_t open = map.find("(/", i);
    if (open == std::string::npos) {
      out += map.substr(i);
      break;
    }
    size_t close = map.find(')', open);
    if (close == std::string::npos) {
      out += map.substr(i);
      break;
    }
    // Ghostscript only reads the faces: one may be the PC's link to a host font.
    std::string resolved;
    if (!ResolveChecked(map.substr(open + 1, close - open - 1), &resolved, LastLink::kReadable) || resolved.empty())
      return "";
    out += map.substr(i, open - i) + "(" + resolved + ")";
    i = close + 1;
  }
  const int fd = OpenOwnFile("/.host/gs/cidfmap", true);
  if (fd < 0) return "";
  bool ok = ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
  ok = ::close(fd) == 0 && ok;
  std::string dir;
  return ok && ResolveChecked("/.host/gs", &dir, LastLink::kRefuse) ? dir : "";
}

// The page number's place in an output name ("page%d.ps", "p%03d.ps"; "%%"
// is a plain "%"): the texts before and after it. False when the name has no
// page number and Ghostscript writes the one file it names.
bool SplitPageTemplate(const std::string& name, std::string* before, std::string* after) {
  std::string plain;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      plain += name[i];
      continue;
    }
    if (i + 1 < name.size() && name[i + 1] == '%') {
      plain += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < name.size() && std::strchr("-+ #0", name[j]) != nullptr) ++j;
    while (j < name.size() && name[j] >= '0' && name[j] <= '9') ++j;
    while (j < name.size() && name[j] == 'l') ++j;
    if (j >= name.size() || std::strchr("diuoxX", name[j]) == nullptr) return false;
    *before = plain;
    after->clear();
    for (size_t k = j + 1; k < name.size(); ++k) {
      if (name[k] == '%' && k + 1 < name.size() && name[k + 1] == '%') ++k;
      *after += name[k];
    }
    return true;
  }
  return false;
}

// Whether an output name, with a page number in it, leads to no page file
// that leaves the root or has a second name: every file of its folder that
// a page number would name is checked as the name itself is. The files not
// there yet are made new by Ghostscript in that folder.
bool PageFilesInRoot(const std::string& logical) {
  const size_t slash = logical.rfind('/');
  const std::string folder = slash == 0 ? "/" : logical.substr(0, slash);
  std::string before, after;
  // A page number in a folder's name would spread the pages over folders no
  // one checked.
  if (folder.find('%') != std::string::npos || !SplitPageTemplate(logical.substr(slash + 1), &before, &after))
    return false;
  std::vector<std::string> names;
  if (!InRoot(folder) || !ListDirChecked(folder, &names)) return false;
  for (const std::string& n : names) {
    if (n.size() <= before.size() + after.size() || n.compare(0, before.size(), before) != 0 ||
        n.compare(n.size() - after.size(), after.size(), after) != 0)
      continue;
    const std::string number = n.substr(before.size(), n.size() - before.size() - after.size());
    if (number.find_first_not_of("0123456789abcdefABCDEF +-") != std::string::npos) continue;
    std::string p;
    if (!InRoot((folder == "/" ? "" : folder) + "/" + n, &p) || HardLinked(p)) return false;
  }
  return true;
}

// Ghostscript on resolved paths (operands and -sOutputFile=), always with
// -dSAFER, never through a shell. An output name with a page number is
// checked on each page file it names, not on its own text.
int RunGhostscript(const Simple& c, std::string* output) {
  std::vector<std::string> argv{"gs"};
  bool safer = false;
  std::string fontDir = StageFontMap();
  if (!fontDir.empty()) argv.push_back("-I" + fontDir);
  const std::string outOpt = "-sOutputFile=";
  for (size_t i = 1; i < c.argv.size(); ++i) {
    const std::string& a = c.argv[i];
    std::string p;
    if (a.compare(0, outOpt.size(), outOpt) == 0) {
      const std::string named = Logical(a.substr(outOpt.size()));
      if (!InRoot(named, &p)) return 1;
      if (named.find('%') != std::string::npos ? !PageFilesInRoot(named) : HardLinked(p)) return 1;
      argv.push_back(outOpt + p);
    } else if (!a.empty() && a[0] == '-') {
      if (a == "-dSAFER") safer = true;
      if (a == "-dNOSAFER" || a == "-dDELAYSAFER") continue;  // never loosened here
      argv.push_back(a);
    } else {
      if (!InRoot(Logical(a), &p)) return 1;
      argv.push_back(p);
    }
  }
  if (!safer) argv.insert(argv.begin() + 1, "-dSAFER");
  return RunExec(argv, RootPrefix(), output);
}

// lp is run only when the print service it would reach is a loopback one (a
// test's own daemon); otherwise the line is only recorded.
int RunLp(const Simple& c, std::string* output) {
  if (!PrintServerIsLoopback()) return 0;
  std::vector<std::string> argv{"lp"};
  for (size_t i = 1; i < c.argv.size(); ++i) {
    const std::string& a = c.argv[i];
    bool operand = !a.empty() && a[0] == '/' && (i < 2 || c.argv[i - 1] != "-d");
    if (operand) {
      std::string p;
      if (!InRoot(a, &p)) return 1;
      argv.push_back(p);
    } else {
      argv.push_back(a);
    }
  }
  return RunExec(argv, RootPrefix(), output);
}

bool IsLoopbackHost(const std::string& h) {
  return h == "localhost" || h == "::1" || h.compare(0, 4, "127.") == 0;
}

// tftp fetches ("tftp -gr NAME HOST [PORT]", busybox's form) run only towards
// a loopback server (a test's own), with busybox's client on an argument
// vector in the line's working folder; the file keeps its remote name there,
// and one there with a second name is not fetched into. The port is
// QUVO_TFTP_PORT when the line names none. Anything else is only recorded.
int RunTftp(const Simple& c, std::string* output, const std::string& cwd) {
  std::string remote, local;
  std::vector<std::string> rest;
  bool get = false;
  for (size_t i = 1; i < c.argv.size(); ++i) {
    const std::string& a = c.argv[i];
    if (a.size() > 1 && a[0] == '-' && rest.empty()) {
      for (size_t k = 1; k < a.size(); ++k) {
        if (a[k] == 'g') {
          get = true;
        } else if (a[k] == 'r' || a[k] == 'l') {
          // The option's value: the rest of this word or the next word.
          std::string v = a.substr(k + 1);
          if (v.empty() && i + 1 < c.argv.size()) v = c.argv[++i];
          (a[k] == 'r' ? remote : local) = v;
          break;
        } else {
          return 0;  // an option this seam does not carry out: recorded only
        }
      }
    } else {
      rest.push_back(a);
    }
  }
  if (!get || remote.empty() || rest.empty() || rest.size() > 2 || !IsLoopbackHost(rest[0])) return 0;
  if (local.empty()) local = remote.substr(remote.find_last_of('/') + 1);
  if (local.empty() || local.find('/') != std::string::npos || local == "." || local == "..") return 1;
  std::string dir, file;
  if (!InRoot(cwd, &dir) || !InRoot((cwd == "/" ? "" : cwd) + "/" + local, &file) || HardLinked(file)) return 1;
  std::string port = rest.size() > 1 ? rest[1] : "";
  if (port.empty()) {
    const char* env = std::getenv("QUVO_TFTP_PORT");
    port = env != nullptr && *env != '\0' ? env : "69";
  }
  return RunExec({"busybox", "tftp", "-g", "-r", remote, "-l", local, rest[0], port}, dir, output);
}

int RunFileVerb(const Simple& c, std::string* output, const std::string& cwd) {
  const std::string& verb = c.argv[0];
  std::string flags;
  std::vector<std::string> ops;
  SplitFlags(c.argv, &flags, &ops);
  int status = 0;
  if (verb == "cp" || verb == "mv") {
    if (ops.size() < 2) return 1;
    std::string dest = Logical(ops.back());
    ops.pop_back();
    if (!InRoot(dest)) return 1;
    bool recursive = Has(flags, "rRa");
    for (const auto& op : ops) {
      auto srcs = Expand(op);
      if (srcs.empty()) status = 1;
      for (const auto& s : srcs) {
        const bool ok = InRoot(s) && (verb == "mv" ? MovePath(s, dest) : CopyPath(s, dest, recursive));
        if (!ok) status = 1;
      }
    }
    return status;
  }
  if (verb == "rm") {
    bool force = Has(flags, "f");
    for (const auto& op : ops) {
      // rm removes a name, a link as a link: only the folder it is in must
      // be the root's (all of a pattern's folder, or of a path ending in "/").
      const std::string logical = Logical(op);
      std::string checked = logical;
      if (!HasGlob(logical) && !logical.empty() && logical.back() != '/') {
        const size_t slash = logical.rfind('/');
        checked = slash == 0 ? "/" : logical.substr(0, slash);
      }
      if (!InRoot(checked)) {
        status = 1;  // leaves the root: refused even with -f
        continue;
      }
      auto paths = Expand(op);
      if (paths.empty() && !force) status = 1;
      // -f passes over names that are not there, never a removal that failed
      // (a mount point left, a name that stays).
      for (const auto& p : paths)
        if (!RemovePath(p, Has(flags, "rR")) && !(force && errno == ENOENT)) status = 1;
    }
    return status;
  }
  if (verb == "mkdir") {
    for (const auto& op : ops) {
      bool ok = Has(flags, "p") ? MkdirP(Logical(op)) : Mkdir(Logical(op)) == 0;
      if (!ok) status = 1;
    }
    return status;
  }
  if (verb == "touch") {
    for (const auto& op : ops) {
      const int fd = OpenChecked(Logical(op), O_WRONLY | O_CREAT | O_CLOEXEC, 0644, LastLink::kRefuse);
      if (fd < 0) status = 1; else ::close(fd);
    }
    return status;
  }
  if (verb == "chmod") {
    if (ops.size() < 2) return 1;
    mode_t mode = static_cast<mode_t>(std::strtoul(ops[0].c_str(), nullptr, 8));
    for (size_t i = 1; i < ops.size(); ++i)
      if (Chmod(Logical(ops[i]), mode) != 0) status = 1;
    return status;
  }
  if (verb == "echo") {
    std::string text;
    for (size_t i = 1; i < c.argv.size(); ++i) {
      if (i == 1 && c.argv[i] == "-n") continue;
      if (!text.empty()) text += " ";
      text += c.argv[i];
    }
    if (!(c.argv.size() > 1 && c.argv[1] == "-n")) text += "\n";
    if (output && c.redirectOut.empty()) *output += text;
    if (c.redirectOut.empty()) return 0;
    // Truncated only once it is known to be no hard link.
    const int fd = OpenChecked(c.redirectOut, O_WRONLY | O_CREAT | O_CLOEXEC | (c.append ? O_APPEND : O_TRUNC), 0644,
                               LastLink::kRefuse);
    if (fd < 0) return 1;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok ? 0 : 1;
  }
  if (verb == "tar" || verb == "gzip" || verb == "gunzip") return RunArchiver(c, output, cwd);
  if (verb == "gs") return RunGhostscript(c, output);
  if (verb == "lp") return RunLp(c, output);
  if (verb == "tftp") return RunTftp(c, output, cwd);
  return 0;  // recorded only
}

bool IsFileVerb(const std::string& v) {
  return v == "cp" || v == "mv" || v == "rm" || v == "mkdir" || v == "touch" || v == "chmod" ||
         v == "echo" || v == "tar" || v == "gzip" || v == "gunzip" || v == "gs" || v == "lp" || v == "tftp";
}

// Writes to device nodes and sysfs lines change the host: recorded only.
bool IsHostTarget(const std::string& logical) {
  return logical.rfind("/dev/", 0) == 0 || logical.rfind("/sys/", 0) == 0 || logical.rfind("/proc/", 0) == 0;
}

// The run command on a PC asks (QUVO_RESTART_STATUS, 1 to 255) that the
// instrument's restart end the program as the instrument's restart does, with
// that exit status, and starts it again on the same root. Without it (a test
// program calling the restarting functions) the restart is only journalled.
void RestartWhenTheRunCommandAsks() {
  const char* env = std::getenv("QUVO_RESTART_STATUS");
  if (env == nullptr || *env == '\0') return;
  char* end = nullptr;
  const long status = std::strtol(env, &end, 10);
  if (*end != '\0' || status < 1 || status > 255) return;
  // The callers' documents are on disk already (each save is flushed and
  // renamed into place); the program's own lines still buffered go now. As
  // on the instrument nothing else runs: no destructor, no exit handler.
  // Only the two streams the lines go to: a flush of every stream waits for
  // each one's lock, and a stream another thread holds (a read that waits)
  // would keep the restart from ever happening.
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(static_cast<int>(status));
}

CommandOutcome RunUnderRoot(const std::string& line) {
  CommandOutcome out;
  out.answered = true;
  out.status = 0;
  std::vector<std::string> words;
  if (!SplitCommandLine(line, &words)) {
    out.status = 2;
    return out;
  }
  // Walk the simple commands; a pipeline is host work (ps | grep ...) and only recorded.
  size_t i = 0;
  bool skipNext = false;  // after && on failure, or || on success
  std::string cwd = "/";
  while (i < words.size()) {
    Simple c;
    bool piped = false;
    std::string sep;
    while (i < words.size()) {
      const std::string& w = words[i];
      if (w == ";" || w == "&&" || w == "||" || w == "&") {
        sep = w;
        ++i;
        break;
      }
      if (w == "|") piped = true;
      if ((w == ">" || w == ">>" || w == "2>" || w == "&>" || w == "<") && i + 1 < words.size()) {
        if (w == ">" || w == ">>" || w == "&>") {
          c.redirectOut = Logical(words[i + 1]);
          c.append = w == ">>";
        }
        i += 2;
        continue;
      }
      if (w == "2>&1") {
        ++i;
        continue;
      }
      if (!piped) c.argv.push_back(w);
      ++i;
    }
    if (!skipNext && !c.argv.empty() && !piped) {
      bool hostTarget = !c.redirectOut.empty() && c.redirectOut != "/dev/null" && IsHostTarget(c.redirectOut);
      if (c.redirectOut == "/dev/null") c.redirectOut.clear();
      if (c.argv[0] == "cd") {
        // The working folder, inside the root, for the rest of the line.
        std::string to = c.argv.size() < 2 || c.argv[1].empty() ? "/"
                         : c.argv[1][0] == '/'                  ? c.argv[1]
                                                                : (cwd == "/" ? "/" : cwd + "/") + c.argv[1];
        // "cd DIR/" is the same folder; the operands are joined with one "/".
        while (to.size() > 1 && to.back() == '/') to.pop_back();
        out.status = InRoot(to) && IsDir(to) && NormaliseLogical(to, &to) ? 0 : 1;
        if (out.status == 0) cwd = to;
      } else if (IsFileVerb(c.argv[0]) && !hostTarget) {
        out.status = RunFileVerb(c, &out.output, cwd);
      } else {
        if (c.argv[0] == "reboot") RestartWhenTheRunCommandAsks();
        out.status = 0;
      }
    }
    skipNext = (sep == "&&" && out.status != 0) || (sep == "||" && out.status == 0);
  }
  return out;
}

}  // namespace

bool PrintServerIsLoopback() {
  const char* env = std::getenv("CUPS_SERVER");
  if (env == nullptr || *env == '\0') return false;
  std::string server = env;
  std::string hostName;
  if (server[0] == '[') {
    size_t close = server.find(']');
    if (close == std::string::npos) return false;
    hostName = server.substr(1, close - 1);
  } else if (std::count(server.begin(), server.end(), ':') > 1) {
    hostName = server;  // a bare IPv6 address
  } else {
    hostName = server.substr(0, server.find(':'));
  }
  return hostName == "127.0.0.1" || hostName == "::1" || hostName == "localhost";
}

std::string ShellQuote(const std::string& arg) {
  std::string q = "'";
  for (char ch : arg) {
    if (ch == '\'') q += "'\\''";
    else q += ch;
  }
  q += "'";
  return q;
}

bool SplitCommandLine(const std::string& line, std::vector<std::string>* words) {
  words->clear();
  std::string cur;
  bool inWord = false;
  size_t i = 0;
  auto flush = [&]() {
    if (inWord) words->push_back(cur);
    cur.clear();
    inWord = false;
  };
  while (i < line.size()) {
    char ch = line[i];
    if (ch == '\'') {
      size_t j = line.find('\'', i + 1);
      if (j == std::string::npos) return false;
      cur += line.substr(i + 1, j - i - 1);
      inWord = true;
      i = j + 1;
    } else if (ch == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size() && std::string("\"\\$`").find(line[i + 1]) != std::string::npos) {
          cur += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          cur += line[i++];
        }
      }
      if (!closed) return false;
      inWord = true;
    } else if (ch == '\\' && i + 1 < line.size()) {
      cur += line[i + 1];
      inWord = true;
      i += 2;
    } else if (ch == ' ' || ch == '\t' || ch == '\n') {
      flush();
      ++i;
    } else if (ch == ';' || ch == '|' || ch == '&' || ch == '>' || ch == '<') {
      bool fdRedirect = ch == '>' && inWord && cur == "2" ;
      if (fdRedirect) {
        cur.clear();
        inWord = false;
        if (line.compare(i, 4, ">&1") == 0 || line.compare(i, 3, ">&1") == 0) {
          words->push_back("2>&1");
          i += 3;
        } else {
          words->push_back("2>");
          i += 1;
        }
        continue;
      }
      flush();
      std::string two = line.substr(i, 2);
      if (two == "&&" || two == "||" || two == ">>" || two == "&>") {
        words->push_back(two);
        i += 2;
      } else {
        words->push_back(std::string(1, ch));
        ++i;
      }
    } else {
      cur += ch;
      inWord = true;
      ++i;
    }
  }
  flush();
  return true;
}

namespace {

const char kJournal[] = "/.host/commands.journal";

// One line at the journal's end, in one write.
void AppendJournal(const std::string& line) {
  const int fd = OpenOwnFile(kJournal, false);
  if (fd >= 0) {
    std::string rec = line + "\n";
    ssize_t w = ::write(fd, rec.data(), rec.size());
    (void)w;
    ::close(fd);
  }
}

}  // namespace

std::string CommandSeam::JournalHostPath() {
  std::string root = RootPrefix();
  return root.empty() ? std::string() : root + "/.host/commands.journal";
}

bool CommandSeam::Run(const std::string& line, std::string* output) {
  CommandOutcome o = Execute(line);
  if (output) *output = o.output;
  return o.answered;
}

CommandOutcome CommandSeam::Execute(const std::string& line) {
  std::lock_guard<std::mutex> g(SeamLock());
  CommandOutcome out;
  if (fault::Hit("command")) return out;
  std::string root = RootPrefix();
  if (root.empty()) {
    Forwarder& f = TheForwarder();
    if (!f) return out;
    out.answered = f(line, &out.output);
    out.status = out.answered ? 0 : -1;
    return out;
  }
  AppendJournal(line);
  return RunUnderRoot(line);
}

void CommandSeam::Record(const std::string& line) {
  std::lock_guard<std::mutex> g(SeamLock());
  if (HasRoot()) AppendJournal(line);
}

void CommandSeam::SetForwarder(Forwarder f) {
  std::lock_guard<std::mutex> g(SeamLock());
  TheForwarder() = std::move(f);
}

std::vector<std::string> CommandSeam::Journal() {
  std::vector<std::string> lines;
  const int fd = HasRoot() ? OpenChecked(kJournal, O_RDONLY | O_CLOEXEC, 0, LastLink::kRefuse) : -1;
  FILE* f = fd >= 0 ? ::fdopen(fd, "r") : nullptr;
  if (!f) {
    if (fd >= 0) ::close(fd);
    return lines;
  }
  std::string cur;
  int ch;
  while ((ch = std::fgetc(f)) != EOF) {
    if (ch == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(ch);
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  std::fclose(f);
  return lines;
}

void CommandSeam::ClearJournal() {
  if (HasRoot()) Unlink(kJournal);
}

}  // namespace host
