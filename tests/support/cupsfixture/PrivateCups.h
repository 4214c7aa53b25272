// A print service of the test's own: cupsd on a loopback port with its files
// under the current root's "/home/quvo/var/" (from the instrument's
// configuration there), a "usb" back end that lists the devices the test names
// and copies each job below the root, and the three printer queues. Clients
// reach it through CUPS_SERVER; it is stopped by its own process id.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace quvo_test {

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Writes the configuration, starts the daemon, waits until it answers and
  // makes the queues; sets CUPS_SERVER. False (with a reason) when it failed.
  bool Start(std::string* why = nullptr);
  void Stop();
  // The daemon stopped, its clients still pointed at its port: a print
  // service that is not there.
  void StopDaemon();
  // The queue refuses new jobs (cupsreject).
  bool Reject(const std::string& queue);
  int port() const { return port_; }

  // The devices the back end lists, one "class uri make-and-model" each.
  struct Device {
    std::string deviceClass;
    std::string uri;
    std::string makeAndModel;
  };
  void SetDevices(const std::vector<Device>& devices);
  // Host paths of the jobs the back end received ("QUEUE-JOBID.ps"), sorted.
  std::vector<std::string> Jobs() const;
  bool WaitJobs(size_t n, int ms) const;
  std::string ErrorLog() const;

 private:
  std::string var_;  // host path of the root's /home/quvo/var
  pid_t pid_ = -1;
  int port_ = 0;
  std::string previousServer_;
  bool hadServer_ = false;
  bool serverSet_ = false;  // CUPS_SERVER is ours until Stop
};

}  // namespace quvo_test
