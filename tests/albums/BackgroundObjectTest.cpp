// The background object over real background items: sharing through the project's
// registry, the edited picture and its parking, drawing, and the side's background,
// design-paper and frame references read and written through the albums.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/KVObjMgr.h"
#include "document/SideResources.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawBackground.h"
#include "platform/Settings.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {
using kv::test::MemoryCanvas;
using kv::test::TempDir;
using kv::test::XmlScratch;
namespace fs = std::filesystem;

std::unique_ptr<CPictureInfo> Filled(int width, int height, COLORREF color) {
  return kv::test::FilledPicture(width, height, color);
}

// A 24-bit picture of two colours split at the middle column, so tiling shows.
std::unique_ptr<CPictureInfo> Halves(int width, int height, COLORREF left, COLORREF right) {
  return kv::test::PaintedPicture(width, height, [&](int x, int) { return x < width / 2 ? left : right; });
}

// The picture is handed over directly and no url is set, so a test that frees this item's data and
// needs it back must first give it the url of a real file, as the parking test does.
std::unique_ptr<CBackgroundKVObj> LoadedBackground(std::unique_ptr<CPictureInfo> picture, bool tile) {
  auto item = std::make_unique<CBackgroundKVObj>();
  item->SetPersistent(false);
  item->SetImage(std::move(picture));
  item->SetTiled(tile);
  return item;
}

// An object manager over a scratch data folder with the picture plug-ins, so that
// references in side elements become real items.
class SideItemsTest : public kv::test::AlbumObjectFixture {
 protected:
  SideItemsTest() : AlbumObjectFixture({"Picture", "Background", "DPBackground", "QFFrame", "Frame"}) {}

  std::string WriteBmp(const std::string& name, const CPictureInfo& picture) {
    return kv::test::WriteBmpFile(dir_ / name, picture);
  }

  static CXmlSheet* Side(CXmlProject& project, int index) { return project.GetSheet(index); }

  static void ReadSide(CXmlSheet& side, const std::string& text) { side.ReadXml(XmlScratch::Parse(text)); }

  // The attributes go verbatim into the background element, and extra lands between it and the
  // empty object list. The colour 255 differs from the wall picture's RGB(0, 128, 0), which is
  // 32768, so a drawn pixel tells tiles from plain colour.
  static std::string PageText(const std::string& backgroundAttributes, const std::string& extra = "") {
    return "<page><background color=\"255\" " + backgroundAttributes + "/>" + extra + "<objects/></page>";
  }
};

TEST_F(SideItemsTest, TwoSidesOfOneItemShareItAndDetachingOneGivesItAPrivateCopy) {
  const std::string wall = WriteBmp("wand.bmp", *Filled(8, 8, RGB(0, 128, 0)));
  auto project = Project(2);
  // Each side parses the same text for itself, so at first each background holds an item of its
  // own for the one file.
  for (int i = 0; i < 2; ++i)
    ReadSide(*Side(*project, i), PageText("path=\"" + wall + "\" relpath=\"false\" tile=\"true\""));
  auto* first = dynamic_cast<CDrawBackground*>(Side(*project, 0)->GetBackground());
  auto* second = dynamic_cast<CDrawBackground*>(Side(*project, 1)->GetBackground());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // This load only probes whether a plug-in can read the bitmap. The data is freed again at once,
  // so that the preparation below starts from an unloaded item.
  if (!first->GetItem()->LoadData()) GTEST_SKIP() << "no picture plug-in built";
  first->GetItem()->FreeData();
  EXPECT_NE(first->GetItem(), second->GetItem());

  // Preparing is what brings the sharing about: before it the two item pointers differ, after it
  // both backgrounds are registered and point to one loaded item.
  ASSERT_TRUE(Side(*project, 0)->PrepareContent(nullptr));
  ASSERT_TRUE(Side(*project, 1)->PrepareContent(nullptr));
  EXPECT_TRUE(first->IsRegistered());
  EXPECT_TRUE(second->IsRegistered());
  EXPECT_EQ(first->GetItem(), second->GetItem());
  EXPECT_TRUE(first->GetItem()->IsDataLoaded());

  // The side draws its background's tiles instead of its colour.
  auto* side = Side(*project, 0);
  MemoryCanvas canvas(40, 40);
  SheetDrawOptions options;
  options.dc = &canvas.dc;
  options.clip = CRect(0, 0, 40, 40);
  side->Draw(options);
  // The picture has one colour throughout, so this pixel is green wherever the 8 x 8 tiles begin.
  EXPECT_EQ(canvas.Pixel(20, 20), RGB(0, 128, 0));

  // The returned pointer owns the background from here on, and first stays usable only as long as
  // detached lives. Leaving the side must take nothing from the other one: second keeps its
  // registration and its loaded data, while first gets a separate item with the same url.
  std::unique_ptr<CDrawObj> detached = side->DetachBackground();
  ASSERT_EQ(detached.get(), first);
  EXPECT_FALSE(first->IsRegistered());
  EXPECT_NE(first->GetItem(), second->GetItem());
  EXPECT_TRUE(second->IsRegistered());
  EXPECT_TRUE(second->GetItem()->IsDataLoaded());
  EXPECT_EQ(first->GetItem()->GetItemUrl(), second->GetItem()->GetItemUrl());

  // Swapping the other side out gives it a private copy too, without data.
  EXPECT_TRUE(Side(*project, 1)->SwapOutData());
  EXPECT_FALSE(second->IsRegistered());
  EXPECT_FALSE(second->GetItem()->IsDataLoaded());
  // Preparing again after the swap registers the item once more, so parking is a state a side can
  // return from and not an end.
  ASSERT_TRUE(Side(*project, 1)->PrepareContent(nullptr));
  EXPECT_TRUE(second->IsRegistered());
}

