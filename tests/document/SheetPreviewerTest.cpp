// The sheet previewer: bitmap sizes and the packed 24-bit layout, rendering with and
// without a side, cutting to the category's shape, the picture with mask, encoding
// through the plug-in host and drawing into other contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "DocumentTestSupport.h"
#include "ProductTestSupport.h"
#include "SideDrawTestSupport.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "platform/MessageBox.h"
#include "tests/support/TestPaths.h"

using namespace kv::test;

namespace {

// A project of one sheet of paper 2100 x 1480 with a blue rectangle over the top-left
// quarter of its first side on red.
struct PreviewFixture {
  // Declaration order matters here: the project is built from the category and the side pointer is
  // fetched from the project, so neither may move above what it reads.
  TestCategory category{1, false};
  CXmlProject project{&category};
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);

  PreviewFixture() {
    // The rectangle ends at half of 2100 and half of 1480. In a bitmap of 210 x 148 blue therefore
    // covers x below 105 and y below 74, and red shows everywhere else.
    side->SetBackgroundColor(kRed);
    side->AddObject(Shape(CDrawRect::Rectangle, CRect(0, 0, 1050, 740), kBlue), false);
  }
};

// The point counts from the top-left corner of the image, although the rows are stored bottom-up.
COLORREF Pixel(const CPictureInfo& picture, int x, int y) { return picture.GetPixel(CPoint(x, y)); }

}  // namespace

TEST(SheetPreviewer, SizesStridesAndThe24BitHeader) {
  struct Case {
    CSize size;
    int stride;
  };
  // An A4 side 250 pixels wide, as the project file sizes it: 2970 * 250 / 2100 + 0.5.
  const int a4Height = int(2970.0 * 250 / 2100 + 0.5);
  // 2970 * 250 / 2100 is 353.57; adding 0.5 gives 354.07, which the cast cuts to 354.
  EXPECT_EQ(a4Height, 354);
  // A row takes three bytes a pixel, rounded up to a multiple of four: 250 * 3 = 750 becomes 752,
  // 101 * 3 = 303 becomes 304, and a single pixel still takes 4.
  for (const Case& c : {Case{CSize(250, a4Height), 752}, Case{CSize(101, 7), 304}, Case{CSize(1, 1), 4}}) {
    CSheetPreviewer previewer(nullptr, c.size);
    EXPECT_EQ(previewer.GetSize(), c.size);
    EXPECT_EQ(previewer.GetColumns(), 1u);
    EXPECT_EQ(previewer.GetRows(), 1u);
    previewer.Render(kGreen, false, false, false, false, false, false, false, false);
    auto picture = previewer.GetPicture();
    ASSERT_NE(picture, nullptr);
    const BITMAPINFOHEADER* h = picture->GetInfoHeader();
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, c.size.cx);
    EXPECT_EQ(h->biHeight, c.size.cy);  // bottom-up
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, 24);
    EXPECT_EQ(h->biCompression, uint32_t(BI_RGB));
    EXPECT_EQ(h->biSizeImage, uint32_t(c.stride * c.size.cy));
    // The size counts the 40-byte header plus the padded rows. For 250 x 354 that is 40 + 752 *
    // 354 = 266248.
    EXPECT_EQ(picture->GetSize(), 40 + c.stride * c.size.cy);
    EXPECT_EQ(picture->GetBytesPerLine(), c.stride);
    // Without a side the whole bitmap is the background colour.
    for (const CPoint& p : {CPoint(0, 0), CPoint(c.size.cx - 1, c.size.cy - 1)})
      EXPECT_EQ(Pixel(*picture, p.x, p.y), kGreen);
  }

  // Sizes without pixels make an empty previewer that hands out nothing.
  for (const CSize& size : {CSize(0, 10), CSize(10, -1), CSize(70000, 70000)}) {
    // The last size has positive sides, but 70000 rows of 210000 bytes make 14.7 billion bytes,
    // more than the 32-bit size field of the header can hold. Render must cope with such a
    // previewer too.
    CSheetPreviewer previewer(nullptr, size);
    previewer.Render(kGreen, false, false, false, false, false, false, false, false);
    EXPECT_EQ(previewer.GetPicture(), nullptr);
    EXPECT_EQ(previewer.GetTransPicture(), nullptr);
  }
  // A default-constructed previewer has been given no size, so the picture and the tile come back
  // null and callers have to check for that.
  CSheetPreviewer byClass;
  EXPECT_EQ(byClass.GetPicture(), nullptr);
  EXPECT_EQ(byClass.GetTile(0, 0), nullptr);
}

