#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "foundation/TextHelpers.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "tables/DrawFolderList.h"
#include "tables/FolderListCommands.h"
#include "tables/FolderObject.h"
#include "tables/FolderScan.h"
#include "tables/NewObjectFont.h"
#include "tables/TableCellContent.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/tables/TableTestSupport.h"
#include "ui/BrowseFileFilter.h"

namespace fs = std::filesystem;

// Named, so that the helpers win over those of other tests compiled in the same batch.
namespace folderlisttest {

struct Doc {
  XmlDocument doc;
  Doc() {
    CreateXmlDocument(doc);
    InitXmlDocument(doc, "root", "");
  }
  std::string Text(const XmlElement& element) {
    AddChild(GetRootElement(doc), element, 0);
    size_t size = 0;
    kv::GlobalMemory text = SaveXmlDocumentToMemory(doc, size);
    return std::string(text.View().substr(0, size));
  }
};

XmlElement Parse(XmlDocument& doc, const std::string& xml) {
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  doc = LoadXmlDocumentFromMemory(block, block.Size());
  return GetRootElement(doc);
}

// The tree as text: "name(child,child)", files and empty folders without brackets.
std::string Describe(const CFolderObject& entry) {
  std::string text = entry.GetPath();
  if (entry.GetType() == CFolderObject::kFolder) text += "/";
  if (const CFolderObjectList* children = entry.GetChildren()) {
    text += "(";
    for (int i = 0; i < children->GetCount(); ++i) text += (i ? "," : "") + Describe(*children->GetAt(i));
    text += ")";
  }
  return text;
}

std::unique_ptr<CFolderObject> Folder(const std::string& name, std::vector<std::unique_ptr<CFolderObject>> children) {
  auto entry = std::make_unique<CFolderObject>(CFolderObject::kFolder, name);
  if (!children.empty()) {
    auto list = std::make_unique<CFolderObjectList>();
    for (auto& child : children) list->AddTail(std::move(child));
    entry->SetChildren(std::move(list));
  }
  return entry;
}

std::unique_ptr<CFolderObject> File(const std::string& name) {
  return std::make_unique<CFolderObject>(CFolderObject::kFile, name);
}

template <typename... Entries>
std::vector<std::unique_ptr<CFolderObject>> Kids(Entries... entries) {
  std::vector<std::unique_ptr<CFolderObject>> list;
  (list.push_back(std::move(entries)), ...);
  return list;
}

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path).put('x');
}

int Rows(const CDrawTable& table) {
  int rows = -1;
  table.GetRowCount(rows);
  return rows;
}

int Columns(const CDrawTable& table) {
  int columns = -1;
  table.GetColumnCount(columns);
  return columns;
}

std::string CellText(const CDrawTable& table, int row, int column) {
  const CTableCellContent* cell = table.GetContent()->GetCell(row, column);
  return cell ? cell->GetText() : "<none>";
}

int Lines(const CDrawTable& table, int row, int column) {
  const CDrawTableCellInfo* format = table.GetObjectInfo()->GetCellInfo(row, column);
  return format ? format->GetLinesStyle() : -1;
}

// The rows and lines of a folder list as text: per row the cells "name" or the lines
// style of a connector cell, "." for an empty one.
std::string Grid(const CDrawTable& table) {
  std::string text;
  for (int r = 0; r < Rows(table); ++r) {
    if (r) text += " | ";
    for (int c = 0; c < Columns(table); ++c) {
      if (c) text += " ";
      const std::string name = CellText(table, r, c);
      text += !name.empty() ? name : Lines(table, r, c) ? std::to_string(Lines(table, r, c)) : ".";
    }
  }
  return text;
}

// The icons come from the program's resources, staged in the build's program folder.
struct ProgramResources {
  ProgramResources() : previous(kv::ProgramFolder()) { kv::SetProgramFolder(kv::test::BinDir()); }
  ~ProgramResources() { kv::SetProgramFolder(previous); }
  fs::path previous;
};

// Docs holds the folder A (with a.txt) and the file b.txt.
std::unique_ptr<CFolderObject> DocsTree() {
  return Folder("Docs", Kids(Folder("A", Kids(File("a.txt"))), File("b.txt")));
}

// R holds A (A1 (A1a), A2) and B.
std::unique_ptr<CFolderObject> DeepTree() {
  return Folder("R", Kids(Folder("A", Kids(Folder("A1", Kids(Folder("A1a", {}))), Folder("A2", {}))), Folder("B", {})));
}

// The current page of the program, of the given size, for as long as it lives.
struct CurrentPage {
  explicit CurrentPage(CSize size) {
    kv::SetCurrentPageSizeProvider([size](CSize& page) {
      page = size;
      return true;
    });
  }
  ~CurrentPage() { kv::SetCurrentPageSizeProvider(nullptr); }
};

// A prepared-like folder list of the given tree, without icons.
std::unique_ptr<CDrawFolderList> ListOf(std::unique_ptr<CFolderObject> tree, const CRect& frame = {0, 0, 1000, 600}) {
  auto list = std::make_unique<CDrawFolderList>(frame, 1, 1);
  EXPECT_TRUE(list->PrepareContent());
  list->SetFolder(std::move(tree));
  list->FillCells();
  return list;
}


