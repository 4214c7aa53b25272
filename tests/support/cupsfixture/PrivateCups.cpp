/*
 * Runs a print daemon of the test's own on a loopback port, built from the instrument's
 * configuration with its paths moved below the test root. Start() writes the settings, a shell
 * back end and its device list, forks the daemon, points CUPS_SERVER at it and creates the queues.
 * Printed jobs pass through the back end into a folder, where Jobs() and WaitJobs() find them.
 * Stop() ends the daemon and puts the environment variable back.
 */
#include "PrivateCups.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "HostPath.h"
#include "Spawn.h"
#include "TempRoot.h"

namespace fs = std::filesystem;

namespace quvo_test {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Creates the parent folders first. The stream sits in a block of its own, so the file is written
// and closed before its mode changes.
void WriteAll(const std::string& path, const std::string& text, mode_t mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }
  ::chmod(path.c_str(), mode);
}

// Goes on behind the inserted text, so a replacement that contains the search text is not replaced
// again: "/home/quvo/var" may become "/tmp/r/home/quvo/var". The search text must not be empty, or
// the loop would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// Binding to port 0 lets the kernel pick one; the socket is closed again and only the number kept.
// 0 means failure.
int FreeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

bool Answers(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

}  // namespace

PrivateCups::PrivateCups() {}

PrivateCups::~PrivateCups() { Stop(); }

// On failure it returns false and puts the reason in why, if given. A daemon already started stays
// in pid_, so Stop() still has to run; the destructor sees to that.
bool PrivateCups::Start(std::string* why) {
  auto fail = [why](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  var_ = host::Resolve("/home/quvo/var");
  if (var_.empty()) return fail("no root");
  std::string conf = ReadAll(InstrumentDir() + "/home/quvo/var/etc/cups/cupsd.conf");
  std::string files = ReadAll(InstrumentDir() + "/home/quvo/var/etc/cups/cups-files.conf");
  if (conf.empty() || files.empty()) return fail("the instrument's print service configuration is missing");
  port_ = FreeLoopbackPort();
  if (port_ == 0) return fail("no free loopback port");
  // The instrument's settings with the root's paths, a loopback port of the
  // test's own, verbose logs and a back-end folder holding only the test's.
  conf = Replace(conf, "Listen localhost:631", "Listen 127.0.0.1:" + std::to_string(port_));
  // These are literal replacements: a line the configuration words differently stays as it is.
  conf = Replace(conf, "Allow localhost", "Allow all");
  conf = Replace(conf, "LogLevel warn", "LogLevel debug");
  conf = Replace(conf, "/home/quvo/var", var_);
  files = Replace(files, "/home/quvo/var", var_);
  // The daemon looks for its helpers and back ends below ServerBin, so it finds the test's usb
  // back end there instead of the system's.
  files += "ServerBin " + var_ + "/lib/cups\nDataDir /usr/share/cups\nSandboxing Relaxed\n";
  std::string etc = var_ + "/etc/cups";
  WriteAll(etc + "/cupsd.conf", conf);
  WriteAll(etc + "/cups-files.conf", files);
  for (const char* d : {"/cache/cups", "/run/cups", "/spool/cups", "/tmp/cups", "/log/cups", "/lib/cups/backend", "/jobs"})
    fs::create_directories(var_ + d);
  ::chmod((var_ + "/tmp/cups").c_str(), 01777);
  ::chmod((var_ + "/jobs").c_str(), 0777);
  std::error_code ec;
  for (const char* d : {"daemon", "filter", "cgi-bin", "monitor", "notifier"}) {
    // Removes the link a previous start left, not the folder it points to. The system's own
    // helpers are then linked in, except those not installed.
    fs::remove(var_ + "/lib/cups/" + d, ec);
    if (!fs::exists(std::string("/usr/lib/cups/") + d, ec)) continue;
    fs::create_directory_symlink(std::string("/usr/lib/cups/") + d, var_ + "/lib/cups/" + d, ec);
  }
  // The back end prints this file when asked for devices, so it has to exist before the daemon
  // runs.
  SetDevices({});
  // Without arguments the daemon wants the device list. Otherwise the first argument is the job
  // number, and the sixth, if present, the file to print; without it the data comes on standard
  // input. Job 3 on M401dn ends up as M401dn-3.ps, renamed from ".part" so that Jobs() sees it
  // only when complete.
  const std::string backend =
      "#!/bin/sh\n"
      "# The test's usb back end: lists the devices the test named and copies each\n"
      "# job below the root.\n"
      "if [ $# -eq 0 ]; then cat '" + var_ + "/devices'; exit 0; fi\n"
      "out='" + var_ + "/jobs'/\"$PRINTER-$1.ps\"\n"
      "if [ $# -ge 6 ]; then cp \"$6\" \"$out.part\"; else cat > \"$out.part\"; fi\n"
      "mv \"$out.part\" \"$out\"\n"
      "exit 0\n";
  // Mode 0700: the daemon runs it with the test's own rights.
  WriteAll(var_ + "/lib/cups/backend/usb", backend, 0700);

  pid_ = ::fork();
  if (pid_ < 0) return fail("fork");
  // The child silences its streams, takes a process group of its own and becomes the daemon; -f
  // keeps it in the foreground, so pid_ is the daemon itself. If that fails, _exit leaves without
  // running the test program's exit handlers.
  if (pid_ == 0) {
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::setpgid(0, 0);
    ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (etc + "/cupsd.conf").c_str(), "-s",
            (etc + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool up = false;
  for (int i = 0; i < 500 && !up; ++i) {
    int st = 0;
    // Checked before each connect, so a daemon that refuses its settings is reported at once with
    // its log and not after the full 5 s. It has been reaped here, hence pid_ = -1.
    if (::waitpid(pid_, &st, WNOHANG) == pid_) {
      pid_ = -1;
      return fail("cupsd exited: " + ErrorLog());
    }
    up = Answers(port_);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!up) return fail("cupsd does not answer");
  const char* prev = std::getenv("CUPS_SERVER");
  // Remembers whether the variable was set at all, so that Stop() can tell restoring a value from
  // removing it.
  hadServer_ = prev != nullptr;
  if (prev) previousServer_ = prev;
  std::string server = "127.0.0.1:" + std::to_string(port_);
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  serverSet_ = true;
  const char* queues[][2] = {{"P1606dn", "usb://HP/LaserJet%20Professional%20P1606dn"},
                             {"P2055dn", "usb://HP/LaserJet%20P2055dn"},
                             {"M401dn", "usb://HP/LaserJet%20400%20M401dn"}};
  for (auto& q : queues) {
    // -E after -p enables the queue and lets it accept jobs; the raw model passes the data on
    // unfiltered.
    if (Spawn({"lpadmin", "-h", server, "-p", q[0], "-E", "-v", q[1], "-m", "raw"}) != 0)
      return fail(std::string("lpadmin ") + q[0] + ": " + ErrorLog());
  }
  return true;
}

bool PrivateCups::Reject(const std::string& queue) {
  if (pid_ <= 0) return false;
  return Spawn({"cupsreject", "-h", "127.0.0.1:" + std::to_string(port_), queue}) == 0;
}

// Can be called again: the pid and serverSet_ are cleared the first time, so the environment is
// restored once only.
void PrivateCups::Stop() {
  StopDaemon();
  if (serverSet_) {
    serverSet_ = false;
    if (hadServer_) ::setenv("CUPS_SERVER", previousServer_.c_str(), 1);
    else ::unsetenv("CUPS_SERVER");
  }
}

void PrivateCups::StopDaemon() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int st = 0;
    bool gone = false;
    // Allows about 5 s (500 x 10 ms) for an orderly end before SIGKILL; the process is reaped in
    // both cases.
    for (int i = 0; i < 500 && !gone; ++i) {
      if (::waitpid(pid_, &st, WNOHANG) == pid_) gone = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gone) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &st, 0);
    }
    pid_ = -1;
  }
}

