// Pictures drawn into device contexts, scaled and converted.
#include <gtest/gtest.h>

#include "foundation/PictureDraw.h"
#include "foundation/PictureInfo.h"
#include "foundation/Resample.h"
#include "tests/foundation/DrawTestSupport.h"
#include "tests/foundation/PictureTestSupport.h"
#include "tests/support/TestPaths.h"

namespace kv::test {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
                   kMagenta = RGB(255, 0, 255);

// Every pixel a different colour, so a misplaced source pixel shows.
COLORREF Pattern(int x, int y) { return RGB(uint8_t(x * 7), uint8_t(y * 11), uint8_t((x + y) * 3)); }

const BITMAPINFO* Info(const CPictureInfo& p) { return reinterpret_cast<const BITMAPINFO*>(p.GetInfoHeader()); }

std::vector<CRect> Tiles(int columns, int rows, int tileWidth, int tileHeight) {
  std::vector<CRect> out;
  for (int k = 0; k < columns; ++k)
    for (int l = 0; l < rows; ++l)
      out.emplace_back(k * tileWidth, l * tileHeight, (k + 1) * tileWidth, (l + 1) * tileHeight);
  return out;
}

TEST(PictureDrawTest, BandedDrawingTilesAndFallsBackToSmallerTilesWhenRefused) {
  auto picture = MakePicture24(120, 30, Pattern);
  const CRect dest(0, 0, 1200, 300);

  DrawCanvas reference(1200, 300);
  EXPECT_EQ(StretchDibBanded(&reference.dc, dest, Info(*picture), SRCCOPY, true), 30);

  DrawCanvas roomy(1200, 300, kWhite, 1200, 300);
  EXPECT_EQ(StretchDibBanded(&roomy.dc, dest, Info(*picture), SRCCOPY, false), 3 * 30);
  EXPECT_EQ(roomy.target->accepted, Tiles(3, 1, 400, 300));  // column by column
  EXPECT_TRUE(roomy.target->refused.empty());

  // A device that takes at most 300 x 300 refuses the first 400-wide tile; then the tile
  // size is 300: 1200 / 300 + 1 = 5 columns, 300 / 300 + 1 = 2 rows of 240 x 150.
  DrawCanvas narrow(1200, 300, kWhite, 300, 300);
  EXPECT_EQ(StretchDibBanded(&narrow.dc, dest, Info(*picture), SRCCOPY, false), 10 * 15);
  ASSERT_EQ(narrow.target->refused.size(), 1u);
  EXPECT_EQ(narrow.target->refused[0], CRect(0, 0, 400, 300));
  EXPECT_EQ(narrow.target->accepted, Tiles(5, 2, 240, 150));

  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 1200; x += 13) ASSERT_EQ(narrow.At(x, y), reference.At(x, y)) << x << "," << y;
}

TEST(PictureDrawTest, BandedDrawingGivesUpWhenEveryTileSizeIsRefused) {
  auto picture = MakePicture24(10, 10, Pattern);
  DrawCanvas canvas(1000, 1000, kWhite, 100, 100);  // even 120 x 120 tiles are too large
  EXPECT_EQ(StretchDibBanded(&canvas.dc, CRect(0, 0, 1000, 1000), Info(*picture), SRCCOPY, false), 0);
  EXPECT_EQ(canvas.target->refused.size(), 5u);
  EXPECT_EQ(canvas.At(500, 500), kWhite);
}

TEST(PictureDrawTest, DrawKeepsTheStretchModeAndDrawsEveryDepth) {
  // An 8-bit and a 1-bit picture draw their table colours.
  auto indexed = MakeDib(2, 1, 8, {RGBQUAD{0, 0, 255, 0}, RGBQUAD{255, 0, 0, 0}});
  Index8(*indexed, 1, 0) = 1;
  DrawCanvas canvas(20, 10);
  canvas.dc.SetStretchBltMode(HALFTONE);
  indexed->Draw(&canvas.dc, CRect(0, 0, 20, 10), SRCCOPY, false);
  EXPECT_EQ(canvas.dc.GetStretchBltMode(), HALFTONE);
  EXPECT_EQ(canvas.At(2, 5), kRed);
  EXPECT_EQ(canvas.At(17, 5), kBlue);

  CPictureInfo empty;
  empty.Draw(&canvas.dc, CRect(0, 0, 20, 10), SRCCOPY, false);  // nothing, no crash
  EXPECT_EQ(canvas.At(2, 5), kRed);
}

