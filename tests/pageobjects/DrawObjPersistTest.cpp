/*
 * Checks that page objects survive storing, loading and copying. One helper gives an object
 * unusual field values, another stores it to bytes, and a third compares the fields that archive
 * and XML are both expected to keep. The archive form also carries cached pictures and depends on
 * the loading version, which is shared by the whole process; the XML form keeps the id but no
 * pictures. Damaged archives either throw or lose just a cached picture, depending on what is
 * broken. The last tests cover clones, fill counts on the sheet and the table of object kinds.
 */
#include <gtest/gtest.h>

#include <string>

#define KV_SAMPLE_KINDS_IMPLEMENTATION
#include "PageObjectTestSupport.h"
#include "SampleKinds.h"
#include "editor/LoadingVersion.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/ObjectFactory.h"

using kv::test::CountingSheet;

namespace {

// An object with every stored field away from its default.
void Dress(CDrawObj& obj) {
  obj.SetRect(CRect(10, 20, 310, 220));
  obj.SetAngle(450);
  obj.SetBorderWidth(3);
  obj.SetLineColor(0x102030);
  obj.SetFillColor(0x405060);
  obj.SetFill(false);
  obj.SetPlaceholder(true);
  obj.SetContentPos(true);
  obj.SetFillEffect(CFillEffectData(2, 0x0000FF, 0x00FF00));
  obj.SetMirrorH(true);
  obj.SetGuide(true);
  obj.SetAlwaysOnTop(true);
  // This comes after SetRect because an object with a fixed size refuses a frame of another size.
  obj.SetFixedSizeObjRect(true);
  obj.SetShadowShow(true);
  obj.SetShadowCustom(false);
  obj.SetShadowColor(0x0A0B0C);
  obj.SetShadowDistance(40);
  obj.SetShadowSize(7);
  obj.SetShadowAngle(45);
  obj.SetShadowOpacity(60);
  obj.SetBlendingEnable(true);
  obj.SetBlendingMode(2);
  obj.SetBlendingPercent(30);
  obj.SetId(17);
}

// An archive built on a pointer to a string writes into it, while one built on the string itself
// reads from it. Serialize handles both directions.
std::string Store(CDrawObj& obj) {
  std::string bytes;
  CArchive ar(&bytes);
  obj.Serialize(ar);
  return bytes;
}

// The id and the custom shadow flag are left out on purpose: the archive does not hold the id, and
// the XML reader returns the flag as true even when false was written. The tests check these
// separately.
void ExpectSameStoredFields(const CDrawObj& a, const CDrawObj& b) {
  EXPECT_EQ(a.GetRect(), b.GetRect());
  EXPECT_EQ(a.GetAngle(), b.GetAngle());
  EXPECT_EQ(a.GetLogPen().lopnWidth.x, b.GetLogPen().lopnWidth.x);
  EXPECT_EQ(a.GetLineColor(), b.GetLineColor());
  EXPECT_EQ(a.GetFillColor(), b.GetFillColor());
  EXPECT_EQ(a.IsFilled(), b.IsFilled());
  EXPECT_EQ(a.IsPlaceholder(), b.IsPlaceholder());
  EXPECT_EQ(a.GetContentPos(), b.GetContentPos());
  EXPECT_EQ(a.GetFillEffect(), b.GetFillEffect());
  EXPECT_EQ(a.IsMirroredH(), b.IsMirroredH());
  EXPECT_EQ(a.IsMirroredV(), b.IsMirroredV());
  EXPECT_EQ(a.IsGuide(), b.IsGuide());
  EXPECT_EQ(a.IsAlwaysOnTop(), b.IsAlwaysOnTop());
  EXPECT_EQ(a.IsSizeFixed(), b.IsSizeFixed());
  EXPECT_EQ(a.IsShadowShown(), b.IsShadowShown());
  EXPECT_EQ(a.GetShadowColor(), b.GetShadowColor());
  EXPECT_EQ(a.GetShadowDistance(), b.GetShadowDistance());
  EXPECT_EQ(a.GetShadowSize(), b.GetShadowSize());
  EXPECT_EQ(a.GetShadowAngle(), b.GetShadowAngle());
  EXPECT_EQ(a.GetShadowOpacity(), b.GetShadowOpacity());
  EXPECT_EQ(a.IsBlendingEnabled(), b.IsBlendingEnabled());
  EXPECT_EQ(a.GetBlendingMode(), b.GetBlendingMode());
  EXPECT_EQ(a.GetBlendingPercent(), b.GetBlendingPercent());
}

// Sets the loading version for one block and restores the previous one in the destructor, which
// also runs when an ASSERT leaves the test early.
class LoadingVersionScope {
 public:
  // The old version is fetched in the initialiser, before the body replaces it.
  explicit LoadingVersionScope(const std::string& version) : old_(kv::GetLoadingVersion()) {
    kv::SetLoadingVersion(version);
  }
  ~LoadingVersionScope() { kv::SetLoadingVersion(old_); }