// Writes a new file and renames it over the old one, so a back end listing devices meanwhile reads
// either list whole. It needs the root path that Start() sets.
void PrivateCups::SetDevices(const std::vector<Device>& devices) {
  std::string lines;
  for (const Device& d : devices)
    lines += d.deviceClass + " " + d.uri + " \"" + d.makeAndModel + "\" \"" + d.makeAndModel + " (test)\"\n";
  WriteAll(var_ + "/devices.part", lines);
  ::rename((var_ + "/devices.part").c_str(), (var_ + "/devices").c_str());
}

std::vector<std::string> PrivateCups::Jobs() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(var_ + "/jobs", ec)) {
    std::string p = e.path().string();
    // Leaves out the ".part" files of jobs still being copied.
    if (p.size() > 3 && p.compare(p.size() - 3, 3, ".ps") == 0) out.push_back(p);
  }
  // Folder order is arbitrary, so the paths are sorted, as text: "P-10.ps" comes before "P-2.ps".
  std::sort(out.begin(), out.end());
  return out;
}

bool PrivateCups::WaitJobs(size_t n, int ms) const {
  // One look per 10 ms and a last one after the loop, so a wait below 10 ms is a single check.
  for (int i = 0; i < ms / 10; ++i) {
    if (Jobs().size() >= n) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Jobs().size() >= n;
}

std::string PrivateCups::ErrorLog() const { return ReadAll(var_ + "/log/cups/error_log"); }

}  // namespace quvo_test
