// The thumbnail items of the selection views.
#include <gtest/gtest.h>

#include "CatalogueTestSupport.h"
#include "document/SheetPreviewer.h"
#include "document/XmlPage.h"
#include "foundation/PictureInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTest.h"
#include "templates/catalogue/TemplateInfo.h"
#include "templates/selection/PreviewTpl.h"
#include "tests/support/TestPaths.h"

using kv::test::WriteFile;

namespace {

// All three channels must lie below the middle, so a pure blue such as RGB(0, 0, 255) doesn't
// count as dark.
bool IsDark(COLORREF c) { return GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128; }

class PreviewTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    // The attribute has to be set before MakeType builds the category. The contour path starts at
    // the type's folder, which is why the shape is copied to Karten.
    categoryAttributes_ = "ContourFilePath=\"\\half.wmf\"";
    fs::create_directories(folders_.Installed() / "Karten");
    fs::copy_file(kv::test::SourceDir() / "tests/fixtures/half_shape.wmf",
                  folders_.Installed() / "Karten" / "half.wmf");
    MakeType("<album name=\"Grüße\"/>");
    MakeTemplate("\\k\\tpl0", "Geburtstag");
    family_ = Album()->AddFamily("\\k\\tpl0", true);
    ASSERT_NE(family_, nullptr);
  }
  // Borrowed from the album that created it in SetUp; the fixture doesn't free it.
  CXmlTplFamily* family_ = nullptr;
};

TEST_F(PreviewTest, FamilyItemRendersA24BitPictureOfTheCategorySize) {
  CPreviewTpl item(family_, 1000);
  EXPECT_EQ(item.GetSize(), CSize(177, 250));
  EXPECT_FALSE(item.OwnsObject());
  item.CreatePreviewBitmap(RGB(255, 255, 255), 0, 0, false, nullptr);
  const CPictureInfo* picture = item.GetBitmap();
  ASSERT_NE(picture, nullptr);
  // A row of 177 pixels takes 177 * 3 = 531 bytes and is padded to the next multiple of four, 532.
  // With 250 rows and the 40 byte header the whole picture has 133040 bytes.
  EXPECT_EQ(picture->GetBytesPerLine(), 532);
  EXPECT_EQ(picture->GetSize(), 40 + 532 * 250);

  if (kv::test::HaveCommand("python3")) {
    kv::test::TempDir dir;
    // Header and pixels lie in one block starting at the info header, so a single write of
    // GetSize() bytes stores the complete picture.
    WriteFile(dir / "header.bin",
              std::string_view(reinterpret_cast<const char*>(picture->GetInfoHeader()), size_t(picture->GetSize())));
    int status = -1;
    const std::string out = kv::test::RunCommand(
        "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); "
        "print(struct.unpack('<IiiHHIIiiII', d[:40]), len(d))\" '" +
            (dir / "header.bin").string() + "'",
        &status);
    EXPECT_EQ(status, 0) << out;
    // The fields read are header size, width, height, planes, bits per pixel, compression and
    // image size, 532 * 250 = 133000. The positive height means the rows are stored bottom-up.
    EXPECT_NE(out.find("(40, 177, 250, 1, 24, 0, 133000, 0, 0, 0, 0) 133040"), std::string::npos) << out;
  }
}

TEST_F(PreviewTest, ContourIsMirroredOnTheBackSide) {
  CPreviewTpl item(family_, 1000);
  item.CreatePreviewBitmap(RGB(255, 255, 255), 0, 0, false, nullptr);
  // The next CreatePreviewBitmap replaces the item's picture, so the front must be copied before
  // the back is rendered.
  const auto front = item.GetBitmap()->Clone();
  item.CreatePreviewBitmap(RGB(255, 255, 255), 0, 1, false, nullptr);
  const CPictureInfo* back = item.GetBitmap();
  // The contour darkens one half of the sheet, on the back side the other one.
  const bool leftDark = IsDark(front->GetPixel(CPoint(8, 125)));
  // Columns 8 and 168 mirror each other in a picture 177 wide, as 176 - 8 = 168. Comparing with
  // leftDark keeps the test independent of which half the shape fills.
  EXPECT_NE(IsDark(front->GetPixel(CPoint(168, 125))), leftDark);
  EXPECT_NE(IsDark(back->GetPixel(CPoint(8, 125))), leftDark);
  EXPECT_EQ(IsDark(back->GetPixel(CPoint(168, 125))), leftDark);

  // A master that does not load leaves the background only.
  WriteFile(InstalledTemplate("\\k\\tpl0"), "kaputt");
  kv::MessageRecorder messages;
  // Blue instead of white makes sure that a picture left from the earlier calls can't pass for the
  // new one.
  item.CreatePreviewBitmap(RGB(0, 0, 255), 0, 0, false, nullptr);
  ASSERT_NE(item.GetBitmap(), nullptr);
  EXPECT_EQ(item.GetBitmap()->GetPixel(CPoint(8, 125)), RGB(0, 0, 255));
}