 private:
  std::string old_;
};

}  // namespace

TEST(DrawObjArchive, RoundTripGivesAnEqualObjectWithItsCaches) {
  CSampleRect obj;
  Dress(obj);
  obj.UpdateMask();
  obj.RebuildBlending();
  // A new object starts with its shadow marked dirty, so the false read back below can only come
  // from the archive.
  obj.SetShadowDirty(false);
  const std::string bytes = Store(obj);

  CSampleRect back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(in.BytesLeft(), 0u);
  ExpectSameStoredFields(obj, back);
  EXPECT_EQ(back.GetTrackRect(), back.GetRect());
  EXPECT_EQ(back.GetTrackAngle(), 450);
  EXPECT_EQ(back.GetId(), -1);  // the id is not part of the archive form
  EXPECT_FALSE(back.IsShadowDirty());
  EXPECT_FALSE(back.IsBlendingDirty());
  ASSERT_NE(back.GetBlendingAlpha(), nullptr);
  EXPECT_TRUE(back.GetBlendingAlpha()->IsEqual(*obj.GetBlendingAlpha()));
  ASSERT_NE(back.GetBlendingShapeMask(), nullptr);
  // Storing the copy again must give the same bytes, which also covers stored data that has no
  // getter compared here.
  EXPECT_EQ(Store(back), bytes);
}

TEST(DrawObjArchive, TheAngleFollowsTheLoadingVersionAsText) {
  CDrawObj obj(CRect(0, 0, 50, 50));
  obj.SetAngle(300);
  size_t withAngle = 0;
  {
    LoadingVersionScope v("4.0");
    withAngle = Store(obj).size();
  }
  const struct {
    const char* version;
    bool hasAngle;
  } cases[] = {{"1.0", false}, {"2.0", true}, {"4.0", true}, {"10.0", false}};
  // Versions are compared as text, so "10.0" sorts before "2.0" and is treated like "1.0". Writing
  // and reading both follow the version: the angle's four bytes are missing in those two cases,
  // and the object reads back with angle 0.
  for (const auto& c : cases) {
    LoadingVersionScope v(c.version);
    const std::string bytes = Store(obj);
    EXPECT_EQ(bytes.size(), c.hasAngle ? withAngle : withAngle - 4) << c.version;
    CDrawObj back;
    CArchive in(bytes);
    back.Serialize(in);
    EXPECT_EQ(back.GetAngle(), c.hasAngle ? 300 : 0) << c.version;
    EXPECT_EQ(in.BytesLeft(), 0u) << c.version;
  }
}

TEST(DrawObjArchive, TruncatedOrDamagedArchivesFailCleanly) {
  // The loop below reads the archive once for each possible length, so a frame of 6 x 4 keeps the
  // pictures and the running time small.
  CSampleRect obj(CRect(0, 0, 6, 4));
  obj.SetBlendingEnable(true);
  obj.UpdateMask();
  obj.RebuildBlending();
  const std::string bytes = Store(obj);
  // Each proper prefix must throw, including the empty one. An object that loaded half of its
  // fields without an error would go unnoticed.
  for (size_t length = 0; length < bytes.size(); ++length) {
    const std::string cut = bytes.substr(0, length);
    CSampleRect back;
    CArchive in(cut);
    EXPECT_THROW(back.Serialize(in), kv::ArchiveError) << length;
  }

  // A picture header that claims more than is left ends the read.
  std::string longPicture = bytes;
  // The sum of the stored fields before the alpha picture, 152 bytes. A new or resized field ahead
  // of it changes this number, and the assertion below catches that by looking for the flag 1 in
  // little-endian order.
  const size_t alphaFlag = 16 + 4 + 16 + 12 + 12 + 12 + 28 + 12 + 20 + 4 + 8 + 8;
  ASSERT_EQ(longPicture.substr(alphaFlag, 4), std::string("\x01\0\0\0", 4));
  // The flag takes four bytes and the picture's length the next four. Offset 7 is the top byte of
  // that length, so it now claims more than two billion bytes.
  longPicture[alphaFlag + 7] = 0x7F;
  CSampleRect tooLong;
  CArchive in(longPicture);
  EXPECT_THROW(tooLong.Serialize(in), kv::ArchiveError);
}

