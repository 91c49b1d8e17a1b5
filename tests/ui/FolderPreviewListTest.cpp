// The thumbnail list: its grid, browsing a folder with the background thumbnail run,
// collecting single files and dragging pictures out to the parent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/FolderPreviewListCtrl.h"

namespace {

using namespace kv::uitest;
namespace fs = std::filesystem;

// A parent that takes drops right of screen x 300.
class DropParent : public kv::test::RecordingParent {
 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    // The base class runs first so that the question is recorded as well; the drag test reads it
    // back through Only(). Its result is replaced only for WM_PREVIEW_CANDROP.
    const LRESULT r = RecordingParent::WindowProc(message, w, l);
    // The x position is a signed 16-bit value packed in the low word. Without the cast a point
    // left of the primary screen, say -5, would read as 65531 and count as right of 300.
    if (message == WM_PREVIEW_CANDROP) return int16_t(LOWORD(w)) > 300 ? 1 : 0;
    return r;
  }
};

class FolderPreviewListTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Has to come before the first Picture() call, which writes its files through `host_`.
    host_.LoadPlugins(kv::test::BinDir());
    MakeParent(parent_, CRect(0, 0, 600, 500));
    root_ = kv::test::SandboxRoot() / "previewlist";
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, CRect(0, 0, 500, 400), &parent_, 40));
    for (const char* extension : {".bmp", ".gif", ".jpg", ".png"}) list_.AddExtension(extension);
  }
  void TearDown() override {
    list_.DestroyWindow();
    fs::remove_all(root_);
    UiFixture::TearDown();
  }
  // Writes a real 40 x 30 picture and returns its full path, making the folder if needed. The
  // check inside is an EXPECT because gtest's ASSERT macros work only in functions returning void.
  std::string Picture(const fs::path& folder, const std::string& name, COLORREF color = RGB(0, 128, 0)) {
    fs::create_directories(folder);
    auto pic = CPictureInfo::CreateFilled(CSize(40, 30), color, 24);
    const std::string path = (folder / name).string();
    EXPECT_EQ(host_.SaveFile(pic.get(), path, 24, 0), 1) << path;
    return path;
  }
  // Writes plain text whatever the extension says, which gives tests a file that looks like a
  // picture by name only.
  static void Touch(const fs::path& path, const std::string& content = "kein Bild") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
  }
  void WaitForThumbnails() {
    // A timeout here fails the test but leaves only this helper; the calling test runs on. The
    // Pump afterwards handles messages still queued when the run reported its end.
    ASSERT_TRUE(WaitFor([&] { return !list_.IsThumbnailRunActive(); }));
    Pump();
  }
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> files;
    list_.GetAllFiles(files);
    return files;
  }
  int ImageOf(int index) const {
    LVITEM item{LVIF_IMAGE, index, 0, 0, 0, nullptr, 0, 0, 0, 0};
    list_.GetItem(&item);
    return item.iImage;
  }

  CExtMgr host_;
  DropParent parent_;
  CFolderPreviewListCtrl list_;
  fs::path root_;
};