// ---- the tree -------------------------------------------------------------------------

TEST(FolderObject, CountsDepthTypesClonesAndKeywords) {
  auto root = Folder("root", Kids(File("one.txt"), File("two.TXT")));
  int count = 0;
  root->CountEntries(count);
  EXPECT_EQ(count, 3);
  int depth = 0;
  root->GetDepth(depth);
  EXPECT_EQ(depth, 2);
  EXPECT_TRUE(root->ContainsType(CFolderObject::kFile));
  EXPECT_FALSE(root->ContainsType(CFolderObject::kFolder));
  auto copy = DeepTree()->Clone();
  EXPECT_EQ(Describe(*copy), "R/(A/(A1/(A1a/),A2/),B/)");

  const struct {
    StringList keywords;
    bool ignoreCase;
    bool found;
  } cases[] = {
      {{}, false, false},          {{""}, false, true},       {{"TWO"}, false, false},
      {{"TWO"}, true, true},       {{"xyz", "ne.t"}, false, true}, {{"root"}, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(root->ContainsAnyKeyword(c.keywords, c.ignoreCase), c.found) << ::testing::PrintToString(c.keywords);
  root->Clear();
  EXPECT_EQ(Describe(*root), "");
  EXPECT_EQ(root->GetType(), CFolderObject::kNoKind);
}

TEST(FolderObject, XmlFormsKeepTheTreeAndReadOtherChildNames) {
  auto tree = DocsTree();
  tree->GetChildren()->GetAt(1)->SetSize(77);
  tree->GetChildren()->GetAt(0)->GetChildren()->GetAt(0)->SetChildren(nullptr);
  Doc doc;
  const std::string xml = doc.Text(tree->WriteXml(doc.doc));
  EXPECT_NE(xml.find("<folderobject type=\"1\" path=\"Docs\" size=\"0\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<children>"), std::string::npos) << xml;
  // A file or an empty folder writes no "children" element.
  EXPECT_NE(xml.find("<folderobject type=\"2\" path=\"b.txt\" size=\"77\"/>"), std::string::npos) << xml;

  CFolderObject read;
  ASSERT_TRUE(read.ReadXml(GetChildItem(GetChildren(GetRootElement(doc.doc)), 0)));
  EXPECT_EQ(Describe(read), "Docs/(A/(a.txt),b.txt)");
  EXPECT_EQ(read.GetChildren()->GetAt(1)->GetSize(), 77);

  XmlDocument other;
  CFolderObject odd;
  ASSERT_TRUE(odd.ReadXml(Parse(other, "<folderobject type=\"1\" path=\"X\"><children><item type=\"2\" path=\"f\"/>"
                                       "<x/></children></folderobject>")));
  EXPECT_EQ(Describe(odd), "X/(f,)");
  CFolderObject empty;
  ASSERT_TRUE(empty.ReadXml(Parse(other, "<folderobject type=\"1\" path=\"E\"><children/></folderobject>")));
  EXPECT_FALSE(empty.HasChildren());
}

TEST(FolderObject, DeepOrDamagedStoredFormsAreRefused) {
  // 300 levels in XML and in the archive: refused, the stack never runs deep.
  std::string xml;
  for (int i = 0; i < 300; ++i) xml += "<folderobject type=\"1\" path=\"d\"><children>";
  for (int i = 0; i < 300; ++i) xml += "</children></folderobject>";
  XmlDocument doc;
  XmlElement element = Parse(doc, xml);
  if (element) {
    CFolderObject deep;
    EXPECT_FALSE(deep.ReadXml(element));
    EXPECT_FALSE(deep.HasChildren());
  }
  std::unique_ptr<CFolderObject> chain = File("leaf");
  for (int i = 0; i < 300; ++i) chain = Folder("d", Kids(std::move(chain)));
  const std::string deepBytes = kv::test::ArchiveBytes(*chain);
  CFolderObject loaded;
  EXPECT_FALSE(kv::test::LoadArchive(loaded, deepBytes));
  // 256 levels still load.
  std::unique_ptr<CFolderObject> allowed = File("leaf");
  for (int i = 0; i < 255; ++i) allowed = Folder("d", Kids(std::move(allowed)));
  EXPECT_TRUE(kv::test::LoadArchive(loaded, kv::test::ArchiveBytes(*allowed)));
  int depth = 0;
  loaded.GetDepth(depth);
  EXPECT_EQ(depth, 256);

  // A child count beyond the bytes left.
  auto tree = DocsTree();
  std::string bytes = kv::test::ArchiveBytes(*tree);
  const std::string round = bytes;
  EXPECT_TRUE(kv::test::LoadArchive(loaded, round));
  EXPECT_EQ(Describe(loaded), "Docs/(A/(a.txt),b.txt)");
  // type 4, name "Docs" 1+4, size 4, then the count.
  bytes[13] = char(0xFF);
  bytes[14] = char(0xFF);
  EXPECT_FALSE(kv::test::LoadArchive(loaded, bytes));
}

// ---- the scan -------------------------------------------------------------------------

class FolderScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.Path() / "Docs";
    Touch(root_ / "Bilder" / "a.jpg");
    Touch(root_ / "Bilder" / "B.Jpg");
    Touch(root_ / "Bilder" / "photo1.png");
    Touch(root_ / "Bilder" / ".versteckt.jpg");
    fs::create_directories(root_ / "leer");
    fs::create_directories(root_ / ".hidden" / "x");
    Touch(root_ / "tief" / "eins" / "zwei" / "brief.doc");
    Touch(root_ / "notiz.txt");
    Touch(root_ / "Zettel.TXT");
    Touch(root_ / "antwort.doc");
  }
  std::string Scan(int level, bool foldersOnly, bool filesOnly, const char* filter = nullptr, int mode = 0) {
    CFolderObject root;
    std::unique_ptr<CExtensionFilter> extension;
    CBrowseFileFilterList list;
    list.SetMatchMode(mode);
    if (filter) {
      extension = std::make_unique<CExtensionFilter>(filter);
      list.AddTail(extension.get());
    }
    ScanFolder(&root, root_.string(), 1, level, foldersOnly, filesOnly, filter ? &list : nullptr);
    return Describe(root);
  }
  kv::test::TempDir dir_;
  fs::path root_;
};

