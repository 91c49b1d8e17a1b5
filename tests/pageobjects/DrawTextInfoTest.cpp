/*
 * Checks how a text object keeps its format, measures and fits its text, draws at a scale and
 * survives being stored or copied. The plain object yields an empty display text, so the tests
 * that measure or draw go through a subclass that supplies a string. That string feeds the
 * measuring and font fitting, while scaled drawing ends in the subclass's DrawContent, which
 * records the frame and output flag for the assertions. Change tracking is observed from outside,
 * through a sheet that counts modification calls. The print dialog state is shared by the whole
 * process, so the test that switches it on also switches it off.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ShapeTestSupport.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/OutputRendering.h"

namespace {

// A single-line text with a text of its own that records the frames it is drawn in.
class LineText : public CDrawTextInfo {
 public:
  explicit LineText(const CRect& rect, std::string text = "Beispiel") : CDrawTextInfo(rect), text(std::move(text)) {}
  void GetDisplayText(std::string& out) const override { out = text; }
  void DrawContent(CDC*, bool, const CRect& rect, const CRect&, bool output) override {
    // Both vectors grow together, so drawn[i] and outputs[i] describe the same call.
    drawn.push_back(rect);
    outputs.push_back(output);
  }
  // Only the drawing is recorded, not the masks that frame changes rebuild.
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool, const CRect&) override { return nullptr; }
  std::string text;
  std::vector<CRect> drawn;
  std::vector<bool> outputs;
};

TEST(DrawTextInfoFormat, StartsCentredWithAPositiveArialHeight) {
  CDrawTextInfo text(CRect(0, 0, 100, 50));
  EXPECT_EQ(text.GetLogFont()->lfHeight, 67);
  EXPECT_EQ(text.GetFaceName(), "Arial");
  EXPECT_EQ(text.GetHAlign(), 1);
  EXPECT_EQ(text.GetVAlign(), 4);
  EXPECT_EQ(text.GetTextEffect(), 0);
  EXPECT_FALSE(text.IsJustified());
  EXPECT_EQ(text.GetFontSize(), 67);
  // Starts non-empty so that the check proves the call clears the string rather than leaving it
  // untouched.
  std::string display = "x";
  text.GetDisplayText(display);
  EXPECT_EQ(display, "");
}

TEST(DrawTextInfoFormat, SettersMarkTheSideOnlyWhenTheValueChanges) {
  kv::test::CountingSheet sheet;
  CDrawTextInfo text(CRect(0, 0, 100, 50));
  text.AttachToSheet(&sheet);
  // Reset after attaching, so that only the setters below are counted.
  sheet.modifiedCalls = 0;
  // Font names compare without regard to case: this counts as no change, and the stored spelling
  // stays "Arial".
  text.SetFaceName("ARIAL");
  text.SetHAlign(1);
  text.SetBold(text.IsBold());
  text.SetVAlign(4);
  EXPECT_EQ(sheet.modifiedCalls, 0);
  EXPECT_EQ(text.GetFaceName(), "Arial");

  // Points become tenths of a millimetre, points * 254 / 72, stored as a negative height: 12 gives
  // 42.3 and so -42, 10.5 gives 37.04 and so -37.
  const struct {
    const char* points;
    int height;
  } sizes[] = {{"12", -42}, {"10.5", -37}, {"72", -254}, {"0", 0}};
  for (const auto& c : sizes) {
    text.SetFontSize(c.points);
    EXPECT_EQ(text.GetLogFont()->lfHeight, c.height) << c.points;
    EXPECT_EQ(text.GetLogFont()->lfWidth, 0);
  }
  EXPECT_GT(sheet.modifiedCalls, 0);
  text.SetFontSize("12");
  // A negative height reads back as the measured size, near the points asked for.
  EXPECT_NEAR(text.GetFontSize(), 12, 2);

  sheet.modifiedCalls = 0;
  // Angles are tenths of a degree wrapped into 0 to 3599: -10 becomes 3590, and 7205 loses two
  // full turns to become 5. The escapement of the font follows, and the sheet is not told of a
  // modification.
  text.SetTextAngle(-10);
  EXPECT_EQ(text.GetAngle(), 3590);
  EXPECT_EQ(text.GetLogFont()->lfEscapement, 3590);
  text.SetTextAngle(7205);
  EXPECT_EQ(text.GetAngle(), 5);
  EXPECT_EQ(text.GetLogFont()->lfEscapement, 5);
  EXPECT_EQ(sheet.modifiedCalls, 0);
  EXPECT_TRUE(text.SetAngle(900));
  EXPECT_EQ(text.GetLogFont()->lfEscapement, 900);
  text.DetachFromSheet();
}

// Alignment decides which edge or centre stays put: 0, 1, 2 are left, centre, right and 0, 4, 8
// are top, centre, bottom. Each pair measures a short text at the default height and then a longer
// one at 120 from the same frame, so both boxes must share the anchor.
TEST(DrawTextInfoMeasure, TheFrameGrowsAwayFromItsAnchor) {
  const CRect frame(1000, 2000, 1400, 2200);
  const int centreX = (frame.left + frame.right) / 2, centreY = (frame.top + frame.bottom) / 2;
  for (int h : {0, 1, 2}) {
    for (int v : {0, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "h " << h << " v " << v);
      LineText text(frame, "Ab");
      text.SetHAlign(h);
      text.SetVAlign(v);
      const CRect small = text.CalcTextRect();
      text.text = "Abcdefghijk";
      text.SetFontHeight(120);
      const CRect large = text.CalcTextRect();
      EXPECT_EQ(text.GetRect(), frame) << "measuring leaves the object";
      EXPECT_GT(large.Width(), small.Width());
      EXPECT_GT(large.Height(), small.Height());
      for (const CRect& r : {small, large}) {
        if (h == 0) EXPECT_EQ(r.left, frame.left);
        // Halving whole coordinates can lose a unit, hence the tolerance of 1.
        if (h == 1) EXPECT_NEAR((r.left + r.right) / 2, centreX, 1);
        if (h == 2) EXPECT_EQ(r.right, frame.right);
        if (v == 0) EXPECT_EQ(r.top, frame.top);
        if (v == 4) EXPECT_NEAR((r.top + r.bottom) / 2, centreY, 1);
        if (v == 8) EXPECT_EQ(r.bottom, frame.bottom);
      }
    }
  }
  // The margin is the font height: an empty text still has a box of that size.
  LineText empty(frame, "");
  empty.SetHAlign(0);
  empty.SetVAlign(0);
  EXPECT_EQ(empty.CalcTextRect().Width(), 67);
}

// The sign of the height survives fitting, so the smallest results are -1 and 1, and a frame with
// ample room leaves the format's height as it is.
TEST(DrawTextInfoMeasure, FittingNeverExceedsTheFormatAndEndsAtOne) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  const struct {
    CRect frame;
    int height;
    int expected;  // 0: fitted between 1 and the format's size
  } cases[] = {
      {CRect(0, 0, 2, 2), -80, -1},
      {CRect(0, 0, 2, 2), 80, 1},
      {CRect(0, 0, 20000, 20000), -80, -80},
      {CRect(0, 0, 20000, 20000), 80, 80},
      {CRect(0, 0, 600, 100), -300, 0},
      {CRect(0, 0, 600, 100), 0, 0},
  };
  for (const auto& c : cases) {
    LineText text(c.frame, "Ein Name");
    text.SetFontHeight(c.height);
    const LOGFONT* fitted = text.FitFont(&dc, 100);
    ASSERT_NE(fitted, nullptr);
    // The returned pointer refers to the font held inside the text object, so it is only good
    // while that object lives.
    EXPECT_EQ(fitted, &text.GetFittedFont());
    // An expected 0 normally asks for the search check below, but a format height of 0 must itself
    // come back as 0.
    if (c.expected != 0 || c.height == 0) {
      EXPECT_EQ(fitted->lfHeight, c.expected) << c.frame.Width();
      continue;
    }
    // The largest height that fits: one unit more no longer does.
    const int h = fitted->lfHeight;
    // Heights are negative here, so "larger" means further below zero: the result lies strictly
    // between -300 and -1, and h - 1 is the next bigger font.
    ASSERT_LT(h, -1);
    ASSERT_GT(h, c.height);
    LOGFONT font = *fitted;
    EXPECT_LE(kv::MeasureTextLine(text.text, font).cx, c.frame.Width());
    font.lfHeight = h - 1;
    CFont larger;
    ASSERT_TRUE(larger.CreateFontIndirect(&font));
    CFont* old = dc.SelectObject(&larger);
    const CSize extent = dc.GetTextExtent(text.text);
    // The old font goes back before `larger` is destroyed at the end of the pass, as a font must
    // not be deleted while selected.
    dc.SelectObject(old);
    EXPECT_TRUE(extent.cx > c.frame.Width() || extent.cy > c.frame.Height());
  }
}

TEST(DrawTextInfoDraw, ScaledDrawingKeepsTheFrameWhileThePrintDialogIsOpen) {
  kv::test::MemoryCanvas canvas(200, 200);
  const CRect frame(100, 100, 300, 140);
  LineText text(frame, "Ein etwas längerer Name");
  const CRect measured = text.CalcTextRect();
  // If the measured box equalled the frame, the two drawings below could not be told apart.
  ASSERT_NE(measured, frame);

  kv::SetPrintDialogOpen(true);
  text.Scale(&canvas.dc, 0.5f, 0.5f);
  // Switched off before the first assertion that can leave the test, so a failure does not carry
  // the state into later tests.
  kv::SetPrintDialogOpen(false);
  ASSERT_EQ(text.drawn.size(), 1u);
  EXPECT_EQ(text.drawn[0], CRect(50, 50, 150, 70));
  EXPECT_FALSE(text.outputs[0]);

  text.Scale(&canvas.dc, 0.5f, 0.5f);
  ASSERT_EQ(text.drawn.size(), 2u);
  EXPECT_NE(text.drawn[1], CRect(50, 50, 150, 70));
  // The default alignment is centred both ways, so the measured box differs in size but keeps the
  // frame's centre.
  EXPECT_EQ(text.drawn[1].CenterPoint(), CRect(50, 50, 150, 70).CenterPoint());
  EXPECT_TRUE(text.outputs[1]);
  // Font and frame come back.
  EXPECT_EQ(text.GetRect(), frame);
  EXPECT_EQ(text.GetLogFont()->lfHeight, 67);
}

TEST(DrawTextInfoStorage, ArchiveXmlAndCopiesKeepTheFormat) {
  CDrawTextInfo source(CRect(10, 20, 410, 120));
  source.SetFaceName("Liberation Serif");
  source.SetFontSize("14");
  source.SetHAlign(2);
  source.SetVAlign(8);
  source.SetTextEffect(0x41);
  source.SetTextColor(0x123456);
  source.SetJustified(true);
  // Wraps to 3600 - 450 = 3150, the value expected from every copy.
  source.SetTextAngle(-450);

  CDrawTextInfo fromArchive, fromXml;
  kv::test::LoadObject(fromArchive, kv::test::StoreObject(source));
  kv::test::XmlRoundTrip(source, fromXml);
  std::unique_ptr<CDrawObj> clone = source.Clone();
  // `clone` keeps ownership; `copy` is only a typed view of it.
  auto* copy = dynamic_cast<CDrawTextInfo*>(clone.get());
  ASSERT_NE(copy, nullptr);
  for (const CDrawTextInfo* read : {&fromArchive, &fromXml, copy}) {
    EXPECT_EQ(read->GetFaceName(), "Liberation Serif");
    EXPECT_EQ(read->GetLogFont()->lfHeight, -49);
    EXPECT_EQ(read->GetHAlign(), 2);
    EXPECT_EQ(read->GetVAlign(), 8);
    EXPECT_EQ(read->GetTextEffect(), 0x41);
    // The text colour is kept as the object's fill colour, so it is read back through that getter.
    EXPECT_EQ(read->GetFillColor(), 0x123456u);
    EXPECT_TRUE(read->IsJustified());
    EXPECT_EQ(read->GetLogFont()->lfEscapement, 3150);
    EXPECT_EQ(read->GetRect(), source.GetRect());
  }
  EXPECT_EQ(fromArchive.GetAngle(), 3150);

  XmlDocument doc;
  CreateXmlDocument(doc);
  XmlElement element = source.WriteXml(doc);
  std::string type, justified;
  ASSERT_TRUE(GetAttribute(element, "type", type));
  EXPECT_EQ(type, "textinfo");
  XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  ASSERT_TRUE(GetAttribute(properties, "justified", justified));
  EXPECT_EQ(justified, "true");

  // Another kind of object gives only the page-object attributes.
  CDrawObj plain(CRect(1, 2, 3, 4));
  CDrawTextInfo target;
  target.CopyFrom(&plain);
  EXPECT_EQ(target.GetRect(), CRect(1, 2, 3, 4));
  EXPECT_EQ(target.GetLogFont()->lfHeight, 67);

  // The lists are matched by position and without regard to case: "arial" at index 1 finds "Arial"
  // and puts in the second new name.
  EXPECT_TRUE(target.ReplaceFontNames({"x", "arial"}, {"y", "Liberation Sans"}));
  EXPECT_EQ(target.GetFaceName(), "Liberation Sans");
}

}  // namespace
