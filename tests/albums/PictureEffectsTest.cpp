// Photos with stored effects: the effects show in the displayed and the full picture, an
// effect that no plug-in offers is kept as it was, and the operations' archive form.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "albums/BackgroundItems.h"
#include "albums/ImageItems.h"
#include "foundation/EffMgr.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawPicture.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestPaths.h"

namespace picture_effects_test {

using kv::test::FilledPicture;
using kv::test::XmlScratch;

// Reads one pixel with y counted from the top, while the rows are stored from the bottom up: in a
// picture 30 high, y 0 is row 29. Each pixel is blue, green, red. A missing picture or one not at
// 24 bits gives CLR_INVALID, so a comparison fails instead of reading wrong memory. x and y are
// not checked and must lie inside the picture.
COLORREF At(const CPictureInfo* p, int x, int y) {
  if (!p || p->GetBitCount() != 24) return CLR_INVALID;
  const uint8_t* px = p->GetBits() + size_t(std::abs(p->GetHeight()) - 1 - y) * p->GetBytesPerLine() + 3 * x;
  return RGB(px[2], px[1], px[0]);
}

class PictureEffectsTest : public kv::test::AlbumObjectFixture {
 protected:
  // gtest builds a new fixture for each test, so every test starts with the plug-ins freshly
  // loaded.
  PictureEffectsTest() : AlbumObjectFixture({"Picture"}) { effects_.LoadPlugins(kv::test::BinDir()); }

  // A picture object over the photo (a grey 40 x 30 one without) with the operations of
  // the XML text.
  std::unique_ptr<CDrawPicture> WithOperations(const std::string& operations,
                                               std::unique_ptr<CPictureInfo> photo = nullptr) {
    auto item = std::make_unique<CPictureKVObj>();
    item->SetPersistent(false);
    item->SetImage(photo ? std::move(photo) : FilledPicture(40, 30, RGB(100, 100, 100)));
    auto object = std::make_unique<CDrawPicture>(CRect(0, 0, 40, 30), std::move(item));
    const std::string text = "<object type=\"picture\"><properties><picture><operations>" + operations +
                             "</operations></picture></properties></object>";
    // A second object does the parsing, and only its operations go to the one that holds the
    // photo. The reader ends with this function, so the returned object must not depend on it.
    CDrawPicture reader;
    reader.ReadXml(XmlScratch::Parse(text));
    object->SetOperations(reader.GetOperations());
    return object;
  }