TEST_F(FolderScanTest, LevelsModesAndFiltersSelectTheEntries) {
  const struct {
    int level;
    bool foldersOnly, filesOnly;
    const char* filter;
    const char* expected;
  } cases[] = {
      // Level 1 lists the sub-folders without their contents; files after folders, by name.
      {1, false, false, nullptr, "Docs/(Bilder/,leer/,tief/,antwort.doc,notiz.txt,Zettel.TXT)"},
      // Only files: empty folders (here all of them) drop out.
      {1, false, true, nullptr, "Docs/(antwort.doc,notiz.txt,Zettel.TXT)"},
      {255, true, false, nullptr, "Docs/(Bilder/,leer/,tief/(eins/(zwei/)))"},
      // The filter is never asked when only folders are listed.
      {255, true, false, "*.nichts", "Docs/(Bilder/,leer/,tief/(eins/(zwei/)))"},
      {255, false, false, "*.JPG", "Docs/(Bilder/(a.jpg,B.Jpg),leer/,tief/(eins/(zwei/)))"},
      {255, false, true, "photo*.jpg", "Docs/"},
      // Blanks around a part are left out: " *.txt" selects the text files too.
      {255, false, true, "*.doc; *.txt", "Docs/(tief/(eins/(zwei/(brief.doc))),antwort.doc,notiz.txt,Zettel.TXT)"},
      // Level 3 with files only five deep below: a root without children.
      {2, false, true, "*.doc", "Docs/(antwort.doc)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Scan(c.level, c.foldersOnly, c.filesOnly, c.filter), c.expected)
        << c.level << " " << c.foldersOnly << c.filesOnly << " " << (c.filter ? c.filter : "-");
  fs::remove_all(root_ / "tief" / "eins" / "zwei" / "brief.doc");
  Touch(root_ / "tief" / "eins" / "zwei" / "drei" / "vier" / "f.txt");
  fs::remove(root_ / "notiz.txt");
  fs::remove(root_ / "Zettel.TXT");
  fs::remove(root_ / "antwort.doc");
  fs::remove_all(root_ / "Bilder");
  EXPECT_EQ(Scan(3, false, true, nullptr), "Docs/");
}

TEST_F(FolderScanTest, NamesLinksAndTheRootFolder) {
  // A name that is not UTF-8 is read as Windows-1252; "/" is named "/".
  Touch(root_ / "leer" / std::string("Gr\xfc\xdf" "e.txt"));
  EXPECT_EQ(Scan(2, false, false, nullptr),
            "Docs/(Bilder/(a.jpg,B.Jpg,photo1.png),leer/(Grüße.txt),tief/(eins/),antwort.doc,notiz.txt,Zettel.TXT)");
  CFolderObject top;
  ScanFolder(&top, "/", 1, 0, true, false, nullptr);
  EXPECT_EQ(top.GetPath(), "/");
  CFolderObject trailing;
  ScanFolder(&trailing, root_.string() + "/", 1, 0, true, false, nullptr);
  EXPECT_EQ(trailing.GetPath(), "Docs");

  // A link back to the parent at the deepest level is listed once and not entered.
  fs::remove_all(root_);
  fs::path deepest = root_;
  for (int i = 2; i < 255; ++i) deepest /= "d";
  fs::create_directories(deepest);
  fs::create_directory_symlink("..", deepest / "back");
  CFolderObject root;
  ScanFolder(&root, root_.string(), 1, 255, false, false, nullptr);
  int depth = 0;
  root.GetDepth(depth);
  EXPECT_EQ(depth, 255);
  int count = 0;
  root.CountEntries(count);
  EXPECT_EQ(count, 255);
  // Two links back at every level would double the tree per level: none is entered.
  fs::remove_all(root_);
  fs::create_directories(root_ / "a" / "b");
  fs::create_directory_symlink("..", root_ / "a" / "up");
  fs::create_directory_symlink("../..", root_ / "a" / "b" / "top");
  CFolderObject looped;
  ScanFolder(&looped, root_.string(), 1, 255, false, false, nullptr);
  EXPECT_EQ(Describe(looped), "Docs/(a/(b/(top/),up/))");
}

TEST_F(FolderScanTest, AnUnreadableFolderKeepsWhatItHadSilently) {
  Touch(root_ / "zu" / "geheim.txt");
  CFolderObject before;
  ScanFolder(&before, root_.string(), 1, 255, false, false, nullptr);
  ASSERT_NE(Describe(before).find("zu/(geheim.txt)"), std::string::npos);
  ::chmod((root_ / "zu").c_str(), 0);
  // The scan runs without the right to read every folder: a child of a user without it.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    ScanFolder(&before, root_.string(), 1, 255, false, false, nullptr);
    const std::string text = Describe(before);
    const ssize_t written = ::write(pipeEnds[1], text.data(), text.size());
    _exit(written == ssize_t(text.size()) ? 0 : 3);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod((root_ / "zu").c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("zu/(geheim.txt)"), std::string::npos) << text;
}

TEST_F(FolderScanTest, TheBoundCutsALargeTreeAndACancelStopsTheScan) {
  fs::remove_all(root_);
  for (int folder = 0; folder < 12; ++folder) {
    const fs::path sub = root_ / ("f" + std::to_string(folder));
    fs::create_directories(sub);
    for (int file = 0; file < 1000; ++file) std::ofstream(sub / ("n" + std::to_string(file)));
  }
  kv::FolderScanState state;
  CFolderObject root;
  ScanFolder(&root, root_.string(), 1, 255, false, false, nullptr, &state);
  EXPECT_TRUE(state.truncated);
  int count = 0;
  root.CountEntries(count);
  EXPECT_EQ(count, kv::kMaxFolderScanEntries + 1);

  std::atomic<bool> cancel{true};
  kv::FolderScanState cancelled;
  cancelled.cancel = &cancel;
  auto kept = DocsTree();
  ScanFolder(kept.get(), root_.string(), 1, 255, false, false, nullptr, &cancelled);
  EXPECT_FALSE(cancelled.truncated);
  EXPECT_EQ(Describe(*kept), "Docs/(A/(a.txt),b.txt)");
}

TEST_F(FolderScanTest, EntriesThatAreNotListedCountTowardTheBound) {
  // Fifty links to one folder of files that the filter (or their hidden names) keeps out of
  // the list: each would be read again in full if only listed entries counted.
  fs::remove_all(root_);
  fs::create_directories(root_ / "viele");
  for (int file = 0; file < 200; ++file) {
    std::ofstream(root_ / "viele" / ("n" + std::to_string(file) + ".dat"));
    std::ofstream(root_ / "viele" / (".v" + std::to_string(file)));
  }
  for (int link = 0; link < 50; ++link)
    fs::create_directory_symlink(root_ / "viele", root_ / ("link" + std::to_string(link)));
  CExtensionFilter textOnly("*.txt");
  CBrowseFileFilterList filters;
  filters.AddTail(&textOnly);
  int foldersRead = 0;
  kv::SetFolderScanProbeForTesting([&](const kv::FolderScanState&) { ++foldersRead; });
  kv::FolderScanState state;
  state.maxEntries = 2000;
  CFolderObject root;
  ScanFolder(&root, root_.string(), 1, 255, false, false, &filters, &state);
  kv::SetFolderScanProbeForTesting({});
  EXPECT_TRUE(state.truncated);
  EXPECT_EQ(state.entries, 2000);
  // The root and the first few links: 2000 entries hold five readings of 400.
  EXPECT_LE(foldersRead, 6);
  int count = 0;
  root.CountEntries(count);
  EXPECT_EQ(count, 1 + 51);
}

// ---- the page object ------------------------------------------------------------------

TEST(DrawFolderList, RowsColumnsAndLinesFollowTheTreeAndTheStyle) {
  const struct {
    std::unique_ptr<CFolderObject> (*tree)();
    int style;
    const char* grid;
  } cases[] = {
      {DocsTree, 7, "Docs . . | 7 A . | 5 3 a.txt | 3 b.txt ."},
      {DocsTree, 6, "A . | 3 a.txt | b.txt ."},
      {DeepTree, 7, "R . . . | 7 A . . | 5 7 A1 . | 5 5 3 A1a | 5 3 A2 . | 3 B . ."},
      // Without lines no connector; without the root its children take column 0.
      {DocsTree, 3, "Docs . . | . A . | . . a.txt | . b.txt ."},
  };
  for (const auto& c : cases) {
    auto list = ListOf(c.tree());
    list->SetStyle(c.style);
    list->FillCells();
    EXPECT_EQ(Grid(*list), c.grid) << c.style;
  }
  // The cells of names overlap the empty ones to their right and name their icons.
  auto list = ListOf(DocsTree());
  EXPECT_TRUE(list->GetObjectInfo()->GetCellInfo(1, 1)->GetOverlap());
  EXPECT_EQ(list->GetContent()->GetCell(1, 1)->GetTag(), reinterpret_cast<uintptr_t>(list->GetFolderIcon()));
  EXPECT_EQ(list->GetContent()->GetCell(2, 2)->GetTag(), reinterpret_cast<uintptr_t>(list->GetFileIcon()));
  list->SetStyle(5);
  list->FillCells();
  EXPECT_EQ(list->GetContent()->GetCell(2, 2)->GetTag(), 0u);
}

TEST(DrawFolderList, WidthsHeightsAndTheFrame) {
  auto list = ListOf(DocsTree(), CRect(0, 0, 100, 90));
  EXPECT_FALSE(list->CanRotate());
  int width = 0;
  const int widths[] = {48, 48, 4};
  for (int c = 0; c < 3; ++c) {
    list->GetColumnWidth(c, width);
    EXPECT_EQ(width, widths[c]);
  }
  // 90 units over 4 rows: 22 each, the frame loses the remainder.
  EXPECT_EQ(list->GetRect(), CRect(0, 0, 100, 88));
  // A frame narrower than the columns before the last: the last gets the tab size.
  list->SetTabSize(60);
  list->FillCells();
  list->GetColumnWidth(2, width);
  EXPECT_EQ(width, 60);
  // A frame too low for its rows: each row keeps the height of the smallest readable
  // name (1.5 mm and its line's leading), and the frame grows on its page, and can grow
  // again.
  {
    CurrentPage a4(CSize(2100, 2970));
    auto flat = ListOf(DocsTree(), CRect(0, 0, 300, 2));
    EXPECT_EQ(flat->GetRect().Height(), 4 * 18);
    EXPECT_EQ(flat->GetEntriesNotShown(), 0);
    flat->SetRect(CRect(0, 0, 300, 400));
    flat->FillCells();
    EXPECT_EQ(flat->GetRect().Height(), 400);
  }
  // Without a page known, the frame is all the room there is: one row, the others left out.
  auto unplaced = ListOf(DocsTree(), CRect(0, 0, 300, 2));
  EXPECT_EQ(Rows(*unplaced), 1);
  EXPECT_EQ(unplaced->GetEntriesNotShown(), 3);
  EXPECT_EQ(unplaced->GetRect().Height(), 18);
  // A root alone, hidden: no rows, the frame stays.
  auto lone = ListOf(Folder("R", {}), CRect(5, 5, 305, 205));
  lone->SetStyle(6);
  lone->FillCells();
  EXPECT_EQ(Rows(*lone), 0);
  EXPECT_EQ(lone->GetRect(), CRect(5, 5, 305, 205));
}

TEST(DrawFolderList, AFolderOfManyFilesKeepsItsNamesInTheirRows) {
  // 200 files in a page-high frame on an A4 page: a row is far lower than the list's
  // 6.7 mm font. The rows keep a readable height down to the page's bottom.
  CurrentPage a4(CSize(2100, 2970));
  std::vector<std::unique_ptr<CFolderObject>> files;
  for (int i = 0; i < 200; ++i) files.push_back(File("Ägyptenreise " + std::to_string(i) + ".jpg"));
  auto list = ListOf(Folder("Bilder", std::move(files)), CRect(0, 0, 1900, 2700));
  ASSERT_EQ(Rows(*list), 2970 / 18);
  EXPECT_EQ(list->GetEntriesNotShown(), 201 - 2970 / 18);
  kv::test::TableCanvas canvas(10, 10);
  int top = 0, previousHeight = -1;
  for (int r = 0; r < Rows(*list); ++r) {
    int height = 0;
    list->GetObjectInfo()->GetRowHeight(r, height);
    const int column = r == 0 ? 0 : 1;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(list->GetObjectInfo()->GetCellInfo(r, column)->GetLogFont()));
    CFont* old = canvas.dc.SelectObject(&font);
    const CSize box = canvas.dc.GetTextExtent(CellText(*list, r, column));
    canvas.dc.SelectObject(old);
    // The name's line stays within its row, and a readable size is kept.
    EXPECT_LE(box.cy, height) << "row " << r;
    EXPECT_GE(box.cy, 15) << "row " << r;
    if (previousHeight >= 0) EXPECT_EQ(height, previousHeight);
    previousHeight = height;
    top += height;
  }
  // The rows that do not fit the frame make it grow, as far as the page goes.
  EXPECT_EQ(list->GetRect().Height(), top);
  EXPECT_LE(list->GetRect().bottom, 2970);
}

// A folder of 200 sub-folders listed on a 12 cm CD cover: the list grows down to the
// cover's bottom and no further, its rows a readable height; the entries that find no
// row there are counted and left out at a whole row, and the printout holds every row it
// keeps inside the cover. With room again (a larger page), every entry comes back.
TEST(DrawFolderList, AListOfMoreFoldersThanThePageHoldsStopsAtThePageBottom) {
  std::vector<std::unique_ptr<CFolderObject>> folders;
  for (int i = 0; i < 200; ++i) folders.push_back(Folder("Ordner " + std::to_string(i), {}));
  auto tree = Folder("Sicherung", std::move(folders));
  const CRect frame(100, 300, 1100, 1100);
  std::unique_ptr<CDrawFolderList> list;
  {
    CurrentPage cover(CSize(1200, 1200));
    list = ListOf(tree->Clone(), frame);
  }
  const int kept = (1200 - 300) / 18;
  EXPECT_EQ(Rows(*list), kept);
  EXPECT_EQ(list->GetEntriesNotShown(), 201 - kept);
  EXPECT_EQ(list->GetRect(), CRect(100, 300, 1100, 300 + kept * 18));
  EXPECT_EQ(CellText(*list, kept - 1, 1), "Ordner " + std::to_string(kept - 2));

  // Printed at 100 dpi on the cover: the last row kept has its ink on the cover.
  kv::test::TableCanvas paper(473, 473, 100);
  const auto px = [](int units) { return int(units * 100 / 254.0 + 0.5); };
  const CRect target(px(list->GetRect().left), px(list->GetRect().top), px(list->GetRect().right),
                     px(list->GetRect().bottom));
  list->PrintContent(&paper.dc, &target, 0, 0, 1, 1, CRect(), 0);
  const int lastRowTop = px(300 + (kept - 1) * 18);
  EXPECT_GT(paper.Count(CRect(target.left, lastRowTop, target.right, target.bottom), 0xFFFFFF),
            0);  // the canvas holds the whole row
  EXPECT_LT(paper.Count(CRect(target.left, lastRowTop, target.right, target.bottom), 0xFFFFFF),
            target.Width() * (target.bottom - lastRowTop));

  // On a page with room for all, nothing is left out.
  {
    CurrentPage poster(CSize(4200, 5940));
    list->FillCells();
  }
  EXPECT_EQ(Rows(*list), 201);
  EXPECT_EQ(list->GetEntriesNotShown(), 0);
}

TEST(DrawFolderList, ANewListHasItsDefaultsAndOneEmptyRow) {
  ProgramResources resources;
  CDrawFolderList list(CRect(0, 0, 800, 300), 1, 1);
  EXPECT_EQ(list.Clone(), nullptr);
  ASSERT_TRUE(list.PrepareContent());
  ASSERT_NE(list.GetFolder(), nullptr);
  EXPECT_EQ(list.GetStyle(), 7);
  EXPECT_EQ(list.GetLevel(), 1);
  EXPECT_EQ(list.GetTabSize(), 48);
  EXPECT_EQ(list.GetFont().lfHeight, -67);
  EXPECT_STREQ(list.GetFont().lfFaceName, "Arial");
  EXPECT_EQ(list.GetColor(), CTableBackground::kNoColor);
  EXPECT_EQ(Rows(list), 1);
  EXPECT_EQ(CellText(list, 0, 0), "");
  ASSERT_NE(list.GetFolderIcon(), nullptr);
  EXPECT_TRUE(list.GetFolderIcon()->IsValid());
  EXPECT_EQ(list.GetFolderIcon()->GetWidth(), 48);
  EXPECT_TRUE(list.GetFileIcon()->IsValid());

  // An element without a tree gets one when prepared.
  XmlDocument doc;
  CDrawFolderList bare;
  bare.ReadXml(Parse(doc, "<object type=\"folderlist\"><position left=\"0\" top=\"0\" right=\"500\" "
                          "bottom=\"300\"/></object>"));
  EXPECT_EQ(bare.GetFolder(), nullptr);
  ASSERT_TRUE(bare.PrepareContent());
  EXPECT_EQ(Rows(bare), 1);
}

TEST(DrawFolderList, IconsDrawInASquareBeforeTheNameAndTurnWithTheList) {
  ProgramResources resources;
  // The font is higher than the 40-unit cell: the icon takes the 40 x 40 square at the
  // left, the name starts 45 units from the left edge.
  const auto draw = [](const std::string& name, kv::test::TableCanvas& canvas) {
    auto list = ListOf(Folder(name, {}), CRect(0, 0, 400, 40));
    LOGFONT font = list->GetFont();
    font.lfHeight = -100;
    list->SetFont(font);
    list->SetColor(0x000000);
    list->FillCells();
    list->DrawCell(&canvas.dc, false, CRect(0, 0, 400, 40), list->GetContent()->GetCell(0, 0),
                   list->GetObjectInfo()->GetCellInfo(0, 0), false);
  };
  kv::test::TableCanvas icon(400, 60), named(400, 60);
  draw("", icon);
  draw("WWW", named);
  EXPECT_GT(40 * 40 - icon.Count(CRect(0, 0, 40, 40), 0xFFFFFF), 200) << "no icon in the square";
  EXPECT_EQ(icon.Count(CRect(40, 0, 400, 60), 0xFFFFFF), 360 * 60) << "the icon reaches past its square";
  EXPECT_EQ(icon.Count(CRect(0, 40, 40, 60), 0xFFFFFF), 40 * 20) << "the icon reaches below its square";
  int text = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 400; ++x)
      if (icon.At(x, y) != named.At(x, y)) {
        EXPECT_GE(x, 45) << "the name starts left of 45 at " << x << "," << y;
        ++text;
        if (x < 45) return;
      }
  EXPECT_GT(text, 0) << "the name is not drawn";

  auto list = ListOf(Folder("R", {}), CRect(0, 0, 400, 40));
  EXPECT_EQ(list->GetRotatedFolderIcon(), nullptr);
  list->SetTrackAngle(900);
  list->CommitTrackAngle();
  EXPECT_EQ(list->GetAngle(), 900);
  ASSERT_NE(list->GetRotatedFolderIcon(), nullptr);
  EXPECT_TRUE(list->GetRotatedFolderIcon()->IsValid());
  EXPECT_EQ(list->GetContent()->GetCell(0, 0)->GetTag(), reinterpret_cast<uintptr_t>(list->GetRotatedFolderIcon()));
}