TEST(DrawObjArchive, DamagedCachedPictureIsDroppedAndRebuiltLater) {
  CSampleRect obj;
  obj.SetRect(CRect(0, 0, 40, 30));
  obj.RebuildBlending();
  std::string bytes = Store(obj);
  // Spoil the alpha picture's header (its bit count) inside an otherwise complete archive.
  const size_t alphaFlag = 16 + 4 + 16 + 12 + 12 + 12 + 28 + 12 + 20 + 4 + 8 + 8;
  // Past the flag and the length, offset 14 of a bitmap header is the bit count, and 7 is no valid
  // depth. The length is still right, so the reader can get past the picture and finish, leaving
  // the alpha empty and marked for rebuilding.
  bytes[alphaFlag + 4 + 4 + 14] = 7;
  CSampleRect back;
  CArchive in(bytes);
  back.Serialize(in);
  EXPECT_EQ(back.GetBlendingAlpha(), nullptr);
  EXPECT_TRUE(back.IsBlendingDirty());
}

TEST(DrawObjArchive, ObjectsTravelThroughTheArchiveByClass) {
  kv::test::SampleKindsInPlace kinds;
  CSampleRect obj;
  Dress(obj);
  std::string bytes;
  {
    CArchive out(&bytes);
    out.WriteObject(&obj);
  }
  CArchive in(bytes);
  // The caller asks only for the base class; the class recorded in the archive decides that a
  // CSampleRect is made.
  std::unique_ptr<CObject> back(in.ReadObject(RUNTIME_CLASS(CDrawObj)));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->IsKindOf(RUNTIME_CLASS(CSampleRect)));
  ExpectSameStoredFields(obj, static_cast<CDrawObj&>(*back));
}

TEST(DrawObjXml, RoundTripOfTheObjectElement) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "objects", "");
  CDrawObj obj;
  Dress(obj);
  XmlElement element = obj.WriteXml(doc);
  ASSERT_TRUE(element);
  EXPECT_EQ(GetTagName(element), "object");
  XmlCollection children = GetChildren(element);
  // The four children and their order are part of the file format. Colours are written as decimal
  // numbers, so 0x405060 becomes 4214880.
  ASSERT_EQ(GetChildCount(children), 4);
  const char* order[] = {"position", "shadow", "blending", "fill_effect"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetTagName(GetChildItem(children, i)), order[i]);
  std::string text;
  GetAttribute(GetChildItem(children, 3), "id", text);
  EXPECT_EQ(text, "2");
  GetAttribute(element, "brushColor", text);
  EXPECT_EQ(text, std::to_string(0x405060));

  CDrawObj back;
  back.ReadXml(element);
  ExpectSameStoredFields(obj, back);
  EXPECT_EQ(back.GetId(), 17);
  EXPECT_TRUE(back.IsShadowCustom());  // custom="false" in the file reads as true
  EXPECT_EQ(back.GetTrackRect(), obj.GetRect());
  EXPECT_EQ(back.GetMask(), nullptr);  // reading keeps no pictures
}

// Attributes and children that are absent leave the object's values alone: without a position
// element the frame stays (1, 2, 3, 4). An empty element is accepted and changes nothing.
TEST(DrawObjXml, AttributesOnlyAndPartialValues) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "objects", "");
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "object");
  SetAttribute(element, "borderWidth", "5");
  SetAttribute(element, "id", "x12");  // does not read as a number: kept
  SetAttribute(element, "guide", "true");
  CDrawObj obj(CRect(1, 2, 3, 4));
  obj.SetId(3);
  obj.ReadXml(element);
  EXPECT_EQ(obj.GetLogPen().lopnWidth.x, 5);
  EXPECT_EQ(obj.GetLogPen().lopnWidth.y, 1);
  EXPECT_EQ(obj.GetId(), 3);
  EXPECT_TRUE(obj.IsGuide());
  EXPECT_EQ(obj.GetRect(), CRect(1, 2, 3, 4));
  obj.ReadXml(XmlElement());
}

TEST(DrawObjXml, AnglesFromFilesAreTakenModulo3600) {
  struct Case {
    const char* text;
    int angle;
  } cases[] = {{"4500", 900}, {"-900", 2700}, {"3600", 0}, {"-2147483648", 2752}};
  // The remainder is brought into 0 to 3599, so -900 becomes 2700. The last case is the smallest
  // 32-bit integer: its remainder is -848, and 3600 - 848 = 2752. Negating the value first would
  // overflow.
  for (const Case& c : cases) {
    XmlDocument doc;
    CreateXmlDocument(doc);
    InitXmlDocument(doc, "objects", "");
    // A written element supplies valid values for everything else, so the angle is the only thing
    // replaced.
    CDrawObj source(CRect(0, 0, 10, 10));
    XmlElement element = source.WriteXml(doc);
    XmlElement position = GetChildItemByName(GetChildren(element), "position");
    ASSERT_TRUE(position);
    SetAttribute(position, "angle", c.text);
    CDrawObj obj(CRect(1, 2, 3, 4));
    obj.ReadXml(element);
    EXPECT_EQ(obj.GetAngle(), c.angle) << c.text;
  }
}

