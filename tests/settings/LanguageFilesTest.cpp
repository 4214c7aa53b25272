// Language tables and folder listings on fixture folders in a fresh root, and the
// mount and free-space questions asked before writing to the USB disk.
#include <gtest/gtest.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "CDiskDevice.h"
#include "CFileOperate.h"
#include "CLanguageManager.h"
#include "HostFault.h"
#include "TempRoot.h"

using YOZ::CDiskDevice;
using YOZ::CFileOperate;
using YOZ::CLanguageManager;

namespace {

// Tests the language tables, folder listings, file operations and disk questions through their
// results on real files. SetUp lays out one small folder before each test: two loadable tables, a
// text file, and a directory and a link whose names also end in .xml. The code under test is given
// paths such as /l/En.xml, while direct system calls need root_.Path to reach the same file.
// CLanguageManager is called without an object, so its default string is set back to empty in
// SetUp and after each use of another one.
class LanguageFilesTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    // Each element is a case for the lookup: an empty text, a name used twice with a comment
    // between, and an element holding both text and a child.
    root_.Write("/l/En.xml",
                "<?xml version=\"1.0\"?><Language><OK>OK</OK><Empty></Empty><Twice>first</Twice>"
                "<!-- note --><Twice>second</Twice><Outer>out<Inner>in</Inner></Outer></Language>");
    root_.Write("/l/Ch.xml", "<Language><OK>\xe7\xa1\xae\xe5\xae\x9a</OK></Language>");
    root_.Write("/l/notes.txt", "not a language");
    root_.MakeDir("/l/Sub.xml");
    // The link leads to a loadable file, so leaving it out or refusing it can only be due to its
    // being a link.
    ASSERT_EQ(symlink(root_.Path("/l/En.xml").c_str(), root_.Path("/l/Link.xml").c_str()), 0);
    CLanguageManager::SetDefaultString("");
  }
};

TEST_F(LanguageFilesTest, LoadAndLookUp) {
  ASSERT_TRUE(CLanguageManager::LoadString("/l/En.xml", "", '/'));
  struct Case {
    const char* id;
    const char* text;
  } cases[] = {{"OK", "OK"},         {"Empty", ""},           {"Twice", "first"},
               {"Outer", "out"},     {"Inner", "Inner"},      {"PrtShortPaper", "PrtShortPaper"}};
  // With an empty default an unknown ID comes back as itself. Only direct children are entries:
  // Inner gives "Inner", not its text "in", and Outer gives just its own "out".
  for (const Case& c : cases) EXPECT_EQ(CLanguageManager::GetStringByID(c.id), c.text) << c.id;

  CLanguageManager::SetDefaultString("?");
  EXPECT_EQ(CLanguageManager::GetStringByID("PrtShortPaper"), "?");
  EXPECT_EQ(CLanguageManager::GetStringByID("OK"), "OK");
  CLanguageManager::SetDefaultString("");

  // A failed load keeps the language in force.
  EXPECT_FALSE(CLanguageManager::LoadString("/l/None.xml", "", '/'));
  EXPECT_FALSE(CLanguageManager::LoadString("/l/notes.txt", "", '/'));
  // The file itself is readable here; the load fails because it has no node of the requested name.
  EXPECT_FALSE(CLanguageManager::LoadString("/l/En.xml", "Nope", '/'));
  EXPECT_EQ(CLanguageManager::GetStringByID("Twice"), "first");

  ASSERT_TRUE(CLanguageManager::LoadString("/l/Ch.xml", "", '/'));
  EXPECT_EQ(CLanguageManager::GetStringByID("OK"), "\xe7\xa1\xae\xe5\xae\x9a");
  EXPECT_EQ(CLanguageManager::GetStringByID("Twice"), "Twice");  // the whole table was replaced

  // A root without children still loads, as an empty table. The "OK" below is the ID coming back,
  // since the table before held the Chinese text.
  root_.Write("/l/Bare.xml", "<Language/>");
  ASSERT_TRUE(CLanguageManager::LoadString("/l/Bare.xml", "", '/'));
  EXPECT_EQ(CLanguageManager::GetStringByID("OK"), "OK");

  // The second argument names the node whose children become the table, starting with the root
  // element and split at the third argument.
  root_.Write("/l/Nested.xml", "<R><Texts><OK>fine</OK></Texts></R>");
  ASSERT_TRUE(CLanguageManager::LoadString("/l/Nested.xml", "R/Texts", '/'));
  EXPECT_EQ(CLanguageManager::GetStringByID("OK"), "fine");
}

