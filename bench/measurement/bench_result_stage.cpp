// The result stage of a patient sample, from message 65 to message 197 (the
// result screen and its lists, the numbering query, the store and its report
// files), on a store holding 9,999 samples beside the same on an empty store,
// in the same run. The stored sample is removed again after each round,
// untimed. Without a display it runs itself on a private Xvfb.
#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CYozThread.h"
#include "HostFile.h"
#include "StagedRoot.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "SampleFunction.h"
#include "UIManager.h"
#include "XmlDocuments.h"

namespace {

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Notes when the error module's hand-off message arrives.
class Watch : public YOZ::CYozThreadDev {
 public:
  Watch() { YOZ::CYozMessageCenter::SubscribeMessage(*this, 197); }
  ~Watch() override { YOZ::CYozMessageCenter::UnsubscribeMessage(*this, 197); }
  void ThreadMessageHandle(YOZ::CYozMessage*) override { seen = NowNs(); }
  int64_t seen = 0;
};

// Mean microseconds from posting 65 to the dispatch of 197.
double Rounds(int rounds, Watch& watch) {
  int64_t total = 0;
  for (int r = 0; r < rounds; ++r) {
    watch.seen = 0;
    const int64_t t0 = NowNs();
    YOZ::CYozMessageCenter::SendMessage(65, 0, nullptr);
    while (watch.seen == 0) YOZ::CYozMessageCenter::DispatchPending();
    total += watch.seen - t0;
    std::string accession;
    YOZ::CYozSingleton<TempData>::Instance()->GetStringNodeValue("PatientMeasureDB|Accession", accession);
    database::PatientDatDatabase::delete_patdat_item(accession);
    Fl::wait(0);
  }
  return total / 1000.0 / rounds;
}

// 9,999 stored samples in the open database, in one transaction.
void Fill() {
  objDB.ExecSQL("BEGIN");
  const int widths[3] = {75, 49, 61};
  const int accessionColumn[3] = {3, 0, 1};
  const char* const tables[3] = {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"};
  for (int s = 1; s <= 9999; ++s) {
    for (int t = 0; t < 3; ++t) {
      std::vector<std::string> row(widths[t], "1.234");
      row[accessionColumn[t]] = std::to_string(s);
      if (t != 1) row[0] = "2025-06-10 08:00:00";
      std::string sql = std::string("INSERT INTO ") + tables[t] + " VALUES (";
      for (int c = 0; c < widths[t]; ++c) sql += c ? ",?" : "?";
      objDB.ExecSQL((sql + ")").c_str(), row);
    }
  }
  objDB.ExecSQL("COMMIT");
}

}  // namespace

int main(int, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QUVO_BENCH_NESTED")) {
    setenv("QUVO_BENCH_NESTED", "1", 1);
    execl("/bin/bash", "bash", QUVO_GUI_RUN, argv[0], static_cast<char*>(nullptr));
  }
  const std::string dir = bench::StageInstrumentRoot(QUVO_INSTRUMENT_DIR, "/tmp/quvo-bench-result-XXXXXX");
  if (dir.empty()) return 1;
  YOZ::YozInit("");
  fl_open_display();
  YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/');
  // Two record databases, one empty and one holding 9,999 samples, taken in
  // turn so that both see the same warm caches.
  const std::string files[2] = {"/home/quvo/data/empty.db", "/home/quvo/data/full.db"};
  for (int f = 0; f < 2; ++f) {
    if (objDB.Open(files[f].c_str()) != 0) return 1;
    database::PatientDatDatabase store;
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) store.creat_table(t);
    if (f == 1) Fill();
    objDB.Close();
  }
  host::MkdirP("/home/quvo/database/SampleReport", 0700);

  SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
  sample->SetStringNodeValue("CartridgeInformation|Type", "1");
  for (const std::string& p : measure_para) {
    sample->SetStringNodeValue("MeasureResult|" + p + "|Result", "10.000");
    sample->SetStringNodeValue("CalibrateResult|" + p + "|Result", "1");
  }
  for (const std::string& c : calculate_para) sample->SetStringNodeValue("CalculateResult|" + c + "|Result", "10.000");
  YOZ::CYozSingleton<TempData>::Instance()->SetStringNodeValue("PatientInforDB|SampleType", "Arterial");
  function::SampleFunction workflow;
  Watch watch;
  UIManager::load_new_ui("/home/quvo/etc/GUIxml/Sample/MainUI.xml");

  const int rounds = 40;
  double us[2] = {0, 0};
  for (int r = -2; r < rounds; ++r) {  // two warm-up rounds
    for (int f = 0; f < 2; ++f) {
      objDB.Open(files[f].c_str());
      database::PatientDatDatabase store;
      const double t = Rounds(1, watch);
      if (r >= 0) us[f] += t / rounds;
      objDB.Close();
    }
  }
  const double empty = us[0];
  const double full = us[1];

  std::printf("result stage, 65 to 197, 9,999 stored samples: %.1f us\n", full);
  std::printf("baseline, the same on an empty store:          %.1f us\n", empty);
  std::printf("ratio: %.2f\n", empty > 0 ? full / empty : 0.0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
