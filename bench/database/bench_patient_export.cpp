// Exporting all of 2,500 patient records: to the data-manager stand-in on
// loopback beside the same archive bytes written straight to a socket, and
// the archive step (the USB export: gzip pass, tar, move) beside tar -czf of
// the same files run directly, in the same run. Then the USB export and the
// backup of all of 1,000 and of 8,000 records, each beside tar -czf of the
// same pages.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "DmServer.h"
#include "HostFile.h"
#include "NetConfig.h"
#include "NetworkHooks.h"
#include "PatientDatDatabase.h"

namespace {

const int kRecords = 2500;
const std::string kFolder = "/home/quvo/database/SampleReport/";

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::string Slurp(const char* path) {
  std::string s;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return s;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// Sends every archive over one loopback connection to a reader that drops it.
double RawSocketMs(const std::vector<std::string>& files) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  std::thread sink([listener] {
    int c = accept(listener, nullptr, nullptr);
    char buf[65536];
    while (read(c, buf, sizeof buf) > 0) {
    }
    close(c);
  });
  const int64_t t0 = NowNs();
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  for (const std::string& f : files) {
    size_t sent = 0;
    while (sent < f.size()) {
      ssize_t n = write(fd, f.data() + sent, f.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  close(fd);
  sink.join();
  const int64_t t1 = NowNs();
  close(listener);
  return (t1 - t0) / 1e6;
}

// tar -czf of the same pages straight from the host folder.
double DirectTarMs(const std::string& hostFolder, int records = kRecords) {
  const int64_t t0 = NowNs();
  for (int page = 0; page * 1000 < records; ++page) {
    std::vector<std::string> args{"tar", "-czf", "/tmp/quvo-bench-direct.tar.gz", "-C", hostFolder};
    for (int i = page * 1000 + 1; i <= records && i <= (page + 1) * 1000; ++i) {
      args.push_back("SampleReport_" + std::to_string(i) + ".xml.gz");
      args.push_back("PatientInforReport_" + std::to_string(i) + ".xml.gz");
    }
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      execv("/bin/tar", argv.data());
      _exit(127);
    }
    waitpid(pid, nullptr, 0);
  }
  const int64_t t1 = NowNs();
  unlink("/tmp/quvo-bench-direct.tar.gz");
  return (t1 - t0) / 1e6;
}

// CPU time of this process alone (the archivers it starts are its children).
double SelfCpuMs() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// One lstat of each member of the archives, the least a check of them takes.
double LstatMembersMs(const std::string& hostFolder, int records) {
  struct stat st;
  const int64_t t0 = NowNs();
  for (int i = 1; i <= records; ++i)
    for (const char* name : {"SampleReport_", "PatientInforReport_"})
      lstat((hostFolder + name + std::to_string(i) + ".xml.gz").c_str(), &st);
  return (NowNs() - t0) / 1e6;
}

// Records from..to stored, each with its two report files (written plainly:
// the filling is not what is measured).
void Fill(const std::string& root, int from, int to) {
  std::string filler;
  for (int i = 0; i < 600; ++i) filler += static_cast<char>('a' + (i * 7919) % 26);
  objDB.ExecSQL("BEGIN");
  for (int i = from; i <= to; ++i) {
    std::vector<std::string> row(75, "1.234");
    row[0] = "2025-06-10 08:00:00";
    row[3] = std::to_string(i);
    std::string sql = "INSERT INTO PatientMeasureDB VALUES (?1";
    for (int k = 2; k <= 75; ++k) sql += ",?" + std::to_string(k);
    objDB.ExecSQL((sql + ")").c_str(), row);
    for (const char* name : {"SampleReport_", "PatientInforReport_"}) {
      if (FILE* f = std::fopen((root + kFolder + std::string(name) + std::to_string(i) + ".xml.gz").c_str(), "w")) {
        std::fputs((filler + std::to_string(i)).c_str(), f);
        std::fclose(f);
      }
    }
  }
  objDB.ExecSQL("COMMIT");
}

}  // namespace

int main() {
  // The store reaches the data manager through the link the network sets;
  // without it every transfer is refused (-4).
  RegisterNetworkHooks();
  char dir[] = "/tmp/quvo-bench-export-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setenv("QUVO_ROOT", dir, 1);
  const std::string factory = Slurp(QUVO_FACTORY_TEMPDATA);
  if (factory.empty()) return 1;
  quvo_test::DmServer server(quvo_test::DmServer::kFileReceiver);
  host::MkdirP("/home/quvo/data/dms_config");
  host::WriteFileAtomic("/home/quvo/data/TempData.xml", factory);
  host::WriteFileAtomic("/home/quvo/data/SysSetup.xml",
                        "<?xml version=\"1.0\" ?>\n<SysSetup><Communications><port CurrentOption=\"0\"><Opt0>a</Opt0>"
                        "</port><mode CurrentOption=\"0\"><Opt0>a</Opt0></mode></Communications><Net><DMIP>"
                        "<IP1>127</IP1><IP2>0</IP2><IP3>0</IP3><IP4>1</IP4><Port>" +
                            std::to_string(server.Port()) + "</Port></DMIP></Net></SysSetup>\n");
  host::WriteFileAtomic("/home/quvo/data/SampleData.xml",
                        "<?xml version=\"1.0\" ?>\n<SampleData><Accession><AutoUpdateBit>0</AutoUpdateBit>"
                        "<SampleMaxNum>0</SampleMaxNum></Accession></SampleData>\n");
  host::MkdirP("/home/quvo/database/SampleReport", 0700);
  // The disk's device node, as a plain file inside the root.
  host::MkdirP("/dev");
  if (FILE* usb = std::fopen((std::string(dir) + "/dev/usb").c_str(), "w")) std::fclose(usb);
  host::MkdirP("/mnt/usb");
  if (objDB.Open("/home/quvo/data/information.db") != 0) return 1;
  bool exported = false;
  {
    database::PatientDatDatabase store;
    for (const char* t : {"PatientInforDB", "PatientMeasureDB", "PatientCalculateDB"}) store.creat_table(t);
    objDB.ExecSQL("BEGIN");
    std::string filler;
    for (int i = 0; i < 600; ++i) filler += static_cast<char>('a' + (i * 7919) % 26);
    for (int i = 1; i <= kRecords; ++i) {
      std::vector<std::string> row(75, "1.234");
      row[0] = "2025-06-10 08:00:00";
      row[3] = std::to_string(i);
      std::string sql = "INSERT INTO PatientMeasureDB VALUES (?1";
      for (int k = 2; k <= 75; ++k) sql += ",?" + std::to_string(k);
      objDB.ExecSQL((sql + ")").c_str(), row);
      host::WriteFileAtomic(kFolder + "SampleReport_" + std::to_string(i) + ".xml.gz", filler + std::to_string(i));
      host::WriteFileAtomic(kFolder + "PatientInforReport_" + std::to_string(i) + ".xml.gz", filler);
    }
    objDB.ExecSQL("COMMIT");

    database::DataAbstract::SetTransferWaits(5, 5);
    NetConfig::Net_DM_OK = 1;
    int64_t t0 = NowNs();
    const int sent = store.data_export("ALL", 0);
    const double exportMs = (NowNs() - t0) / 1e6;
    const std::vector<std::string> files = server.Files();
    size_t bytes = 0;
    for (const std::string& f : files) bytes += f.size();
    // A failed export times nothing: every page must reach the server.
    exported = sent == 0 && files.size() == static_cast<size_t>((kRecords + 999) / 1000) && bytes > 0;
    if (!exported) std::printf("export to the loopback server failed: the bench fails\n");
    const double rawMs = RawSocketMs(files);

    t0 = NowNs();
    const int moved = store.data_export("ALL", 1);
    const double archiveMs = (NowNs() - t0) / 1e6;
    const double tarMs = DirectTarMs(std::string(dir) + kFolder);

    std::printf("export of all %d records to the loopback server (result %d, %zu archives, %zu bytes): %.1f ms\n",
                kRecords, sent, files.size(), bytes, exportMs);
    std::printf("baseline, the same archive bytes written straight to a loopback socket:      %.1f ms\n", rawMs);
    std::printf("ratio, export to the raw socket: %.2f\n", rawMs > 0 ? exportMs / rawMs : 0.0);
    std::printf("archive step, export of all to the USB folder (result %d):                   %.1f ms\n", moved,
                archiveMs);
    std::printf("baseline, tar -czf of the same files per page:                               %.1f ms\n", tarMs);
    std::printf("ratio, archive step to tar -czf: %.2f\n", tarMs > 0 ? archiveMs / tarMs : 0.0);

    // The USB export and the backup of the whole table at two sizes.
    objDB.ExecSQL("DELETE FROM PatientMeasureDB");
    host::RemovePath("/home/quvo/database/SampleReport", true);
    host::MkdirP("/home/quvo/database/SampleReport", 0700);
    int stored = 0;
    for (const int records : {1000, 8000}) {
      Fill(dir, stored + 1, records);
      stored = records;
      // Each the best of three, the baseline too.
      double tar = 1e30, lstats = 1e30;
      for (int k = 0; k < 3; ++k) tar = std::min(tar, DirectTarMs(std::string(dir) + kFolder, records));
      for (int k = 0; k < 3; ++k) lstats = std::min(lstats, LstatMembersMs(std::string(dir) + kFolder, records));
      for (const int mode : {1, 2}) {
        double ms = 1e30, own = 1e30;
        int r = 0;
        for (int k = 0; k < 3 && r == 0; ++k) {
          const double c0 = SelfCpuMs();
          t0 = NowNs();
          r = store.data_export("ALL", mode);
          ms = std::min(ms, (NowNs() - t0) / 1e6);
          own = std::min(own, SelfCpuMs() - c0);
        }
        exported = exported && r == 0;
        const char* what = mode == 1 ? "USB export" : "backup";
        std::printf("%s of all %d records (result %d): %.1f ms, tar -czf of the same pages %.1f ms\n", what, records,
                    r, ms, tar);
        std::printf("ratio, %s of %d records to tar -czf: %.2f\n", what, records, tar > 0 ? ms / tar : 0.0);
        std::printf("  the program's own CPU (tar aside): %.1f ms, beside one lstat of each member %.1f ms: %.2f\n",
                    own, lstats, lstats > 0 ? own / lstats : 0.0);
      }
    }
  }
  objDB.Close();
  server.Stop();
  host::RemovePath("/home", true);
  host::RemovePath("/mnt", true);
  host::RemovePath("/dev", true);
  host::RemovePath("/.host", true);
  rmdir(dir);
  return exported ? 0 : 1;
}