TEST_F(LanguageFilesTest, RepositoryLanguageFiles) {
  quvo_test::TempRoot staged(true);
  // A missing id would show as this marker.
  CLanguageManager::SetDefaultString("\x01missing");
  for (const char* n : {"Ch", "En", "French", "German", "Italian", "Russian", "Spanish", "Portuguese", "Turkish",
                        "Polish"}) {
    ASSERT_TRUE(CLanguageManager::LoadString(std::string("/home/quvo/etc/") + n + ".xml", "", '/')) << n;
    for (const char* id : {"OK", "Cancel", "AccessReject", "CanNotGetUSBInfo", "PatientInfor", "SendFileOK",
                           "SureResetSyspas", "ResetSysPasswordOK", "WaitCleanScreen", "year"})
      EXPECT_NE(CLanguageManager::GetStringByID(id), "\x01missing") << n << " " << id;
  }
  CLanguageManager::SetDefaultString("");
  // The loop shows only that the IDs exist; these two loads also compare texts of the language
  // asked for.
  ASSERT_TRUE(CLanguageManager::LoadString("/home/quvo/etc/Ch.xml", "", '/'));
  EXPECT_EQ(CLanguageManager::GetStringByID("OK"), "\xe7\xa1\xae\xe5\xae\x9a");
  ASSERT_TRUE(CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
  EXPECT_EQ(CLanguageManager::GetStringByID("PatientInfor"), "Patient Information");
}

TEST_F(LanguageFilesTest, LookupsDuringReloadsAreSafe) {
  ASSERT_TRUE(CLanguageManager::LoadString("/l/En.xml", "", '/'));
  std::atomic<bool> stop{false};
  std::atomic<int> odd{0};
  std::thread reader([&] {
    while (!stop.load()) {
      std::string t = CLanguageManager::GetStringByID("OK");
      if (t != "OK" && t != "\xe7\xa1\xae\xe5\xae\x9a") ++odd;
    }
  });
  // Even passes load Chinese and odd ones English, so the table changes on each of the 200 loads.
  for (int i = 0; i < 200; ++i) CLanguageManager::LoadString(i % 2 ? "/l/En.xml" : "/l/Ch.xml", "", '/');
  stop.store(true);
  // The reader holds stop and odd by reference, so it must end before they go out of scope.
  reader.join();
  EXPECT_EQ(odd.load(), 0);
}

TEST_F(LanguageFilesTest, LanguageList) {
  std::vector<std::string> names{"keep"};
  // Two of the five entries count: the text file, the directory and the link are left out. The
  // names lose their ending and replace what the vector held.
  EXPECT_EQ(CLanguageManager::GetLanguageList("/l", names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"Ch", "En"}));
  names = {"keep"};
  // A refused folder name, empty or only spaces, gives -1 and leaves the caller's list alone.
  EXPECT_EQ(CLanguageManager::GetLanguageList("", names), -1);
  EXPECT_EQ(CLanguageManager::GetLanguageList("   ", names), -1);
  EXPECT_EQ(names, (std::vector<std::string>{"keep"}));
}

TEST_F(LanguageFilesTest, FileNamesAndAmounts) {
  root_.Write("/f/b.xml", "b");
  root_.Write("/f/a.xml", "a");
  root_.Write("/f/c.txt", "c");
  root_.Write("/f/B.xml", "B");
  root_.MakeDir("/f/d.xml");
  root_.MakeDir("/empty");
  std::vector<std::string> names;
  // The files were written out of order, so the result shows sorting by byte value: 'B' (0x42)
  // comes before 'a' (0x61). The directory d.xml is not listed.
  EXPECT_EQ(CFileOperate::GetFileNames("/f", names, ".xml"), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"B.xml", "a.xml", "b.xml"}));
  EXPECT_EQ(CFileOperate::GetFileNames("/f", names, ""), 4);
  EXPECT_EQ(names, (std::vector<std::string>{"B.xml", "a.xml", "b.xml", "c.txt"}));
  // The ending is compared with case. No match is a valid answer of 0 and empties the list, unlike
  // a refusal.
  EXPECT_EQ(CFileOperate::GetFileNames("/f", names, ".XML"), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(CFileOperate::GetFileAmount("/f", ".txt"), 1);
  EXPECT_EQ(CFileOperate::GetFileAmount("/none", ""), -1);
  EXPECT_EQ(CFileOperate::GetFileAmount("/empty", ""), 0);
  names = {"keep"};
  EXPECT_EQ(CFileOperate::GetFileNames("  ", names, ""), -1);
  EXPECT_EQ(names.size(), 1u);
  // GetFileList clears the list even when it refuses the folder, where GetFileNames above kept it.
  EXPECT_EQ(CFileOperate::GetFileList("", names, "", true), -1);
  EXPECT_TRUE(names.empty());
}

