// The slide show of album pictures over the whole screen: the picture fitted and centred,
// stepping with the arrow keys without wrapping, a single picture without counter, and a
// picture that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "albums/ImageItems.h"
#include "albums/KVAlbum.h"
#include "foundation/ExtMgr.h"
#include "media/DiaShowViewer.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class PhotoAlbum : public CKVAlbum {
 public:
  CKVObj* CreateObj() const override { return new CPictureKVObj; }
};

QRgb PhotoColour(int k) { return QColor::fromHsv(k * 60 % 360, 255, 220).rgb(); }
constexpr QRgb kBlue = qRgb(33, 97, 189);

class DiaShowViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    plugins_.LoadPlugins(kv::test::BinDir());
    album_.SetTypeFolder(dir_.Path());
    album_.SetFileName("\\album0.zip");
    album_.SetTitle("Urlaub");
    ASSERT_TRUE(album_.CreateXml());
    album_.SerializeProperties(false);
    ASSERT_TRUE(album_.SaveIndex());
  }
  void TearDown() override {
    if (viewer_ && viewer_->GetSafeHwnd()) viewer_->DestroyWindow();
    kv::uitest::Pump();
  }
  // A photo file of `size` in colour k, as an item titled "Bild k"; in the album unless
  // `alone`.
  CPictureKVObj* AddPhoto(int k, QSize size = QSize(40, 30), bool alone = false) {
    const fs::path file = dir_.Path() / ("foto" + std::to_string(k) + ".png");
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(PhotoColour(k));
    EXPECT_TRUE(photo.save(QString::fromStdString(file.string())));
    auto* item = new CPictureKVObj;
    item->SetUrl(file.string());
    item->SetTitle("Bild " + std::to_string(k));
    if (alone) {
      single_.reset(item);
    } else {
      EXPECT_TRUE(album_.AddObj(item));
    }
    return item;
  }
  void Key(UINT vk) {
    viewer_->SendMessage(WM_KEYDOWN, vk, 0);
    kv::uitest::Pump();
  }
  QRgb ColourAt(const kv::uitest::Picture& picture, CPoint p) const {
    const COLORREF c = picture.At(p.x, p.y);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
  }

  // Whether anything but the blue background shows in `area`.
  bool HasText(const kv::uitest::Picture& picture, const CRect& area) const {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (ColourAt(picture, CPoint(x, y)) != kBlue) return true;
    return false;
  }

  kv::test::TempDir dir_;
  CExtMgr plugins_;
  PhotoAlbum album_;
  std::unique_ptr<CPictureKVObj> single_;
  CDiaShowViewer* viewer_ = nullptr;
};

TEST_F(DiaShowViewerTest, APictureIsCentredOnBlueAndNeverEnlarged) {
  CPictureKVObj* photo = AddPhoto(1, QSize(40, 30), true);
  viewer_ = CDiaShowViewer::Open(nullptr, nullptr, photo);
  ASSERT_NE(viewer_, nullptr);
  kv::uitest::Pump();
  CRect window;
  viewer_->GetWindowRect(&window);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(window, CRect(0, 0, width, height));
  // The picture area runs from 10 pixels below the top to the 30-pixel band of the path.
  EXPECT_EQ(viewer_->GetPictureArea(), CRect(0, 10, width, height - 30));
  EXPECT_EQ(viewer_->GetPathArea(), CRect(0, height - 30, width, height));
  ASSERT_TRUE(photo->IsDataLoaded());

  // Small pictures keep their size; large ones are reduced by the tighter side.
  const int areaHeight = height - 40;
  struct Case {
    int w, h;
    CRect expected;
  };
  const double wide = std::min(double(width) / 4000, double(areaHeight) / 3000);
  const int wideW = int(4000 * wide), wideH = int(3000 * wide);
  const Case cases[] = {
      {400, 300, CRect(CPoint((width - 400) / 2, 10 + (areaHeight - 300) / 2), CSize(400, 300))},
      {4000, 3000, CRect(CPoint((width - wideW) / 2, 10 + (areaHeight - wideH) / 2), CSize(wideW, wideH))},
      {width, areaHeight, CRect(0, 10, width, height - 30)},
      {0, 300, CRect()},
  };
  for (const Case& c : cases) EXPECT_EQ(viewer_->PictureRect(c.w, c.h), c.expected) << c.w << " x " << c.h;

  const kv::uitest::Picture shown = kv::uitest::Grab(viewer_);
  ASSERT_TRUE(shown.Valid());
  const CRect at = viewer_->PictureRect(40, 30);
  EXPECT_EQ(ColourAt(shown, at.CenterPoint()), PhotoColour(1));
  EXPECT_EQ(ColourAt(shown, CPoint(at.left - 2, at.top + 5)), kBlue);
  EXPECT_EQ(ColourAt(shown, CPoint(5, 5)), kBlue);
  kv::uitest::SavePng(shown, kv::uitest::ArtefactFolder() / "DiaShowViewer.png");

  // The title and the path show; without an album no counter, and the arrows change nothing.
  EXPECT_TRUE(HasText(shown, viewer_->GetTitleArea()));
  EXPECT_TRUE(HasText(shown, viewer_->GetPathArea()));
  EXPECT_FALSE(HasText(shown, viewer_->GetCounterArea()));
  for (UINT vk : {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN}) {
    Key(vk);
    EXPECT_EQ(viewer_->GetCurrentItem(), photo);
    EXPECT_EQ(viewer_->GetPosition(), 0);
  }
}

