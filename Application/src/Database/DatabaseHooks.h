// What the lower layers reach of the record stores (the record lists, the
// record search, the password dialog, the current sample ID), handed to them
// at start-up.
#pragma once

namespace database {

// Start-up calls it while it wires the program; a later call changes nothing.
void RegisterDatabaseHooks();

}  // namespace database
