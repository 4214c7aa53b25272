// A UNIX sequenced-packet listener for the stand-ins that play a bus node
// (an SPI device file) inside the root: it binds at a path, keeps a wake pipe
// and runs the stand-in's serving loop on a thread of its own. The loop polls
// WakeFd() beside ListenFd() and leaves when the wake end is readable or
// Running() turns false.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class SeqListener {
 public:
  SeqListener() = default;
  ~SeqListener();
  SeqListener(const SeqListener&) = delete;
  SeqListener& operator=(const SeqListener&) = delete;

  // Replaces whatever is at `path` with a listening socket, then runs
  // `loop` on the thread. False when the socket cannot be made.
  bool Start(const std::string& path, std::function<void()> loop);
  // Wakes and joins the loop, closes both ends and removes the socket file.
  void Stop();

  int ListenFd() const { return listenFd_; }
  int WakeFd() const { return wake_[0]; }
  bool Running() const { return running_; }

 private:
  std::string path_;
  int listenFd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> running_{false};
};
