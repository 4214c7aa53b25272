// The YMODEM sender: block layouts and check modes against a scripted receiver,
// and whole transfers against lrzsz's receiver over a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HostFile.h"
#include "PtyPeer.h"
#include "RbRelay.h"
#include "TempRoot.h"
#include "Ymodem.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Makes repeatable pseudo-random content: the same size and seed give the same bytes. Each byte
// comes from bits 16 to 23 because the low bits of such a generator repeat after a short period.
// The arithmetic is unsigned so that overflow wraps in a defined way.
std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// A receiver that answers from a script. A byte marked `now` is there even for
// a read that does not wait; the others only for a waiting read. An empty
// script is a receiver gone silent.
class ScriptPort : public ymodem::Transport {
 public:
  struct Reply {
    unsigned char byte;
    bool now;
  };
  explicit ScriptPort(std::deque<Reply> script) : script_(std::move(script)) {}
  // Reports a timeout at once instead of sleeping for timeoutMs. A byte withheld from a
  // non-waiting read stays at the front of the script for the next waiting one.
  int ReadByte(int timeoutMs) override {
    if (script_.empty() || (timeoutMs == 0 && !script_.front().now)) return kTimeout;
    const unsigned char b = script_.front().byte;
    script_.pop_front();
    return b;
  }
  // Keeps the bytes even when it then reports failure.
  bool Write(const unsigned char* data, size_t n) override {
    written.insert(written.end(), data, data + n);
    return !failWrites;
  }
  // Only counts. Dropping the script here would throw away the receiver's first request, which is
  // already queued when the sender starts.
  void FlushInput() override { ++flushes; }
  Bytes written;
  bool failWrites = false;
  int flushes = 0;

 private:
  std::deque<Reply> script_;
};

// Marks every byte as not yet there for a non-waiting read, so a sender that merely polls between
// blocks finds nothing.
std::deque<ScriptPort::Reply> Script(const std::string& bytes) {
  std::deque<ScriptPort::Reply> d;
  for (unsigned char c : bytes) d.push_back({c, false});
  return d;
}

// The receiver's answers: the request for CRC mode, then ACK, NAK and CAN. They are std::string
// objects so that scripts can be put together with +.
const std::string C = "C", A = "\x06", N = "\x15", X = "\x18";

// Splits what the sender wrote into blocks ("S0:name" style summaries).
struct Block {
  unsigned char kind;  // SOH, STX or EOT
  // Stays -1 for EOT, which is a single byte without a number.
  int number;
  Bytes data;
  bool checkOk;
};

// The crc flag must match the mode the sender used, because it sets the block length: a short
// block takes 133 bytes with a CRC and 132 with a checksum. A wrong flag shifts every block after
// the first.
std::vector<Block> Parse(const Bytes& w, bool crc = true) {
  std::vector<Block> out;
  size_t i = 0;
  while (i < w.size()) {
    Block b{w[i], -1, {}, true};
    if (w[i] == ymodem::EOT) {
      out.push_back(b);
      ++i;
      continue;
    }
    const size_t size = w[i] == ymodem::STX ? 1024 : 128;
    const size_t total = 3 + size + (crc ? 2 : 1);
    // Checked before any byte of the block is read, so a cut-off block cannot lead past the end.
    // ADD_FAILURE is used because the fatal ASSERT macros cannot return from a function that has a
    // result.
    if (i + total > w.size()) {
      ADD_FAILURE() << "truncated block at " << i;
      break;
    }
    b.number = w[i + 1];
    // The third byte must be the complement of the number: block 1 carries 01 FE.
    EXPECT_EQ(w[i + 2], 255 - w[i + 1]);
    b.data.assign(w.begin() + static_cast<long>(i) + 3, w.begin() + static_cast<long>(i + 3 + size));
    if (crc) {
      const uint16_t c = ymodem::Crc16(b.data.data(), size);
      // The CRC travels high byte first.
      b.checkOk = w[i + 3 + size] == (c >> 8) && w[i + 4 + size] == (c & 0xFF);
    } else {
      // The checksum is the sum of the data bytes modulo 256, padding included.
      unsigned char sum = 0;
      for (unsigned char d : b.data) sum = static_cast<unsigned char>(sum + d);
      b.checkOk = w[i + 3 + size] == sum;
    }
    out.push_back(b);
    i += total;
  }
  return out;
}