  // A fixture member outlives the locals of a test body, so the plug-ins are still there while
  // operations made from FindEffect are destroyed.
  CEffMgr effects_;
};

// The zone covers the left 20 columns of a 40 x 30 photo over its full height, which leaves the
// right half as a control. With the value 40 the tests expect grey 100 to become 202.
const char kBrighter[] =
    "<operation type=\"effect\"><effect name=\"helligkeit\"><zone shape=\"1\" left=\"0\" top=\"0\" right=\"20\" "
    "bottom=\"30\"/><parameters><parameter value=\"40\"/></parameters></effect></operation>";
// The zone's numbers all differ and one parameter is negative, so a swapped edge or a lost sign
// would show in the written text.
const char kUnknown[] =
    "<operation type=\"effect\"><effect name=\"Zauberei\"><zone shape=\"2\" left=\"1\" top=\"2\" right=\"3\" "
    "bottom=\"4\"/><parameters><parameter value=\"7\"/><parameter value=\"-8\"/></parameters></effect></operation>";

TEST_F(PictureEffectsTest, StoredEffectsShowOnScreenAndInTheFullPicture) {
  // The unknown effect stands between two known operations: it has to count as one of the three
  // and still let the crop behind it run.
  auto object = WithOperations(std::string(kBrighter) + kUnknown +
                               "<operation type=\"crop\"><position left=\"10\" top=\"0\" right=\"40\" bottom=\"30\"/></operation>");
  ASSERT_EQ(object->GetOperations().size(), 3u);
  ASSERT_TRUE(object->BuildPreviewImage(true));
  const CPictureInfo* shown = object->GetDisplayedImage();
  ASSERT_EQ(shown->GetWidth(), 30);
  // Left of the crop's x 10 the zone ended at 20: brighter up to 10, grey after it.
  EXPECT_EQ(At(shown, 0, 0), RGB(202, 202, 202));
  EXPECT_EQ(At(shown, 9, 29), RGB(202, 202, 202));
  // The crop moves everything left by 10. Shown column 9 is photo column 19, the last one in the
  // zone, and shown column 10 is photo column 20, so the zone's right edge is exclusive.
  EXPECT_EQ(At(shown, 10, 0), RGB(100, 100, 100));
  ASSERT_TRUE(object->BuildFullResolutionImage(true));
  // The displayed image is fetched again, since building may have replaced the picture that the
  // earlier pointer refers to.
  EXPECT_EQ(At(object->GetDisplayedImage(), 5, 5), RGB(202, 202, 202));
  // Without operations the photo is as it was.
  ASSERT_TRUE(object->BuildPreviewImage(false));
  EXPECT_EQ(At(object->GetDisplayedImage(), 0, 0), RGB(100, 100, 100));
}

TEST_F(PictureEffectsTest, AnEffectNoPluginOffersIsWrittenBackAsItWasRead) {
  auto object = WithOperations(kUnknown);
  ASSERT_TRUE(object->BuildPreviewImage(true));
  // Pixel 2,3 lies inside the unknown effect's zone (1,2 to 3,4), so a change there would be
  // noticed.
  EXPECT_EQ(At(object->GetDisplayedImage(), 2, 3), RGB(100, 100, 100)) << "the picture stays as it is";
  XmlScratch scratch;
  const std::string written = scratch.Text(object->WriteXml(scratch.doc));
  EXPECT_TRUE(WellFormed(written));
  // The search is by plain text, so the order and spacing of the zone's attributes count too.
  for (const char* part : {"name=\"Zauberei\"", "shape=\"2\" left=\"1\" top=\"2\" right=\"3\" bottom=\"4\"",
                           "<parameter value=\"7\"/>", "<parameter value=\"-8\"/>"})
    EXPECT_NE(written.find(part), std::string::npos) << part << "\n" << written;
  // And again after an archive round.
  std::string bytes;
  {
    CArchive out(&bytes);
    CPictureOperationList list;
    list.push_back(object->GetOperations()[0]->Clone());
    kv::SerializeOperations(out, list);
  }
  CArchive in(bytes);
  CPictureOperationList back;
  kv::SerializeOperations(in, back);
  ASSERT_EQ(back.size(), 1u);
  XmlScratch again;
  const std::string rewritten = again.Text(back[0]->WriteXml(again.doc));
  EXPECT_NE(rewritten.find("<parameter value=\"-8\"/>"), std::string::npos) << rewritten;
}

TEST_F(PictureEffectsTest, OperationListArchiveKeepsKindsFlagsAndPictures) {
  CPictureOperationList list;
  list.push_back(std::make_unique<CPictureOperationCrop>(CRect(10, 20, 110, 220)));
  list[0]->SetPicture(FilledPicture(3, 2, RGB(1, 2, 3)));
  // This record has no picture while its neighbours do. A reader that stepped wrongly over the
  // missing one would misread the record behind it.
  list.push_back(std::make_unique<CPictureOperationEffect>(effects_.FindEffect("Sepia"), nullptr));
  list.push_back(std::make_unique<CPictureOperationNull>(FilledPicture(2, 2, RGB(9, 9, 9))));
  std::string bytes;
  {
    CArchive out(&bytes);
    kv::SerializeOperations(out, list);
  }
  CArchive in(bytes);
  CPictureOperationList back;
  kv::SerializeOperations(in, back);
  // The reader must consume exactly what the writer produced; bytes left over would mean the two
  // sides disagree on the layout.
  EXPECT_EQ(in.BytesLeft(), 0u);
  ASSERT_EQ(back.size(), 3u);
  auto* crop = dynamic_cast<CPictureOperationCrop*>(back[0].get());
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop->GetRect(), CRect(10, 20, 110, 220));
  ASSERT_NE(crop->GetPicture(), nullptr);
  EXPECT_EQ(crop->GetPicture()->GetWidth(), 3);
  auto* effect = dynamic_cast<CPictureOperationEffect*>(back[1].get());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetName(), "Sepia");
  EXPECT_EQ(effect->GetPicture(), nullptr);
  EXPECT_NE(dynamic_cast<CPictureOperationNull*>(back[2].get()), nullptr);
  // Neither this name nor the crop's was passed in above; both come from the kind of operation.
  EXPECT_EQ(back[2]->GetName(), "Original Foto");
  EXPECT_EQ(back[0]->GetName(), "ausschneiden");

  // Type names in any letter case; an unknown one, or data cut short, is an archive error.
  for (const char* type : {"EFFECT", "Crop", "NULL"}) {
    std::string record;
    {
      CArchive out(&record);
      // A one-record list built by hand: the count, the type, a zero and the type's text again. An
      // effect needs one more number and a crop its four edges, while NULL ends here.
      out << uint32_t(1) << std::string(type) << int32_t(0) << std::string(type);
      if (std::string(type) == "EFFECT") out << int32_t(0);
      if (std::string(type) == "Crop") out << int32_t(1) << int32_t(2) << int32_t(3) << int32_t(4);
    }
    CArchive read(record);
    CPictureOperationList one;
    kv::SerializeOperations(read, one);
    ASSERT_EQ(one.size(), 1u) << type;
    EXPECT_TRUE(kv::EqualsNoCase(one[0]->GetTypeName(), type));
  }
  std::string unknown;
  {
    CArchive out(&unknown);
    // The layout is the same as in the valid records above, so the type name alone causes the
    // error.
    out << uint32_t(1) << std::string("blur") << int32_t(0) << std::string("blur");
  }
  CArchive bad(unknown);
  CPictureOperationList none;
  EXPECT_THROW(kv::SerializeOperations(bad, none), kv::ArchiveError);
  // Cut 0 is an empty archive, which must throw too and not pass for an empty list. The full
  // length is left out because it is valid.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    const std::string part = bytes.substr(0, cut);
    CArchive ar(part);
    CPictureOperationList partial;
    EXPECT_THROW(kv::SerializeOperations(ar, partial), kv::ArchiveError) << cut;
  }
}