TEST_F(SideItemsTest, BackgroundDesignPaperAndFrameReferencesRoundTrip) {
  const std::string wall = WriteBmp("wand.bmp", *Filled(4, 4, RGB(0, 0, 255)));
  const std::string paper = WriteBmp("papier.bmp", *Filled(4, 4, RGB(255, 255, 0)));
  struct Case {
    const char* what;
    std::string text;
    bool designPaper;
  };
  const std::vector<Case> cases = {
      {"tiled background", PageText("path=\"" + wall + "\" relpath=\"false\" tile=\"true\""), false},
      {"stretched background with frame",
       PageText("path=\"" + wall + "\" relpath=\"false\" tile=\"false\"",
                "<qfframe path=\"\\rahmen\\gold.bmp\" relpath=\"true\"/>"),
       false},
      {"design paper",
       "<page><background color=\"16777215\"/><dpbackground path=\"" + paper +
           "\" relpath=\"false\" tile=\"false\" format=\"A4 quer\"/><objects/></page>",
       true},
      // A file that is gone still keeps its reference.
      {"missing file", PageText("path=\"\\hinter\\fehlt.bmp\" relpath=\"true\" tile=\"true\""), false},
  };
  for (const Case& c : cases) {
    auto project = Project(1);
    CXmlSheet* side = Side(*project, 0);
    ReadSide(*side, c.text);
    ASSERT_TRUE(side->HasBackground()) << c.what;
    EXPECT_EQ(side->HasDesignPaperBackground(), c.designPaper) << c.what;
    // The written text is compared with a second writing and not with the case's own text, because
    // the input is typed by hand and need not have the writer's form. What must hold is that
    // writing, reading and writing again changes nothing.
    XmlScratch scratch;
    const std::string written = scratch.Text(side->WriteXml(scratch.doc));

    auto again = Project(1);
    Side(*again, 0)->ReadXml(XmlScratch::ParseElement(written));
    XmlScratch second;
    EXPECT_EQ(second.Text(Side(*again, 0)->WriteXml(second.doc)), written) << c.what;

    EXPECT_TRUE(WellFormed(written)) << c.what;
    // The equality above would also hold if both writings dropped the same thing. These searches
    // make sure that the format, the missing file's name and the frame really are in the text.
    if (c.designPaper) EXPECT_NE(written.find("format=\"A4 quer\""), std::string::npos);
    if (std::string(c.what) == "missing file") EXPECT_NE(written.find("fehlt.bmp"), std::string::npos);
    if (c.text.find("qfframe") != std::string::npos) {
      EXPECT_TRUE(side->HasFrame());
      EXPECT_NE(written.find("gold.bmp"), std::string::npos);
    }
  }
}

