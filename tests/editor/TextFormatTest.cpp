/*
 * Tests the text format, a text record extended by a type id and a background colour, and the list
 * that owns such formats. Single formats go through XML, cloning, copying and an archive; the list
 * adds lookup by id, appending from another list and deep cloning. XML elements are created from
 * the fixture's document and then attached to its root, so that SaveAndLint can check the document
 * with them in it.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "editor/TextFormat.h"
#include "editor/TextFormatList.h"

using kv::test::Attr;
using kv::test::XmlFixture;

namespace {

// Hands over a unique_ptr because the list takes ownership; the colour tells apart formats that
// share an id.
std::unique_ptr<CTextFormat> Format(int32_t id, COLORREF text = 0) {
  auto f = std::make_unique<CTextFormat>();
  f->TypeId = id;
  f->SetFillColor(text);
  return f;
}

}  // namespace

TEST(TextFormat, DefaultWritesAndReadsBack) {
  XmlFixture xml;
  CTextFormat format;
  XmlElement element = format.WriteXml(xml.doc);
  ASSERT_TRUE(element);
  ASSERT_TRUE(AddChild(xml.root, element, -1));
  EXPECT_EQ(GetTagName(element), "textformat");
  EXPECT_EQ(Attr(element, "TypeId"), "-1");
  // Colours are written as signed 32-bit numbers, so 0xFF000000 appears as -16777216.
  EXPECT_EQ(Attr(element, "BackgroundColor"), "-16777216");
  EXPECT_EQ(Attr(element, "TextColor"), "0");
  EXPECT_EQ(Attr(element, "hAlign"), "1");
  EXPECT_EQ(Attr(element, "vAlign"), "4");
  EXPECT_EQ(Attr(element, "Effect"), "0");
  EXPECT_EQ(Attr(element, "outline_color"), "<absent>");
  EXPECT_EQ(GetTagName(GetChildItem(GetChildren(element), 0)), "font");
  xml.SaveAndLint();

  CTextFormat read;
  // Values unlike the defaults show that the reader overwrites them with what the element holds.
  read.TypeId = 9;
  read.SetBackgroundColor(1);
  read.SetFaceName("Times");
  read.ReadXml(element);
  EXPECT_EQ(read.TypeId, -1);
  EXPECT_EQ(read.GetBackgroundColor(), 0xFF000000u);
  EXPECT_EQ(read.GetFaceName(), "Arial");
  EXPECT_EQ(read.GetLogFont()->lfHeight, -67);
}

TEST(TextFormat, ReadingKeepsAbsentValuesAndOutline) {
  XmlFixture xml;
  XmlElement element = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "textformat");
  SetAttribute(element, "TextColor", "255");
  CTextFormat format;
  // Neither effect nor outline is in the element, so both must survive the reading.
  format.SetTextEffect(kTextEffectShadow);
  format.SetOutlineColor(0x123);
  format.ReadXml(element);
  EXPECT_EQ(format.GetFillColor(), 255u);
  EXPECT_EQ(format.GetTextEffect(), kTextEffectShadow);
  EXPECT_EQ(format.GetOutlineColor(), 0x123u);
  EXPECT_EQ(format.GetFaceName(), "Arial");  // no font child
}

TEST(TextFormat, CopyCloneAndArchive) {
  CTextFormat format;
  format.TypeId = 4;
  format.SetBackgroundColor(0x00FF00);
  format.SetTextEffect(kTextEffectEngraved);

  // Cloning through a base reference has to yield the derived class, additions included.
  std::unique_ptr<CTextInfo> clone = static_cast<const CTextInfo&>(format).Clone();
  ASSERT_TRUE(clone->IsKindOf(RUNTIME_CLASS(CTextFormat)));
  auto* asFormat = static_cast<CTextFormat*>(clone.get());
  EXPECT_EQ(asFormat->TypeId, 4);
  EXPECT_EQ(asFormat->GetBackgroundColor(), 0x00FF00u);

  // From a plain record only the record part comes along.
  CTextInfo plain;
  plain.SetFillColor(0xABCDEF);
  asFormat->CopyFrom(plain);
  EXPECT_EQ(asFormat->GetFillColor(), 0xABCDEFu);
  // The plain record's effect 0 replaces the engraved one, since the effect belongs to the record
  // part.
  EXPECT_EQ(asFormat->GetTextEffect(), 0);
  EXPECT_EQ(asFormat->TypeId, 4);
  EXPECT_EQ(asFormat->GetBackgroundColor(), 0x00FF00u);

  std::string bytes;
  {
    CArchive out(&bytes);
    format.Serialize(out);
  }
  // 4 bytes of effect + 60 of font + 5 * 4 of values = 84; type id and background colour add 4
  // each.
  EXPECT_EQ(bytes.size(), 84u + 8u);  // the record (effect, font, 5 values) and the two additions
  CTextFormat read;
  CArchive in(bytes);
  read.Serialize(in);
  EXPECT_EQ(read.TypeId, 4);
  EXPECT_EQ(read.GetBackgroundColor(), 0x00FF00u);
  EXPECT_EQ(read.GetTextEffect(), kTextEffectEngraved);
}

TEST(TextFormatList, XmlCopiesAndLookup) {
  XmlFixture xml;
  CTextFormatList list;
  list.AddTail(Format(1, 0x10));
  list.AddTail(Format(2, 0x20));
  list.AddTail(Format(1, 0x30));
  EXPECT_EQ(list.FindByTypeId(1)->GetFillColor(), 0x10u);  // the one nearer the head
  EXPECT_EQ(list.FindByTypeId(7), nullptr);

  XmlElement element = list.WriteXml(xml.doc);
  ASSERT_TRUE(element);
  AddChild(xml.root, element, -1);
  EXPECT_EQ(GetTagName(element), "textformats");
  XmlCollection children = GetChildren(element);
  ASSERT_EQ(GetChildCount(children), 3);
  // 0x30 is 48. The third child is the format added last, so the XML keeps the list's order.
  EXPECT_EQ(Attr(GetChildItem(children, 2), "TextColor"), "48");
  xml.SaveAndLint();

  // Children of any tag name make one format each.
  XmlElement other = CreateElement(xml.doc, XMLELEMTYPE_ELEMENT, "cellformat");
  SetAttribute(other, "TypeId", "5");
  AddChild(element, other, -1);
  CTextFormatList read;
  read.ReadXml(element);
  // The three written formats plus the cellformat child.
  ASSERT_EQ(read.GetCount(), 4);
  EXPECT_EQ(read.FindByTypeId(2)->GetFillColor(), 0x20u);
  EXPECT_NE(read.FindByTypeId(5), nullptr);

  CTextFormatList doubled;
  doubled.CopyFrom(&list);
  doubled.CopyFrom(&list);
  doubled.CopyFrom(nullptr);
  // CopyFrom appends instead of replacing, and a null list adds nothing: 3 + 3 + 0 = 6.
  EXPECT_EQ(doubled.GetCount(), 6);
  auto clone = list.Clone();
  EXPECT_EQ(clone->GetCount(), 3);
  // Different pointers: the clone holds formats of its own, so emptying it does not touch those of
  // the source.
  EXPECT_NE(clone->FindByTypeId(2), list.FindByTypeId(2));
  clone->DeleteAll();
  EXPECT_TRUE(clone->IsEmpty());
}
