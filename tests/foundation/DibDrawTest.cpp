// Drawing the two-block bitmap and blending into a bitmap section.
#include <gtest/gtest.h>

#include "foundation/GDISectionDC.h"
#include "foundation/GlobalBitmap.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "tests/foundation/DrawTestSupport.h"
#include "tests/foundation/PictureTestSupport.h"

namespace {

using kv::test::DrawCanvas;
using kv::test::MakePicture24;

void LoadDib(CDib& dib, const CPictureInfo& p) {
  int size = 0;
  kv::GlobalMemory m = p.CreateGlobalBmpFile(&size);
  dib.LoadFile(m.View());
}

COLORREF Source(int x, int y) { return RGB(x * 50, y * 60, 7); }

TEST(DibDraw, SameSizeCopiesAndOtherSizesStretch) {
  auto p = MakePicture24(4, 3, Source);
  CDib dib;
  LoadDib(dib, *p);
  ASSERT_EQ(dib.GetWidth(), 4);
  DrawCanvas canvas(20, 20);
  // Source part (1,1)-(3,3), counted from the top as seen, copied to (10,10).
  EXPECT_NE(dib.Draw(&canvas.dc, CRect(10, 10, 12, 12), CRect(1, 1, 3, 3)), 0);
  EXPECT_EQ(canvas.At(10, 10), Source(1, 1));
  EXPECT_EQ(canvas.At(11, 11), Source(2, 2));
  EXPECT_EQ(canvas.At(12, 12), RGB(255, 255, 255));
  // The whole bitmap doubled: nearest pixels, colour on colour.
  EXPECT_NE(dib.Draw(&canvas.dc, CRect(0, 0, 8, 6), CRect(0, 0, 4, 3)), 0);
  EXPECT_EQ(canvas.At(0, 0), Source(0, 0));
  EXPECT_EQ(canvas.At(7, 5), Source(3, 2));
  CDib empty;
  EXPECT_EQ(empty.Draw(&canvas.dc, CRect(0, 0, 1, 1), CRect(0, 0, 1, 1)), 0);
}

TEST(GDISectionDC, BlendsThePictureTowardsTheSectionWhereTheMaskIsSet) {
  auto section = MakePicture24(2, 1, [](int, int) { return RGB(100, 100, 100); });
  CTransPicture picture;
  picture.m_pImage = MakePicture24(2, 1, [](int, int) { return RGB(200, 0, 100); });
  picture.m_pMask = MakePicture24(2, 1, [](int x, int) { return x == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
  auto alpha = MakePicture24(2, 1, [](int, int) { return RGB(128, 128, 128); });

  CGDISectionDC dc;
  dc.AttachSection(*section->GetInfoHeader(), section->GetBits());
  dc.BlendPicture(CRect(5, 5, 7, 6), picture, *alpha);
  // s + (a * (p - s)) / 256 with a = 128: halfway, rounding towards minus infinity.
  EXPECT_EQ(picture.m_pImage->GetPixel(CPoint(0, 0)), RGB(150, 50, 100));
  EXPECT_EQ(picture.m_pImage->GetPixel(CPoint(1, 0)), RGB(200, 0, 100)) << "mask not set: untouched";
  EXPECT_EQ(section->GetPixel(CPoint(0, 0)), RGB(100, 100, 100)) << "the section is only read";

  // A rectangle larger than the pictures changes nothing.
  dc.BlendPicture(CRect(0, 0, 3, 1), picture, *alpha);
  EXPECT_EQ(picture.m_pImage->GetPixel(CPoint(0, 0)), RGB(150, 50, 100));
}

}  // namespace
