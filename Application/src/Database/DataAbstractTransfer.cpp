// The record stores' side of the data-manager link: the transfer flags held
// while an export runs, the reply waits, and the two transfers, which the
// network layer carries out (DataManagerLink). Both run on the network
// thread, inside a store's export.
#include <atomic>
#include <mutex>
#include <string>

#include "DataAbstract.h"
#include "HostFile.h"

namespace database {

namespace {

std::atomic<int> g_fileWait{5};
std::atomic<int> g_hl7Wait{50};
// How long an answer that has begun may pause before it counts as whole.
std::atomic<int> g_hl7QuietMs{1000};

// Set once at start-up, before any thread exports.
DataAbstract::DataManagerLink g_link;

std::mutex g_holdLock;
int g_holds = 0;

}  // namespace

void DataAbstract::SetDataManagerLink(const DataManagerLink& link) { g_link = link; }

bool DataAbstract::DataManagerUp() { return g_link.up != nullptr && g_link.up(); }

bool DataAbstract::DropKeptLink() { return g_link.dropKept != nullptr && g_link.dropKept(); }

// Raised while a transfer runs, so the clock posts no receive poll and no
// kept-open link check meanwhile. Lowered when the last hold ends, success
// included: a flag left raised would stop the kept-open link from ever being
// polled again.
DataAbstract::TransferHold::TransferHold() {
  std::lock_guard<std::mutex> lock(g_holdLock);
  ++g_holds;
  if (g_link.hold != nullptr) g_link.hold(true);
}

DataAbstract::TransferHold::~TransferHold() {
  std::lock_guard<std::mutex> lock(g_holdLock);
  if (--g_holds > 0) return;
  g_holds = 0;
  if (g_link.hold != nullptr) g_link.hold(false);
}

void DataAbstract::SetTransferWaits(int fileSeconds, int hl7Seconds) {
  g_fileWait = fileSeconds;
  g_hl7Wait = hl7Seconds;
}

void DataAbstract::SetHl7QuietWait(int ms) { g_hl7QuietMs = ms; }

int DataAbstract::export_trans(std::string path, FLAG_IS_DATA_COMPRESSED flag) {
  TransferHold flags;
  if (g_link.sendFile == nullptr) {
    // No link: a failed transfer, redone from a new archive; none is kept.
    if (flag != IS_DATA_KEEP) host::Unlink(path);
    return -4;
  }
  return g_link.sendFile(path, flag, g_fileWait);
}

int DataAbstract::export_trans_HL7(const char* message, int& length) {
  TransferHold flags;
  if (g_link.sendHl7 == nullptr) return -4;
  return g_link.sendHl7(message, length, g_hl7Wait, g_hl7QuietMs);
}

}  // namespace database