TEST(PictureDrawTest, HighQualityWithoutTheLibraryDrawsWhatNormalQualityDraws) {
  UnloadResampleLibrary();
  auto picture = MakePicture24(13, 7, Pattern);
  DrawCanvas normal(50, 30), high(50, 30);
  picture->Draw(&normal.dc, CRect(3, 2, 47, 29), SRCCOPY, false);
  picture->Draw(&high.dc, CRect(3, 2, 47, 29), SRCCOPY, true);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(normal.At(x, y), high.At(x, y));
}

TEST(PictureDrawTest, HighQualityResamplesThroughTheLibrary) {
  ASSERT_TRUE(LoadResampleLibrary(kv::test::BinDir())) << "build the target Imagelib";
  auto picture = MakePicture24(40, 40, [](int x, int) { return x < 20 ? kRed : kBlue; });
  auto big = picture->Resize(CSize(80, 60), true);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->GetWidth(), 80);
  EXPECT_EQ(big->GetHeight(), 60);
  EXPECT_EQ(big->GetPixel(CPoint(2, 30)), kRed);
  EXPECT_EQ(big->GetPixel(CPoint(77, 30)), kBlue);

  // An 8-bit picture is converted first; a part is resampled from its own rows only.
  auto part = picture->ResizePart(CSize(80, 80), CRect(0, 0, 40, 40), true);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetPixel(CPoint(2, 2)), kRed);
  EXPECT_EQ(part->GetPixel(CPoint(39, 39)), kRed);
  // A part outside the picture reads nothing.
  EXPECT_FALSE(picture->ResizePart(CSize(80, 80), CRect(60, 60, 120, 120), true));

  DrawCanvas canvas(80, 40);
  picture->Draw(&canvas.dc, CRect(0, 0, 80, 40), SRCCOPY, true);
  EXPECT_EQ(canvas.At(5, 20), kRed);
  EXPECT_EQ(canvas.At(75, 20), kBlue);
  UnloadResampleLibrary();
}

TEST(PictureDrawTest, ResizeKeepsOwnSizeAsCopyAndNeedsTheLibraryForHighQuality) {
  UnloadResampleLibrary();
  auto picture = MakePicture24(9, 5, Pattern);
  auto same = picture->Resize(CSize(9, 5), false);
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->IsEqual(*picture));
  EXPECT_FALSE(picture->Resize(CSize(9, 5), true));
  EXPECT_FALSE(picture->ResizePart(CSize(9, 5), CRect(0, 0, 9, 5), true));

  auto doubled = picture->Resize(CSize(18, 10), false);
  ASSERT_TRUE(doubled);
  EXPECT_EQ(doubled->GetBitCount(), 24);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 18; ++x) ASSERT_EQ(doubled->GetPixel(CPoint(x, y)), Pattern(x / 2, y / 2));

  EXPECT_FALSE(picture->Resize(CSize(0, 5), false));
  EXPECT_FALSE(CPictureInfo().Resize(CSize(4, 4), false));
}

TEST(PictureDrawTest, ResizePartTakesTheTopRowsForAPartAtTheTop) {
  auto picture = MakePicture24(10, 10, [](int, int y) { return y < 5 ? kRed : kBlue; });
  // The top half of the picture scaled to 20 x 20.
  auto top = picture->ResizePart(CSize(20, 20), CRect(0, 0, 20, 10), false);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->GetWidth(), 20);
  EXPECT_EQ(top->GetHeight(), 10);
  EXPECT_EQ(top->GetPixel(CPoint(0, 0)), kRed);
  EXPECT_EQ(top->GetPixel(CPoint(19, 9)), kRed);
  auto bottom = picture->ResizePart(CSize(20, 20), CRect(0, 10, 20, 20), false);
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom->GetPixel(CPoint(5, 5)), kBlue);
  EXPECT_FALSE(picture->ResizePart(CSize(0, 20), CRect(0, 0, 1, 1), false));
}

