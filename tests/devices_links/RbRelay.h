// lrzsz's YMODEM receiver on pipes, relayed to a pty master by the test: the
// wiring that stays reliable to the end of a batch.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace links_test {

// rb on pipes, relayed to the pty master until rb exits.
struct RbRun {
  int status = -1;
  bool exited = false;
};

// idle runs between relay rounds (the tests pump their bus there).
inline RbRun RelayRb(int master, const std::string& dir, const std::vector<std::string>& extra,
                     const std::function<void()>& idle = nullptr) {
  int toRb[2], fromRb[2];
  RbRun run;
  if (pipe(toRb) != 0 || pipe(fromRb) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toRb[0], 0);
    dup2(fromRb[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    close(toRb[1]);
    close(fromRb[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<const char*> argv = {"rb", "-q", "--ymodem"};
    for (const auto& e : extra) argv.push_back(e.c_str());
    argv.push_back(nullptr);
    execvp("rb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(toRb[0]);
  close(fromRb[1]);
  char buf[4096];
  // At most 60 s of relaying, so a broken transfer cannot hang the test.
  for (int rounds = 0; rounds < 60000 && !run.exited; ++rounds) {
    struct pollfd p[2] = {{master, POLLIN, 0}, {fromRb[0], POLLIN, 0}};
    poll(p, 2, 1);
    if (idle) idle();
    if (p[0].revents & POLLIN) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0 && write(toRb[1], buf, static_cast<size_t>(n)) != n) break;
    }
    if (p[1].revents & POLLIN) {
      const ssize_t n = read(fromRb[0], buf, sizeof buf);
      if (n > 0 && write(master, buf, static_cast<size_t>(n)) != n) break;
    }
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      run.exited = true;
      run.status = st;
    }
  }
  if (!run.exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &run.status, 0);
  }
  close(toRb[1]);
  close(fromRb[0]);
  return run;
}

}  // namespace links_test
