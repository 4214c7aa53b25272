/*
 * Forks, runs the program found through PATH and waits; a failed exec gives 127, an end by signal
 * -1.
 */
#include "Spawn.h"

#include <sys/wait.h>
#include <unistd.h>

namespace quvo_test {

int Spawn(std::vector<std::string> argv) {
  if (argv.empty()) return -1;
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> a;
    for (auto& s : argv) a.push_back(&s[0]);
    // execvp finds the end of the arguments by this null.
    a.push_back(nullptr);
    ::execvp(a[0], a.data());
    ::_exit(127);
  }
  int st = 0;
  if (::waitpid(pid, &st, 0) < 0) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace quvo_test
