// The folder model of the folder controls: virtual levels, folders of a real tree (checked
// against find) and the mount table filter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/TestSupport.h"
#include "ui/ShellFolders.h"

namespace {

namespace fs = std::filesystem;
using kv::shell::FolderItem;

// Keeps just the names, so expected lists can be written out without the sandbox path.
std::vector<std::string> Names(const std::vector<FolderItem>& items) {
  std::vector<std::string> out;
  for (const FolderItem& item : items) out.push_back(item.name);
  return out;
}

// The folders right below `folder` as find sees them (hidden ones left out), sorted.
std::vector<std::string> FindSubFolders(const fs::path& folder) {
  // The -L makes find follow links, so a link to a folder has type d while a link to a file does
  // not. The sort ignores case, which puts "bilder2" between "Bilder" and "Leer".
  const std::string command = "find -L '" + folder.string() +
                              "' -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\\n' | sort -f";
  std::vector<std::string> out;
  // If the pipe can't be opened the list stays empty, and the comparison in the test then fails
  // instead of passing unnoticed.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
      std::string name(line);
      // fgets leaves the line end in the buffer, and with it no name would equal one from the
      // model.
      if (!name.empty() && name.back() == '\n') name.pop_back();
      out.push_back(name);
    }
    pclose(pipe);
  }
  return out;
}

TEST(ShellFolders, FoldersOfATreeMatchFindWithoutHiddenOnesAndFileLinks) {
  const fs::path root = kv::test::SandboxRoot() / "shellfolders";
  fs::remove_all(root);
  // The mixed case tests the sort order, ".versteckt" has to stay out, and "Leer" stays empty for
  // the check further down.
  for (const char* folder : {"Bilder/Urlaub", "bilder2", "Zeug", ".versteckt", "Leer"}) fs::create_directories(root / folder);
  std::ofstream(root / "datei.jpg") << "x";
  fs::create_directory_symlink(root / "Zeug", root / "Verweis");
  fs::create_symlink(root / "datei.jpg", root / "dateiverweis.jpg");

  auto folders = kv::shell::SubFolders(FolderItem{root.string(), "shellfolders", 0});
  ASSERT_TRUE(folders.has_value());
  EXPECT_EQ(Names(*folders), FindSubFolders(root));
  // The written-out list catches the case where the model and find are wrong in the same way.
  EXPECT_EQ(Names(*folders), (std::vector<std::string>{"Bilder", "bilder2", "Leer", "Verweis", "Zeug"}));
  for (const FolderItem& item : *folders) {
    EXPECT_EQ(item.overlay, 0) << item.name;
    EXPECT_EQ(item.path, (root / item.name).string());
  }
  // An empty folder gives a list without entries and a missing one gives no value at all, so a
  // caller can tell the two apart.
  auto empty = kv::shell::SubFolders(FolderItem{(root / "Leer").string(), "Leer", 0});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(kv::shell::SubFolders(FolderItem{(root / "fehlt").string(), "fehlt", 0}).has_value());
  // A virtual item other than the two levels lists nothing.
  EXPECT_TRUE(kv::shell::SubFolders(FolderItem{"", "Drucker", 0})->empty());
  fs::remove_all(root);
}

TEST(ShellFolders, TheDesktopHoldsTheDesktopFoldersHomeAndComputer) {
  const fs::path home = kv::test::SandboxRoot() / "shellhome";
  fs::remove_all(home);
  fs::create_directories(home / "Desktop" / "Projekte");
  const char* old = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
  // pointer is just tested for null, to tell an unset HOME from an empty one.
  const std::string saved = old ? old : "";
  setenv("HOME", home.c_str(), 1);
  auto desktop = kv::shell::SubFolders(kv::shell::Desktop());
  // HOME goes back before the first ASSERT_, since a failing one leaves the function at once.
  if (old) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
  ASSERT_TRUE(desktop.has_value());
  // The sub-folders of "Desktop" come first, then the home folder under its last path part, then
  // "Computer", which the next lines reach with back().
  EXPECT_EQ(Names(*desktop), (std::vector<std::string>{"Projekte", "shellhome", "Computer"}));
  EXPECT_TRUE(kv::shell::IsComputer(desktop->back()));
  auto computer = kv::shell::SubFolders(desktop->back());
  ASSERT_TRUE(computer.has_value());
  ASSERT_FALSE(computer->empty());
  EXPECT_EQ(computer->front().path, "/");
  fs::remove_all(home);
}

TEST(ShellFolders, OnlyTheUsersVolumesAreMountedVolumes) {
  // The lines have the layout of Linux's mountinfo: the mount point is the fifth field and the
  // file system type follows the single dash. "\040" is the octal escape for a space, so the
  // stick's folder must come out as "USB Stick". The last line is too short to hold a mount and
  // must be passed over.
  const std::string table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "23 22 0:5 / /proc rw - proc proc rw\n"
      "24 22 0:6 / /sys rw - sysfs sysfs rw\n"
      "25 22 0:7 / /run rw - tmpfs tmpfs rw\n"
      "26 25 8:17 / /run/media/anna/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
      "27 22 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
      "28 22 7:1 / /mnt/abbild ro - iso9660 /dev/loop1 ro\n"
      "29 22 8:2 / /home rw - ext4 /dev/sda2 rw\n"
      "kaputt\n";
  // The root, the system mounts and both loop devices drop out. "/home" comes first although the
  // table names it last.
  EXPECT_EQ(kv::shell::MountedVolumes(table), (std::vector<std::string>{"/home", "/run/media/anna/USB Stick"}));
}

TEST(ShellFolders, APathIsWalkedFromTheDesktopThroughHomeOrItsVolume) {
  const char* old = std::getenv("HOME");
  const std::string saved = old ? old : "";
  setenv("HOME", "/home/anna", 1);
  struct Case {
    const char* path;
    // A folder below "Desktop" starts right at the desktop level, but "Desktop" itself is reached
    // through home. A slash at the end is dropped, and a relative path gives an empty chain.
    std::vector<std::string> names;
  } below[] = {
      {"/home/anna/Desktop/Fotos/2008", {"Fotos", "2008"}},
      {"/home/anna/Desktop", {"anna", "Desktop"}},
      {"/home/anna/Bilder/", {"anna", "Bilder"}},
      {"/home/anna", {"anna"}},
      {"Bilder", {}},
  };
  for (const Case& c : below) EXPECT_EQ(Names(kv::shell::PathFromDesktop(c.path)), c.names) << c.path;
  EXPECT_EQ(kv::shell::PathFromDesktop("/home/anna/Bilder/").back().path, "/home/anna/Bilder");
  // Elsewhere: through "Computer" and the volume that holds the folder.
  for (const char* path : {"/home/annabel/Bilder", "/"}) {
    const std::vector<FolderItem> chain = kv::shell::PathFromDesktop(path);
    ASSERT_GE(chain.size(), 2u) << path;
    EXPECT_TRUE(kv::shell::IsComputer(chain[0])) << path;
    // Which volume holds the folder depends on the machine, so the test asks just that its path
    // begins the wanted one; rfind from position 0 looks nowhere else.
    EXPECT_EQ(std::string(path).rfind(chain[1].path, 0), 0u) << chain[1].path;
    EXPECT_EQ(chain.back().path, path);
  }
  if (old) setenv("HOME", saved.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
