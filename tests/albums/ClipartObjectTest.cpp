// The clipart object over real clipart and mat items: mirrored and turned drawing, the
// mat's window, tracking limits, the wizard mark, its size and its stored forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "albums/ClipartItems.h"
#include "albums/KVObjMgr.h"
#include "albums/MatItems.h"
#include "foundation/ExtMgr.h"
#include "pageobjects/DrawClipart.h"
#include "platform/Archive.h"
#include "platform/Settings.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"

namespace {
using kv::test::FilledPicture;
using kv::test::MemoryCanvas;
using kv::test::QuadrantPicture;
using kv::test::TempDir;
using kv::test::XmlScratch;

using kv::test::kBlue;
using kv::test::kGreen;
using kv::test::kRed;
using kv::test::kWhite;

// A loaded clipart of quadrants, opaque everywhere.
std::unique_ptr<CClipartKVObj> Clipart(int width, int height) {
  auto item = std::make_unique<CClipartKVObj>();
  item->SetPersistent(false);
  item->SetUrl("\\clipart\\viertel.bmp");
  // Picture and mask are put in place directly, so the url above is only a name here and no file
  // is read to fill the item.
  item->GetPicture().m_pImage = QuadrantPicture(width, height);
  item->GetPicture().m_pMask = FilledPicture(width, height, kWhite);
  return item;
}

std::unique_ptr<CMatKVObj> Mat(const CRect& window) {
  auto mat = std::make_unique<CMatKVObj>();
  mat->SetPersistent(false);
  mat->SetUrl("\\rahmen\\holz.bmp");
  mat->GetPicture().m_pImage = FilledPicture(20, 20, kWhite);
  // The mask is black inside the window and white around it, the reverse of the clipart's opaque
  // white. Right and bottom belong to the window: from 5 to 15 are 11 pixels, the same count the
  // inset test uses.
  mat->GetPicture().m_pMask = kv::test::PaintedPicture(20, 20, [&](int x, int y) {
    return x >= window.left && x <= window.right && y >= window.top && y <= window.bottom ? RGB(0, 0, 0) : kWhite;
  });
  mat->SetWindow(window);
  return mat;
}

class ClipartObjectTest : public kv::test::AlbumObjectFixture {
 protected:
  ClipartObjectTest() : AlbumObjectFixture({"Clipart", "Frame"}) {}
};

TEST_F(ClipartObjectTest, MirroredClipartsLookMirroredUnturnedAndTurned) {
  struct Case {
    int angle;
    bool mirrorH;
    bool contentBuilt;
    COLORREF topLeft;
  };
  // Only the turned case expects a content picture; a mirrored but unturned clipart is drawn
  // without one. Angle and mirroring are set after PrepareContent, so the setters themselves must
  // bring the content up to date.
  for (const Case& c :
       std::vector<Case>{{0, false, false, kRed}, {0, true, false, kGreen}, {300, true, true, kGreen}}) {
    CDrawClipart object(CRect(20, 20, 60, 60), Clipart(40, 40));
    ASSERT_TRUE(object.PrepareContent());
    object.SetMirrorH(c.mirrorH);
    object.SetAngle(c.angle);
    EXPECT_EQ(object.GetContentPicture().IsValid(), c.contentBuilt) << c.angle;
    MemoryCanvas canvas(80, 80);
    // The object's rectangle is as large as its picture, 40 x 40, with its centre at (40, 40). The
    // two points checked lie 5 pixels to either side of it, in the top left and bottom right
    // quadrants.
    object.DrawContent(&canvas.dc, false, object.GetRect(), CRect(0, 0, 80, 80), false);
    // Near the centre the quadrants keep their places under a small turn.
    EXPECT_EQ(canvas.Pixel(35, 35), c.topLeft) << c.angle << " " << c.mirrorH;
    // Mirroring swaps left and right only: the top left then shows the green of the top right, and
    // the bottom right shows the blue of the bottom left instead of its own black.
    EXPECT_EQ(canvas.Pixel(45, 45), c.mirrorH ? kBlue : RGB(0, 0, 0)) << c.angle << " " << c.mirrorH;
    // This point is about 49 pixels from the centre and a corner of the square only about 28, so
    // no turn can reach it and it must keep the canvas's white.
    EXPECT_EQ(canvas.Pixel(5, 5), kWhite);
  }
}

TEST_F(ClipartObjectTest, MatWindowEdgesAtZeroAndOneAreTakenAsTheyAreFromTwoOnePixelFurtherOut) {
  struct Case {
    int edge;
    int insetLeft;
  };
  // The mat's 20 pixels cover 200, so one mat pixel is 10 wide. Edges 0 and 1 give 0 and 10; from
  // 2 on one pixel is taken off first, so 2 gives (2 - 1) * 10 = 10 and 5 gives 40.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 10}, {2, 10}, {5, 40}}) {
    CDrawClipart object(CRect(0, 0, 200, 200), Clipart(20, 20));
    object.SetMat(Mat(CRect(c.edge, c.edge, 15, 15)));
    const CRect inner = object.InsetToMatWindow(CRect(0, 0, 200, 200), false);
    EXPECT_EQ(inner.left, c.insetLeft) << c.edge;
    EXPECT_EQ(inner.top, c.insetLeft) << c.edge;
    // The outward step moves the window but does not widen it. For edge 5 the width is (15 - 5 +
    // 1) * 10 = 110, reaching from 40 to 150.
    EXPECT_EQ(inner.Width(), (15 - c.edge + 1) * 10) << c.edge;
  }
}

