// Fuzz entries over what the data-manager server sends: a command document
// as stored and applied, and the texts of the file transfer receiver. Each
// input is followed by a reload of every document the handlers write and the
// input changed, and a look at the operator table; a document that no longer
// loads, lost its marker or holds unprintable text, or an account the account
// rules refuse, aborts with the reason.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nettest {

// data[0] chooses how the bytes arrive: as the whole document, as the data of
// one setting section (code by data[1]), or behind one of the query commands.
int DmsDocumentFuzzOne(const uint8_t* data, size_t size);
// data[0] bit 0: a file send is in progress first (its replies are then fed);
// the rest is split at zero bytes into the received texts.
int DmsReceiveFuzzOne(const uint8_t* data, size_t size);

}  // namespace nettest