TEST(DrawFolderList, AtAQuarterTurnThePageShowsTheIconTurned) {
  ProgramResources resources;
  // One nameless entry in a 40 x 40 cell: the icon fills the cell, and a quarter turn
  // about the centre keeps the cell where it is.
  const auto draw = [](int angle, kv::test::TableCanvas& canvas) {
    auto list = ListOf(Folder("", {}), CRect(0, 0, 40, 40));
    LOGFONT font = list->GetFont();
    font.lfHeight = -100;
    list->SetFont(font);
    list->SetTrackAngle(angle);
    list->CommitTrackAngle();
    list->DrawContent(&canvas.dc, false, list->GetRect(), CRect(0, 0, 40, 40), false);
  };
  kv::test::TableCanvas plain(40, 40), turned(40, 40);
  draw(0, plain);
  draw(900, turned);
  ASSERT_GT(40 * 40 - plain.Count(CRect(0, 0, 40, 40), 0xFFFFFF), 200) << "no icon drawn";
  // A tenth-degree angle turns counter-clockwise: the plain icon's top row becomes the
  // turned one's left column, its right end at the top.
  int same = 0, counter = 0, clockwise = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const COLORREF pixel = turned.At(x, y);
      same += pixel == plain.At(x, y);
      counter += pixel == plain.At(39 - y, x);
      clockwise += pixel == plain.At(y, 39 - x);
    }
  EXPECT_GT(counter, 40 * 40 * 9 / 10) << "same " << same << ", clockwise " << clockwise;
  EXPECT_LT(same, counter - 100) << "the icon is drawn unturned";
  EXPECT_LT(clockwise, counter - 100) << "the icon is turned the wrong way";
}