TEST(SheetPreviewer, GridSplitGivesTheRemainderToTheLastParts) {
  struct Case {
    int length;
    unsigned count;
    std::vector<std::pair<int, int>> parts;  // start, length
  };
  // Each part gets length / count, and the remainder is handed out one unit at a time from the
  // end. 11 / 3 is 3 with 2 left over, so the last two parts grow to 4 and the starts are 0, 3 and
  // 7.
  for (const Case& c : {Case{10, 3, {{0, 3}, {3, 3}, {6, 4}}}, Case{11, 3, {{0, 3}, {3, 4}, {7, 4}}},
                        Case{9, 3, {{0, 3}, {3, 3}, {6, 3}}}, Case{354, 1, {{0, 354}}}}) {
    for (unsigned k = 0; k < c.count; ++k) {
      // Both start at -1, a value no part has, so a result that was not written fails the
      // comparison.
      int start = -1, length = -1;
      CSheetPreviewer::SplitGrid(c.length, c.count, k, start, length);
      EXPECT_EQ(std::make_pair(start, length), c.parts[k]) << c.length << " / " << c.count << " part " << k;
    }
  }
}

TEST(SheetPreviewer, RendersTheSideIntoBottomUpRows) {
  PreviewFixture f;
  // One pixel stands for ten paper units, so the two points probed below are paper (100, 100)
  // inside the rectangle and (1500, 1000) outside it.
  CSheetPreviewer previewer(nullptr, CSize(210, 148));
  previewer.SetSheet(f.side);
  EXPECT_EQ(previewer.GetSheet(), f.side);
  previewer.Render(kWhite, false, false, false, false, false, false, false, false);
  auto picture = previewer.GetPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(Pixel(*picture, 10, 10), kBlue);
  EXPECT_EQ(Pixel(*picture, 150, 100), kRed);
  // The top-left quarter is blue: in the stored rows that is the end of the block.
  const int stride = picture->GetBytesPerLine();
  // The stride is 210 * 3 = 630 rounded up to 632, so the top line of the image starts at byte 632
  // * 147 = 92904.
  const uint8_t* lastRow = picture->GetBits() + size_t(stride) * 147;
  EXPECT_EQ(lastRow[0], 0xFF);  // blue, green, red
  EXPECT_EQ(lastRow[1], 0x00);
  EXPECT_EQ(lastRow[2], 0x00);
  const uint8_t* firstRow = picture->GetBits();
  // The first stored row is the bottom of the side, which is red: the blue byte is 0 and the third
  // byte is full.
  EXPECT_EQ(firstRow[0], 0x00);
  EXPECT_EQ(firstRow[2], 0xFF);
  // Rendering initialised the sheet of paper in the project.
  EXPECT_FALSE(f.project.NeedsInitialize(f.project.GetPage(0)));

  // Bound to nothing again: only the background.
  previewer.SetSheet(nullptr);
  previewer.Render(kGreen, false, false, false, false, false, false, false, false);
  picture = previewer.GetPicture();
  EXPECT_EQ(Pixel(*picture, 10, 10), kGreen);

  // Cut-to-shape without a category shape changes nothing.
  previewer.SetSheet(f.side);
  previewer.Render(kWhite, false, false, false, false, false, false, false, false);
  auto uncut = previewer.GetPicture();
  // Set after Render and without rendering again, because the cut is applied when a picture is
  // asked for.
  previewer.SetCutToShape(true);
  auto cut = previewer.GetPicture();
  EXPECT_TRUE(cut->IsEqual(*uncut));
  auto trans = previewer.GetTransPicture();
  ASSERT_NE(trans, nullptr);
  ASSERT_TRUE(trans->IsValid());
  EXPECT_TRUE(trans->m_pImage->IsEqual(*uncut));
  EXPECT_EQ(trans->m_pMask->GetBitCount(), 8);
  EXPECT_EQ(trans->m_pMask->GetWidth(), 210);
  EXPECT_EQ(trans->m_pMask->GetHeight(), 148);
  auto mask = trans->m_pMask->ConvertTo24Bit();
  ASSERT_NE(mask, nullptr);
  // With no shape the whole side counts as content, so the mask is white at opposite corners as
  // well as near the middle.
  for (const CPoint& p : {CPoint(0, 0), CPoint(209, 147), CPoint(100, 70)}) EXPECT_EQ(Pixel(*mask, p.x, p.y), kWhite);
}