TEST(PictureDrawTest, DrawVisiblePartDrawsOnlyTheVisibleSourcePixels) {
  auto picture = MakePicture24(10, 4, [](int x, int) { return x < 5 ? kRed : kBlue; });
  const CRect dest(0, 0, 40, 16);
  for (bool exact : {false, true}) {
    DrawCanvas whole(40, 16), left(40, 16);
    picture->DrawVisiblePart(&whole.dc, dest, dest, SRCCOPY, exact);
    picture->DrawVisiblePart(&left.dc, dest, CRect(0, 0, 20, 16), SRCCOPY, exact);
    EXPECT_EQ(whole.At(1, 1), kRed) << exact;
    EXPECT_EQ(whole.At(38, 14), kBlue) << exact;
    EXPECT_EQ(left.At(15, 8), kRed) << exact;
    EXPECT_EQ(left.At(21, 8), kWhite) << exact;  // outside the visible part
  }
  // The source edge is rounded: a visible part ending at 5 of 40 columns covers
  // 5 * 10 / 40 = 1.25 source columns, rounded to 1.
  DrawCanvas narrow(40, 16);
  auto stripes = MakePicture24(10, 4, [](int x, int) { return x == 0 ? kRed : kBlue; });
  stripes->DrawVisiblePart(&narrow.dc, dest, CRect(0, 0, 5, 16), SRCCOPY, false);
  EXPECT_EQ(narrow.At(4, 8), kRed);
}

TEST(PictureDrawTest, DrawPartTakesTopDownSourceRectangles) {
  auto picture = MakePicture24(4, 4, [](int x, int y) { return x >= 2 && y < 2 ? kRed : kBlue; });
  DrawCanvas canvas(10, 10);
  picture->DrawPart(&canvas.dc, CRect(0, 0, 10, 10), CRect(2, 0, 4, 2), SRCCOPY);  // top right quarter
  EXPECT_EQ(canvas.At(0, 0), kRed);
  EXPECT_EQ(canvas.At(9, 9), kRed);
  picture->DrawPart(&canvas.dc, CRect(0, 0, 10, 10), CRect(0, 0, 0, 0), SRCCOPY);  // empty: nothing
  EXPECT_EQ(canvas.At(5, 5), kRed);
  picture->DrawCropped(&canvas.dc, CRect(0, 0, 10, 10), CRect(0, 2, 2, 4));
  EXPECT_EQ(canvas.At(5, 5), kBlue);
}

TEST(PictureDrawTest, ThumbnailKeepsProportionsAndCentres) {
  auto source = MakePicture24(200, 100, [](int, int) { return kRed; });
  CPictureInfo thumb;
  ASSERT_TRUE(thumb.CreateThumbnail(CSize(100, 100), kMagenta, source.get()));
  EXPECT_EQ(thumb.GetWidth(), 100);
  EXPECT_EQ(thumb.GetHeight(), 100);
  EXPECT_EQ(thumb.GetBitCount(), 24);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(thumb.GetPixel(CPoint(x, y)), y >= 25 && y < 75 ? kRed : kMagenta) << y;

  CPictureInfo blank;
  ASSERT_TRUE(blank.CreateThumbnail(CSize(8, 8), kMagenta, nullptr));
  EXPECT_EQ(blank.GetPixel(CPoint(4, 4)), kMagenta);
  EXPECT_FALSE(blank.CreateThumbnail(CSize(0, 8), kMagenta, nullptr));
  EXPECT_EQ(blank.GetWidth(), 8);  // unchanged
}

TEST(PictureDrawTest, ConvertTo24BitTakesTableColours) {
  auto eight = MakeDib(3, 2, 8, {RGBQUAD{0, 0, 255, 0}, RGBQUAD{0, 255, 0, 0}, RGBQUAD{255, 0, 0, 0}});
  Index8(*eight, 1, 0) = 1;
  Index8(*eight, 2, 1) = 2;
  auto converted = eight->ConvertTo24Bit();
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->GetBitCount(), 24);
  EXPECT_EQ(converted->GetPixel(CPoint(0, 0)), kRed);
  EXPECT_EQ(converted->GetPixel(CPoint(1, 0)), RGB(0, 255, 0));
  EXPECT_EQ(converted->GetPixel(CPoint(2, 1)), kBlue);

  auto bw = MakeDib(9, 1, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
  bw->GetBits()[0] = 0x80;  // the leftmost pixel white
  auto fromBw = bw->ConvertTo24Bit();
  ASSERT_TRUE(fromBw);
  EXPECT_EQ(fromBw->GetPixel(CPoint(0, 0)), kWhite);
  EXPECT_EQ(fromBw->GetPixel(CPoint(8, 0)), RGB(0, 0, 0));

  auto color = MakePicture24(5, 3, Pattern);
  auto copy = color->ConvertTo24Bit();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->IsEqual(*color));
  EXPECT_FALSE(CPictureInfo().ConvertTo24Bit());
}

