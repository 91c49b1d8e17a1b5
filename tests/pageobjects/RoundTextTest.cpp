// The round text: its text written along the circle inscribed in the frame, checked by
// where the ink lands on a memory bitmap, and its stored forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PageObjectTestSupport.h"
#include "ShapeTestSupport.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/ObjectFactory.h"

namespace {

struct RoundInk {
  int pixels = 0;
  double x = 0, y = 0;  // centroid
};

RoundInk RoundTextInk(CDrawRoundText& text, int width = 400, int height = 300) {
  kv::test::MemoryCanvas canvas(width, height);
  text.DrawContent(&canvas.dc, false, text.GetRect(), CRect(0, 0, width, height), false);
  canvas.dc.Flush();
  // The rows at once, 32 bits a pixel, top row first.
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  EXPECT_EQ(canvas.bitmap.GetDIBits(0, height, pixels.data(), header), height);
  RoundInk ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == 0xFFFFFF) continue;
      ++ink.pixels;
      ink.x += x;
      ink.y += y;
    }
  if (ink.pixels) {
    ink.x /= ink.pixels;
    ink.y /= ink.pixels;
  }
  return ink;
}

// A round text in the 400 x 300 frame at the canvas's origin, centre (200, 150).
std::unique_ptr<CDrawRoundText> RoundText(const std::string& content, int height, bool orientation, int angle = 0) {
  auto text = std::make_unique<CDrawRoundText>(CRect(0, 0, 400, 300), content);
  LOGFONT font = *text->GetLogFont();
  font.lfHeight = height;
  text->SetLogFont(&font);
  text->SetOrientation(orientation);
  text->SetTextAngle(angle);
  return text;
}

TEST(RoundText, TheTextMustFitBetweenTheCircleAndItsCentre) {
  // R = 150: a text 40 high leaves r = 110, one 80 high only 70.
  EXPECT_GT(RoundTextInk(*RoundText("Rundschrift", 40, true)).pixels, 100);
  EXPECT_EQ(RoundTextInk(*RoundText("Rundschrift", 80, true)).pixels, 0);
  EXPECT_EQ(RoundTextInk(*RoundText("", 40, true)).pixels, 0);
}

TEST(RoundText, TheAngleTurnsTheTextAroundTheCircle) {
  const struct {
    bool orientation;
    int angle;
    double dx, dy;  // where the middle of the text lies, seen from the centre
  } cases[] = {
      {true, 0, 0, -1},    // upright on top
      {false, 0, 0, 1},    // hanging at the bottom
      {false, 900, 1, 0},  // turned a quarter counter-clockwise: on the right
      {true, 900, -1, 0},  // from the top a quarter counter-clockwise: on the left
  };
  for (const auto& c : cases) {
    const RoundInk ink = RoundTextInk(*RoundText("ABCDEFG", 40, c.orientation, c.angle));
    ASSERT_GT(ink.pixels, 100) << c.orientation << " " << c.angle;
    const double dx = ink.x - 200, dy = ink.y - 150;
    // Well away from the centre on the expected side, near the axis.
    EXPECT_GT(dx * c.dx + dy * c.dy, 70) << c.orientation << " " << c.angle << ": " << dx << ", " << dy;
    EXPECT_LT(std::abs(dx * c.dy - dy * c.dx), 25) << c.orientation << " " << c.angle << ": " << dx << ", " << dy;
  }
}

TEST(RoundText, ALineFeedTakesItsPlaceWithoutInk) {
  // The measuring context gives a line feed the extent it has there and draws nothing.
  const RoundInk plain = RoundTextInk(*RoundText("MM", 40, true));
  const RoundInk broken = RoundTextInk(*RoundText("M\nM", 40, true));
  EXPECT_EQ(broken.pixels, plain.pixels);
  EXPECT_EQ(RoundTextInk(*RoundText("\r\n", 40, true)).pixels, 0);
}