// Strokes of the painting tools are kept as strokes: stored with the photo, read again and
// painted on the photo, they give the very pixels the tools painted.
TEST_F(PictureEffectsTest, PaintedStrokesAreStoredWithThePhotoAndPaintTheSamePixelsAgain) {
  // Every pixel gets its own colour: red reaches 4 * 39 = 156 and green 6 * 29 = 174, so neither
  // overflows a byte. A pixel copied from the wrong place would therefore differ.
  const auto pattern = [](int x, int y) { return RGB(4 * x, 6 * y, 90); };
  const auto photo = kv::test::PaintedPicture(40, 30, pattern);
  // The tools paint on this copy while the photo stays untouched. StampAt is given both, and the
  // photo is needed again below as the base for repainting.
  auto live = photo->Clone();
  CPictureOperationPaint painted;
  kv::PaintStroke pencil;
  pencil.color = RGB(255, 0, 0);
  painted.BeginStroke(pencil, *live);
  for (int x = 0; x < 40; x += 3) painted.StampAt(CPoint(x, 8), *live, *photo);
  kv::PaintStroke fill;
  fill.tool = kv::PaintStroke::kFill;
  // The fill gets no StampAt call. BeginStroke alone records it, and it appears as the second name
  // in the list below.
  painted.BeginStroke(fill, *live);
  kv::PaintStroke stamp;
  stamp.tool = kv::PaintStroke::kCloneStamp;
  // Added to the points 25 to 34 at y 20, this gives 5 to 14 at y 22, which is still inside the
  // photo.
  stamp.offset = CPoint(-20, 2);
  painted.BeginStroke(stamp, *live);
  for (int x = 25; x < 35; ++x) painted.StampAt(CPoint(x, 20), *live, *photo);
  EXPECT_EQ(painted.GetName(), "Stift, Aufhellen, Stempel");
  // Guards the comparisons below: had the tools changed nothing, an unpainted photo would pass
  // them as well.
  ASSERT_NE(At(live.get(), 10, 8), At(photo.get(), 10, 8));

  // Through the picture object's XML, as a saved project holds it.
  auto item = std::make_unique<CPictureKVObj>();
  item->SetPersistent(false);
  item->SetImage(photo->Clone());
  CDrawPicture object(CRect(0, 0, 40, 30), std::move(item));
  CPictureOperationList operations;
  operations.push_back(painted.Clone());
  // SetOperations leaves the caller's list usable; the same list is written to the archive further
  // down.
  object.SetOperations(operations);
  XmlScratch scratch;
  const std::string written = scratch.Text(object.WriteXml(scratch.doc));
  EXPECT_TRUE(WellFormed(written));
  EXPECT_NE(written.find("<operation type=\"paint\">"), std::string::npos) << written;
  // The blank after the word keeps the search from stopping at the enclosing operations element.
  // Only the inner elements are cut out, because WithOperations puts its own wrapper round them.
  const size_t from = written.find("<operation ");
  auto again = WithOperations(written.substr(from, written.find("</operations>") - from), photo->Clone());
  ASSERT_EQ(again->GetOperations().size(), 1u);
  ASSERT_TRUE(again->BuildFullResolutionImage(true));
  const CPictureInfo* shown = again->GetDisplayedImage();
  // ASSERT ends the test at the first pixel that differs, instead of reporting up to 1200 of them.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(At(shown, x, y), At(live.get(), x, y)) << x << "," << y;

  // And through the archive form.
  std::string bytes;
  {
    CArchive out(&bytes);
    kv::SerializeOperations(out, operations);
  }
  CArchive in(bytes);
  CPictureOperationList back;
  kv::SerializeOperations(in, back);
  EXPECT_EQ(in.BytesLeft(), 0u);
  ASSERT_EQ(back.size(), 1u);
  auto* read = dynamic_cast<CPictureOperationPaint*>(back[0].get());
  ASSERT_NE(read, nullptr);
  // PaintOn returns a new picture, and here whole pictures are compared, not just single colours.
  const auto repainted = read->PaintOn(*photo);
  EXPECT_EQ(kv::test::PictureBytes(*repainted), kv::test::PictureBytes(*live));
  for (size_t cut = 0; cut < bytes.size(); cut += 5) {
    const std::string cutShort = bytes.substr(0, cut);
    CArchive part(cutShort);
    CPictureOperationList partial;
    EXPECT_THROW(kv::SerializeOperations(part, partial), kv::ArchiveError) << cut;
  }

  // A tool of a later build is left out; the strokes beside it still paint.
  auto later = WithOperations(
      "<operation type=\"paint\"><stroke tool=\"spray\" points=\"1,1\"/>"
      "<stroke tool=\"pencil\" color=\"255\" points=\"5,5 x,y 7\"/></operation>");
  // The operation itself survives although one of its strokes is dropped. Of the pencil's points
  // only 5,5 can be read; the entries x,y and 7 are skipped without losing the stroke.
  ASSERT_EQ(later->GetOperations().size(), 1u);
  const auto& strokes = static_cast<CPictureOperationPaint&>(*later->GetOperations()[0]).GetStrokes();
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].points, std::vector<CPoint>{CPoint(5, 5)});
}

