// Effects and their parameters: clamping of ranges, the XML and the archive forms, clones.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Effect.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"

namespace effect_test {

// Parameter 0 is a range holding 10, and its two added values are the bounds 0 and 100. Parameter
// 1 is a choice holding 2 out of 1, 2 and 3. The tests below rely on these positions and starting
// values.
std::unique_ptr<CEffect> TwoParams() {
  auto effect = std::make_unique<CEffect>("Helligkeit");
  auto range = std::make_unique<EffectParam>(EffectParam::kRange, 10);
  range->AddValue(0, "Minimum");
  range->AddValue(100, "Maximum");
  effect->GetParams().push_back(std::move(range));
  auto choice = std::make_unique<EffectParam>(2, 2);
  for (int v : {1, 2, 3}) choice->AddValue(v, "Wahl " + std::to_string(v));
  effect->GetParams().push_back(std::move(choice));
  return effect;
}

TEST(Effect, RangesClampAndHandTheValueBackOthersKeepIt) {
  auto effect = TwoParams();
  struct Case {
    // The last case stores 150 although the choices are 1 to 3: only ranges are limited, and a
    // choice is not checked against its list.
    int index, given, stored;
  } cases[] = {{0, 150, 100}, {0, -5, 0}, {0, 42, 42}, {1, 150, 150}};
  for (const auto& c : cases) {
    int value = c.given;
    // The value goes in by reference and comes back as stored, so 150 given to the range leaves
    // 100 in the variable.
    effect->SetParamValue(c.index, value);
    EXPECT_EQ(value, c.stored) << c.index << " " << c.given;
    EXPECT_EQ(effect->GetParamValue(c.index), c.stored);
  }
  int value = 7;
  // Positions outside the list are ignored when setting and give -1 or null when asked for. A
  // parameter that really holds -1 looks the same through GetParamValue.
  effect->SetParamValue(2, value);
  effect->SetParamValue(-1, value);
  EXPECT_EQ(effect->GetParamValue(-1), -1);
  EXPECT_EQ(effect->GetParamValue(2), -1);
  EXPECT_EQ(effect->GetParam(-1), nullptr);
  EXPECT_EQ(effect->GetParam(2), nullptr);
}

// Serves as a callback whose address can be compared.
int Progress(int, intptr_t) { return 1; }

TEST(Effect, CloneCopiesAllButTheAttachedPicture) {
  auto effect = TwoParams();
  const CRect zone(1, 2, 3, 4);
  effect->SetZoneRect(&zone);
  effect->SetZoneShape(2);
  effect->SetProgress(true);
  effect->SetProgressCallback(Progress);
  auto copy = effect->Clone();
  EXPECT_EQ(copy->GetName(), "Helligkeit");
  ASSERT_NE(copy->GetZoneRect(), nullptr);
  EXPECT_EQ(*copy->GetZoneRect(), zone);
  // Equal sides at a different address: the copy has its own rectangle, so changing or deleting
  // one effect leaves the other's zone alone.
  EXPECT_NE(copy->GetZoneRect(), effect->GetZoneRect());
  EXPECT_EQ(copy->GetZoneShape(), 2);
  EXPECT_TRUE(copy->HasProgress());
  EXPECT_EQ(copy->GetProgressCallback(), &Progress);
  ASSERT_EQ(copy->GetParams().size(), 2u);
  EXPECT_EQ(copy->GetParam(1)->m_values, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(copy->GetParam(1)->m_valueNames.size(), 3u);
  EXPECT_EQ(copy->GetPicture(), nullptr);
}

// Hangs the element into the document's root and then saves the whole document, so the document is
// changed by the call and a second call would add another element.
std::string Text(XmlDocument& doc, const XmlElement& element) {
  AddChild(GetRootElement(doc), element, 0);
  size_t size = 0;
  kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  // Without the indentation between the elements.
  std::string text;
  // Line breaks are dropped everywhere, spaces only after a '>' or another space. A break and two
  // spaces between tags thus vanish entirely, while the single space between two attributes stays.
  for (char c : memory.View().substr(0, size))
    if (c != '\n' && !(c == ' ' && !text.empty() && (text.back() == '>' || text.back() == ' '))) text += c;
  return text;
}

TEST(Effect, XmlWritesZoneThenParametersAndReadsByPosition) {
  auto effect = TwoParams();
  // No rectangle has been set, so the zone element is expected with its shape alone and no sides.
  effect->SetZoneShape(0);
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "root", "");
  XmlElement element = effect->WriteXml(doc);
  const std::string text = Text(doc, element);
  EXPECT_NE(text.find("<effect name=\"Helligkeit\"><zone shape=\"0\"/><parameters><parameter value=\"10\"/>"
                      "<parameter value=\"2\"/></parameters></effect>"),
            std::string::npos)
      << text;

  // Another name, a rectangle, three values for two parameters, a value that is no number.
  XmlDocument in;
  CreateXmlDocument(in);
  const std::string xml =
      "<effect name=\"Anders\"><zone shape=\"1\" left=\"5\" top=\"6\" right=\"7\" bottom=\"8\"/>"
      "<parameters><parameter value=\"250\"/><parameter value=\"x\"/><parameter value=\"9\"/></parameters></effect>";
  kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(xml);
  in = LoadXmlDocumentFromMemory(memory, xml.size());
  // Parameters carry no name in the XML and are matched by position. The first takes 250, the
  // second keeps its 2 because "x" is no number, and the third value has no parameter to go to.
  effect->ReadXml(GetRootElement(in));
  // The name in the XML is not taken over; the effect keeps the one it was made with.
  EXPECT_EQ(effect->GetName(), "Helligkeit");
  EXPECT_EQ(effect->GetZoneShape(), 1);
  ASSERT_NE(effect->GetZoneRect(), nullptr);
  EXPECT_EQ(*effect->GetZoneRect(), CRect(5, 6, 7, 8));
  EXPECT_EQ(effect->GetParamValue(0), 250) << "values read are not clamped";
  EXPECT_EQ(effect->GetParamValue(1), 2);

  // A zone with only its shape keeps the rectangle.
  const std::string shapeOnly = "<effect><zone shape=\"0\"/></effect>";
  kv::GlobalMemory memory2 = kv::GlobalMemory::CopyOf(shapeOnly);
  XmlDocument in2 = LoadXmlDocumentFromMemory(memory2, shapeOnly.size());
  effect->ReadXml(GetRootElement(in2));
  EXPECT_EQ(effect->GetZoneShape(), 0);
  EXPECT_EQ(*effect->GetZoneRect(), CRect(5, 6, 7, 8));
  // An empty element must be tolerated; getting through the call is the whole check.
  effect->ReadXml(XmlElement());
}

TEST(Effect, ArchiveWritesTheZoneLeftRightTopBottomAndReadsItBack) {
  auto effect = TwoParams();
  // Four different sides, so that any two swapped in the archive would show.
  const CRect zone(10, 20, 110, 220);
  effect->SetZoneRect(&zone);
  effect->SetProgress(true);
  effect->SetProgressCallback(Progress);
  std::string bytes;
  {
    // The inner scope ends the writing archive before its bytes are looked at.
    CArchive ar(&bytes);
    effect->Serialize(ar);
  }
  // Name "Helligkeit" (1 + 10 bytes), no picture (4), zone flag (4), then the zone.
  int32_t sides[4];
  ASSERT_GT(bytes.size(), 19u + 16u);
  // The zone begins at 11 + 4 + 4 = 19. That offset is not aligned for an int32_t, so the sides
  // are copied out. They come as 10, 110, 20, 220, while CRect takes left, top, right, bottom.
  std::memcpy(sides, bytes.data() + 19, 16);
  EXPECT_EQ(sides[0], 10);
  EXPECT_EQ(sides[1], 110);
  EXPECT_EQ(sides[2], 20);
  EXPECT_EQ(sides[3], 220);

  CEffect read;
  CArchive in(bytes);
  read.Serialize(in);
  // Nothing may be left over: an object that follows in the same archive would otherwise be read
  // from the wrong place.
  EXPECT_EQ(in.BytesLeft(), 0u);
  EXPECT_EQ(read.GetName(), "Helligkeit");
  ASSERT_NE(read.GetZoneRect(), nullptr);
  EXPECT_EQ(*read.GetZoneRect(), zone);
  // SetZoneShape was not called in this test, so 1 is the shape an effect has without it.
  EXPECT_EQ(read.GetZoneShape(), 1);
  EXPECT_TRUE(read.HasProgress());
  // The progress flag survives the archive but the callback does not, so whoever reads an effect
  // has to set the callback again.
  EXPECT_EQ(read.GetProgressCallback(), nullptr);
  ASSERT_EQ(read.GetParams().size(), 2u);
  EXPECT_EQ(read.GetParam(1)->m_valueNames[2], "Wahl 3");

  // Cut short anywhere, or with a count past the data: an archive error, never more.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string part = bytes.substr(0, cut);
    CEffect partial;
    CArchive ar(part);
    EXPECT_THROW(partial.Serialize(ar), kv::ArchiveError) << cut;
  }
  // Keeps the first 43 bytes, through the zone and eight bytes beyond, and puts a count of
  // 0x7FFFFFFF, low byte first, where the parameters would start. Reading must end in an
  // ArchiveError, not in a failed allocation.
  std::string huge = bytes.substr(0, 19 + 16 + 8);
  huge += std::string("\xff\xff\xff\x7f", 4);
  CEffect damaged;
  CArchive ar(huge);
  EXPECT_THROW(damaged.Serialize(ar), kv::ArchiveError);
}

}  // namespace effect_test
