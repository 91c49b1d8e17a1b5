/*
 * Pins down how CTextInfo, a record of font, alignment, effect and two colours, is stored in three
 * forms: XML attributes with a font child, a versioned archive and an 80-byte pool block. The
 * archive and the pool block order their fields differently, so the tests compare raw bytes as
 * well as values read back. Archive reading depends on a global loading version, which LoadingAs
 * changes for one scope. Pool calls depend on an initialised CMemMgr, supplied by the fixture, and
 * pass handle and offset on from saving to loading.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EditorTestSupport.h"
#include "editor/LoadingVersion.h"
#include "editor/TextInfo.h"
#include "foundation/MemMgr.h"

using kv::test::Attr;
using kv::test::XmlFixture;

namespace {

// Sets the loading version for one scope.
struct LoadingAs {
  explicit LoadingAs(const char* version) { kv::SetLoadingVersion(version); }
  // Goes back to the current file format version, not to the value found before, so nesting two of
  // these would lose the outer one's version.
  ~LoadingAs() { kv::SetLoadingVersion(kv::kFileFormatVersion); }
};

// A stored record as the given version wrote it.
std::string Archived(const char* version, int32_t effect, const LOGFONT& font, COLORREF fill, int32_t h, int32_t v,
                     COLORREF outline) {
  std::string bytes;
  CArchive ar(&bytes);
  // Versions are compared as strings. From "2.0" on the effect comes first; an older record begins
  // directly with the font.
  if (std::strcmp(version, "2.0") >= 0) ar << effect;
  ar.Write(&font, sizeof font);
  // The zero is a field of its own between fill colour and alignment. It makes the archive record
  // 84 bytes long, against 80 in the pool.
  ar << uint32_t{fill} << int32_t{0} << h << v;
  if (std::strcmp(version, "4.0") >= 0) ar << uint32_t{outline};
  return bytes;
}

// Attaches the element to the root as well, so SaveAndLint covers it.
XmlElement Element(XmlFixture& xml, const char* name) {
  XmlElement e = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, name);
  AddChild(xml.root, e, -1);
  return e;
}

}  // namespace

TEST(TextInfo, DefaultRecordAndItsXml) {
  XmlFixture xml;
  CTextInfo info;
  EXPECT_EQ(info.GetFaceName(), "Arial");
  EXPECT_EQ(info.GetLogFont()->lfHeight, -67);
  EXPECT_EQ(info.GetLogFont()->lfWidth, 0);
  // 60 bytes of font and five 4-byte values.
  EXPECT_EQ(info.GetStoredSize(), 80);

  XmlElement element = Element(xml, "text");
  info.WriteXmlAttributes(element, xml.doc);
  EXPECT_EQ(Attr(element, "h_align"), "1");
  EXPECT_EQ(Attr(element, "v_align"), "4");
  EXPECT_EQ(Attr(element, "text_effect"), "0");
  EXPECT_EQ(Attr(element, "fill_color"), "0");
  EXPECT_EQ(Attr(element, "outline_color"), "0");
  XmlElement font = GetChildItem(GetChildren(element), 0);
  ASSERT_EQ(GetTagName(font), "font");
  EXPECT_EQ(Attr(font, "lfFaceName"), "Arial");
  EXPECT_EQ(Attr(font, "lfHeight"), "-67");
  EXPECT_EQ(Attr(font, "lfWeight"), std::to_string(info.GetLogFont()->lfWeight));
  xml.SaveAndLint();
}

TEST(TextInfo, XmlRoundTripKeepsEveryField) {
  XmlFixture xml;
  CTextInfo info;
  LOGFONT* f = info.GetLogFont();
  f->lfHeight = -120;
  f->lfWidth = 7;
  f->lfEscapement = 450;
  f->lfOrientation = 450;
  f->lfWeight = 700;
  f->lfItalic = 1;
  f->lfUnderline = 1;
  f->lfStrikeOut = 1;
  f->lfCharSet = 238;
  f->lfQuality = 5;
  f->lfPitchAndFamily = 0x22;
  info.SetFaceName("Überschrift Sans");
  info.SetHAlign(2);
  info.SetVAlign(8);
  // Several flags are combined to show that the whole number is stored, not one choice out of a
  // list.
  info.SetTextEffect(kTextEffectContour | kTextSubscript | kTextStrikeOutDouble);
  info.SetFillColor(0xFF123456u);
  info.SetOutlineColor(0x00ABCDEF);

  XmlElement element = Element(xml, "text");
  info.WriteXmlAttributes(element, xml.doc);
  // 0xFF123456 as a signed 32-bit number: -16777216 + 1193046 = -15584170.
  EXPECT_EQ(Attr(element, "fill_color"), "-15584170");
  EXPECT_EQ(Attr(GetChildItem(GetChildren(element), 0), "lfCharSet"), "238");
  xml.SaveAndLint();

  CTextInfo read;
  read.ReadXmlAttributes(element);
  // Compares the whole structure, the bytes after the face name's terminator included, so stray
  // bytes there would fail as well.
  EXPECT_EQ(std::memcmp(read.GetLogFont(), info.GetLogFont(), sizeof(LOGFONT)), 0);
  EXPECT_EQ(read.GetFaceName(), "Überschrift Sans");
  EXPECT_EQ(read.GetHAlign(), 2);
  EXPECT_EQ(read.GetVAlign(), 8);
  EXPECT_EQ(read.GetTextEffect(), info.GetTextEffect());
  EXPECT_EQ(read.GetFillColor(), 0xFF123456u);
  EXPECT_EQ(read.GetOutlineColor(), 0x00ABCDEFu);
}

TEST(TextInfo, XmlReadersKeepWhatIsAbsent) {
  XmlFixture xml;
  CTextInfo info;
  // Italic and horizontal alignment are absent from the elements below and must outlast all the
  // readings.
  info.GetLogFont()->lfItalic = 1;
  info.SetHAlign(0);

  XmlElement font = Element(xml, "font");
  SetAttribute(font, "lfHeight", "-90");
  SetAttribute(font, "lfWeight", "heavy");  // not a number: kept
  SetAttribute(font, "lfUnderline", "257");  // the low 8 bits
  info.ReadFontXml(font);
  EXPECT_EQ(info.GetLogFont()->lfHeight, -90);
  EXPECT_EQ(info.GetLogFont()->lfItalic, 1);
  // 257 is 0x101, and its low byte is 1.
  EXPECT_EQ(info.GetLogFont()->lfUnderline, 1);
  EXPECT_EQ(info.GetFaceName(), "");  // an absent face name empties it

  // A face name longer than the record's field is cut to 31 bytes.
  SetAttribute(font, "lfFaceName", std::string(40, 'x'));
  info.ReadFontXml(font);
  EXPECT_EQ(info.GetFaceName(), std::string(31, 'x'));

  XmlElement bare = Element(xml, "text");
  SetAttribute(bare, "v_align", "8");
  const LOGFONT before = *info.GetLogFont();
  info.ReadXmlAttributes(bare);  // no font child: the font stays
  EXPECT_EQ(info.GetVAlign(), 8);
  EXPECT_EQ(info.GetHAlign(), 0);
  EXPECT_EQ(std::memcmp(&before, info.GetLogFont(), sizeof before), 0);
  // Null elements: these two calls only have to return.
  info.ReadXmlAttributes(XmlElement());
  info.ReadFontXml(XmlElement());
}

TEST(TextInfo, ArchiveRoundTripAndLayout) {
  CTextInfo info;
  info.SetTextEffect(kTextEffectRelief);
  info.SetFillColor(0x112233);
  info.SetOutlineColor(0x445566);
  info.SetHAlign(2);
  info.SetVAlign(0);
  std::string bytes;
  {
    // The scope ends the writing archive before its bytes are compared.
    CArchive out(&bytes);
    info.Serialize(out);
  }
  // Compares with the layout built by hand above. A changed field order in Serialize shows here
  // even if its own round trip still works.
  EXPECT_EQ(bytes, Archived("4.0", kTextEffectRelief, *info.GetLogFont(), 0x112233, 2, 0, 0x445566));
  CTextInfo read;
  CArchive in(bytes);
  read.Serialize(in);
  EXPECT_EQ(read.GetTextEffect(), kTextEffectRelief);
  EXPECT_EQ(read.GetOutlineColor(), 0x445566u);
  EXPECT_EQ(read.GetHAlign(), 2);
  EXPECT_EQ(in.BytesLeft(), 0u);
}

TEST(TextInfo, OlderArchivesFollowTheLoadingVersion) {
  CTextInfo source;
  source.SetFaceName("Times");
  const LOGFONT font = *source.GetLogFont();
  // In "3.0" the stored effect is an older code: 3 becomes shadow, 1 relief, 2 engraved, and 5
  // becomes 0. In "4.0" the number is taken as it is, so 5 stays 5. A "1.0" record holds no
  // effect, which leaves the 0x40 in place, and before "4.0" there is no outline either, so 0x99
  // stays.
  struct Case {
    const char* version;
    int32_t stored;
    int32_t effect;       // after reading into a record with effect 0x40
    COLORREF outline;     // after reading into a record with outline 0x99
  } cases[] = {
      {"3.0", 3, kTextEffectShadow, 0x99}, {"3.0", 1, kTextEffectRelief, 0x99}, {"3.0", 2, kTextEffectEngraved, 0x99},
      {"3.0", 5, 0, 0x99},                 {"4.0", 5, 5, 0x77},                 {"1.0", 3, 0x40, 0x99},
      {"10.0", 3, 0x40, 0x99},  // compared by bytes: "10.0" is before "2.0"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.stored));
    LoadingAs loading(c.version);
    // The bytes must be laid out as the loader will expect them: "10.0" sorts before "2.0" and so
    // gets the layout of "1.0".
    const std::string bytes = Archived(std::strcmp(c.version, "2.0") >= 0 ? c.version : "1.0", c.stored, font,
                                       0x10, 0, 8, 0x77);
    CTextInfo read;
    read.SetTextEffect(0x40);
    read.SetOutlineColor(0x99);
    CArchive in(bytes);
    read.Serialize(in);
    EXPECT_EQ(read.GetTextEffect(), c.effect);
    EXPECT_EQ(read.GetOutlineColor(), c.outline);
    EXPECT_EQ(read.GetFaceName(), "Times");
    EXPECT_EQ(read.GetVAlign(), 8);
    // Bytes left over would mean that reader and layout disagree about which fields exist.
    EXPECT_EQ(in.BytesLeft(), 0u);
  }
}

TEST(TextInfo, ArchivedFaceNameWithoutTerminatorIsCut) {
  LOGFONT font{};
  // Fills all 32 bytes and leaves no room for a terminator, so the reader has to keep 31 and end
  // the name itself.
  std::memset(font.lfFaceName, 'A', sizeof font.lfFaceName);
  const std::string bytes = Archived("4.0", 0, font, 0, 1, 4, 0);
  CTextInfo read;
  CArchive in(bytes);
  read.Serialize(in);
  EXPECT_EQ(read.GetFaceName(), std::string(31, 'A'));

  // 30 bytes are the 4 of the effect and 26 of the font, so reading breaks off inside the font.
  const std::string truncated = bytes.substr(0, 30);
  CArchive short_(truncated);
  EXPECT_THROW(read.Serialize(short_), kv::ArchiveError);
}

TEST(TextInfo, CopyCloneAndFaceSubstitution) {
  CTextInfo info;
  info.SetTextEffect(kTextSuperscript);
  info.SetFillColor(0x0000FF);
  auto copy = info.Clone();
  EXPECT_EQ(copy->GetRuntimeClass(), RUNTIME_CLASS(CTextInfo));
  EXPECT_EQ(copy->GetTextEffect(), kTextSuperscript);
  EXPECT_EQ(copy->GetFillColor(), 0x0000FFu);

  // Names are matched regardless of letter case, so "arial" finds Arial. The second call finds
  // neither name, since the face is Verdana by now, and reports no change.
  EXPECT_TRUE(info.ReplaceFaceName({"arial", "Times"}, {"Verdana", "Courier"}));
  EXPECT_EQ(info.GetFaceName(), "Verdana");
  EXPECT_FALSE(info.ReplaceFaceName({"arial", "Times"}, {"Verdana", "Courier"}));
  EXPECT_FALSE(info.ReplaceFaceName({"x", "verdana"}, {"y"}));  // no partner: no change
  EXPECT_EQ(info.GetFaceName(), "Verdana");
  EXPECT_TRUE(info.ReplaceFaceName({"VERDANA"}, {std::string(50, 'z')}));
  // A substituted name obeys the same 31-byte limit as one that was read.
  EXPECT_EQ(info.GetFaceName(), std::string(31, 'z'));
}

TEST(TextInfo, CreatableByClassName) {
  const CRuntimeClass* cls = CRuntimeClass::FromName("CTextInfo");
  ASSERT_NE(cls, nullptr);
  // CreateObject returns a plain pointer; the unique_ptr takes over deleting it.
  std::unique_ptr<CObject> obj(cls->CreateObject());
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CTextInfo)));
}

namespace {

// Gives each test a fresh, initialised memory manager. The records are not passed it, so it has to
// be ready before the first pool call.
class TextInfoPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mgr.Init()); }
  CMemMgr mgr;
};

// Fills in values that differ from one another, so that swapped fields show up in the raw
// comparison.
CTextInfo& Sample(CTextInfo& info) {
  info.SetFaceName("Georgia");
  info.GetLogFont()->lfHeight = -141;
  info.SetTextEffect(kTextEffectShadow | kTextStrikeOut);
  info.SetHAlign(2);
  info.SetVAlign(8);
  info.SetFillColor(0x0102FF);
  info.SetOutlineColor(0xFF000000u);
  return info;
}

}  // namespace

TEST_F(TextInfoPoolTest, NewBlockHoldsTheEightyByteRecord) {
  CTextInfo info;
  Sample(info);
  // Handle 0 asks for a new block; saving sets the handle and moves the offset past the record.
  uint32_t handle = 0;
  uint64_t offset = 0;
  ASSERT_TRUE(info.SaveToPool(handle, offset));
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(offset, 80u);
  EXPECT_EQ(mgr.GetSize(handle), 80u);

  uint8_t raw[80];
  ASSERT_TRUE(mgr.Read(handle, raw, 80, 0));
  EXPECT_EQ(std::memcmp(raw, info.GetLogFont(), 60), 0);
  // After the font the pool keeps effect, both alignments, outline and fill. The archive has the
  // effect first and the outline last, so one form cannot be read as the other.
  const int32_t tail[5] = {kTextEffectShadow | kTextStrikeOut, 2, 8, int32_t(0xFF000000u), 0x0102FF};
  EXPECT_EQ(std::memcmp(raw + 60, tail, sizeof tail), 0);

  CTextInfo read;
  uint64_t readOffset = 0;
  ASSERT_TRUE(read.LoadFromPool(handle, readOffset));
  EXPECT_EQ(readOffset, 80u);
  EXPECT_EQ(read.GetFaceName(), "Georgia");
  EXPECT_EQ(read.GetLogFont()->lfHeight, -141);
  EXPECT_EQ(read.GetTextEffect(), info.GetTextEffect());
  EXPECT_EQ(read.GetHAlign(), 2);
  EXPECT_EQ(read.GetVAlign(), 8);
  EXPECT_EQ(read.GetFillColor(), 0x0102FFu);
  EXPECT_EQ(read.GetOutlineColor(), 0xFF000000u);
  mgr.Free(handle);
}

TEST_F(TextInfoPoolTest, CallersBlockAtAnOffset) {
  CTextInfo info;
  Sample(info);
  // One byte short of the 80 that a record needs.
  uint32_t small = mgr.Alloc(79, false);
  ASSERT_NE(small, 0u);
  const std::string marker(79, '\x5A');
  ASSERT_TRUE(mgr.Write(small, marker.data(), 79, 0));
  uint32_t handle = small;
  uint64_t offset = 0;
  EXPECT_FALSE(info.SaveToPool(handle, offset));
  EXPECT_EQ(handle, small);  // the caller's block stays
  EXPECT_EQ(offset, 0u);
  std::string after(79, '\0');
  ASSERT_TRUE(mgr.Read(small, after.data(), 79, 0));
  EXPECT_EQ(after, marker);  // nothing written

  uint32_t big = mgr.Alloc(200, false);
  offset = 100;
  // A record may lie inside a larger block, and the offset ends behind it: 100 + 80 = 180.
  ASSERT_TRUE(info.SaveToPool(big, offset));
  EXPECT_EQ(offset, 180u);
  offset = 121;
  // 121 + 80 = 201 is one more than the block's 200 bytes.
  EXPECT_FALSE(info.SaveToPool(big, offset));

  CTextInfo read;
  uint64_t at = 100;
  ASSERT_TRUE(read.LoadFromPool(big, at));
  EXPECT_EQ(read.GetFaceName(), "Georgia");

  // Reading beyond the block, from handle 0 and from a freed handle fails.
  at = 150;
  // 150 + 80 = 230 exceeds the 200 bytes.
  EXPECT_FALSE(read.LoadFromPool(big, at));
  at = 0;
  EXPECT_FALSE(read.LoadFromPool(0, at));
  mgr.Free(big);
  EXPECT_FALSE(read.LoadFromPool(big, at));
  mgr.Free(small);
}

// Uses no fixture, so no manager is initialised here; both calls must return false and saving must
// leave the handle at 0.
TEST(TextInfoPool, WithoutMemoryManagerNothingIsParked) {
  CTextInfo info;
  uint32_t handle = 0;
  uint64_t offset = 0;
  EXPECT_FALSE(info.SaveToPool(handle, offset));
  EXPECT_EQ(handle, 0u);
  EXPECT_FALSE(info.LoadFromPool(1, offset));
}