TEST(SheetPreviewer, FlagsReachTheSidesDrawing) {
  PreviewFixture f;
  std::vector<std::string> log;
  LoggingServices services(&log);
  f.side->AddObject(std::make_unique<CLoggedObj>("user", kv::SideObjectKind::UserData, CRect(0, 0, 100, 100), &log),
                    false);
  f.side->AddObject(std::make_unique<CLoggedObj>("guide", kv::SideObjectKind::Other, CRect(0, 0, 100, 100), &log),
                    false);
  // Index 0 is the fixture's blue rectangle and 1 the user object, which makes the guide number 2.
  f.side->GetObjectAt(2)->SetGuide(true);
  CSheetPreviewer previewer(nullptr, CSize(100, 100));
  previewer.SetSheet(f.side);
  // The first and the sixth flag after the colour are set together, and neither logged object is
  // drawn. The log is not cleared afterwards, so the entries checked next come from the second
  // render alone.
  previewer.Render(kWhite, true, false, false, false, false, true, false, false);
  EXPECT_TRUE(log.empty());
  previewer.Render(kWhite, false, false, false, false, false, false, false, false);
  EXPECT_EQ(log, (std::vector<std::string>{"user", "guide"}));

  // Stretched: the side fills the square bitmap; kept in proportion it leaves white below.
  previewer.Render(kWhite, false, false, false, false, false, false, false, true);
  // The last flag stretches. Without it the paper keeps its proportion and ends at 1480 * 100 /
  // 2100, about row 70, so row 99 keeps the colour passed to Render.
  EXPECT_EQ(Pixel(*previewer.GetPicture(), 99, 99), kRed);
  previewer.Render(kWhite, false, false, false, false, false, false, false, false);
  EXPECT_EQ(Pixel(*previewer.GetPicture(), 99, 99), kWhite);
}

// Installs a small category type with a shape file in the test's data folders and builds a project
// on it. A failed assertion in SetUp keeps the test body from running with null pointers.
class SheetPreviewerShape : public ::testing::Test {
 protected:
  void SetUp() override {
    // The archive names the data folder and the category file inside it. Both have to be on disk
    // before CPrjType reads the archive further down.
    WriteTypeArchive(folders_.Installed() / "Types" / "karten.zip",
                     "<?xml version=\"1.0\"?>\n<Type id=\"1\" name=\"Karten\" tpl_ext=\"kdt\" prj_ext=\"kdp\" "
                     "data_path=\"\\Karten\" blanko_dat_file=\"\\Category.dat\"/>\n");
    const fs::path folder = folders_.Installed() / "Karten";
    fs::create_directories(folder);
    // The left half of the product shows content (white), the right half is outside.
    fs::copy_file(kv::test::SourceDir() / "tests/fixtures/half_shape.wmf", folder / "half_shape.wmf");
    // At 2000 x 1000 the product is twice as wide as high, and the shape path is given relative to
    // the category's folder.
    WriteFile(folder / "Category.dat",
              CategoryFile("<category id=\"1\" name=\"Halb\" size_x=\"2000\" size_y=\"1000\" "
                           "ShapeFilePath=\"\\half_shape.wmf\"/>"));
    type_ = std::make_unique<CPrjType>((folders_.Installed() / "Types" / "karten.zip").string());
    category_ = type_->FindCategoryById(1);
    ASSERT_NE(category_, nullptr);
    ASSERT_TRUE(category_->HasShape());
    // The category text above contains no unit, so one is added by hand before the project is
    // built on the category.
    CKVCategory::CUnit unit;
    unit.SetId(1);
    category_->AddUnit(unit);
    project_ = std::make_unique<CXmlProject>(category_);
    side_ = project_->GetPage(0)->GetSheet(0);
    side_->SetBackgroundColor(kBlue);
  }

