// A pseudo-terminal standing in for a serial line: the slave is symlinked at a
// logical device path inside the current root ("/dev/ttyS1"), the test plays the
// peer on the master.
#pragma once

#include <string>

namespace quvo_test {

class PtyPeer {
 public:
  explicit PtyPeer(const std::string& logicalDevice);
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  const std::string& slaveName() const { return slave_; }
  bool Write(const std::string& bytes);
  // Reads what is there within timeoutMs (at least one byte, or nothing).
  std::string Read(int timeoutMs);
  // Reads until n bytes arrived or timeoutMs passed.
  std::string ReadExactly(size_t n, int timeoutMs);

 private:
  int master_ = -1;
  int holder_ = -1;  // keeps the slave open so the master never sees a hang-up
  std::string slave_;
  std::string link_;
};

}  // namespace quvo_test