class YmodemTest : public quvo_test::RootTest {
 protected:
  // Returns the path as the program sees it, while root_ places the file in the test's own tree.
  // content_ holds only the latest file, so compare before making another.
  std::string MakeFile(const std::string& name, size_t n) {
    const std::string logical = "/home/quvo/data/" + name;
    content_ = Pattern(n, static_cast<unsigned>(n));
    root_.Write(logical, content_);
    return logical;
  }
  int SendScripted(ScriptPort& port, const std::string& path, std::vector<int>* progress = nullptr,
                   int timeoutMs = 200) {
    ymodem::Options o;
    o.silenceTimeoutMs = timeoutMs;
    // The callback is always a real one; a null progress only means that nothing is recorded.
    return ymodem::Send(port, path.c_str(), [progress](int p) { if (progress) progress->push_back(p); }, o);
  }
  std::string content_;
};

TEST(YmodemCrc, CatalogueValue) {
  // 0x31C3 is the published check value of the XMODEM variant of CRC-16, with polynomial 0x1021
  // and start value 0.
  EXPECT_EQ(ymodem::Crc16(reinterpret_cast<const unsigned char*>("123456789"), 9), 0x31C3);
  EXPECT_EQ(ymodem::Crc16(nullptr, 0), 0);
}

TEST_F(YmodemTest, ThreeBlockFileLayoutAndProgress) {
  const std::string path = MakeFile("q73_Analog.bin", 2500);
  // C asks for the header, A accepts it and the next C starts the data. Three A accept the blocks,
  // the fourth the EOT, and the last C asks for the closing block. Nothing answers that block, and
  // the transfer still counts as successful.
  ScriptPort port(Script(C + A + C + A + A + A + A + C));
  std::vector<int> progress;
  EXPECT_EQ(SendScripted(port, path, &progress), 0);
  EXPECT_EQ(port.flushes, 1);
  // Percentages are cut, not rounded: 1024 of 2500 is 40.96 and gives 40, 2048 is 81.92 and gives
  // 81. The last value counts real bytes, not padding, so it is 100.
  EXPECT_EQ(progress, (std::vector<int>{0, 40, 81, 100}));
  const auto blocks = Parse(port.written);
  ASSERT_EQ(blocks.size(), 6u);
  // Header: name, NUL, "2500", NUL, zeros.
  EXPECT_EQ(blocks[0].kind, ymodem::SOH);
  EXPECT_EQ(blocks[0].number, 0);
  const std::string hdr(blocks[0].data.begin(), blocks[0].data.end());
  // 14 name bytes, a NUL, 4 digits and a NUL make 20, and 108 zeros fill the block to 128. The
  // literal is split because "\02500" would be read as an octal escape.
  EXPECT_EQ(hdr, std::string("q73_Analog.bin\0" "2500\0", 20) + std::string(108, '\0'));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(blocks[static_cast<size_t>(k)].kind, ymodem::STX);
    EXPECT_EQ(blocks[static_cast<size_t>(k)].number, k);
    EXPECT_TRUE(blocks[static_cast<size_t>(k)].checkOk);
  }
  EXPECT_EQ(std::string(blocks[1].data.begin(), blocks[1].data.end()), content_.substr(0, 1024));
  // The last block holds 2500 - 2048 = 452 file bytes; the other 572 are filled with 0x1A.
  EXPECT_EQ(std::string(blocks[3].data.begin(), blocks[3].data.begin() + 452), content_.substr(2048));
  EXPECT_EQ(std::string(blocks[3].data.begin() + 452, blocks[3].data.end()), std::string(572, '\x1A'));
  EXPECT_EQ(blocks[4].kind, ymodem::EOT);
  EXPECT_EQ(blocks[5].kind, ymodem::SOH);
  EXPECT_EQ(blocks[5].number, 0);
  // An all-zero block has an empty name, which tells the receiver that no further file follows.
  EXPECT_EQ(blocks[5].data, Bytes(128, 0));
  EXPECT_TRUE(blocks[5].checkOk);
}