  // Members are destroyed in reverse order, so the project goes before the type its category was
  // found in, and the folders go last.
  DataFolders folders_;
  std::unique_ptr<CPrjType> type_;
  CKVCategory* category_ = nullptr;
  std::unique_ptr<CXmlProject> project_;
  CXmlSheet* side_ = nullptr;
};

TEST_F(SheetPreviewerShape, PicturesAreCutToTheCategorysShape) {
  // The bitmap has the product's 2:1 proportion, ten units to a pixel, so the edge of the shape
  // falls at x = 100.
  CSheetPreviewer previewer(nullptr, CSize(200, 100));
  previewer.SetSheet(side_);
  previewer.Render(kRed, false, false, false, false, false, false, false, false);
  auto uncut = previewer.GetPicture();
  // The right half is blue before the cut. This shows that white at x = 180 later comes from the
  // shape and not from a side that was never painted there.
  EXPECT_EQ(Pixel(*uncut, 150, 50), kBlue);

  previewer.SetCutToShape(true);
  auto cut = previewer.GetPicture();
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetBitCount(), 24);
  EXPECT_EQ(Pixel(*cut, 20, 50), kBlue);    // content
  // Cut areas turn white, not the red that was passed to Render as background.
  EXPECT_EQ(Pixel(*cut, 180, 50), kWhite);  // outside the product

  // The picture with mask ignores cut-to-shape and always cuts: the mask is white where
  // the content shows.
  previewer.SetCutToShape(false);
  auto trans = previewer.GetTransPicture();
  ASSERT_NE(trans, nullptr);
  ASSERT_TRUE(trans->IsValid());
  EXPECT_EQ(Pixel(*trans->m_pImage, 20, 50), kBlue);
  EXPECT_EQ(Pixel(*trans->m_pImage, 180, 50), kWhite);
  EXPECT_EQ(Pixel(*trans->m_pMask, 20, 50), kWhite);
  EXPECT_EQ(Pixel(*trans->m_pMask, 180, 50), 0u);
  EXPECT_EQ(trans->m_pMask->GetWidth(), 200);
  EXPECT_EQ(trans->m_pMask->GetHeight(), 100);
}