TEST(RoundText, AnUnderlineIsAnArcUnderTheText) {
  auto text = RoundText("ABCDEFG", 40, false);
  const RoundInk plain = RoundTextInk(*text);
  text->SetUnderline(true);
  const RoundInk underlined = RoundTextInk(*text);
  EXPECT_GT(underlined.pixels, plain.pixels + 60);
  EXPECT_GT(underlined.y, plain.y) << "the arc runs along the outer circle, below the hanging text";
}

TEST(RoundText, OrientationMarksTheSideOnlyWhenItChanges) {
  kv::test::CountingSheet sheet;
  CDrawRoundText text(CRect(0, 0, 400, 300), "Rund");
  text.AttachToSheet(&sheet);
  text.SetTextColor(0x0000FF);
  sheet.modifiedCalls = 0;
  text.SetOrientation(true);
  EXPECT_EQ(sheet.modifiedCalls, 0);
  // Building the mask draws white text for a moment: the side stays as it was.
  text.PrepareContent();
  text.UpdateMask();
  ASSERT_NE(kv::test::MadeMask(text), nullptr);
  EXPECT_EQ(sheet.modifiedCalls, 0);
  EXPECT_EQ(text.GetTextColor(), 0x0000FFu);
  text.SetOrientation(false);
  EXPECT_FALSE(text.GetOrientation());
  EXPECT_EQ(sheet.modifiedCalls, 1);
}

TEST(RoundText, StoredFormsKeepTheOrientation) {
  CDrawRoundText original(CRect(10, 20, 410, 320), "Rundschrift");
  original.SetOrientation(false);
  original.SetTextAngle(900);

  CDrawRoundText loaded;
  kv::test::LoadObject(loaded, kv::test::StoreObject(original));
  EXPECT_FALSE(loaded.GetOrientation());
  EXPECT_EQ(loaded.GetAngle(), 900);
  EXPECT_EQ(loaded.GetTextContent()->GetText(), "Rundschrift");

  const std::unique_ptr<CDrawObj> clone = original.Clone();
  auto* copy = dynamic_cast<CDrawRoundText*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->GetOrientation());
  // From a plain text frame only the text frame's part is copied.
  CDrawRoundText fromText;
  fromText.SetOrientation(false);
  CDrawText plain(CRect(0, 0, 100, 100), "eben");
  fromText.CopyFrom(&plain);
  EXPECT_FALSE(fromText.GetOrientation());
  EXPECT_EQ(fromText.GetTextContent()->GetText(), "eben");

  CDrawRoundText read;
  kv::test::XmlRoundTrip(original, read);
  EXPECT_FALSE(read.GetOrientation());
  EXPECT_EQ(read.GetTextContent()->GetText(), "Rundschrift");
}

TEST(RoundText, TheSideReaderMakesItFromItsElement) {
  const kv::ObjectKind* kind = kv::FindObjectKind("roundtext");
  ASSERT_NE(kind, nullptr);
  const struct {
    const char* properties;
    bool orientation;
  } cases[] = {{R"(orientation="false")", false}, {R"(orientation="true")", true}, {"", true}};
  for (const auto& c : cases) {
    std::unique_ptr<CDrawObj> object = kv::CreateObjectOfKind(*kind);
    auto* round = dynamic_cast<CDrawRoundText*>(object.get());
    ASSERT_NE(round, nullptr);
    XmlDocument doc;
    round->ReadXml(kv::test::ParseElement(
        std::string(R"(<object type="roundtext"><properties )") + c.properties + R"( text="Rund"/></object>)", doc));
    EXPECT_EQ(round->GetOrientation(), c.orientation) << c.properties;
    XmlDocument out;
    CreateXmlDocument(out);
    InitXmlDocument(out, "objects", "");
    const XmlElement written = round->WriteXml(out);
    EXPECT_EQ(GetAttributeText(written, "type"), "roundtext");
    EXPECT_EQ(GetAttributeText(GetChildElement(written, "properties"), "orientation"),
              c.orientation ? "true" : "false");
  }
}

TEST(RoundText, PreparingGivesTheFrameAtLeastTwentyUnits) {
  CDrawRoundText text(CRect(100, 100, 110, 110));
  EXPECT_TRUE(text.PrepareContent());
  EXPECT_EQ(text.GetRect(), CRect(100, 100, 120, 120));
}

}  // namespace
