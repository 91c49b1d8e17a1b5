/*
 * Checks how a layout loads its template project, side and thumbnail, what its archive form keeps,
 * and how the manager turns template albums into layout albums. The fixture installs a replacement
 * template reader that counts its calls, builds two-page projects in memory and draws small
 * previews, so those tests need no template files. The reader is set outside the layouts, so it
 * must be in place before a layout loads and be removed afterwards. The last test runs without it
 * and reads a staged template from disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "albums/KVObjMgr.h"
#include "albums/LayoutAlbum.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "platform/Settings.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A template of `pages` pages of one side each, as the project files would read it.
std::unique_ptr<CXmlProject> Template(CKVCategory& category, int pages) {
  // A new project may already have pages, so the loop fills up to the wanted count instead of
  // adding that many.
  auto project = category.CreateProject();
  while (project->GetPageCount() < pages) {
    auto page = project->CreatePage();
    page->AddSheet(page->CreateSheet());
    page->SetCurrentSheet(0);
    // The page is complete, with one side set as current, before its ownership moves to the
    // project.
    project->AddPage(std::move(page));
  }
  return project;
}

class LayoutAlbumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first function stands in for reading a project, the second for reading a stored preview.
    // The first captures this, so it may not outlive the fixture.
    kv::albums::SetLayoutTemplateReader({
        [this](const std::string& path) -> std::unique_ptr<CXmlProject> {
          ++reads_;
          lastPath_ = path;
          // A path containing "kaputt" plays the unreadable template and gives no project.
          return path.find("kaputt") == std::string::npos ? Template(category_, 2) : nullptr;
        },
        [](const std::string&, int page, int) -> CPictureInfo* {
          auto* preview = new CPictureInfo;
          // EXPECT is used because a failing ASSERT returns without a value, which a function
          // returning a pointer cannot do. The width carries the page index, so page 4 gives 12
          // pixels and a test can tell which page was asked for.
          EXPECT_TRUE(preview->CreateEllipse(8 + page, 8, 0xFFFFFF, 0));
          return preview;
        },
    });
  }
  // An empty reader takes the place of the lambdas before the fixture they point to is destroyed.
  void TearDown() override { kv::albums::SetLayoutTemplateReader({}); }
  CKVCategory category_{"Karten"};
  int reads_ = 0;
  std::string lastPath_;
};

TEST_F(LayoutAlbumTest, ProjectIsLoadedOnceAndClonesHoldTheirOwn) {
  CKVLayout layout;
  EXPECT_TRUE(layout.IsRelativePath());
  layout.SetTemplateName("/vorlagen/geburtstag.kvt");
  layout.SetCategory(&category_);
  layout.SetPageIndex(1);
  EXPECT_FALSE(layout.IsDataLoaded());
  EXPECT_EQ(layout.GetLayoutSheet(), nullptr);

  // A clone without project loads its own on first use.
  std::unique_ptr<CKVObj> unloaded(layout.Clone());
  EXPECT_FALSE(unloaded->IsDataLoaded());

  ASSERT_TRUE(layout.LoadData());
  ASSERT_TRUE(layout.LoadData());
  // The second LoadData succeeds from the project already held, without another read.
  EXPECT_EQ(reads_, 1);
  EXPECT_EQ(lastPath_, "/vorlagen/geburtstag.kvt");
  ASSERT_NE(layout.GetLayoutSheet(), nullptr);
  // The layout's side is the first sheet of the page chosen by its page index, here page 1.
  EXPECT_EQ(layout.GetLayoutSheet(), layout.GetProject()->GetPage(1)->GetSheet(0));

  std::unique_ptr<CKVObj> clone(layout.Clone());
  auto* copy = dynamic_cast<CKVLayout*>(clone.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->IsDataLoaded());
  // A clone of a loaded layout arrives loaded, but with a separate project.
  EXPECT_NE(copy->GetProject(), layout.GetProject());
  EXPECT_EQ(copy->GetTemplateName(), layout.GetTemplateName());
  EXPECT_EQ(copy->GetCategory(), &category_);
  EXPECT_EQ(copy->GetPageIndex(), 1);
  // Destroying the clone must leave the original's project and side usable, which would fail if
  // the two shared one.
  clone.reset();
  ASSERT_NE(layout.GetLayoutSheet(), nullptr);
  EXPECT_EQ(layout.GetProject()->GetPageCount(), 2);

  // A page the template lacks has no side.
  layout.SetPageIndex(5);
  EXPECT_EQ(layout.GetLayoutSheet(), nullptr);

  ASSERT_TRUE(unloaded->LoadData());
  // One read belongs to the layout and one to the unloaded clone, so cloning the loaded layout did
  // not go through the reader.
  EXPECT_EQ(reads_, 2);

  CKVLayout broken;
  broken.SetTemplateName("/vorlagen/kaputt.kvt");
  EXPECT_FALSE(broken.LoadData());
  CKVLayout unnamed;
  EXPECT_FALSE(unnamed.LoadData());
  // Success here does not mean a thumbnail exists; callers have to ask IsThumbnailLoaded.
  EXPECT_TRUE(unnamed.LoadThumbnail(nullptr));
  EXPECT_FALSE(unnamed.IsThumbnailLoaded());
}

TEST_F(LayoutAlbumTest, ArchiveKeepsUrlExtraTextAndTitleOnly) {
  CKVLayout layout;
  layout.SetUrl("\\karten\\gruss");
  layout.SetExtraText("zwei Seiten");
  layout.SetTitle("Gruß");
  layout.SetTemplateName("/vorlagen/gruss.kvt");
  layout.SetPageIndex(3);
  std::string bytes;
  {
    CArchive ar(&bytes);
    layout.Serialize(ar);
  }
  CKVLayout back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(back.GetUrl(), "\\karten\\gruss");
  EXPECT_EQ(back.GetExtraText(), "zwei Seiten");
  EXPECT_EQ(back.GetTitle(), "Gruß");
  // Template name and page index stay at their defaults, so a layout read from an archive must be
  // given both again before it can load its template.
  EXPECT_EQ(back.GetTemplateName(), "");
  EXPECT_EQ(back.GetPageIndex(), 0);
  EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST_F(LayoutAlbumTest, ManagerBuildsOneLayoutAlbumPerTemplateAlbum) {
  ASSERT_TRUE(category_.AddAlbumByName("Geburtstag", false));
  ASSERT_TRUE(category_.AddAlbumByName("Leer", false));
  kv::TemplateAlbum* birthday = category_.FindAlbumByName("Geburtstag");
  ASSERT_NE(birthday->AddOwnTemplate("/vorlagen/a.kvt"), nullptr);
  ASSERT_NE(birthday->AddOwnTemplate("/vorlagen/b.kvt"), nullptr);

  kv::test::TempDir dir;
  kv::SettingsStore settings(dir / "settings");
  CKVObjMgr mgr(&settings);
  std::list<CKVAlbum*> albums;
  // The 4 becomes the page index of every layout built. The albums are added to the list in
  // category order.
  mgr.BuildLayoutAlbums(&category_, 4, 0, albums);
  ASSERT_EQ(albums.size(), 2u);
  auto* layouts = dynamic_cast<CKVLayoutAlbum*>(albums.front());
  ASSERT_NE(layouts, nullptr);
  EXPECT_EQ(layouts->GetTitle(), "Geburtstag");
  // A template album without templates still yields a layout album, only an empty one.
  EXPECT_EQ(albums.back()->GetObjCount(), 0);
  ASSERT_EQ(layouts->GetObjCount(), 2);
  auto* first = dynamic_cast<CKVLayout*>(layouts->GetFirstObj());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTemplateName(), "/vorlagen/a.kvt");
  EXPECT_EQ(first->GetCategory(), &category_);
  EXPECT_EQ(first->GetPageIndex(), 4);

  // In memory, counted loaded as soon as it holds an item; thumbnails come from the items.
  EXPECT_TRUE(layouts->IsLoaded());
  EXPECT_FALSE(albums.back()->IsLoaded());
  EXPECT_TRUE(layouts->LoadObjects(nullptr, nullptr));
  int calls = 0;
  // The callback runs once per item and gets the pointer passed as second argument, here the
  // counter.
  layouts->LoadThumbnails([](void* count, std::string&) { ++*static_cast<int*>(count); }, &calls);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(first->IsThumbnailLoaded());
  // The replacement preview is 8 + 4 = 12 pixels wide for page 4.
  EXPECT_EQ(first->GetThumbnail()->GetWidth(), 12);
  // Neither building the albums nor loading thumbnails reads a template project.
  EXPECT_EQ(reads_, 0);
  // The list holds plain pointers, and the caller has to delete the albums.
  for (CKVAlbum* album : albums) delete album;
}

// Without a reader of its own a layout reads its template as the project files do: the
// shipped birthday card's front with its objects, and as thumbnail that side drawn, as
// the template stores no preview of it. A file that is no template gives neither.
TEST(LayoutTemplateFileTest, ALayoutReadsItsTemplateFileAndDrawsThePageWithoutAStoredPreview) {
  namespace fs = std::filesystem;
  kv::test::ShippedTypes shipped;
  const fs::path file = kv::test::BinDir() / "Drucksachen" / "karten" / "geburtstag" / "tpl0.kdt";
  if (!fs::exists(file)) GTEST_SKIP() << "the data are staged by the build target kv_data";
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  // The header names the category the template belongs to, which the layout is given before it
  // loads.
  ASSERT_TRUE(CXmlProject::ReadFileHeader(file.string(), type, category) && category);

  CKVLayout layout;
  layout.SetTemplateName(file.string());
  layout.SetCategory(category);
  layout.SetPageIndex(0);
  ASSERT_TRUE(layout.LoadData());
  CXmlSheet* side = layout.GetLayoutSheet();
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->GetObjectList().size(), 7u);

  ASSERT_TRUE(layout.LoadThumbnail(nullptr));
  ASSERT_TRUE(layout.IsThumbnailLoaded());
  const CPictureInfo* thumbnail = layout.GetThumbnail();
  // The card opened flat, 2970 x 2100: 120 pixels wide, its right half framed in red.
  ASSERT_EQ(thumbnail->GetWidth(), 120);
  // 120 * 2100 / 2970 is 84.8, cut to 84. The sign of the height is ignored.
  EXPECT_EQ(std::abs(thumbnail->GetHeight()), 84);
  int redRight = 0, redLeft = 0;
  for (int y = 0; y < 84; ++y)
    for (int x = 0; x < 120; ++x) {
      const COLORREF c = thumbnail->GetPixel(CPoint(x, y));
      // Counts clearly red pixels, with x below 60 as the left half.
      if (GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 110) ++(x < 60 ? redLeft : redRight);
    }
  // Each half has 60 * 84 = 5040 pixels, so about a tenth of the right one must be red, enough for
  // a frame without fixing its exact width.
  EXPECT_GT(redRight, 500);
  EXPECT_EQ(redLeft, 0);

  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "kaputt.kdt", "kein Archiv");
  CKVLayout broken;
  broken.SetTemplateName((dir / "kaputt.kdt").string());
  broken.SetCategory(category);
  EXPECT_FALSE(broken.LoadData());
  EXPECT_EQ(broken.GetLayoutSheet(), nullptr);
  // As with an unnamed layout, a failed template still returns true and leaves no thumbnail.
  EXPECT_TRUE(broken.LoadThumbnail(nullptr));
  EXPECT_FALSE(broken.IsThumbnailLoaded());
}

}  // namespace
