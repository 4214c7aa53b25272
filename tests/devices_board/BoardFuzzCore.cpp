#include "BoardFuzzCore.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "AnalogBoardModule.h"
#include "BoardHarness.h"
#include "BoardSim.h"
#include "CYozSingleton.h"
#include "DocumentCheck.h"
#include "HostFile.h"
#include "PoctTLVProtocol.h"
#include "XmlDocuments.h"

namespace boardtest {

namespace {

struct Bench {
  device::analog::AnalogBoardModule* module = nullptr;
  int far = -1;
  Bench() {
    char tmpl[] = "/tmp/quvo-boardfuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir) {
      setenv("QUVO_ROOT", dir, 1);
      static std::string root = dir;
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
      });
    }
    host::MkdirP("/tmp");
    host::MkdirP("/home/quvo/database");
    host::MkdirP("/home/quvo/data");
    host::WriteFileAtomic("/home/quvo/data/SampleData.xml", SampleDataXml());
    host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", SysSetupXml());
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile("/home/quvo/data/SampleData.xml");
    YOZ::CYozSingleton<SysSetup>::Instance()->LoadFromOtherFile("/home/quvo/data/SysSetup.xml");
    EnsureBus();
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
    fcntl(sv[0], F_SETFL, O_NONBLOCK);
    fcntl(sv[1], F_SETFL, O_NONBLOCK);
    far = sv[1];
    module = new device::analog::AnalogBoardModule(16384);
    module->SetFd(sv[0]);
  }
  void Drain() {
    char buf[4096];
    while (read(far, buf, sizeof buf) > 0) {
    }
  }
};

Bench& TheBench() {
  static Bench* b = new Bench;
  return *b;
}

}  // namespace

int BoardFuzzOne(const uint8_t* data, size_t size) {
  Bench& b = TheBench();
  if (b.module == nullptr || size < 2) return 0;
  using M = device::analog::AnalogBoardModule;
  // First two bytes: the run the report meets.
  M::_measure_type = static_cast<unsigned char>(data[0] % 10);
  M::_analog_state = static_cast<unsigned char>(data[1] % 22);
  M::_cancel_measure_flag = data[0] & 0x80 ? 1 : 0;
  data += 2;
  size -= 2;

  // The raw bytes through the three readers.
  {
    YOZ::CYozBufQueue<char> q(1024);
    q.Write(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    YOZ::CYozBufQueue<char> q2(1024);
    q2.Write(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    YOZ::CYozBufQueue<char> q3(1024);
    q3.Write(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
    char out[1024];
    while (device::PoctTLVProtocol::unpack_packet(&q, out) >= 0) {
    }
    while (device::PoctTLVProtocol::unpack_ttyS0_packet(&q2, out) >= 0) {
    }
    for (int i = 0; i < 64 && device::PoctTLVProtocol::unpack_uart_packet(&q3, out) >= 0; ++i) {
    }
  }

  // The bytes as one report body behind a valid header, through the module.
  std::string body(reinterpret_cast<const char*>(data), size > 255 ? 255 : size);
  if (body.size() >= 1) body[0] = static_cast<char>((static_cast<unsigned char>(body[0]) & 1) ? 0x34 : 0x35);
  std::string frame = boardsim::Frame(body);
  b.module->GetRecvQueue().Write(frame.data(), static_cast<unsigned>(frame.size()));
  b.module->FdHandleEvent(0, nullptr);
  // And once more handed straight to the analyser with its exact length, so
  // a read past the body lands outside a heap block of that size.
  std::string exact = body;
  if (!exact.empty()) exact[0] = 0x34;
  unsigned char* heap = static_cast<unsigned char*>(std::malloc(exact.size() ? exact.size() : 1));
  std::copy(exact.begin(), exact.end(), heap);
  b.module->_analyze_cmd(heap, static_cast<int>(exact.size()));
  std::free(heap);
  b.Drain();
  Pump();
  b.Drain();
  // Whatever the board sent, the documents it reaches still load, keep their
  // markers and hold printable texts only.
  quvo_test::RequireDocumentsReadBack({{"/home/quvo/data/SampleData.xml", {{"Version", "1"}}},
                                       {"/home/quvo/data/SysSetup.xml", {{"SystemInfor|SystemID", "Q73VET000001"}}}});
  return 0;
}

}  // namespace boardtest
