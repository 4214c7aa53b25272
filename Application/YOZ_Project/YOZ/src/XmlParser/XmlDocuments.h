// The process-wide XML documents, each on its file, each reached through
// YOZ::CYozSingleton<T>::Instance(). Working copies live in /home/quvo/data/,
// factory defaults in /home/quvo/etc/. Paths are logical; the root prefix is
// applied at each file call.
#pragma once

#include "CXmlConfig.h"
#include "CXmlEditor.h"

#define QUVO_XML_DOCUMENT(Name, Base) \
  class Name : public Base {          \
   public:                            \
    Name();                           \
  };

QUVO_XML_DOCUMENT(SysSetup, CXmlConfig)
QUVO_XML_DOCUMENT(SystemConfig, CXmlConfig)
QUVO_XML_DOCUMENT(MacTable, CXmlConfig)
QUVO_XML_DOCUMENT(SampleData, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(TempData, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(DataStatistics, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(DemoData, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(ErrorData, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(DMSDataSettingPack, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(SetInstrumentData, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(SystemIDPack, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(SampleReportAutoPack, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(SysSetupBak, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(SampleDataBak, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(TempDataBak, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(DataStatisticsBak, YOZ::CXmlEditor)
QUVO_XML_DOCUMENT(MacTableBak, CXmlConfig)

#undef QUVO_XML_DOCUMENT

// The logical file of each document.
namespace xmlfile {
extern const char* const kSysSetup;
extern const char* const kSystemConfig;
extern const char* const kMacTable;
extern const char* const kSampleData;
extern const char* const kTempData;
extern const char* const kDataStatistics;
extern const char* const kDemoData;
extern const char* const kErrorData;
extern const char* const kDMSSettingPack;
extern const char* const kSetInstrumentData;
extern const char* const kSystemIDPack;
extern const char* const kSampleReportAuto;
extern const char* const kSysSetupBak;
extern const char* const kSampleDataBak;
extern const char* const kTempDataBak;
extern const char* const kDataStatisticsBak;
extern const char* const kMacTableBak;
extern const char* const kSystemConfigBak;
}  // namespace xmlfile