TEST_F(PreviewTest, SizesByObjectAndHover) {
  CTemplateInfo other;
  CPreviewObj plain(&other, 5);
  EXPECT_EQ(plain.GetSize(), CSize(238, 76));
  CPreviewTpl otherTpl(&other, 6);
  EXPECT_EQ(otherTpl.GetSize(), CSize(238, 76));
  otherTpl.CreatePreviewBitmap(RGB(1, 2, 3), 0, 0, false, nullptr);
  EXPECT_EQ(otherTpl.GetBitmap()->GetPixel(CPoint(0, 0)), RGB(1, 2, 3));
  CXmlPage page;
  EXPECT_EQ(CPreviewTpl(&page, 7).GetSize(), CSize(25, 25));
  EXPECT_EQ(CPreviewCategory(category_).GetSize(), CSize(177, 250));
  {
    // The released project passes to the item, which reports that it owns it; the family item in
    // the first test only borrows its object. The block ends the item's life together with its
    // project.
    CPreviewTpl owning(category_->CreateProject().release(), 8);
    EXPECT_TRUE(owning.OwnsObject());
    EXPECT_EQ(owning.GetSize(), CSize(177, 250));
  }

  // `entered` is the expected answer of UpdateHover, true just at the move from outside to inside,
  // while `hot` is the state after the step. All steps run on one item, so their order counts: (1,
  // 1) enters, (237, 75) is still inside and answers false, (10, 76) leaves, and (5, 5) enters
  // anew.
  struct Step {
    CPoint point;
    bool entered;
    bool hot;
  };
  for (const Step& step : {Step{{0, 10}, false, false}, Step{{238, 10}, false, false}, Step{{1, 1}, true, true},
                           Step{{237, 75}, false, true}, Step{{10, 76}, false, false}, Step{{5, 5}, true, true}}) {
    EXPECT_EQ(plain.UpdateHover(step.point), step.entered) << step.point.x << "," << step.point.y;
    EXPECT_EQ(plain.IsHot(), step.hot) << step.point.x << "," << step.point.y;
  }
}

// The first column of row `y` whose colour differs from `color`.
int FirstOther(const CPictureInfo& picture, int y, COLORREF color) {
  for (int x = 0; x < picture.GetWidth(); ++x)
    if (picture.GetPixel(CPoint(x, y)) != color) return x;
  // A row entirely in the given colour gives -1, which the caption test expects for each picture
  // row it samples.
  return -1;
}

TEST_F(PreviewTest, MasterCaptionSitsAboveThePictureAndCoversNoneOfIt) {
  for (const COLORREF preview : {RGB(150, 120, 60), RGB(255, 255, 255)}) {
    CPreviewWizTpl item(nullptr, 1);
    item.SetSize(CSize(200, 100));
    // The item is moved down by the caption's height and the canvas is taller by the same amount,
    // so the caption has exactly the gap above the item.
    item.SetPosition(0, CPreviewWizTpl::kMasterCaptionHeight);
    item.SetMaster(true);
    // White stands for an item without a picture; its area must then stay as white as the canvas.
    if (preview != RGB(255, 255, 255)) item.SetBitmap(kv::templates::MakeFilledPreview(item.GetSize(), preview));
    CSheetPreviewer canvas(nullptr, CSize(200, 100 + CPreviewWizTpl::kMasterCaptionHeight));
    canvas.Render(RGB(255, 255, 255), false, false, false, false, false, true, false, false);
    CDC* dc = canvas.GetTile(0, 0)->GetDC();
    item.Draw(dc);
    // Drawn after the item on purpose: a caption reaching into the picture would overwrite its
    // pixels and show up in the row check.
    item.DrawMasterCaption(dc);
    const auto drawn = canvas.GetPicture();
    // A dark band in the gap above the item ...
    const int left = FirstOther(*drawn, 8, RGB(255, 255, 255));
    // Being above 0 also rules out -1, the answer for a row where nothing was drawn.
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 100);
    EXPECT_EQ(drawn->GetPixel(CPoint(left + 3, 8)), RGB(0, 0, 0));
    // ... and every pixel of the picture as it was drawn.
    const int top = CPreviewWizTpl::kMasterCaptionHeight;
    for (int y = top; y < top + 100; y += 3) ASSERT_EQ(FirstOther(*drawn, y, preview), -1) << y;
  }
}

TEST_F(PreviewTest, ExpandButtonSitsBesideTheCornerAndFollowsScrolling) {
  kv::EnsureUiApplication();
  CWnd view;
  ASSERT_TRUE(view.CreateEx(0, nullptr, "Vorlagen", WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                            CRect(0, 0, 600, 600), nullptr, 0));
  CPreviewTpl item(family_, 1000);
  item.SetPosition(20, 30);
  item.CreateExpandButton(&view);
  CButton* button = item.GetExpandButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetDlgCtrlID(), 1000);
  EXPECT_EQ(button->GetWindowText(), "+");
  CRect rect;
  button->GetWindowRect(&rect);
  view.ScreenToClient(&rect);
  // The button is 11 pixels square, 2 pixels right of the item and level with its lower edge: x
  // from 199 to 210, y from 269 to 280.
  EXPECT_EQ(rect, CRect(20 + 177 + 2, 30 + 250 - 11, 20 + 177 + 13, 30 + 250));

  view.SetScrollRange(SB_HORZ, 0, 500);
  view.SetScrollRange(SB_VERT, 0, 500);
  view.SetScrollPos(SB_HORZ, 15);
  view.SetScrollPos(SB_VERT, 40);
  // Setting the position also moves an existing button, and the scroll offsets are subtracted: x
  // is 100 + 177 - 15 + 2 = 264 and y is 200 + 250 - 40 - 11 = 399.
  item.SetPosition(100, 200);
  button->GetWindowRect(&rect);
  view.ScreenToClient(&rect);
  EXPECT_EQ(rect.TopLeft(), CPoint(100 + 177 - 15 + 2, 200 + 250 - 40 - 11));
  EXPECT_EQ(rect.Size(), CSize(11, 11));
  view.DestroyWindow();
}

}  // namespace