TEST_F(SideItemsTest, EditedPictureIsDrawnInPlaceOfTheItemAndComesBackAfterParking) {
  // The item comes from a file, so that it can be read again after parking.
  auto item = LoadedBackground(Filled(4, 4, RGB(255, 0, 0)), false);
  // The url has to be set before the item is moved into the background. The file is written from
  // the item's own picture, so reading it again gives the same red.
  item->SetUrl(WriteBmp("rot.bmp", *item->GetImage()));
  CDrawBackground background(std::move(item));
  const CRect page(0, 0, 20, 20);
  // Draws on a fresh canvas each time, with the whole page as the area to draw. The 4 x 4 picture
  // is stretched over 20 x 20 and has one colour, so the middle pixel stands for all of it.
  auto pixel = [&](CDrawBackground& object) {
    MemoryCanvas canvas(20, 20);
    EXPECT_TRUE(object.DrawImage(&canvas.dc, page, page));
    return canvas.Pixel(10, 10);
  };
  EXPECT_EQ(pixel(background), RGB(255, 0, 0));
  background.SetImage(Filled(4, 4, RGB(0, 0, 255)));
  EXPECT_EQ(pixel(background), RGB(0, 0, 255));
  // The clone shows red while the original shows blue: it takes over the item but not the edited
  // picture, which also proves that SetImage left the item's own picture alone.
  std::unique_ptr<CDrawObj> clone = background.Clone();
  EXPECT_EQ(pixel(static_cast<CDrawBackground&>(*clone)), RGB(255, 0, 0));

  // Setting no item must not leave the background without one, since the lines below use GetItem()
  // without a check.
  background.SetItem(nullptr);
  ASSERT_NE(background.GetItem(), nullptr);

  const uint64_t size = background.GetDataSize();
  EXPECT_EQ(size, uint64_t(background.GetImage()->GetSize()) + background.GetItem()->GetDataSize());
  // Parking empties both parts in different ways: the edited picture exists in no file and is kept
  // behind the swap handle, while the item just drops its data and relies on its url.
  ASSERT_TRUE(background.SwapOutData());
  EXPECT_EQ(background.GetImage(), nullptr);
  EXPECT_NE(background.GetSwapHandle(), 0u);
  EXPECT_FALSE(background.GetItem()->IsDataLoaded());
  // Preparing has to bring back both the item from its file and the edited picture from the swap.
  // The handle then returns to 0, and the size equals the one taken before parking, so neither
  // part was lost or counted twice.
  if (!background.PrepareContent()) GTEST_SKIP() << "no picture plug-in built";
  EXPECT_EQ(background.GetSwapHandle(), 0u);
  ASSERT_NE(background.GetImage(), nullptr);
  EXPECT_EQ(pixel(background), RGB(0, 0, 255));
  EXPECT_EQ(background.GetDataSize(), size);

  // Keywords are found in the item's url, and only when titles are searched.
  background.GetItem()->FreeData();
  static_cast<CBackgroundKVObj*>(background.GetItem())->SetUrl("\\Hintergrund\\Sommerwiese.bmp");
  // The keyword matches inside the longer word "Sommerwiese". The second flag decides here: with
  // it off the same keyword finds nothing, though the first flag is on.
  EXPECT_TRUE(background.ContainsAnyKeyword({"wiese"}, false, true, true));
  EXPECT_FALSE(background.ContainsAnyKeyword({"wiese"}, true, false, true));
  EXPECT_FALSE(background.ContainsAnyKeyword({"strand"}, true, true, true));
}

TEST_F(SideItemsTest, TiledBackgroundOfTwoAdjacentRectanglesEqualsOneDrawingOfTheirUnion) {
  // With a width of 7 the split is at 7 / 2 = 3, so columns 0 to 2 of a tile are red and 3 to 6
  // blue. Column 4 is therefore blue, and column 7 is red again as the start of the second tile.
  CDrawBackground background(LoadedBackground(Halves(7, 5, RGB(255, 0, 0), RGB(0, 0, 255)), true));
  const CRect page(0, 0, 60, 30);
  MemoryCanvas whole(60, 30);
  ASSERT_TRUE(background.DrawImage(&whole.dc, page, CRect(0, 0, 60, 30)));
  MemoryCanvas parts(60, 30);
  // The cut at 23 falls inside a tile, as 23 = 3 * 7 + 2. The right part must begin with the
  // tile's column 2, so tiles have to be counted from the page's corner; counting from the drawn
  // rectangle would shift the pattern there.
  ASSERT_TRUE(background.DrawImage(&parts.dc, page, CRect(0, 0, 23, 30)));
  ASSERT_TRUE(background.DrawImage(&parts.dc, page, CRect(23, 0, 60, 30)));
  EXPECT_EQ(whole.Pixels(), parts.Pixels());
  EXPECT_EQ(whole.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(whole.Pixel(4, 0), RGB(0, 0, 255));
  EXPECT_EQ(whole.Pixel(7, 0), RGB(255, 0, 0));
}

}  // namespace
