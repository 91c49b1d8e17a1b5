/*
 * Checks the shell helpers against the system's MIME database, a made-up device tree and a search
 * path without programs. Type names are compared with the German comments read from the database,
 * drive kinds with a table of device numbers, and failures to open a file with the recorded
 * messages. The last test changes PATH for the whole process and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "foundation/DesktopOpen.h"
#include "foundation/ShellHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::test::TempDir;
using kv::test::WriteFile;

// The German comment the MIME database keeps for a type, read straight from its file.
std::string GermanComment(const std::string& mimeName) {
  std::string xml = kv::test::ReadFile("/usr/share/mime/" + mimeName + ".xml");
  std::smatch m;
  std::regex german(R"(<comment xml:lang="de">([^<]*)</comment>)");
  // Empty if the file or its German comment is missing, which the test below takes as a reason to
  // skip.
  return std::regex_search(xml, m, german) ? m[1].str() : std::string();
}

TEST(ShellHelpers, FileTypeNamesFromTheMimeDatabase) {
  std::string expected = GermanComment("text/plain");
  if (expected.empty()) GTEST_SKIP() << "no MIME database";
  TempDir dir;
  WriteFile(dir / "da.txt", "hallo");
  CUseShGetFileInfo info;
  EXPECT_EQ(info.GetFileType((dir / "da.txt").string()), expected);
  EXPECT_EQ(info.GetFileType((dir / "fehlt.txt").string()), expected);  // the name decides
  // The capitals of the extension don't matter, and the file need not exist.
  EXPECT_EQ(info.GetFileType("Bild.PNG"), GermanComment("image/png"));
  // An unknown extension gives its name in capitals with "-Datei" added.
  EXPECT_EQ(info.GetFileType("daten.zzqq"), "ZZQQ-Datei");
}

TEST(ShellHelpers, IconIndexesAreSharedByType) {
  CUseShGetFileInfo info;
  int a = info.GetIconIndex("a.txt", true);
  // The index depends neither on the folder nor on the icon size, so the small and the large list
  // must keep the same order. The checks below rely on that: the folder's index was asked for with
  // the small size and is looked up in the large list.
  EXPECT_EQ(info.GetIconIndex("/anders/b.txt", false), a);
  int folder = info.GetFolderIconIndex(true);
  EXPECT_NE(folder, a);
  EXPECT_EQ(info.GetSystemImageList(true).SizePx(), 16);
  EXPECT_EQ(info.GetSystemImageList(false).SizePx(), 32);
  EXPECT_EQ(info.GetSystemImageList(true).Name(a), "text-plain");
  EXPECT_EQ(info.GetSystemImageList(false).Name(folder), "folder");
  EXPECT_GE(info.GetSystemImageList(true).Count(), 2);
}

TEST(ShellHelpers, FolderPickerNeedsAFullBuffer) {
  char small[100];
  // A buffer of 100 bytes is refused, and so is a null one whose stated size would be enough.
  EXPECT_FALSE(BrowseForFolder(nullptr, "/tmp", small, sizeof small));
  EXPECT_FALSE(BrowseForFolder(nullptr, "/tmp", nullptr, 300));
}

// A small device tree as the kernel shows it below /sys.
class FakeSysfs {
 public:
  // Adds a disk (and one partition) at `devicePath` below devices/, numbered major:minor
  // for the disk and major:minor+1 for the partition.
  void AddDisk(const std::string& devicePath, unsigned major, unsigned minor, const char* removable,
               const char* cardType = nullptr) {
    // The last part of the path is the disk's name, and the parts before it tell which bus it
    // hangs on.
    fs::path disk = dir_ / "devices" / devicePath;
    fs::create_directories(disk);
    // Without a value the file is left out, as opposed to one that says 0.
    if (removable) WriteFile(disk / "removable", std::string(removable) + "\n");
    if (cardType) WriteFile(disk / "device" / "type", std::string(cardType) + "\n");
    // Lies inside the disk's folder and gets no removable file of its own, so the answer for a
    // partition has to be found at its parent.
    fs::path part = disk / (disk.filename().string() + "p1");
    WriteFile(part / "partition", "1\n");
    Link(disk, major, minor);
    // Takes the next minor number, so a disk added later must leave that one free or creating the
    // link fails.
    Link(part, major, minor + 1);
  }
  std::string Root() const { return dir_.Path().string(); }

 private:
  void Link(const fs::path& target, unsigned major, unsigned minor) {
    fs::create_directories(dir_ / "dev" / "block");
    fs::path link = dir_ / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor));
    // The target is written relative to the link's own folder, since that is where a relative link
    // is resolved from; 8:16 leads up out of dev/block and down into devices.
    fs::create_symlink(fs::relative(target, link.parent_path()), link);
  }
  TempDir dir_;
};

TEST(ShellHelpers, DriveMediaTypeFromTheDeviceTree) {
  FakeSysfs sys;
  sys.AddDisk("pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", 8, 16, "1");
  // Its flag says 0, so only the usb part of the path shows that it can be removed.
  sys.AddDisk("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host7/target7:0:0/7:0:0:0/block/sdc", 8, 32, "0");
  sys.AddDisk("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda", 8, 0, "0");
  sys.AddDisk("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0", 11, 0, "1");
  sys.AddDisk("platform/floppy.0/block/fd0", 2, 0, "1");
  // Both card readers say 0 as well, and here the type file decides: SD can be taken out, MMC is
  // built in.
  sys.AddDisk("pci0000:00/0000:00:1e.6/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", 179, 0, "0", "SD");
  sys.AddDisk("pci0000:00/0000:00:1e.4/mmc_host/mmc1/mmc1:0001/block/mmcblk1", 179, 8, "0", "MMC");
  sys.AddDisk("virtual/block/zram0", 252, 0, "0");
  struct Case {
    // Odd minors such as 8:17 are the partitions, one above their disk. No disk was added for 9:9,
    // so its link is missing and the kind is unknown.
    unsigned major, minor;
    int kind;
  } cases[] = {
      {8, 16, kMediaRemovable},  // USB stick
      {8, 17, kMediaRemovable},  // its partition
      {8, 33, kMediaRemovable},  // USB stick without the removable flag
      {8, 1, kMediaFixed},       // SATA disk
      {11, 0, kMediaRemovable},  // CD-ROM
      {2, 0, kMediaFloppy35},
      {179, 1, kMediaRemovable},  // SD card
      {179, 9, kMediaFixed},      // built-in flash
      {252, 0, kMediaRemovable},  // RAM disk
      {9, 9, kMediaUnknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MediaTypeOfBlockDevice(c.major, c.minor, sys.Root()), c.kind) << c.major << ":" << c.minor;

  EXPECT_EQ(GetDriveMediaType("/gibt/es/nicht"), kMediaUnknown);
  EXPECT_EQ(GetDriveMediaType(""), kMediaUnknown);
  // Exists, but has no block device behind it.
  EXPECT_EQ(GetDriveMediaType("/proc"), kMediaUnknown);
}

// A file the desktop cannot open is named in the one message; a missing file as well.
TEST(ShellHelpers, AFileTheDesktopCannotOpenIsNamedInOneMessage) {
  TempDir dir;
  WriteFile(dir / "Handbuch.pdf", "%PDF-1.4");
  const std::string manual = (dir / "Handbuch.pdf").string();
  const std::string missing = (dir / "fehlt.pdf").string();
  const char* path = std::getenv("PATH");
  // Copied at once, because changing the variable may invalidate the pointer from getenv.
  const std::string savedPath = path ? path : "";
  // No desktop opener on the search path: no program takes the file.
  setenv("PATH", dir.Path().c_str(), 1);
  kv::MessageRecorder messages;
  constexpr unsigned kNoProgram = 65488;
  const kv::StringEntry texts[] = {{kNoProgram, "Kein Programm."}};
  kv::RegisterStrings(texts);
  const struct {
    std::string path;
    std::string message;
  } rows[] = {{manual, "Kein Programm.\n\n" + manual},
              {missing, "Datei nicht gefunden!\n\n" + missing},
              {"", "Datei nicht gefunden!"}};
  for (const auto& row : rows) {
    messages.Clear();
    OpenFileOnDesktop(row.path, kNoProgram);
    // Comparing with a list of one text checks the wording and that there was no second message.
    // It doesn't end the test on failure, so PATH is still restored below.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{row.message});
  }
  setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