TEST_F(ClipartObjectTest, TrackingNeedsMoreThanTheMinimumSize) {
  CDrawClipart object(CRect(0, 0, 100, 100), Clipart(10, 10));
  kv::test::CountingSheet sheet;
  object.AttachToSheet(&sheet);
  // A width of exactly 20 is still refused and 21 is accepted further down. A refused rectangle
  // leaves the old one standing and must not mark the sheet as modified.
  object.SetTrackRect(CRect(0, 0, 20, 50), nullptr);
  EXPECT_EQ(object.GetTrackRect(), CRect(0, 0, 100, 100));
  // The height is negative here, with the bottom above the top; such a rectangle is refused like
  // one that is too small.
  object.SetTrackRect(CRect(0, 0, 50, -20), nullptr);
  EXPECT_EQ(object.GetTrackRect(), CRect(0, 0, 100, 100));
  EXPECT_FALSE(sheet.modified);
  object.SetTrackRect(CRect(0, 0, 21, 50), nullptr);
  EXPECT_EQ(object.GetTrackRect(), CRect(0, 0, 21, 50));
  EXPECT_TRUE(sheet.modified);
  // The sheet is declared after the object and so is destroyed first. Detaching here keeps the
  // object from holding a pointer to a sheet that is gone.
  object.DetachFromSheet();
}

TEST_F(ClipartObjectTest, TheWizardMarkShowsOnlyWhileItIsShown) {
  CDrawClipart object(CRect(10, 10, 50, 50), Clipart(40, 40));
  ASSERT_TRUE(object.PrepareContent());
  object.SetWizardObject(true);
  const auto draw = [&](bool show) {
    object.SetShowWizardMark(show);
    MemoryCanvas canvas(60, 60);
    object.DrawContent(&canvas.dc, false, object.GetRect(), CRect(0, 0, 60, 60), !show);
    return canvas.Pixels();
  };
  const std::vector<COLORREF> marked = draw(true);
  const std::vector<COLORREF> plain = draw(false);
  EXPECT_NE(marked, plain);
  // The mark runs along the frame: only pixels on its edges change.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      // The rectangle runs from 10 to 50. Both 49 and 50 count as its right and bottom edge, so
      // the test accepts a line drawn on the last pixel inside as well as one on the border
      // coordinate.
      const bool onEdge = ((x == 10 || x == 49 || x == 50) && y >= 10 && y <= 50) ||
                          ((y == 10 || y == 49 || y == 50) && x >= 10 && x <= 50);
      if (!onEdge) ASSERT_EQ(marked[size_t(y * 60 + x)], plain[size_t(y * 60 + x)]) << x << "," << y;
    }
}

TEST_F(ClipartObjectTest, DataSizeIsItemContentAndMat) {
  CDrawClipart object(CRect(0, 0, 40, 40), Clipart(40, 40));
  object.SetMat(Mat(CRect(2, 2, 17, 17)));
  ASSERT_TRUE(object.PrepareContent());
  // The turn is what creates the content picture. Without it the sum below would have only the
  // item and the mat to count.
  object.SetAngle(300);
  ASSERT_TRUE(object.GetContentPicture().IsValid());
  EXPECT_EQ(object.GetDataSize(), uint64_t(object.GetItem()->GetDataSize()) +
                                      uint64_t(object.GetContentPicture().GetMemorySize()) +
                                      uint64_t(object.GetMatItem()->GetDataSize()));
  // If the mat reported 0 bytes, the sum above would also hold for a size that forgets the mat.
  EXPECT_GT(object.GetMatItem()->GetDataSize(), 0u);
}

TEST_F(ClipartObjectTest, XmlAndArchiveFormsReadBackEqual) {
  XmlScratch scratch;
  CDrawClipart empty;
  const std::string emptyText = scratch.Text(empty.WriteXml(scratch.doc));
  EXPECT_NE(emptyText.find("<properties wizobj=\"false\"/>"), std::string::npos) << emptyText;

  const std::string text =
      "<object type=\"clipart\"><properties wizobj=\"true\">"
      "<clipart path=\"\\clipart\\sonne.wmf\" relpath=\"true\"/>"
      "<frame path=\"\\rahmen\\oval.bmp\" relpath=\"true\"/>"
      "</properties></object>";
  CDrawClipart object;
  // The test writes neither of the two files named in the text: the objects must keep the
  // references themselves, whether or not there is a picture behind them.
  object.ReadXml(XmlScratch::Parse(text));
  EXPECT_TRUE(object.IsWizardObject());
  ASSERT_NE(object.GetItem(), nullptr);
  ASSERT_TRUE(object.HasMat());
  const std::string written = scratch.Text(object.WriteXml(scratch.doc));
  CDrawClipart again;
  again.ReadXml(XmlScratch::ParseElement(written));
  XmlScratch second;
  EXPECT_EQ(second.Text(again.WriteXml(second.doc)), written);
  EXPECT_TRUE(WellFormed(written));

  std::string bytes;
  {
    // The block ends the writing archive before its bytes are read back.
    CArchive out(&bytes);
    object.Serialize(out);
  }
  CDrawClipart back;
  CArchive in(bytes);
  back.Serialize(in);
  // Reading must use up exactly what was written. A single byte too many or too few would shift
  // whatever follows the object in the same archive.
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_TRUE(back.IsWizardObject());
  ASSERT_NE(back.GetItem(), nullptr);
  EXPECT_EQ(back.GetItem()->GetItemUrl(), object.GetItem()->GetItemUrl());
  ASSERT_TRUE(back.HasMat());
  EXPECT_EQ(back.GetMatItem()->GetItemUrl(), object.GetMatItem()->GetItemUrl());
}

}  // namespace
