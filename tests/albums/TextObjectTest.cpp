// The multi-line text frame with real mat items: clipping to the mat's window, and the
// mat in the archive and XML forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "albums/MatItems.h"
#include "pageobjects/DrawText.h"
#include "platform/ui/Wnd.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/pageobjects/ShapeTestSupport.h"

namespace {

// Supplies mats built in memory, so the tests control their window and shape exactly.
class TextObjectTest : public kv::test::AlbumObjectFixture {
 protected:
  TextObjectTest() : AlbumObjectFixture({"Frame"}) { kv::EnsureUiApplication(); }

  // A mat of 40 × 20 pixels, see-through everywhere, whose window is `window`.
  static std::unique_ptr<CMatKVObj> ClearMat(const CRect& window, const char* shape) {
    auto mat = std::make_unique<CMatKVObj>();
    mat->SetPersistent(false);
    mat->SetUrl("\\rahmen\\oval.wmf");
    mat->SetRelativePath(true);
    // Picture and mask are set directly, so the mat counts as loaded without a file behind its
    // url.
    mat->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, kv::test::kWhite);
    mat->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(0, 0, 0));
    mat->SetWindow(window);
    mat->SetShape(shape);
    return mat;
  }
};

TEST_F(TextObjectTest, AnEllipticMatClipsTheTextToItsTurnedWindow) {
  // The frame is 320 × 120 around (200, 200), which is where the centre and the half sizes 160 and
  // 60 in the ink counts come from.
  CDrawText text(CRect(40, 140, 360, 260), "WWWWWWWWWWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWWWWWWWWWW");
  LOGFONT font = *text.GetLogFont();
  // Letters this large make both lines far wider than the frame, so without clipping there would
  // be ink outside it.
  font.lfHeight = -100;
  text.SetLogFont(&font);
  // The window's right and bottom pixels are its own: this one covers the whole frame.
  text.SetMat(ClearMat(CRect(0, 0, 39, 19), "Ellipse"));
  // Angles are in tenths of a degree: 300 here is the 30 passed to the ink count.
  text.SetAngle(300);
  ASSERT_TRUE(text.GetMat()->IsDataLoaded());
  EXPECT_EQ(text.GetFrameItem(), dynamic_cast<CObject*>(text.GetMat()));

  kv::test::MemoryCanvas canvas(400, 400);
  text.DrawContent(&canvas.dc, false, text.GetRect(), CRect(0, 0, 400, 400), false);
  const kv::test::TurnedShapeInk elliptic = kv::test::InkAroundTurnedShape(canvas, 200, 200, 160, 60, 30, true);
  // A lower bound on the ink inside keeps the test from passing when clipping removes the text
  // altogether.
  EXPECT_GT(elliptic.inside, 500);
  EXPECT_EQ(elliptic.outside, 0);

  // A rectangular mat clips to the turned frame only: more ink, none outside the frame.
  text.SetMat(ClearMat(CRect(0, 0, 39, 19), "Rectangle"));
  // A fresh canvas, so that ink from the elliptic drawing is not counted again.
  kv::test::MemoryCanvas square(400, 400);
  text.DrawContent(&square.dc, false, text.GetRect(), CRect(0, 0, 400, 400), false);
  const kv::test::TurnedShapeInk framed = kv::test::InkAroundTurnedShape(square, 200, 200, 160, 60, 30, false);
  // An ellipse covers about 79 percent of its bounding rectangle, so the rectangle has to show
  // more of the same text.
  EXPECT_GT(framed.inside, elliptic.inside);
  EXPECT_EQ(framed.outside, 0);
}

TEST_F(TextObjectTest, TheMatTravelsWithTheArchiveTheXmlAndTheCopies) {
  CDrawText source(CRect(10, 20, 410, 220), "Mit Rahmen");
  source.SetMat(ClearMat(CRect(4, 2, 36, 18), "Ellipse"));
  source.SetAngle(900);
  // Turning the object also turns its font, whose escapement uses the same tenths of a degree.
  EXPECT_EQ(source.GetLogFont()->lfEscapement, 900);
  ASSERT_TRUE(source.GetMat()->GetRotatedPicture().IsValid()) << "the mat is fitted at 90 degrees";
  // The frame is 400 × 200; after a quarter turn the fitted picture is as wide as the frame is
  // high.
  EXPECT_EQ(source.GetMat()->GetRotatedPicture().m_pImage->GetWidth(), 200);

  CDrawText fromArchive;
  kv::test::LoadObject(fromArchive, kv::test::StoreObject(source));
  ASSERT_TRUE(fromArchive.HasFrameItem());
  // The loaded object has to build a mat of its own; sharing the pointer would tie two objects to
  // one mat.
  EXPECT_NE(fromArchive.GetMat(), source.GetMat());
  EXPECT_EQ(fromArchive.GetMat()->GetItemUrl(), "\\rahmen\\oval.wmf");
  EXPECT_TRUE(fromArchive.GetMat()->IsItemRelative());
  EXPECT_EQ(fromArchive.GetTextContent()->GetText(), "Mit Rahmen");

  kv::test::XmlScratch scratch;
  const std::string text = scratch.Text(source.WriteXml(scratch.doc));
  EXPECT_TRUE(WellFormed(text)) << text;
  EXPECT_NE(text.find("type=\"text\""), std::string::npos) << text;
  EXPECT_NE(text.find("<properties justified=\"false\" text=\"Mit Rahmen\""), std::string::npos) << text;
  EXPECT_NE(text.find("<font "), std::string::npos) << text;
  // The path is written with its single backslashes unchanged, since XML gives them no special
  // meaning.
  EXPECT_NE(text.find("<frame path=\"\\rahmen\\oval.wmf\" relpath=\"true\"/>"), std::string::npos)
      << text;
  CDrawText fromXml;
  // Reads from the text parsed anew, not from the element just written, so the textual form itself
  // has to carry everything.
  fromXml.ReadXml(kv::test::XmlScratch::ParseElement(text));
  ASSERT_TRUE(fromXml.HasFrameItem());
  EXPECT_EQ(fromXml.GetMat()->GetItemUrl(), "\\rahmen\\oval.wmf");
  EXPECT_TRUE(fromXml.GetMat()->IsItemRelative());
  EXPECT_EQ(fromXml.GetTextContent()->GetText(), "Mit Rahmen");
  EXPECT_EQ(fromXml.GetAngle(), 900);

  const std::unique_ptr<CDrawObj> clone = source.Clone();
  const std::unique_ptr<CDrawText> copy = source.CreateCopy();
  // Clone returns the base type and CreateCopy the text type; the casts let one loop hold both to
  // the same rule, a mat present but not the source's.
  for (const CDrawText* made : {static_cast<const CDrawText*>(clone.get()), static_cast<const CDrawText*>(copy.get())}) {
    ASSERT_TRUE(made->HasFrameItem());
    EXPECT_NE(made->GetMat(), source.GetMat());
  }
  EXPECT_TRUE(source.ContainsAnyKeyword({"Rahmen"}, true, false, false));
  source.RemoveFrameItem();
  EXPECT_FALSE(source.HasFrameItem());
}

}  // namespace