TEST_F(DiaShowViewerTest, TheArrowKeysStepThroughTheAlbumWithoutWrappingAndEscapeCloses) {
  std::vector<CPictureKVObj*> photos;
  for (int k = 1; k <= 5; ++k) photos.push_back(AddPhoto(k));
  // Without an item the album's first one shows.
  viewer_ = CDiaShowViewer::Open(nullptr, &album_, nullptr);
  ASSERT_NE(viewer_, nullptr);
  kv::uitest::Pump();
  EXPECT_EQ(viewer_->GetCurrentItem(), photos[0]);
  EXPECT_EQ(viewer_->GetPosition(), 1);
  struct Step {
    UINT key;
    int position;
  };
  const Step steps[] = {{VK_LEFT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 3}, {VK_DOWN, 5}, {VK_RIGHT, 5},
                        {VK_LEFT, 4}, {VK_UP, 1},    {VK_LEFT, 1}};
  for (const Step& step : steps) {
    Key(step.key);
    EXPECT_EQ(viewer_->GetPosition(), step.position) << step.key;
    EXPECT_EQ(viewer_->GetCurrentItem(), photos[size_t(step.position - 1)]) << step.key;
    // The new picture is loaded and on the screen at once.
    EXPECT_TRUE(photos[size_t(step.position - 1)]->IsDataLoaded());
    const kv::uitest::Picture shown = kv::uitest::Grab(viewer_);
    EXPECT_EQ(ColourAt(shown, viewer_->PictureRect(40, 30).CenterPoint()), PhotoColour(step.position)) << step.key;
  }

  // Opened on an item, the counter starts at its place; Escape closes and the window goes.
  viewer_->DestroyWindow();
  viewer_ = CDiaShowViewer::Open(nullptr, &album_, photos[3]);
  ASSERT_NE(viewer_, nullptr);
  EXPECT_EQ(viewer_->GetPosition(), 4);
  const HWND window = viewer_->GetSafeHwnd();
  Key(VK_ESCAPE);
  EXPECT_EQ(CWnd::FromHandle(window), nullptr);
  viewer_ = nullptr;
}

TEST_F(DiaShowViewerTest, APictureThatCannotBeReadSaysSoAndAClickCloses) {
  AddPhoto(1);
  CPictureKVObj* missing = AddPhoto(2);
  fs::remove(missing->GetFilePath());
  viewer_ = CDiaShowViewer::Open(nullptr, &album_, missing);
  ASSERT_NE(viewer_, nullptr);
  kv::uitest::Pump();
  EXPECT_FALSE(missing->IsDataLoaded());
  EXPECT_EQ(viewer_->GetPosition(), 2);
  // The message in the middle, title, path and counter in their places, blue elsewhere.
  const kv::uitest::Picture shown = kv::uitest::Grab(viewer_);
  CRect client;
  viewer_->GetClientRect(&client);
  const int middle = client.CenterPoint().y;
  EXPECT_TRUE(HasText(shown, CRect(client.left, middle - 8, client.right, middle + 8)));
  EXPECT_FALSE(HasText(shown, CRect(client.left, client.top, client.right, middle - 12)));
  EXPECT_TRUE(HasText(shown, viewer_->GetTitleArea()));
  EXPECT_TRUE(HasText(shown, viewer_->GetPathArea()));
  EXPECT_TRUE(HasText(shown, viewer_->GetCounterArea()));
  const HWND window = viewer_->GetSafeHwnd();
  viewer_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  kv::uitest::Pump();
  EXPECT_EQ(CWnd::FromHandle(window), nullptr);
  viewer_ = nullptr;
}

}  // namespace