TEST_F(LanguageFilesTest, RenameRemoveCopy) {
  // The different tail after 5000 equal bytes makes a copy that is cut short or out of order show
  // up.
  root_.Write("/f/src.bin", std::string(5000, 'q') + "end");
  EXPECT_FALSE(CFileOperate::Rename("/f/src.bin", ""));
  EXPECT_FALSE(CFileOperate::Rename("/f/src.bin", "   "));
  EXPECT_TRUE(root_.Exists("/f/src.bin"));
  EXPECT_TRUE(CFileOperate::Copy("/f/src.bin", "/f/copy.bin"));
  EXPECT_EQ(root_.Read("/f/copy.bin"), root_.Read("/f/src.bin"));
  EXPECT_TRUE(CFileOperate::Rename("/f/copy.bin", "/f/moved.bin"));
  EXPECT_FALSE(root_.Exists("/f/copy.bin"));
  EXPECT_TRUE(CFileOperate::Remove("/f/moved.bin"));
  EXPECT_FALSE(CFileOperate::Remove("/f/moved.bin"));
  EXPECT_FALSE(CFileOperate::Remove(" "));

  root_.MakeDir("/f/dir");
  // Only a regular file is copied. A directory, a link or a missing source fails, and the first
  // two are checked to leave no target behind.
  EXPECT_FALSE(CFileOperate::Copy("/f/dir", "/f/out1"));
  EXPECT_FALSE(root_.Exists("/f/out1"));
  EXPECT_FALSE(CFileOperate::Copy("/l/Link.xml", "/f/out2"));
  EXPECT_FALSE(root_.Exists("/f/out2"));
  EXPECT_FALSE(CFileOperate::Copy("/f/none", "/f/out3"));
  EXPECT_FALSE(CFileOperate::Copy("/f/src.bin", "/nodir/out"));
}

TEST_F(LanguageFilesTest, CopyOntoAFullDiskEnds) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  root_.Write("/f/src.bin", std::string(100000, 'z'));
  root_.MakeDir("/usb");
  // Writes to /dev/full fail with "no space left", so the link gives the copy a full disk as its
  // target. The copy must report failure instead of trying on without end.
  ASSERT_EQ(symlink("/dev/full", root_.Path("/usb/full").c_str()), 0);
  EXPECT_FALSE(CFileOperate::Copy("/f/src.bin", "/usb/full"));
}

TEST_F(LanguageFilesTest, MountAndFreeSpace) {
  root_.Write("/dev/usb", "");
  root_.Write("/proc/mounts",
              "/dev/root / ext4 rw 0 0\n"
              "tmpfs /tmp tmpfs rw 0 0\n");
  // The device file exists but has no row in the mount table, so existence alone does not count as
  // mounted.
  EXPECT_FALSE(CDiskDevice::IsMount("/dev/usb"));
  root_.Write("/proc/mounts",
              "/dev/root / ext4 rw 0 0\n"
              "/dev/usb /mnt/usb vfat rw 0 0\n");
  EXPECT_TRUE(CDiskDevice::IsMount("/dev/usb"));
  // The question is about the device column; the mount point of the same row does not match.
  EXPECT_FALSE(CDiskDevice::IsMount("/mnt/usb"));
  EXPECT_FALSE(CDiskDevice::IsMount("/dev/sdz1"));

  EXPECT_EQ(CDiskDevice::GetFreeSpace("/no/such/path"), -1);
  root_.MakeDir("/mnt/usb");
  struct statfs st;
  ASSERT_EQ(statfs(root_.Path("/mnt/usb").c_str(), &st), 0);
  // The answer is in KiB: 1000 free blocks of 4096 bytes give 4000. Widening before the
  // multiplication keeps large disks from overflowing a 32-bit type.
  int64_t expect = static_cast<int64_t>(st.f_bfree) * static_cast<int64_t>(st.f_bsize) / 1024;
  int64_t got = CDiskDevice::GetFreeSpace("/mnt/usb");
  EXPECT_GT(got, 0);
  EXPECT_LE(std::llabs(got - expect), 1024 * 64);  // the disk may change a little in between
}

}  // namespace