TEST_F(FolderPreviewListTest, GridPlacesItemsInCentredColumnsAndNeverFewerThanOne) {
  // The expected points fit a pitch of 116 and a margin of 20. At width 500, (500 - 20) / 116
  // gives 4 columns; 500 - 20 - 464 leaves 16 px, and half of that moves the first column to x 28.
  // Item 9 is then column 1, row 2: 28 + 116 = 144 and 20 + 2 * 116 = 252.
  struct Case {
    int width;
    int index;
    CPoint at;
  } cases[] = {
      {500, 0, {28, 20}},   {500, 3, {376, 20}},  {500, 4, {28, 136}}, {500, 9, {144, 252}},
      {136, 1, {20, 136}},  // exactly one column
      {100, 0, {20, 20}},   {100, 2, {20, 252}},  // narrower than a column: still one
      {0, 1, {20, 136}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list_.GridPosition(c.index, c.width), c.at) << c.width << " px, item " << c.index;
}

TEST_F(FolderPreviewListTest, BrowsingShowsTheGridAndDropsUnreadablePictures) {
  const fs::path folder = root_ / "Urlaub";
  const std::string a = Picture(folder, "a.jpg");
  const std::string b = Picture(folder, "b.png");
  Touch(folder / "c.jpg");  // not a picture at all
  const std::string d = Picture(folder, "d.bmp");
  const std::string upper = Picture(folder, "E.JPG");
  Picture(folder, ".versteckt.jpg");
  Picture(folder / "Unterordner", "f.jpg");
  Touch(folder / "notiz.txt");
  // The whole name equals an extension without its dot, so a filter that compared only the last
  // letters would wrongly take it.
  Touch(folder / "jpg");
  Touch(folder / "g.jpeg");

  ASSERT_TRUE(list_.SetFolder(folder.string().c_str()));
  EXPECT_EQ(list_.GetMode(), CFolderPreviewListCtrl::Mode::Folder);
  // The grid is there at once, before any thumbnail.
  const std::vector<std::string> listed = AllFiles();
  // The first listing goes by name only: "c.jpg" is in although it holds text, while the hidden
  // file, the subfolder, ".txt" and the unregistered ".jpeg" stay out. "E.JPG" matches regardless
  // of case but sorts first, as capitals precede small letters in byte order.
  EXPECT_EQ(listed, (std::vector<std::string>{upper, a, b, (folder / "c.jpg").string(), d}));
  WaitForThumbnails();

  EXPECT_EQ(AllFiles(), (std::vector<std::string>{upper, a, b, d}));
  ASSERT_EQ(list_.GetItemCount(), 4);
  ASSERT_NE(list_.GetImageList(LVSIL_NORMAL), nullptr);
  // One image per remaining file: the dropped "c.jpg" must leave no picture behind.
  EXPECT_EQ(list_.GetImageList(LVSIL_NORMAL)->GetImageCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(ImageOf(i), 0) << i;
    POINT at{};
    ASSERT_TRUE(list_.GetItemPosition(i, &at));
    // Dropping "c.jpg" moves "d.bmp" from slot 4 at (28, 136) to slot 3 at (376, 20), so positions
    // have to be set anew and not just the item removed.
    EXPECT_EQ(CPoint(at), list_.GridPosition(i, 500)) << "item " << i << " after the grid closed up";
  }
  // The thumbnail is the picture on the magenta box.
  IMAGEINFO info{};
  EXPECT_TRUE(list_.GetImageList(LVSIL_NORMAL)->GetImageInfo(0, &info));

  list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  std::vector<std::string> selected;
  list_.GetSelectedFiles(selected);
  EXPECT_EQ(selected, std::vector<std::string>{b});
}

TEST_F(FolderPreviewListTest, AFolderWithoutPicturesStartsNoRunAndBadFoldersFail) {
  Touch(root_ / "leer" / "liesmich.txt");
  // An empty result is still a success; only a folder that cannot be opened returns false. With
  // nothing to load, the run must not be reported as active, or a caller waiting for its end would
  // hang.
  ASSERT_TRUE(list_.SetFolder((root_ / "leer").string().c_str()));
  EXPECT_FALSE(list_.IsThumbnailRunActive());
  EXPECT_EQ(list_.GetItemCount(), 0);
  EXPECT_EQ(list_.GetMode(), CFolderPreviewListCtrl::Mode::Folder);

  EXPECT_FALSE(list_.SetFolder((root_ / "gibtsnicht").string().c_str()));
  EXPECT_EQ(list_.GetItemCount(), 0);
  EXPECT_TRUE(list_.SetFolder(nullptr));
}

TEST_F(FolderPreviewListTest, AnotherFolderMidRunStopsTheWorkerAndRefills) {
  std::vector<std::string> second;
  // Forty pictures give the first run enough work to be still going when the next SetFolder
  // arrives.
  for (int i = 0; i < 40; ++i) Picture(root_ / "viele", "bild" + std::to_string(100 + i) + ".png");
  for (int i = 0; i < 3; ++i) second.push_back(Picture(root_ / "wenige", "foto" + std::to_string(i) + ".jpg"));

  ASSERT_TRUE(list_.SetFolder((root_ / "viele").string().c_str()));
  EXPECT_TRUE(list_.IsThumbnailRunActive());
  ASSERT_TRUE(list_.SetFolder((root_ / "wenige").string().c_str()));
  WaitForThumbnails();
  // Thumbnails of the first run that were still on their way are dropped.
  EXPECT_EQ(AllFiles(), second);
  EXPECT_EQ(list_.GetImageList(LVSIL_NORMAL)->GetImageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_GE(ImageOf(i), 0);

  // A run stopped early still tells its end.
  ASSERT_TRUE(list_.SetFolder((root_ / "viele").string().c_str()));
  CFolderPreviewListCtrl::StopThumbnailWorker();
  WaitForThumbnails();

  // Closing while a run works ends it.
  ASSERT_TRUE(list_.SetFolder((root_ / "viele").string().c_str()));
  // TearDown calls DestroyWindow once more after this, so a second call on a closed list has to be
  // harmless.
  list_.DestroyWindow();
  EXPECT_FALSE(list_.IsThumbnailRunActive());
  Pump();
}

TEST_F(FolderPreviewListTest, CollectingAddsAndRemovesSingleFiles) {
  const std::string a = Picture(root_, "a.png");
  const std::string b = Picture(root_, "b.bmp");
  Touch(root_ / "kaputt.png");
  ASSERT_TRUE(list_.AddFile(a.c_str(), TRUE));
  // TRUE refuses a file that is already in the list and FALSE lets it in again, which is why `a`
  // is expected twice below.
  EXPECT_FALSE(list_.AddFile(a.c_str(), TRUE));
  EXPECT_TRUE(list_.AddFile(a.c_str(), FALSE));
  // Unlike browsing, which lists first and drops later, adding a single file reports an unreadable
  // picture at once through the return value.
  EXPECT_FALSE(list_.AddFile((root_ / "kaputt.png").string().c_str(), FALSE));
  EXPECT_FALSE(list_.AddFile((root_ / "fehlt.png").string().c_str(), FALSE));
  ASSERT_TRUE(list_.AddFile(b.c_str(), TRUE));
  EXPECT_EQ(list_.GetMode(), CFolderPreviewListCtrl::Mode::Files);
  EXPECT_EQ(AllFiles(), (std::vector<std::string>{a, a, b}));

  // Takes out one entry, not every match: {a, a, b} becomes {a, b}.
  ASSERT_TRUE(list_.RemoveFile(a.c_str()));
  EXPECT_FALSE(list_.RemoveFile((root_ / "fehlt.png").string().c_str()));
  EXPECT_EQ(AllFiles(), (std::vector<std::string>{a, b}));
  POINT at{};
  ASSERT_TRUE(list_.GetItemPosition(1, &at));
  // `b` has moved up from slot 2 to slot 1, which at width 500 means from x 260 to x 144.
  EXPECT_EQ(CPoint(at), list_.GridPosition(1, 500));

  // Browsing again empties the collection.
  ASSERT_TRUE(list_.SetFolder(nullptr));
  EXPECT_TRUE(AllFiles().empty());
}

TEST_F(FolderPreviewListTest, DraggingAsksTheParentAndDropsWithScreenPositions) {
  const std::string a = Picture(root_, "a.png");
  ASSERT_TRUE(list_.AddFile(a.c_str(), TRUE));
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Item 0 sits at (28, 20), so the press lands at (76, 68), well inside the item and not on the
  // empty background.
  const CPoint start = ToScreen(&list_, list_.GridPosition(0, 500) + CPoint(48, 48));
  MouseDown(start);
  // The drag begins only with a move while the button is held; 30 px is meant to be clearly more
  // than a click's jitter.
  MouseMove(start + CPoint(30, 0), kLeft);
  Pump();
  ASSERT_TRUE(list_.IsDragging());
  // Both points lie within the 500 px wide list; the names refer to the parent's limit at screen x
  // 300. They fall on either side of it only while the list's left edge is near screen x 0: moved
  // 60 px right, "inside" would be 310 and accepted too.
  const CPoint inside = ToScreen(&list_, CPoint(250, 200));
  const CPoint outside = ToScreen(&list_, CPoint(350, 200));
  MouseMove(inside, kLeft);
  MouseMove(outside, kLeft);
  MouseUp(outside);
  Pump();
  EXPECT_FALSE(list_.IsDragging());
  const auto asked = parent_.Only(WM_PREVIEW_CANDROP);
  // A lower bound, since further questions during the drag do no harm. What counts is that the
  // last one was asked for the release point.
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(CPoint(int16_t(LOWORD(asked.back().wParam)), int16_t(HIWORD(asked.back().wParam))), outside);
  const auto dropped = parent_.Only(WM_PREVIEW_DROP);
  ASSERT_EQ(dropped.size(), 1u);
  // The drop message names its source by pointer, which lets a parent with several lists tell them
  // apart.
  EXPECT_EQ(dropped[0].lParam, LPARAM(&list_));
  EXPECT_EQ(CPoint(int16_t(LOWORD(dropped[0].wParam)), int16_t(HIWORD(dropped[0].wParam))), outside);
}

}  // namespace
