// The one command seam. Every shell-like action of the program (the command
// service client, the shutdown commands, network and MAC scripts, lp, tar, gzip,
// tftp, mplayer ...) hands its literal command line here.
//
// On the instrument (no root prefix) the line goes to the forwarder, which the
// local command service client installs. Under a root prefix the host is never
// changed: each line is appended to a journal inside the root, file verbs (cp,
// mv, rm, mkdir, touch, chmod, echo/redirect, tar, gzip, gunzip) are carried out
// on resolved paths without a shell (refused on a path that leads out of the
// root through a link, and on a regular file of more than one name that they
// would write, truncate, chmod, copy, pack or archive: a hard link may be the
// name of a file outside the root; tar makes and lists archives only; the
// verbs done here in C++ check and use each path in one lookup, the programs
// run for tar and gzip take it after the check; rm removes a link itself and
// stays on its file system, as rm --one-file-system), as are gs (always
// -dSAFER, the root's report font map first on its search path, an output
// name with a page number checked on each page file it names) and lp (only
// while CUPS_SERVER is a loopback address, else recorded) and tftp fetches
// (only from a loopback server, by busybox's client, never into a file of
// more than one name), and everything else
// (reboot, mount, umount, sync, pkill, ifconfig, route, udhcpc, date, hwclock,
// ...) is only recorded and answered as done. A reboot under the run command
// (which sets QUVO_RESTART_STATUS) ends the program, after its journal line,
// with that exit status, and the run command starts it again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

// Quotes one argument for a POSIX shell line: 'it'\''s'. Outside input that must
// reach a command line goes through this, never pasted in raw.
std::string ShellQuote(const std::string& arg);

// Splits a command line into words and operators (";", "&&", "||", "|", "&",
// ">", ">>", "<", "2>", "2>&1") as a shell would, honouring quotes and
// backslashes; no expansion. False on an unbalanced quote.
bool SplitCommandLine(const std::string& line, std::vector<std::string>* words);

// True when CUPS_SERVER names a loopback address (127.0.0.1, ::1, localhost,
// with or without a port): a print service a test started itself. Under a root
// nothing reaches any other print service.
bool PrintServerIsLoopback();

struct CommandOutcome {
  bool answered = false;  // the line was taken and run (or recorded)
  int status = -1;        // exit status of the last command, 0 for recorded ones
  std::string output;     // standard output where the verb produced any
};

class CommandSeam {
 public:
  using Forwarder = std::function<bool(const std::string& line, std::string* output)>;

  // Runs one command line; true when it was answered. Fault point "command".
  static bool Run(const std::string& line, std::string* output = nullptr);
  static CommandOutcome Execute(const std::string& line);

  // Only journals the line (under a root; nothing on the instrument): for an
  // action the caller carries out itself, without a shell, so the journal
  // still holds the program's command text.
  static void Record(const std::string& line);

  // The instrument's route (the local command service). Not used under a root.
  static void SetForwarder(Forwarder f);

  // The journal (host path inside the root) and its lines in order.
  static std::string JournalHostPath();
  static std::vector<std::string> Journal();
  static void ClearJournal();
};

}  // namespace host