TEST(DrawFolderList, StoredFormsAndClonesGiveEveryMemberBack) {
  ProgramResources resources;
  auto list = ListOf(DeepTree());
  list->SetLevel(4);
  list->SetStyle(5);
  list->SetTabSize(61);
  list->SetEffect(0x91);
  list->SetColor(0x00123456);
  LOGFONT font = list->GetFont();
  font.lfHeight = -42;
  font.lfWeight = 700;
  font.lfItalic = 1;
  kv::SetLogFontFaceName(font, "Times New Roman");
  list->SetFont(font);
  UndoRedo::folderlist::PutBackgroundColor(*list, 0x00E0E0E0);
  list->FillCells();
  const auto same = [](const CDrawFolderList& a, const CDrawFolderList& b) {
    EXPECT_EQ(a.GetLevel(), b.GetLevel());
    EXPECT_EQ(a.GetStyle(), b.GetStyle());
    EXPECT_EQ(a.GetTabSize(), b.GetTabSize());
    EXPECT_EQ(a.GetEffect(), b.GetEffect());
    EXPECT_EQ(a.GetColor(), b.GetColor());
    EXPECT_TRUE(IsSameLogFont(a.GetFont(), b.GetFont()));
    EXPECT_EQ(a.GetCellBackground()->GetColor(), b.GetCellBackground()->GetColor());
    ASSERT_NE(b.GetFolder(), nullptr);
    EXPECT_EQ(Describe(*a.GetFolder()), Describe(*b.GetFolder()));
    EXPECT_EQ(Grid(a), Grid(b));
    ASSERT_NE(b.GetFolderIcon(), nullptr);
    EXPECT_TRUE(b.GetFolderIcon()->IsValid());
  };
  auto clone = list->Clone();
  auto* copy = dynamic_cast<CDrawFolderList*>(clone.get());
  ASSERT_NE(copy, nullptr);
  same(*list, *copy);
  EXPECT_NE(copy->GetFolder(), list->GetFolder());

  Doc doc;
  const std::string xml = doc.Text(list->WriteXml(doc.doc));
  for (const char* part : {"type=\"folderlist\" level=\"4\" tab_size=\"61\" style=\"5\" effect=\"145\" color=\"1193046\"",
                           "<background type=\"0\" color=\"14737632\"/>", "lfFaceName=\"Times New Roman\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  kv::test::TempDir dir;
  kv::test::WriteFile(dir.Path() / "list.xml", xml);
  if (kv::test::HaveCommand("xmllint")) {
    int status = -1;
    kv::test::RunCommand("xmllint --noout '" + (dir.Path() / "list.xml").string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
  CDrawFolderList fromXml;
  fromXml.ReadXml(GetChildItem(GetChildren(GetRootElement(doc.doc)), 0));
  same(*list, fromXml);

  CDrawFolderList fromArchive;
  ASSERT_TRUE(kv::test::LoadArchive(fromArchive, kv::test::ArchiveBytes(*list)));
  same(*list, fromArchive);
}

TEST(DrawFolderList, ACopyFillsItsCellsFromItsOwnMembers) {
  auto source = ListOf(DocsTree());
  UndoRedo::folderlist::PutBackgroundColor(*source, 0x0000FF00);
  source->FillCells();
  auto target = ListOf(Folder("X", Kids(File("y"))));
  target->CopyFrom(source.get());
  source.reset();
  // No cell of the copy refers to the deleted object's background or icons.
  for (int r = 0; r < Rows(*target); ++r)
    for (int c = 0; c < Columns(*target); ++c) {
      const CTableCellContent* cell = target->GetContent()->GetCell(r, c);
      EXPECT_EQ(cell->GetBackground(), target->GetCellBackground());
      const uintptr_t tag = cell->GetTag();
      EXPECT_TRUE(tag == 0 || tag == reinterpret_cast<uintptr_t>(target->GetFolderIcon()) ||
                  tag == reinterpret_cast<uintptr_t>(target->GetFileIcon()));
    }
  EXPECT_EQ(Grid(*target), "X . | 3 y");
}

TEST(DrawFolderList, EachCommandUndoesAndRedoesExactly) {
  auto list = ListOf(DocsTree());
  const std::string before = Grid(*list);
  UndoRedo::CFolderCommand tree(list.get(), DeepTree());
  ASSERT_TRUE(tree.Do());
  EXPECT_EQ(Describe(*list->GetFolder()), "R/(A/(A1/(A1a/),A2/),B/)");
  EXPECT_EQ(Rows(*list), 6);
  ASSERT_TRUE(tree.Undo());
  EXPECT_EQ(Grid(*list), before);
  ASSERT_TRUE(tree.Do());
  EXPECT_EQ(Rows(*list), 6);

  LOGFONT font = list->GetFont();
  font.lfHeight = -42;
  const LOGFONT oldFont = list->GetFont();
  const auto check = [&](UndoRedo::CCommand& command, const std::function<bool()>& isNew,
                         const std::function<bool()>& isOld, const char* name) {
    ASSERT_TRUE(command.Do()) << name;
    EXPECT_TRUE(isNew()) << name;
    ASSERT_TRUE(command.Undo()) << name;
    EXPECT_TRUE(isOld()) << name;
    ASSERT_TRUE(command.Do()) << name;
    EXPECT_TRUE(isNew()) << name;
  };
  UndoRedo::CFolderStyleCommand style(list.get(), 6);
  check(style, [&] { return list->GetStyle() == 6 && Rows(*list) == 5; },
        [&] { return list->GetStyle() == 7 && Rows(*list) == 6; }, "style");
  UndoRedo::CFolderLevelCommand level(list.get(), 9);
  check(level, [&] { return list->GetLevel() == 9; }, [&] { return list->GetLevel() == 1; }, "level");
  UndoRedo::CFolderTabSizeCommand tab(list.get(), 70);
  int width = 0;
  check(tab, [&] { return list->GetColumnWidth(0, width) && width == 70; },
        [&] { return list->GetColumnWidth(0, width) && width == 48; }, "tab size");
  UndoRedo::CFolderFontCommand fontCommand(list.get(), font);
  check(fontCommand, [&] { return list->GetFont().lfHeight == -42; },
        [&] { return IsSameLogFont(list->GetFont(), oldFont); }, "font");
  UndoRedo::CFolderEffectCommand effect(list.get(), 3);
  check(effect, [&] { return list->GetEffect() == 3; }, [&] { return list->GetEffect() == 0; }, "effect");
  UndoRedo::CFolderColorCommand color(list.get(), 0x0000FF);
  check(color, [&] { return list->GetColor() == 0x0000FFu; },
        [&] { return list->GetColor() == CTableBackground::kNoColor; }, "colour");
  UndoRedo::CFolderBackgroundCommand background(list.get(), 0x00FFFF);
  check(background, [&] { return list->GetCellBackground()->GetColor() == 0x00FFFFu; },
        [&] { return list->GetCellBackground()->GetColor() == CTableBackground::kNoColor; }, "background");

  // Without refresh the cells wait for the next fill.
  UndoRedo::CFolderColorCommand quiet(list.get(), 0x00AA00);
  quiet.SetRefreshTarget(false);
  ASSERT_TRUE(quiet.Do());
  EXPECT_EQ(list->GetObjectInfo()->GetCellInfo(0, 0)->GetFillColor(), 0x0000FFu);
  list->FillCells();
  EXPECT_EQ(list->GetObjectInfo()->GetCellInfo(0, 0)->GetFillColor(), 0x00AA00u);
}

}  // namespace folderlisttest
