// Reading back a record archive (a gzip-compressed tar file) as bytes: the
// names of the files it holds. Used to check that an export really placed
// every record before the records are removed.
#pragma once

#include <string>
#include <vector>

namespace database {

// The names of the regular files in the archive, in archive order. False when
// the bytes are not one whole archive: a cut or damaged gzip stream, a header
// whose checksum does not match, a member running past the end, or no end
// marker. names holds what was read up to that point.
bool ArchiveMembers(const std::string& bytes, std::vector<std::string>* names);

}  // namespace database
