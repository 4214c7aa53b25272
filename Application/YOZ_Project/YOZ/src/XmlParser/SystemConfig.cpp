// The XML documents of the system on their files.
#include "XmlDocuments.h"

namespace xmlfile {
// Binds each document class to its file: the constructors hand one of these paths to the base
// class and then set what differs, such as the file mode. The paths are constant-initialized, so a
// document constructed during static initialization already finds them set. Their extern
// declarations in XmlDocuments.h must be seen before these lines, because a const at namespace
// scope is otherwise local to its file.
const char* const kSysSetup = "/home/quvo/data/SysSetup.xml";
const char* const kSystemConfig = "/home/quvo/data/SystemConfig.xml";
const char* const kMacTable = "/home/quvo/data/MacTable.xml";
const char* const kSampleData = "/home/quvo/data/SampleData.xml";
const char* const kTempData = "/home/quvo/data/TempData.xml";
const char* const kDataStatistics = "/home/quvo/data/DataStatistics.xml";
const char* const kDemoData = "/home/quvo/etc/DemoData.xml";
const char* const kErrorData = "/home/quvo/etc/ErrorData.xml";
const char* const kDMSSettingPack = "/home/quvo/data/dms_config/DMSSettingPack.xml";
const char* const kSetInstrumentData = "/home/quvo/data/dms_config/SetInstrumentData.xml";
const char* const kSystemIDPack = "/home/quvo/data/dms_config/SystemIDPack.xml";
const char* const kSampleReportAuto = "/home/quvo/data/dms_config/SampleReportAuto.xml";
// From here on the paths name the factory copies under etc, with the same file names as the
// working copies under data.
const char* const kSysSetupBak = "/home/quvo/etc/SysSetup.xml";
const char* const kSampleDataBak = "/home/quvo/etc/SampleData.xml";
const char* const kTempDataBak = "/home/quvo/etc/TempData.xml";
const char* const kDataStatisticsBak = "/home/quvo/etc/DataStatistics.xml";
const char* const kMacTableBak = "/home/quvo/etc/MacTable.xml";
const char* const kSystemConfigBak = "/home/quvo/etc/SystemConfig.xml";
}  // namespace xmlfile

namespace {
// Documents that carry passwords (the system password, operator accounts in the
// data-manager packs and staged operator rows, the Wi-Fi key) stay owner-only.
const mode_t kSecret = 0600;
}  // namespace

// The mode is set in the constructor, so it is in place before a caller can use the document.
SysSetup::SysSetup() : CXmlConfig(xmlfile::kSysSetup) { SetFileMode(kSecret); }
SystemConfig::SystemConfig() : CXmlConfig(xmlfile::kSystemConfig) { SetFileMode(kSecret); }
MacTable::MacTable() : CXmlConfig(xmlfile::kMacTable) {}
// The '|' handed to the editor is the path separator, as in "Net|IP".
SampleData::SampleData() : YOZ::CXmlEditor(xmlfile::kSampleData, '|') { SetFileMode(kSecret); }
TempData::TempData() : YOZ::CXmlEditor(xmlfile::kTempData, '|') {
  // Staged rows can hold operator accounts, so this file gets the same mode as SampleData.
  SetFileMode(kSecret);
  // Records are inserted from the staged values as they stand.
  StoreRefusedEmpty(true);
}
DataStatistics::DataStatistics() : YOZ::CXmlEditor(xmlfile::kDataStatistics, '|') {}
DemoData::DemoData() : YOZ::CXmlEditor(xmlfile::kDemoData, '|') {}
ErrorData::ErrorData() : YOZ::CXmlEditor(xmlfile::kErrorData, '|') {}
DMSDataSettingPack::DMSDataSettingPack() : YOZ::CXmlEditor(xmlfile::kDMSSettingPack, '|') { SetFileMode(kSecret); }
SetInstrumentData::SetInstrumentData() : YOZ::CXmlEditor(xmlfile::kSetInstrumentData, '|') {
  SetFileMode(kSecret);
}
SystemIDPack::SystemIDPack() : YOZ::CXmlEditor(xmlfile::kSystemIDPack, '|') { SetFileMode(kSecret); }
SampleReportAutoPack::SampleReportAutoPack() : YOZ::CXmlEditor(xmlfile::kSampleReportAuto, '|') {
  SetFileMode(kSecret);
}
// The factory copy gets the same owner-only mode as the working copy, since it has the same kind
// of content. Its base is CXmlEditor, while SysSetup itself is a CXmlConfig.
SysSetupBak::SysSetupBak() : YOZ::CXmlEditor(xmlfile::kSysSetupBak, '|') { SetFileMode(kSecret); }
SampleDataBak::SampleDataBak() : YOZ::CXmlEditor(xmlfile::kSampleDataBak, '|') { SetFileMode(kSecret); }
TempDataBak::TempDataBak() : YOZ::CXmlEditor(xmlfile::kTempDataBak, '|') { SetFileMode(kSecret); }
DataStatisticsBak::DataStatisticsBak() : YOZ::CXmlEditor(xmlfile::kDataStatisticsBak, '|') {}
MacTableBak::MacTableBak() : CXmlConfig(xmlfile::kMacTableBak) {}
