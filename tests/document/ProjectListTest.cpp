// The list of the user's own project files: adding, removing, order in the file and in
// memory, searching page texts, and what unreadable entries and a damaged list become.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProjectFileTestSupport.h"
#include "document/PrjMgr.h"
#include "foundation/Base64.h"
#include "platform/MessageBox.h"

using kv::test::ShippedTypes;
using kv::test::TempDir;

namespace {

namespace fs = std::filesystem;

// Reads the bytes unconverted, so the text compares exactly with what was written. A file that
// can't be opened gives an empty string rather than a failure.
std::string ReadListFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A saved project of the first shipped category whose first side shows `text`.
fs::path SaveTextProject(const ShippedTypes& shipped, const fs::path& path, const std::string& text) {
  CKVCategory* category = shipped.Categories().front();
  std::unique_ptr<CXmlProject> project = category->CreateProject();
  // The text goes in as Base64, so umlauts, quotes or angle brackets in it can't break the
  // hand-built XML.
  const std::string side = "<page><background color=\"16777215\"/><objects><object type=\"text\"><position left=\"10\" "
                           "top=\"10\" right=\"900\" bottom=\"200\"/><properties encoding=\"base64\" text=\"" +
                           EncodeBase64Text(text) + "\"/></object></objects></page>";
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(side);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, block.Size());
  project->GetPage(0)->GetSheet(0)->ReadXml(GetRootElement(doc));
  EXPECT_TRUE(project->SaveAs(path.string(), false, false));
  return path;
}

// Returns the paths in the manager's own order, including entries whose project could not be
// loaded.
std::vector<std::string> ListedFiles(const CPrjMgr& manager) {
  std::vector<std::string> paths;
  for (const CPrjMgr::Entry& entry : manager.GetEntries()) paths.push_back(entry.path);
  return paths;
}

// Runs the word search and copies the paths out while the result list is still alive.
std::vector<std::string> FoundFiles(const CPrjMgr& manager, const StringList& words) {
  std::vector<std::string> paths;
  const std::unique_ptr<CXmlProjectList> found = manager.GetProjects(1, words);
  for (CXmlProject* project : *found) paths.push_back(project->GetPathName());
  return paths;
}

}  // namespace

TEST(ProjectList, AddsOncePerExactPathNewestFirstInTheFileAndSearchesPageTexts) {
  ShippedTypes shipped;
  kv::MessageRecorder messages;
  TempDir dir;
  const fs::path a = SaveTextProject(shipped, dir / "a.kdp", "Bratäpfel im Herzen");
  const fs::path b = SaveTextProject(shipped, dir / "b.kdp", "Ein Baum");
  // This needs a file system that tells case apart; otherwise the save would overwrite a.kdp and
  // the search for its text below would fail.
  const fs::path variant = SaveTextProject(shipped, dir / "A.kdp", "Variante");
  const fs::path list = dir / "prjmgr.dat";
  {
    // The manager lives in its own block so that its end can be checked through GetInstance and
    // the list file then read by a fresh one.
    CPrjMgr manager(list.string());
    EXPECT_EQ(CPrjMgr::GetInstance(), &manager);
    EXPECT_TRUE(manager.AddProject(a.string(), true));
    EXPECT_TRUE(manager.AddProject(b.string(), true));
    // Adding a listed path again still reports success but leaves one entry, in its old place.
    EXPECT_TRUE(manager.AddProject(a.string(), true));
    EXPECT_EQ(ListedFiles(manager), (std::vector<std::string>{a.string(), b.string()}));
    const std::string text = ReadListFile(list);
    EXPECT_NE(text.find("encoding=\"ISO-8859-2\""), std::string::npos);
    // The file runs opposite to memory: a was added before b, yet b stands first in the text.
    EXPECT_LT(text.find("b.kdp"), text.find("a.kdp")) << text;

    // A path that differs only in case is another file.
    EXPECT_TRUE(manager.AddProject(variant.string(), false));
    EXPECT_EQ(manager.GetEntries().size(), 3u);

    // The search ignores case even for umlauts and matches inside words: "ÄPFEL" finds
    // "Bratäpfel".
    EXPECT_EQ(FoundFiles(manager, {"ÄPFEL"}), std::vector<std::string>{a.string()});
    // One matching word is enough, "Herz" for a and "baum" for b, and the hits come in list order,
    // not word order.
    EXPECT_EQ(FoundFiles(manager, {"baum", "Herz"}), (std::vector<std::string>{a.string(), b.string()}));
    EXPECT_TRUE(FoundFiles(manager, {"Wolke"}).empty());
    EXPECT_EQ(manager.GetProjects(0, {})->size(), 3u);
    EXPECT_TRUE(manager.GetProjects(2, {"Baum"})->empty());
  }
  EXPECT_EQ(CPrjMgr::GetInstance(), nullptr);
  CPrjMgr reloaded(list.string());
  // Loading takes over the order of the file, so b now leads. The variant was added with false and
  // never reached the file, so it is gone.
  EXPECT_EQ(ListedFiles(reloaded), (std::vector<std::string>{b.string(), a.string()}));
  EXPECT_TRUE(messages.Messages().empty()) << testing::PrintToString(messages.Texts());
}