TEST_F(YmodemTest, LastBlockKindsBySize) {
  // Each pair gives the block kind and how many of its bytes belong to the file. A short block is
  // used only for a remainder below 128: 127 bytes go in SOH, but exactly 128 go in STX with 896
  // bytes of padding. An empty file has no data block at all.
  struct Case { size_t size; std::vector<std::pair<unsigned char, size_t>> data; } cases[] = {
      {2100, {{ymodem::STX, 1024}, {ymodem::STX, 1024}, {ymodem::SOH, 52}}},
      {2048, {{ymodem::STX, 1024}, {ymodem::STX, 1024}}},
      {1024 + 128, {{ymodem::STX, 1024}, {ymodem::STX, 128}}},
      {1024 + 127, {{ymodem::STX, 1024}, {ymodem::SOH, 127}}},
      {1024, {{ymodem::STX, 1024}}},
      {100, {{ymodem::SOH, 100}}},
      {0, {}},
  };
  for (const Case& c : cases) {
    const std::string path = MakeFile("fw.bin", c.size);
    std::string replies = C + A + C;
    for (size_t k = 0; k < c.data.size(); ++k) replies += A;
    replies += A + C;  // EOT accepted, then the closing block
    ScriptPort port(Script(replies));
    ASSERT_EQ(SendScripted(port, path), 0) << c.size;
    const auto blocks = Parse(port.written);
    // The three extra blocks are the header, the EOT and the closing block.
    ASSERT_EQ(blocks.size(), c.data.size() + 3) << c.size;
    size_t offset = 0;
    for (size_t k = 0; k < c.data.size(); ++k) {
      const Block& b = blocks[k + 1];
      EXPECT_EQ(b.kind, c.data[k].first) << c.size << " block " << k + 1;
      const size_t n = c.data[k].second;
      EXPECT_EQ(std::string(b.data.begin(), b.data.begin() + static_cast<long>(n)), content_.substr(offset, n));
      EXPECT_EQ(std::string(b.data.begin() + static_cast<long>(n), b.data.end()), std::string(b.data.size() - n, '\x1A'));
      offset += n;
    }
    EXPECT_EQ(blocks[c.data.size() + 1].kind, ymodem::EOT);
  }
}

TEST_F(YmodemTest, ChecksumModeAfterNakAtStart) {
  const std::string path = MakeFile("fw.bin", 1500);
  // The first N brings out no header; the header follows C. The N after the header's A starts the
  // data, two A accept the blocks of 1024 and 476 bytes, the third A accepts the EOT, and the last
  // N asks for the closing block.
  ScriptPort port(Script(N + C + A + N + A + A + A + N));
  EXPECT_EQ(SendScripted(port, path), 0);
  // C selected CRC for the header; NAK selected the checksum for the data.
  const Bytes& w = port.written;
  // 133 is a short block with CRC: 3 + 128 + 2. The assertion must come before the iterators
  // below, which would otherwise run past the end.
  ASSERT_GE(w.size(), 133u);
  const auto header = Parse(Bytes(w.begin(), w.begin() + 133));
  ASSERT_EQ(header.size(), 1u);
  EXPECT_TRUE(header[0].checkOk);
  // From here on each block ends in one checksum byte, so this part has to be parsed separately.
  const auto rest = Parse(Bytes(w.begin() + 133, w.end()), false);
  ASSERT_EQ(rest.size(), 4u);  // blocks 1, 2, EOT, closing
  for (const Block& b : rest) EXPECT_TRUE(b.checkOk);
}

TEST_F(YmodemTest, RefusedBlocksAreSentAgain) {
  const std::string path = MakeFile("fw.bin", 2500);
  // Header refused once, block 2 refused twice, the EOT refused once.
  ScriptPort port(Script(C + N + A + C + A + N + N + A + A + N + A + C));
  EXPECT_EQ(SendScripted(port, path), 0);
  const auto blocks = Parse(port.written);
  std::vector<int> numbers;
  // -4 stands for an EOT in the list, a value that no block number, 0 to 255, can take.
  for (const Block& b : blocks) numbers.push_back(b.kind == ymodem::EOT ? -4 : b.number);
  EXPECT_EQ(numbers, (std::vector<int>{0, 0, 1, 2, 2, 2, 3, -4, -4, 0}));
  // Entries 3 and 4 are the first two sendings of block 2, after two headers and block 1. A repeat
  // must carry the same data, not the next part of the file.
  EXPECT_EQ(blocks[3].data, blocks[4].data);
}

TEST_F(YmodemTest, EndlessRefusalGivesUp) {
  const std::string path = MakeFile("fw.bin", 2500);
  // Twenty refusals of block 1 are more than the sender accepts. If it used them all up, the empty
  // script would end the transfer with YMODEM_ERR_SILENT instead.
  ScriptPort port(Script(C + A + C + std::string(20, '\x15')));
  EXPECT_EQ(SendScripted(port, path), YMODEM_ERR_RETRIES);
}