TEST(DrawObjCopies, CloneCopyFromAndTheirLimits) {
  // Declared before the objects, so it is destroyed after those that still point to it at the end
  // of the test.
  CountingSheet sheet;
  CSampleRect obj;
  Dress(obj);
  obj.UpdateMask();

  auto loose = obj.Clone();
  EXPECT_FALSE(loose->IsAttached());
  EXPECT_EQ(loose->GetId(), 17);
  EXPECT_TRUE(loose->IsKindOf(RUNTIME_CLASS(CSampleRect)));
  ExpectSameStoredFields(obj, *loose);
  loose->EnsureMask();
  ASSERT_NE(loose->GetMask(), nullptr);
  EXPECT_TRUE(loose->IsShadowDirty());

  obj.AttachToSheet(&sheet);
  // A clone of an attached object joins the same sheet and adds its own fill reference, hence 2.
  // CloneWithoutSheet gives neither a sheet nor an id, which suits a copy that is to be numbered
  // anew.
  auto attached = obj.Clone();
  EXPECT_EQ(attached->GetSheet(), &sheet);
  EXPECT_EQ(sheet.fillRefs[2], 2);
  attached->DetachFromSheet();

  auto withoutSheet = obj.CloneWithoutSheet();
  EXPECT_EQ(withoutSheet->GetId(), -1);
  EXPECT_FALSE(withoutSheet->IsAttached());

  CDrawObj target;
  target.CopyFrom(&obj);
  EXPECT_EQ(target.GetShadowAngle(), 45);
  EXPECT_EQ(target.GetId(), 17);
  // A null source is ignored and leaves the target as it was.
  target.CopyFrom(nullptr);
  CDrawObj other;
  other.CopyFromWithoutId(&obj);
  EXPECT_EQ(other.GetId(), -1);
  EXPECT_EQ(other.GetRect(), obj.GetRect());
}

TEST(DrawObjCopies, CopyFromKeepsTheSidesFillCountsRight) {
  CountingSheet sheet;
  CDrawObj attached(CRect(0, 0, 10, 10));
  attached.SetFillEffect(CFillEffectData(1, 0, 0xFFFFFF));
  attached.AttachToSheet(&sheet);
  CDrawObj source(CRect(0, 0, 20, 20));
  source.SetFillEffect(CFillEffectData(2, 0, 0xFFFFFF));
  // The target stays on its sheet while its fill changes from 1 to 2, so the old reference has to
  // be released and the new one added. Copying the field alone would leave fill 1 counted for
  // good.
  attached.CopyFrom(&source);
  EXPECT_EQ(sheet.fillRefs[1], 0);
  EXPECT_EQ(sheet.fillRefs[2], 1);
}

TEST(ObjectFactory, KeysIgnoreCaseAndUnknownKindsAreMissing) {
  ASSERT_NE(kv::FindObjectKind("Picture"), nullptr);
  EXPECT_STREQ(kv::FindObjectKind("SHEETCOUNTER")->className, "CDrawSheetCounter");
  EXPECT_TRUE(kv::FindObjectKind("ellipse")->registersFillAfterReading);
  EXPECT_EQ(kv::FindObjectKind("wobble"), nullptr);
  EXPECT_EQ(kv::FindObjectKind(""), nullptr);
  // The table's size is fixed here, so adding or removing a kind means changing this number as
  // well.
  EXPECT_EQ(kv::GetObjectKinds().size(), 21u);
  // A kind whose class is not in the program makes nothing.
  const kv::ObjectKind classless{"classless", "CNoSuchDrawObject", false};
  EXPECT_EQ(kv::CreateObjectOfKind(classless), nullptr);
  {
    // While this object lives, sample classes stand in for the real ones. The block ends before
    // the last check, which needs the kind's own class back.
    kv::test::SampleKindsInPlace kinds;
    auto made = kv::CreateObjectOfKind(*kv::FindObjectKind("PICTURE"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CSamplePicture)));
  }
  // Without a class put in its place the kind's own class is made.
  auto picture = kv::CreateObjectOfKind(*kv::FindObjectKind("picture"));
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->IsKindOf(RUNTIME_CLASS(CDrawPicture)));
}