TEST(ProjectList, AnUnreadableEntryIsKeptWithoutProjectAndLaterEntriesStillLoad) {
  ShippedTypes shipped;
  kv::MessageRecorder messages;
  TempDir dir;
  const fs::path a = SaveTextProject(shipped, dir / "a.kdp", "eins");
  const fs::path b = SaveTextProject(shipped, dir / "b.kdp", "zwei");
  const fs::path c = SaveTextProject(shipped, dir / "c.kdp", "drei");
  const fs::path list = dir / "prjmgr.dat";
  {
    CPrjMgr manager(list.string());
    // Added as c, b, a, because the newest entry is written first and the reloaded list then reads
    // a, b, c.
    for (const fs::path& path : {c, b, a}) ASSERT_TRUE(manager.AddProject(path.string(), true));
  }
  // The files are spoiled only after the first manager is gone, since adding them needed readable
  // projects.
  fs::remove(b);
  // A file without project type is no project either.
  kv::test::WriteProjectFile(c, "<XMLProject version=\"1\" title=\"\"/>");

  CPrjMgr manager(list.string());
  ASSERT_EQ(ListedFiles(manager), (std::vector<std::string>{a.string(), b.string(), c.string()}));
  EXPECT_NE(manager.GetEntries()[0].project, nullptr);
  EXPECT_EQ(manager.GetEntries()[1].project, nullptr);
  EXPECT_EQ(manager.GetEntries()[2].project, nullptr);
  // Entries without a project keep their place in the list but are left out of the result, so only
  // a counts.
  EXPECT_EQ(manager.GetProjects(0, {})->size(), 1u);

  EXPECT_TRUE(manager.RemoveMissing(b.string(), true));
  EXPECT_FALSE(manager.RemoveMissing(a.string(), true)) << "a readable entry goes with its project";
  EXPECT_EQ(ReadListFile(list).find("b.kdp"), std::string::npos);
  EXPECT_NE(ReadListFile(list).find("c.kdp"), std::string::npos);

  // Removing a project keeps its file on the disk.
  EXPECT_TRUE(manager.RemoveProject(manager.GetEntries()[0].project.get(), true));
  EXPECT_EQ(ListedFiles(manager), std::vector<std::string>{c.string()});
  EXPECT_EQ(ReadListFile(list).find("a.kdp"), std::string::npos);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(messages.Messages().empty()) << testing::PrintToString(messages.Texts());
}

TEST(ProjectList, NoProjectIsAddedAndADamagedListIsKeptAside) {
  ShippedTypes shipped;
  kv::MessageRecorder messages;  // the XML reader reports the damaged files
  TempDir dir;
  const fs::path list = dir / "prjmgr.dat";
  const std::string damaged = "<projects><Prj file=\"x\"";
  // The temporary stream closes at the end of this statement, so the manager below finds the
  // complete text on disk.
  std::ofstream(list, std::ios::binary) << damaged;
  CPrjMgr manager(list.string());
  // Constructing the manager is enough to set the damaged list aside, byte for byte, and start
  // with an empty one.
  EXPECT_EQ(ReadListFile(dir / "prjmgr.dat.bak"), damaged);
  EXPECT_TRUE(manager.GetEntries().empty());

  const fs::path text = dir / "notiz.kdp";
  std::ofstream(text) << "kein Projekt";
  const fs::path broken = dir / "kaputt.kdp";
  kv::test::WriteProjectFile(broken, "<XMLProject");
  // Four ways to fail: a file that is no archive, an archive with broken XML, a missing file and a
  // directory.
  for (const fs::path& path : {text, broken, dir / "fehlt.kdp", dir.Path()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(manager.AddProject(path.string(), true));
  }
  EXPECT_TRUE(manager.GetEntries().empty());

  // The empty list that replaced the damaged one takes projects again.
  const fs::path good = SaveTextProject(shipped, dir / "gut.kdp", "gut");
  EXPECT_TRUE(manager.AddProject(good.string(), true));
  EXPECT_NE(ReadListFile(list).find("gut.kdp"), std::string::npos);

  // A project that was never listed is deleted and the file stays as it was.
  const std::string before = ReadListFile(list);
  // The list holds gut.kdp by now, so the comparison below would show a lost entry as well as an
  // added one.
  EXPECT_TRUE(manager.RemoveProject(new CXmlProject(), true));
  EXPECT_EQ(ReadListFile(list), before);
}