TEST_F(YmodemTest, CancelAndSilenceAndErrors) {
  const std::string path = MakeFile("fw.bin", 2500);
  // Two CAN in a row abort at every stage tried: before the header, between data blocks and while
  // the EOT awaits its answer. Silence is tried at three stages as well.
  struct Case { std::string script; int rc; } cases[] = {
      {X + X, YMODEM_ERR_CANCELLED},
      {C + A + C + A + X + X, YMODEM_ERR_CANCELLED},
      {C + A + C + A + A + A + X + X, YMODEM_ERR_CANCELLED},
      {X + C + X + A + C + A + A + A + A + C, 0},  // CAN, C, CAN does not abort
      {"", YMODEM_ERR_SILENT},
      {C, YMODEM_ERR_SILENT},
      {C + A + C + A, YMODEM_ERR_SILENT},
      {"xyz" + C + A + C + "?" + A + A + A + A + C, 0},  // noise is ignored
  };
  for (const Case& c : cases) {
    ScriptPort port(Script(c.script));
    EXPECT_EQ(SendScripted(port, path), c.rc) << c.script.size();
  }
  ScriptPort dead(Script(C));
  // The C is needed to get the sender as far as writing the header, which then fails.
  dead.failWrites = true;
  EXPECT_EQ(SendScripted(dead, path), YMODEM_ERR_PORT_WRITE);
}

TEST_F(YmodemTest, StreamingMode) {
  const std::string path = MakeFile("fw.bin", 2500);
  // After G the sender does not wait for an answer to the header or the data blocks. The second G
  // starts the data, and the only A in the script is for the EOT.
  ScriptPort port(Script("G" + std::string("G") + A + C));
  std::vector<int> progress;
  EXPECT_EQ(SendScripted(port, path, &progress), 0);
  const auto blocks = Parse(port.written);
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(progress, (std::vector<int>{0, 40, 81, 100}));
  // A cancel between streamed blocks ends it.
  std::deque<ScriptPort::Reply> s = {{'G', false}, {'G', false}, {0x18, true}, {0x18, true}};
  // Both CAN are marked as already there, so the sender's non-waiting look between blocks finds
  // them; with Script() it would see nothing.
  ScriptPort cancelled(s);
  EXPECT_EQ(SendScripted(cancelled, path), YMODEM_ERR_CANCELLED);
}

TEST_F(YmodemTest, BadFilesFailWithoutEndingTheProcess) {
  ScriptPort port(Script(C));
  EXPECT_EQ(SendScripted(port, "/home/quvo/data/missing.bin"), YMODEM_ERR_OPEN);
  root_.MakeDir("/home/quvo/data/dir.bin");
  EXPECT_EQ(SendScripted(port, "/home/quvo/data/dir.bin"), YMODEM_ERR_OPEN);
  // A path ending in a slash has no file name to put in the header, hence a code of its own.
  EXPECT_EQ(SendScripted(port, "/home/quvo/data/"), YMODEM_ERR_BAD_NAME);
  EXPECT_EQ(ymodem::Send(port, nullptr, nullptr, ymodem::Options()), YMODEM_ERR_OPEN);
  // A path that climbs out of the root is not followed.
  EXPECT_EQ(SendScripted(port, "/../../etc/passwd"), YMODEM_ERR_OPEN);
  // Covers all the calls above: each failed before a single byte went out, so the receiver was not
  // left with a half-started transfer.
  EXPECT_TRUE(port.written.empty());
  EXPECT_EQ(ymodem::get_file_name("/a/b/c.bin"), "c.bin");
  EXPECT_EQ(ymodem::get_file_name("c.bin"), "c.bin");
  EXPECT_EQ(ymodem::get_file_name("/a/"), "");
  EXPECT_EQ(ymodem::get_filelen("/home/quvo/data/missing.bin"), YMODEM_ERR_OPEN);
  MakeFile("five.bin", 5);
  EXPECT_EQ(ymodem::get_filelen("/home/quvo/data/five.bin"), 5);
}

TEST_F(YmodemTest, LongNamesUseA1KHeader) {
  // name (120) + NUL + "2500" + NUL = 126: SOH; a 124-character name makes 130: STX.
  for (size_t len : {120u, 124u}) {
    // ".bin" is part of the length, so four characters fewer are filled with 'n'.
    const std::string name = std::string(len - 4, 'n') + ".bin";
    const std::string path = MakeFile(name, 2500);
    ScriptPort port(Script(C + A + C + A + A + A + A + C));
    ASSERT_EQ(SendScripted(port, path), 0);
    const auto blocks = Parse(port.written);
    EXPECT_EQ(blocks[0].kind, len == 120 ? ymodem::SOH : ymodem::STX);
    // Reading the data as a C string works because a NUL follows the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blocks[0].data.data())), name);
  }
}