TEST_F(PictureEffectsTest, ARetouchedBackgroundKeepsItsOperationsInTheSideAndShowsThemAgain) {
  auto item = std::make_unique<CBackgroundKVObj>();
  item->SetPersistent(false);
  item->SetUrl("\\holz.bmp");
  item->SetImage(FilledPicture(8, 8, RGB(100, 100, 100)));
  // A second item with the same URL and pixels serves the reading side, so nothing done to the
  // first can make the result look right.
  auto copy = std::make_unique<CBackgroundKVObj>();
  copy->SetPersistent(false);
  copy->SetUrl("\\holz.bmp");
  copy->SetImage(FilledPicture(8, 8, RGB(100, 100, 100)));
  CDrawBackground background(std::move(item));
  // The temporary picture object lives only to the end of this statement, so SetOperations must
  // have taken what it needs by then.
  background.SetOperations(WithOperations(kBrighter)->GetOperations());
  XmlScratch scratch;
  XmlElement element = CreateElement(scratch.doc, XMLELEMTYPE_ELEMENT, "background");
  background.WriteItemRef(element);
  const std::string text = scratch.Text(element);
  EXPECT_TRUE(WellFormed(text));
  EXPECT_NE(text.find("<operation type=\"effect\">"), std::string::npos) << text;

  CDrawBackground read(std::move(copy));
  read.ReadOperations(XmlScratch::ParseElement(text));
  ASSERT_EQ(read.GetOperations().size(), 1u);
  // The item was filled with grey 100, so the 202 below shows that PrepareContent has run the
  // operations that were read from the element.
  ASSERT_TRUE(read.PrepareContent());
  EXPECT_EQ(At(read.GetImage(), 1, 1), RGB(202, 202, 202));
  EXPECT_EQ(At(read.GetImage(), 7, 7), RGB(202, 202, 202)) << "the zone ends outside this small picture";

  // Without operations nothing is added to the element.
  CDrawBackground plain(nullptr);
  XmlElement none = CreateElement(scratch.doc, XMLELEMTYPE_ELEMENT, "background");
  plain.WriteItemRef(none);
  EXPECT_EQ(scratch.Text(none).find("operations"), std::string::npos);
}

}  // namespace picture_effects_test