TEST(PictureDrawTest, GeneratedEllipseAndDeviceBitmap) {
  CPictureInfo ellipse;
  ASSERT_TRUE(ellipse.CreateEllipse(40, 20, kWhite, kRed));
  EXPECT_EQ(ellipse.GetPixel(CPoint(0, 0)), kWhite);
  EXPECT_EQ(ellipse.GetPixel(CPoint(39, 19)), kWhite);
  EXPECT_EQ(ellipse.GetPixel(CPoint(20, 10)), kRed);
  EXPECT_EQ(ellipse.GetPixel(CPoint(1, 10)), kRed);

  auto picture = MakePicture24(6, 4, Pattern);
  auto bitmap = picture->CreateBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Width(), 6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bitmap->GetPixel(x, y), Pattern(x, y));
  EXPECT_FALSE(CPictureInfo().CreateBitmap());
  EXPECT_FALSE(CPictureInfo::LoadBitmapFromZip("a.bmp", nullptr));
}

TEST(PictureDrawTest, MagnifiedAndMaskedPartsKeepTheFillOutside) {
  auto picture = MakePicture24(10, 10, [](int x, int y) { return x == 5 && y == 5 ? kRed : kBlue; });
  // 200 percent of a 10 x 10 view about (5, 5): source (3, 3)-(8, 8), each pixel 2 x 2.
  auto magnified = picture->CreateMagnified(CSize(10, 10), kWhite, CPoint(5, 5), 200);
  ASSERT_TRUE(magnified);
  EXPECT_EQ(magnified->GetPixel(CPoint(4, 4)), kRed);
  EXPECT_EQ(magnified->GetPixel(CPoint(5, 5)), kRed);
  EXPECT_EQ(magnified->GetPixel(CPoint(0, 0)), kBlue);
  EXPECT_FALSE(picture->CreateMagnified(CSize(10, 10), kWhite, CPoint(5, 5), 0));

  auto round = picture->CreateMagnifiedEllipse(CSize(10, 10), kWhite, CPoint(5, 5), 100);
  ASSERT_TRUE(round);
  EXPECT_EQ(round->GetPixel(CPoint(0, 0)), kWhite);
  EXPECT_EQ(round->GetPixel(CPoint(5, 5)), kRed);

  // Mask white on the left half, the picture white outside it: the right half keeps the
  // background.
  auto mask = MakePicture24(10, 10, [](int x, int) { return x < 5 ? kWhite : RGB(0, 0, 0); });
  auto shape = MakePicture24(10, 10, [](int x, int) { return x < 5 ? kBlue : kWhite; });
  auto masked = shape->ResizePartMasked(CSize(10, 10), CRect(0, 0, 10, 10), kMagenta, mask.get());
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->GetPixel(CPoint(2, 2)), kBlue);
  EXPECT_EQ(masked->GetPixel(CPoint(8, 2)), kMagenta);

  auto cutout = picture->CreateEllipseCutout(CRect(0, 0, 20, 20), kWhite);
  ASSERT_TRUE(cutout);
  EXPECT_EQ(cutout->GetPixel(CPoint(0, 0)), kWhite);
  EXPECT_EQ(cutout->GetPixel(CPoint(10, 2)), kBlue);
  auto turned = picture->CreateRotatedEllipseCutout(CRect(0, 0, 20, 20), kWhite, 450);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->GetPixel(CPoint(0, 0)), kWhite);
  EXPECT_EQ(turned->GetPixel(CPoint(4, 10)), kBlue);
}

TEST(PictureDrawTest, RowByRowTransferStacksRowsBottomFirst) {
  auto picture = MakePicture24(2, 3, [](int, int y) { return y == 0 ? kRed : y == 1 ? RGB(0, 255, 0) : kBlue; });
  DrawCanvas canvas(2, 9);
  EXPECT_EQ(StretchDibByRows(&canvas.dc, 0, 0, 2, 9, 0, 0, 2, 3, picture->GetBits(), Info(*picture), DIB_RGB_COLORS,
                             SRCCOPY),
            3);
  EXPECT_EQ(canvas.At(0, 1), kRed);
  EXPECT_EQ(canvas.At(0, 4), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(1, 8), kBlue);
  EXPECT_EQ(picture->GetHeight(), 3);  // the caller's header is untouched
}

}  // namespace
}  // namespace kv::test