// --- Against lrzsz's receiver -------------------------------------------------

// The program's side of the pty; tells the relay when the sender has flushed its
// input, so the receiver's first request is not thrown away.
class SignallingPort : public ymodem::FdTransport {
 public:
  explicit SignallingPort(int fd) : ymodem::FdTransport(fd) {}
  void FlushInput() override {
    ymodem::FdTransport::FlushInput();
    // The flag is set under the lock and only after the real flush, so a waiting thread can
    // neither miss the signal nor go on too early.
    std::lock_guard<std::mutex> l(m);
    flushed = true;
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  // Remembers the flush, so a wait that begins after it returns immediately.
  bool flushed = false;
};

class YmodemLrzszTest : public YmodemTest {
 protected:
  // Sends `size` bytes to rb; returns the sender's code and fills what rb stored.
  int Transfer(size_t size, std::string* received, std::vector<int>* progress,
               const std::vector<std::string>& rbArgs = {}) {
    quvo_test::PtyPeer pty("/dev/ttyS1");
    EXPECT_TRUE(pty.ok());
    const int fd = host::Open("/dev/ttyS1", O_RDWR | O_NOCTTY);
    EXPECT_GE(fd, 0);
    struct termios t;
    tcgetattr(fd, &t);
    // Raw mode is essential for binary data: otherwise the terminal layer would echo bytes,
    // translate line ends and act on control characters.
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    tcsetattr(fd, TCSANOW, &t);
    struct termios mt;
    tcgetattr(pty.master(), &mt);
    cfmakeraw(&mt);
    tcsetattr(pty.master(), TCSANOW, &mt);

    const std::string path = MakeFile("q73_Analog.bin", size);
    // A fresh directory for each transfer, /rx1, /rx2 and so on, so a file left by an earlier one
    // cannot pass for the new result.
    const std::string rx = "/rx" + std::to_string(++transfers_);
    root_.MakeDir(rx);
    SignallingPort port(fd);
    // Starts at a value other than success. The sender thread writes it, and it is read only after
    // join, so it needs no lock.
    int rc = 1;
    // Send blocks until the transfer ends, and meanwhile this thread has to relay between the pty
    // and rb.
    std::thread sender([&] {
      ymodem::Options o;
      o.silenceTimeoutMs = 20000;
      rc = ymodem::Send(port, path.c_str(), [progress](int p) { if (progress) progress->push_back(p); }, o);
    });
    {
      std::unique_lock<std::mutex> l(port.m);
      port.cv.wait(l, [&] { return port.flushed; });
    }
    const links_test::RbRun run = links_test::RelayRb(pty.master(), root_.Path(rx), rbArgs);
    // Joined before the descriptor is closed, because the sender may still be using it.
    sender.join();
    close(fd);
    EXPECT_TRUE(run.exited);
    // The exit code means something only if the process ended by itself, so WIFEXITED is tested
    // first.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    *received = root_.Read(rx + "/q73_Analog.bin");
    return rc;
  }
  int transfers_ = 0;
};

TEST_F(YmodemLrzszTest, FilesArriveByteIdentical) {
  // Covers a single short block, an exact full block, a short last block (2100), a padded long one
  // (2500) and a run of 69 blocks (70000).
  for (size_t size : {100u, 1024u, 2100u, 2500u, 70000u}) {
    std::string got;
    std::vector<int> progress;
    EXPECT_EQ(Transfer(size, &got, &progress), 0) << size;
    // Equal sizes show that the padding is cut off by the length in the header: 2500 bytes travel
    // as 3072.
    EXPECT_EQ(got.size(), size);
    EXPECT_TRUE(got == content_) << size;
    if (size == 2500) {
      EXPECT_EQ(progress, (std::vector<int>{0, 40, 81, 100}));
    }
    // Must stop the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
  }
}

TEST_F(YmodemLrzszTest, DamagedBlocksAreResent) {
  // rb's own fault injection spoils the check of a block now and then; it asks
  // again with NAK and the sender repeats the block.
  std::string got;
  // 9000 bytes make nine blocks, eight full ones and one with 808 bytes, which gives the fault
  // injection several blocks to hit.
  EXPECT_EQ(Transfer(9000, &got, nullptr, {"--errors", "3000"}), 0);
  EXPECT_TRUE(got == content_);
}

}  // namespace
