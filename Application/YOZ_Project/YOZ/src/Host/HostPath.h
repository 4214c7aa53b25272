// Logical instrument paths ("/home/quvo/data/SysSetup.xml", "/dev/ttyS1") are kept
// everywhere in the program; they become host paths only at the system call.
// With QUVO_ROOT set, the host path is QUVO_ROOT + the logical path; unset (the
// instrument itself), the path is used unchanged.
#pragma once

#include <string>

namespace host {

// The root prefix (QUVO_ROOT without a trailing slash), or "" on the instrument.
std::string RootPrefix();
bool HasRoot();

// Lexically normalises an absolute logical path ("." and ".." folded, repeated
// slashes collapsed). False when ".." would climb above "/".
bool NormaliseLogical(const std::string& logical, std::string* out);

// The host path of a logical path. Under a root a relative path is taken from
// the root's "/" (never from the working folder); without a root paths are used
// unchanged. A path that would leave the root yields "" so the system call that
// follows fails instead of touching the host.
std::string Resolve(const std::string& logical);

// Same, with the refusal reported.
bool ResolveChecked(const std::string& logical, std::string* out);

// The logical path of a host path under the root ("" when it lies outside).
std::string ToLogical(const std::string& hostPath);

}  // namespace host
