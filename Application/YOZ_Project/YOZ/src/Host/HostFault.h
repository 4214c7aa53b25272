// Injectable faults at the host seams: a test arms a point ("write", "fsync",
// "rename", "command", "serial-write" ...) to fail at its Nth hit, so a torn
// save, a full disk or a dead peer can be tested in an ordinary build.
// "disk-full": a file that the command seam's cp or mv writes (each file of a
// folder copied counts) reaches its target only half written, the verb fails
// and the source stays; mv then removes the half it wrote, as it does on a
// really full disk. "remove": a file or tree that Unlink or the seam's rm
// removes stays where it is and the removal fails.
#pragma once

#include <string>

namespace host {
namespace fault {

// The nth hit of `point` from now (1 = the next one) fails; count hits fail in a row.
void Arm(const std::string& point, int nth, int count = 1);
void Clear();
// Called by a seam before the real operation; true means "fail now".
bool Hit(const std::string& point);

}  // namespace fault
}  // namespace host
