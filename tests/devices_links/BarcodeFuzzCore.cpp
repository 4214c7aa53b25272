/*
 * Runs one fuzz input through the barcode rules, applies the stores they return to an XML document
 * in a temporary folder and reads that document back. The first two bytes are arguments of the
 * analysis and the rest is the text. One document serves the whole process, so stores from earlier
 * inputs remain, while Version has to stay 7.
 */
#include "BarcodeFuzzCore.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BarcodeRules.h"
#include "CXmlEditor.h"
#include "DocumentCheck.h"
#include "HostFile.h"
#include "YozConvert.h"

namespace linktest {

namespace {

const char kDoc[] = "/home/quvo/data/SampleData.xml";

// Every element the rules store to, and a marker the rules never touch.
std::string SampleDataXml() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<SampleData><Version>7</Version>"
         "<CalibrationInformation><Barcode /><Lot /></CalibrationInformation>"
         "<CartridgeInformation><Barcode /><Lot /></CartridgeInformation>"
         "<QCInformation><CommonBarcode /><HctBarcode /><Lot /></QCInformation>"
         "<ExSimulatorInformation><Barcode /><Lot /></ExSimulatorInformation></SampleData>\n";
}

YOZ::CXmlEditor* Doc() {
  static YOZ::CXmlEditor* doc = [] {
    char tmpl[] = "/tmp/quvo-barcodefuzz-XXXXXX";
    if (const char* dir = mkdtemp(tmpl)) {
      // Has to come before the host calls below, whose paths are meant to land in this folder.
      setenv("QUVO_ROOT", dir, 1);
      static std::string root = dir;
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
      });
    }
    host::MkdirP("/home/quvo/data");
    host::WriteFileAtomic(kDoc, SampleDataXml());
    return new YOZ::CXmlEditor(kDoc, '|');
  }();
  return doc;
}

}  // namespace

int BarcodeFuzzOne(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  YOZ::CXmlEditor* doc = Doc();
  std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const device::barcode::Outcome o =
      device::barcode::Analyze(data[0], data[1], text.data(), static_cast<int>(text.size()) + 1);
  for (const device::barcode::Store& s : o.stores)
    if (!YOZ::IsPrintableText(s.value)) quvo_test::FailFuzzProperty("the rules store an unprintable text to " + s.path);
  if (!o.stores.empty()) {
    doc->LockedSave(true);
    for (const device::barcode::Store& s : o.stores) doc->SetStringNodeValue(s.path, s.value);
    doc->LockedSave(false);
    doc->SaveFile();
  }
  quvo_test::RequireDocumentsReadBack({{kDoc, {{"Version", "7"}}}});
  return 0;
}

}  // namespace linktest
