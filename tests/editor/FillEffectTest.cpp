/*
 * Checks a gradient fill effect: its data record, the bitmap built from it, its use count and its
 * XML form. Types 1 and 2 give a bitmap, either at construction when the second argument is true
 * or later through CreateGradientBitmap. Colours are read back with PixelAt, so the expectations
 * speak of rows as seen and not as stored.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "editor/FillEffect.h"

using kv::test::Attr;
using kv::test::XmlFixture;

namespace {

// Pixel as seen, row 0 at the top, as 0x00BBGGRR.
COLORREF PixelAt(const CPictureInfo& pic, int x, int yFromTop) {
  // Rows lie bottom up, so the top row is the last one stored: with height 240, yFromTop 0 reads
  // row 239. The bytes of a pixel are blue, green, red.
  const uint8_t* p = pic.GetBits() + (pic.GetHeight() - 1 - yFromTop) * pic.GetBytesPerLine() + x * 3;
  return RGB(p[2], p[1], p[0]);
}

}  // namespace

TEST(FillEffectData, DefaultsAndEquality) {
  CFillEffectData d;
  EXPECT_EQ(d.type, 0);
  EXPECT_EQ(d.color1, 0u);
  EXPECT_EQ(d.color2, 0xFFFFFFu);
  EXPECT_EQ(d, CFillEffectData(0, 0, 0xFFFFFF));
  EXPECT_NE(d, CFillEffectData(0, 0, 0xFFFFFE));
  EXPECT_NE(d, CFillEffectData(1, 0, 0xFFFFFF));
}

TEST(FillEffect, HorizontalGradientRunsFromColor2ToColor1) {
  CFillEffect effect(CFillEffectData(1, 0x0000FF, 0xFF0000), true);  // red, blue
  const CPictureInfo* bmp = effect.GetBitmap();
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->GetWidth(), 240);
  EXPECT_EQ(bmp->GetHeight(), 240);
  EXPECT_EQ(bmp->GetBitCount(), 24);
  // 240 pixels of 3 bytes make 720 per row, a multiple of 4 and so without padding; 240 rows give
  // 172800 bytes, and the header adds 40.
  EXPECT_EQ(bmp->GetSize(), 172840);
  EXPECT_EQ(bmp->GetInfoHeader()->biSize, 40u);
  EXPECT_EQ(bmp->GetInfoHeader()->biSizeImage, 172800u);
  EXPECT_EQ(PixelAt(*bmp, 0, 0), 0xFF0000u);    // pure blue
  EXPECT_EQ(PixelAt(*bmp, 239, 0), 0x0000FFu);  // pure red
  // An exact mix would let red and blue add up to 255; 126 + 128 = 254 pins the rounding of the
  // ramp.
  EXPECT_EQ(PixelAt(*bmp, 120, 17), RGB(126, 0, 128));  // ramp entry 117
  EXPECT_EQ(PixelAt(*bmp, 120, 17), PixelAt(*bmp, 120, 230));
}

TEST(FillEffect, VerticalGradientHasColor1AtTheTop) {
  CFillEffect effect(CFillEffectData(2, RGB(0, 200, 0), RGB(10, 20, 30)), true);
  const CPictureInfo* bmp = effect.GetBitmap();
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(PixelAt(*bmp, 5, 0), RGB(0, 200, 0));
  EXPECT_EQ(PixelAt(*bmp, 5, 239), RGB(10, 20, 30));
  EXPECT_EQ(PixelAt(*bmp, 0, 100), PixelAt(*bmp, 239, 100));
}

TEST(FillEffect, OtherTypesBuildNoBitmap) {
  for (int type : {0, 3, -1}) {
    CFillEffect effect(CFillEffectData(type, 0, 0xFFFFFF), true);
    EXPECT_EQ(effect.GetBitmap(), nullptr) << type;
  }
}

TEST(FillEffect, UseCountAndClone) {
  CFillEffect none;
  EXPECT_FALSE(none.IsReferenced());
  EXPECT_EQ(none.GetBitmap(), nullptr);

  CFillEffect effect(CFillEffectData(1, 1, 2), false);
  EXPECT_TRUE(effect.IsReferenced());
  EXPECT_EQ(effect.GetBitmap(), nullptr);
  effect.AddRef();
  effect.Release();
  // One AddRef against two Releases ends at zero, so construction with data already counts as one
  // use. The object stays usable at zero.
  effect.Release();
  EXPECT_FALSE(effect.IsReferenced());

  effect.CreateGradientBitmap();
  const CPictureInfo* first = effect.GetBitmap();
  effect.CreateGradientBitmap();  // kept
  EXPECT_EQ(effect.GetBitmap(), first);

  auto copy = effect.Clone();
  EXPECT_EQ(copy->GetUseCount(), 0);
  EXPECT_EQ(copy->GetData(), effect.GetData());
  ASSERT_NE(copy->GetBitmap(), nullptr);
  EXPECT_NE(copy->GetBitmap(), effect.GetBitmap());
  EXPECT_TRUE(copy->GetBitmap()->IsEqual(*effect.GetBitmap()));
}

TEST(FillEffect, XmlRoundTripWithSignedColours) {
  XmlFixture xml;
  CFillEffect effect(CFillEffectData(2, 0xFF000000u, 0x00FFFFFF), false);
  XmlElement element = effect.WriteXml(xml.root);
  ASSERT_TRUE(element);
  EXPECT_EQ(GetTagName(element), "fill_effect");
  EXPECT_EQ(Attr(element, "type"), "2");
  // Colours are written as signed 32-bit numbers: 4278190080 - 4294967296 = -16777216.
  EXPECT_EQ(Attr(element, "color1"), "-16777216");
  EXPECT_EQ(Attr(element, "color2"), "16777215");
  xml.SaveAndLint();

  CFillEffect read;
  EXPECT_TRUE(read.ReadXml(element));
  EXPECT_EQ(read.GetData(), effect.GetData());

  // Missing or non-numeric attributes leave their fields.
  XmlElement partial = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "fill_effect");
  SetAttribute(partial, "type", "abc");
  SetAttribute(partial, "color2", "255");
  CFillEffect kept(CFillEffectData(1, 7, 8), false);
  kept.ReadXml(partial);
  // Type keeps 1 because "abc" is no number, color1 keeps 7 because it is absent, and color2 goes
  // from 8 to 255.
  EXPECT_EQ(kept.GetData(), CFillEffectData(1, 7, 255));
  EXPECT_FALSE(kept.ReadXml(XmlElement()));
}
