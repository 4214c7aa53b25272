// The network layer's part of the record exports: the transfers to the data
// manager, the link flags they hold and the kept-open connection, handed to
// the record stores at start-up (RegisterNetworkHooks).
#pragma once

#include "DataAbstract.h"

// The link the record stores export through, every member set.
database::DataAbstract::DataManagerLink RecordTransferLink();
