// The picture with a transparency mask: drawing order, copies and the archive form.
#include <gtest/gtest.h>

#include "foundation/TransPicture.h"
#include "platform/Archive.h"
#include "tests/foundation/DrawTestSupport.h"
#include "tests/foundation/PictureTestSupport.h"

namespace kv::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Each pixel gets its own colour, so a shifted or swapped pixel shows. Within 12 x 8 no channel
// leaves the range of a byte: red reaches 139 and green falls to 151.
COLORREF Background(int x, int y) { return RGB(uint8_t(40 + x * 9), uint8_t(200 - y * 7), uint8_t(x * y)); }

// A 12 x 8 picture: a shape in the middle, white outside; the mask white on the shape,
// black outside, and a grey band that shows how the two raster operations combine.
std::unique_ptr<CTransPicture> MakeShape() {
  auto t = std::make_unique<CTransPicture>();
  // The shape covers columns 3 to 8 and rows 2 to 5. Row 7 is the grey band, and row 6 is plain
  // outside.
  auto inside = [](int x, int y) { return x >= 3 && x < 9 && y >= 2 && y < 6; };
  t->m_pImage = MakePicture24(12, 8, [&](int x, int y) {
    return inside(x, y) ? RGB(uint8_t(x * 20), 100, uint8_t(y * 30)) : y == 7 ? RGB(0xF0, 0x0F, 0xCC) : kWhite;
  });
  t->m_pMask = MakePicture24(12, 8, [&](int x, int y) { return inside(x, y) ? kWhite : y == 7 ? RGB(0x80, 0x80, 0x80) : kBlack; });
  return t;
}

COLORREF Pixel(const CPictureInfo& p, int x, int y) { return p.GetPixel(CPoint(x, y)); }

// A white mask turns the background white, so the AND leaves the image. A black mask leaves the
// background, and the white image keeps it. In the grey band at (1, 7), the background (0x31,
// 0x97, 0x07) becomes (0xB1, 0x97, 0x87) under the mask and (0xB0, 0x07, 0x84) under the image.
TEST(TransPictureTest, DrawOrsTheMaskThenAndsTheImage) {
  auto shape = MakeShape();
  DrawCanvas canvas(12, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) canvas.dc.SetPixel(x, y, Background(x, y));
  // Set beforehand so that the check after drawing shows the caller's stretch mode is still in
  // place.
  canvas.dc.SetStretchBltMode(HALFTONE);
  shape->Draw(&canvas.dc, CRect(0, 0, 12, 8), false);
  EXPECT_EQ(canvas.dc.GetStretchBltMode(), HALFTONE);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const COLORREF expected = (Background(x, y) | Pixel(*shape->m_pMask, x, y)) & Pixel(*shape->m_pImage, x, y);
      ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y;
      const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
      if (inside) ASSERT_EQ(canvas.At(x, y), Pixel(*shape->m_pImage, x, y));
      // Row 7 is left out because neither mask nor image is neutral there.
      if (!inside && y < 7) ASSERT_EQ(canvas.At(x, y), Background(x, y));
    }
}

TEST(TransPictureTest, AHalfMissingDrawsNothing) {
  auto shape = MakeShape();
  shape->m_pMask.reset();
  EXPECT_FALSE(shape->IsValid());
  DrawCanvas canvas(12, 8, RGB(1, 2, 3));
  shape->Draw(&canvas.dc, CRect(0, 0, 12, 8), false);
  shape->DrawClipped(&canvas.dc, CRect(0, 0, 12, 8), CRect(0, 0, 12, 8), false);
  EXPECT_EQ(canvas.At(5, 4), RGB(1, 2, 3));
  // The width comes from the image, so it is still known without the mask. With no image it is 0.
  EXPECT_EQ(shape->GetWidth(), 12);
  EXPECT_EQ(CTransPicture().GetWidth(), 0);
}

TEST(TransPictureTest, DrawClippedLimitsToTheClipUnlessItIsEmpty) {
  auto shape = MakeShape();
  // The picture is drawn at twice its size, so source pixel (4, 3) covers target (9, 7) and (7, 3)
  // covers (15, 7). The clip at x = 12 lies between them.
  const COLORREF inside = Pixel(*shape->m_pImage, 4, 3), right = Pixel(*shape->m_pImage, 7, 3);
  DrawCanvas clipped(24, 16, RGB(9, 9, 9));
  shape->DrawClipped(&clipped.dc, CRect(0, 0, 24, 16), CRect(0, 0, 12, 16), false);
  EXPECT_EQ(clipped.At(9, 7), inside);
  EXPECT_EQ(clipped.At(15, 7), RGB(9, 9, 9));

  // A rectangle without area and one whose left edge is beyond its right both count as no clip,
  // and the whole picture is drawn.
  for (const CRect& clip : {CRect(0, 0, 0, 0), CRect(20, 0, 10, 16)}) {
    DrawCanvas whole(24, 16, RGB(9, 9, 9));
    shape->DrawClipped(&whole.dc, CRect(0, 0, 24, 16), clip, false);
    EXPECT_EQ(whole.At(9, 7), inside);
    EXPECT_EQ(whole.At(15, 7), right);
  }
  DrawCanvas outside(24, 16, RGB(9, 9, 9));
  // This clip is not empty but misses the picture. The empty overlap must not be mistaken for an
  // empty clip, which would draw everything.
  shape->DrawClipped(&outside.dc, CRect(0, 0, 12, 8), CRect(12, 8, 24, 16), false);
  EXPECT_EQ(outside.At(5, 4), RGB(9, 9, 9));
}