TEST(SheetPreviewer, EncodesThroughThePluginHostAndReportsFailure) {
  PreviewFixture f;
  CSheetPreviewer previewer(nullptr, CSize(64, 45));
  previewer.SetSheet(f.side);
  previewer.Render(kWhite, false, false, false, false, false, false, false, false);
  // The recorder has to exist before the first failing save, since it collects the message boxes
  // that the checks read.
  kv::MessageRecorder messages;

  {
    kv::GlobalMemory data;
    unsigned long size = 0;
    // No CExtMgr exists yet, so there is nothing to encode with. The save returns false and shows
    // one message that names the format in capitals.
    EXPECT_FALSE(previewer.SaveToMemory("jpg", data, size, 40));  // no plug-in host
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "Fehler beim Schreiben der JPG-Datei!");
  }

  // The host is not handed to the previewer; from here on its existence alone lets SaveToMemory
  // find the plug-ins.
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  if (!host.CanOpenExtension("jpg")) GTEST_SKIP() << "the picture plug-ins are not built";
  messages.Clear();
  kv::GlobalMemory data;
  unsigned long size = 0;
  ASSERT_TRUE(previewer.SaveToMemory("jpg", data, size, 40));
  EXPECT_TRUE(messages.Messages().empty());
  // Checked first, and fatally, so that the two bytes read next are known to exist.
  ASSERT_GT(size, 4u);
  EXPECT_EQ(data.Data()[0], 0xFF);  // JPEG start of image
  EXPECT_EQ(data.Data()[1], 0xD8);
  std::unique_ptr<CPictureInfo> mask;
  auto decoded = host.LoadFromMemory(&data, size, "jpg", mask);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->GetWidth(), 64);
  EXPECT_EQ(decoded->GetHeight(), 45);
  // JPEG is lossy, so the colour is tested against limits instead of for equality. Point (8, 8)
  // lies well inside the blue quarter, which is about 32 x 22 pixels here.
  const COLORREF topLeft = decoded->GetPixel(CPoint(8, 8));
  EXPECT_GT(GetBValue(topLeft), 200);
  EXPECT_LT(GetRValue(topLeft), 60);

  // A host that lacks the format fails like no host at all: false and one message, counted from
  // the Clear above.
  EXPECT_FALSE(previewer.SaveToMemory("nosuchformat", data, size, 40));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST(SheetPreviewer, BlitsAndStretchesPartsIntoOtherContexts) {
  PreviewFixture f;
  CSheetPreviewer previewer(nullptr, CSize(210, 148));
  previewer.Render(kGreen, false, false, false, false, false, false, false, false);

  // Without a side a part is not drawn; a whole blit is.
  Canvas canvas(300, 200);
  previewer.StretchDrawPart(canvas.Dc(), CRect(0, 0, 100, 100), CRect(0, 0, 50, 50), SRCCOPY);
  EXPECT_EQ(canvas.At(10, 10), kWhite);
  previewer.SetSheet(f.side);
  previewer.Render(kWhite, false, false, false, false, false, false, false, false);

  // The shifted origin must add to the target point: (5, 6) + (20, 10) puts the bitmap's corner at
  // (25, 16). Draw has to leave the origin as it found it.
  canvas.Dc()->SetViewportOrg(5, 6);
  previewer.Draw(canvas.Dc(), CPoint(20, 10));
  EXPECT_EQ(canvas.Dc()->GetViewportOrg(), CPoint(5, 6));
  canvas.Dc()->SetViewportOrg(0, 0);
  EXPECT_EQ(canvas.At(24, 15), kWhite);
  EXPECT_EQ(canvas.At(26, 17), kBlue);
  EXPECT_EQ(canvas.At(25 + 200, 16 + 140), kRed);
  // The bitmap is 210 wide, so it ends before x = 235 and this point at 236 is still untouched
  // canvas.
  EXPECT_EQ(canvas.At(25 + 211, 16 + 140), kWhite);

  // The part around the rectangle's corner (100..110, 69..79), stretched to 100 x 100.
  Canvas part(200, 200);
  // Ten source pixels become a hundred, so target (60, 60) reads source 100 + 10 / 10 = 101 and 69
  // + 1 = 70. The blue corner at (105, 74) lands at (100, 100), between the two points probed.
  previewer.StretchDrawPart(part.Dc(), CRect(50, 50, 150, 150), CRect(100, 69, 110, 79), SRCCOPY);
  EXPECT_EQ(part.At(60, 60), kBlue);    // source (101, 70)
  EXPECT_EQ(part.At(140, 140), kRed);   // source (109, 78)
  EXPECT_EQ(part.At(45, 45), kWhite);
  EXPECT_EQ(part.At(155, 155), kWhite);
}

TEST(SheetPreviewer, ListDeletesItsPreviewers) {
  CSheetPreviewerList list;
  list.push_back(std::make_unique<CSheetPreviewer>(nullptr, CSize(10, 10)));
  list.push_back(std::make_unique<CSheetPreviewer>(nullptr, CSize(20, 10)));
  list.RemoveAndDeleteAll();
  EXPECT_TRUE(list.empty());
  // The class must also be registered under its name, so that it can be looked up at run time.
  EXPECT_NE(CRuntimeClass::FromName("CSheetPreviewer"), nullptr);
}