TEST(TransPictureTest, ArchiveFormRoundTripsAndOnlyFlagOneMeansPresent) {
  auto shape = MakeShape();
  std::string bytes;
  {
    CArchive out(&bytes);
    shape->Serialize(out);
  }
  // Each half is a four-byte flag, four more bytes and the picture's own data, image first.
  EXPECT_EQ(bytes.size(), size_t(4 + 4 + shape->m_pImage->GetSize() + 4 + 4 + shape->m_pMask->GetSize()));
  EXPECT_EQ(shape->GetMemorySize(), shape->m_pImage->GetSize() + shape->m_pMask->GetSize());
  CTransPicture back;
  back.m_pImage = MakePicture24(1, 1, [](int, int) { return kBlack; });  // replaced on loading
  {
    CArchive in(bytes);
    back.Serialize(in);
  }
  ASSERT_TRUE(back.IsValid());
  EXPECT_TRUE(back.m_pImage->IsEqual(*shape->m_pImage));
  EXPECT_TRUE(back.m_pMask->IsEqual(*shape->m_pMask));

  // Image flag 2 and mask flag 0: nothing follows either flag.
  std::string odd;
  {
    CArchive out(&odd);
    out << int32_t(2) << int32_t(0);
  }
  CArchive in(odd);
  // The target still holds both halves from the load above, so an absent half must clear what was
  // there.
  back.Serialize(in);
  EXPECT_FALSE(back.m_pImage);
  EXPECT_FALSE(back.m_pMask);

  std::string empty;
  {
    CArchive out(&empty);
    CTransPicture().Serialize(out);
  }
  // An empty picture is written as two zero flags of four bytes each.
  EXPECT_EQ(empty, std::string(8, '\0'));
}

TEST(TransPictureTest, CopiesAreDeepAndMirrorsMayUseThemselves) {
  auto shape = MakeShape();
  auto clone = shape->Clone();
  ASSERT_TRUE(clone->IsValid());
  EXPECT_NE(clone->m_pImage.get(), shape->m_pImage.get());
  EXPECT_TRUE(clone->m_pImage->IsEqual(*shape->m_pImage));
  CTransPicture copy;
  copy.CopyFrom(*shape);
  EXPECT_TRUE(copy.m_pMask->IsEqual(*shape->m_pMask));

  // Source and target are the same object, so the mirrored halves must not replace the originals
  // before those are read. Column 4 of 12 moves to 11 - 4 = 7, and the vertical mirror then moves
  // row 3 of 8 to 7 - 3 = 4.
  copy.CreateMirroredH(copy);
  ASSERT_TRUE(copy.IsValid());
  EXPECT_EQ(Pixel(*copy.m_pImage, 11 - 4, 3), Pixel(*shape->m_pImage, 4, 3));
  copy.CreateMirroredV(copy);
  EXPECT_EQ(Pixel(*copy.m_pImage, 11 - 4, 7 - 3), Pixel(*shape->m_pImage, 4, 3));

  CTransPicture half;
  half.m_pImage = shape->m_pImage->Clone();
  // A source with one half missing empties the target, which was valid until now.
  copy.CreateMirroredH(half);
  EXPECT_FALSE(copy.m_pImage);
  EXPECT_FALSE(copy.m_pMask);
}

TEST(TransPictureTest, RotatedCopies) {
  auto shape = MakeShape();
  CTransPicture turned;
  turned.CopyFrom(*shape);
  // Angles are in tenths of a degree, so these are whole turns. The call succeeds but leaves the
  // target empty, even though it held a copy, so a caller must be ready to use the source itself.
  for (int angle : {0, 3600, -7200}) {
    EXPECT_TRUE(turned.CreateRotated(*shape, CSize(12, 8), angle));
    EXPECT_FALSE(turned.m_pImage);
  }
  ASSERT_TRUE(turned.CreateRotated(*shape, CSize(12, 8), 900));
  ASSERT_TRUE(turned.IsValid());
  EXPECT_EQ(turned.GetWidth(), 8);
  EXPECT_EQ(turned.GetHeight(), 12);
  // The turned mask has one bit per pixel, although the source mask has 24.
  EXPECT_EQ(turned.m_pMask->GetBitCount(), 1);
  EXPECT_FALSE(turned.CreateRotated(CTransPicture(), CSize(12, 8), 900));
}

TEST(TransPictureTest, StretchCropScalesBothHalves) {
  auto shape = MakeShape();
  // The rectangle covers the whole scaled picture, so nothing is cut off and pixel (8, 4) comes
  // from (4, 2).
  auto doubled = shape->StretchCrop(CSize(24, 16), CRect(0, 0, 24, 16));
  ASSERT_TRUE(doubled && doubled->IsValid());
  EXPECT_EQ(doubled->GetWidth(), 24);
  EXPECT_EQ(doubled->m_pMask->GetHeight(), 16);
  EXPECT_EQ(Pixel(*doubled->m_pImage, 8, 4), Pixel(*shape->m_pImage, 4, 2));
  EXPECT_EQ(Pixel(*doubled->m_pMask, 0, 0), kBlack);
  EXPECT_FALSE(CTransPicture().StretchCrop(CSize(24, 16), CRect(0, 0, 24, 16)));
}

}  // namespace
}  // namespace kv::test
