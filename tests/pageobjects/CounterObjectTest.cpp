// The counter object: the value inside the text, its element and archive forms, counting
// with the side marked, and drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PageObjectTestSupport.h"
#include "ShapeTestSupport.h"
#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/IntCounter.h"

namespace {

// Start and current value are set alike, so a later reset comes back to the very number the test
// first showed.
std::unique_ptr<CCounterItem> IntAt(int value) {
  auto counter = std::make_unique<CIntCounter>();
  counter->SetStartValue(value);
  counter->SetValue(value);
  return counter;
}

// The letter is given in lower case, but the tests expect "C" for 'c': the sequence keeps its
// default format, which shows upper case.
std::unique_ptr<CCounterItem> LetterAt(char letter) {
  auto counter = std::make_unique<CCharCounter>();
  counter->SetStartChar(uint8_t(letter));
  counter->SetChar(uint8_t(letter));
  return counter;
}

std::string Shown(const CDrawCounter& counter) {
  std::string text;
  counter.GetDisplayText(text);
  return text;
}

// The tags come in document order, so comparing the whole vector checks the order of the children
// as well as their presence.
std::vector<std::string> ChildTags(const XmlElement& element) {
  std::vector<std::string> tags;
  const XmlCollection children = GetChildren(element);
  for (long i = 0; i < GetChildCount(children); ++i) tags.push_back(GetTagName(GetChildItem(children, i)));
  return tags;
}

}  // namespace

// The position counts characters, not bytes: in UTF-8 "Ä" takes two bytes, yet position 1 puts the
// 7 right behind it. A position outside the text is held at its ends: 10 in "ABCD" appends the
// value, and -3 puts it in front.
TEST(CounterObject, TheValueGoesIntoTheTextAtItsPosition) {
  struct Case {
    const char* text;
    int pos;
    bool letter;
    const char* shown;
  } cases[] = {{"ABCD", 3, false, "ABC7D"}, {"ABCD", 4, true, "ABCDC"}, {"ABCD", 10, true, "ABCDC"},
               {"ABCD", -3, true, "CABCD"}, {"Äpfel", 1, false, "Ä7pfel"}, {"", 0, false, "7"}};
  for (const Case& c : cases) {
    CDrawCounter counter(CRect(0, 0, 400, 100), c.letter ? LetterAt('c') : IntAt(7));
    counter.SetCounterText(c.text);
    counter.SetCounterPos(c.pos);
    EXPECT_EQ(Shown(counter), c.shown) << c.text << " " << c.pos;
  }
  // Without a sequence the text shows alone, and counting does nothing.
  CDrawCounter bare(CRect(0, 0, 400, 100));
  bare.SetCounterText("Nr. ");
  bare.AdvanceCounter(3);
  bare.ResetCounter();
  EXPECT_EQ(Shown(bare), "Nr. ");
}

// The side counts how often it was marked as modified. Each real change has to add one mark, and a
// setter given the value it already holds has to add none.
TEST(CounterObject, CountingMarksTheSideAndEqualValuesMarkNothing) {
  kv::test::CountingSheet side;
  CDrawCounter counter(CRect(0, 0, 400, 100), IntAt(1));
  counter.AttachToSheet(&side);
  counter.SetCounterText("Los ");
  counter.SetCounterPos(4);
  // How many marks the setup itself made does not matter; the checks below use only the difference
  // from this number.
  const int afterSetup = side.modifiedCalls;
  counter.SetCounterText("Los ");
  counter.SetCounterPos(4);
  EXPECT_EQ(side.modifiedCalls, afterSetup);
  // From 1, two steps give 3 and one step back gives 2; the reset then returns to the start value
  // 1. Each of the three calls adds exactly one mark.
  counter.AdvanceCounter(2);
  EXPECT_EQ(Shown(counter), "Los 3");
  counter.AdvanceCounter(-1);
  EXPECT_EQ(Shown(counter), "Los 2");
  counter.ResetCounter();
  EXPECT_EQ(Shown(counter), "Los 1");
  EXPECT_EQ(side.modifiedCalls, afterSetup + 3);
  // A new sequence does not mark the side.
  counter.SetCounter(LetterAt('x'));
  EXPECT_EQ(side.modifiedCalls, afterSetup + 3);
  // The object keeps its own text and position 4 when the sequence is exchanged, so the letter
  // appears where the number stood.
  EXPECT_EQ(Shown(counter), "Los X");
  counter.DetachFromSheet();
}

TEST(CounterObject, ElementFormKeepsTextPositionAndSequence) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  // `encoded` tells whether the text has to be written with an "encoding" attribute. Two blanks in
  // a row or a line break need it; a single blank at the end and umlauts do not.
  struct Case {
    const char* text;
    bool encoded;
  } cases[] = {{"Karte Nr. ", false}, {"Karte  Nr.", true}, {"Zeile\nZwei", true}, {"Grüße ", false}};
  for (const Case& c : cases) {
    CDrawCounter counter(CRect(10, 20, 410, 120), LetterAt('c'));
    counter.SetCounterText(c.text);
    counter.SetCounterPos(2);
    counter.SetJustified(true);
    const XmlElement element = counter.WriteXml(doc);
    ASSERT_TRUE(element);
    std::string type;
    GetAttribute(element, "type", type);
    EXPECT_EQ(type, "counter");
    const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
    ASSERT_TRUE(properties);
    std::string encoding;
    // GetAttribute returns whether the attribute exists, so this checks only its presence and not
    // which encoding is named.
    EXPECT_EQ(GetAttribute(properties, "encoding", encoding), c.encoded) << c.text;
    EXPECT_EQ(ChildTags(properties), (std::vector<std::string>{"textInfo", "counter"}));

    // The object starts from its defaults, so everything compared below must have come from the
    // element. For the first case both show "KaCrte Nr. ", with the letter at position 2.
    CDrawCounter read;
    read.ReadXml(element);
    EXPECT_EQ(read.GetCounterText(), c.text);
    EXPECT_EQ(read.GetCounterPos(), 2);
    EXPECT_TRUE(read.IsJustified());
    EXPECT_EQ(Shown(read), Shown(counter));
  }

  // "BASE64" decodes too; "Date" makes a date sequence; another type makes none.
  XmlDocument keep;
  CDrawCounter dated;
  // Counter position 0 puts the date in front of the decoded text, and the two blanks at the end
  // of that text must survive.
  dated.ReadXml(kv::test::ParseElement(
      R"(<object type="counter"><properties counterpos="0" encoding="BASE64" text="VGFnICA="><counter type="Date" year="2008" month="2" day="28" formatType="5"/></properties></object>)",
      keep));
  EXPECT_EQ(dated.GetCounterText(), "Tag  ");
  ASSERT_NE(dynamic_cast<CDateCounter*>(dated.GetCounter()), nullptr);
  EXPECT_EQ(Shown(dated), "28.02.2008Tag  ");
  CDrawCounter unknown;
  unknown.ReadXml(kv::test::ParseElement(
      R"(<object type="counter"><properties text="Nr"><counter type="roman"/></properties></object>)", keep));
  EXPECT_EQ(unknown.GetCounter(), nullptr);
  EXPECT_EQ(Shown(unknown), "Nr");
  // Without a sequence no "counter" child is written, so the type "roman" does not come back when
  // the object is saved again.
  EXPECT_EQ(ChildTags(GetChildItemByName(GetChildren(unknown.WriteXml(doc)), "properties")),
            (std::vector<std::string>{"textInfo"}));
}

TEST(CounterObject, ArchiveAndCopiesKeepEverything) {
  CDrawCounter original(CRect(10, 20, 410, 120), IntAt(5));
  original.SetCounterText("Sitz ");
  original.SetCounterPos(5);
  // The sequence is advanced directly, so its current value is 7 while its start stays 5. Format 1
  // shows Roman numerals: "VII" after loading and "V" after the reset prove that both numbers were
  // stored.
  original.GetCounter()->Advance(2);
  original.GetCounter()->SetFormatType(1);
  CDrawCounter loaded;
  kv::test::LoadObject(loaded, kv::test::StoreObject(original));
  EXPECT_EQ(loaded.GetCounterText(), "Sitz ");
  EXPECT_EQ(loaded.GetCounterPos(), 5);
  ASSERT_NE(dynamic_cast<CIntCounter*>(loaded.GetCounter()), nullptr);
  EXPECT_EQ(Shown(loaded), "Sitz VII");
  loaded.ResetCounter();
  EXPECT_EQ(Shown(loaded), "Sitz V");

  const std::unique_ptr<CDrawObj> clone = original.Clone();
  auto* copy = dynamic_cast<CDrawCounter*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Shown(*copy), "Sitz VII");
  // The copy must own a sequence of its own; with a shared one, counting in one object would
  // change the other.
  EXPECT_NE(copy->GetCounter(), original.GetCounter());
  EXPECT_EQ(original.CloneForSheet(nullptr), nullptr);
}

TEST(CounterObject, DrawsItsDisplayText) {
  kv::test::MemoryCanvas canvas(300, 120);
  CDrawCounter counter(CRect(10, 10, 290, 110), IntAt(42));
  counter.SetCounterText("Nr. ");
  counter.SetCounterPos(4);
  counter.DrawContent(&canvas.dc, false, counter.GetRect(), counter.GetRect(), false);
  int dark = 0;
  // The comparison adds 0 or 1 per pixel. On a light ground the red part alone is enough to tell
  // dark ink from paper.
  for (COLORREF c : canvas.Pixels()) dark += GetRValue(c) < 128;
  // The limit is far below what the text covers, so the test does not depend on the exact shapes
  // of a font.
  EXPECT_GT(dark, 50);

  kv::test::MemoryCanvas empty(300, 120);
  CDrawCounter blank(CRect(10, 10, 290, 110));
  blank.DrawContent(&empty.dc, false, blank.GetRect(), blank.GetRect(), false);
  // With neither text nor sequence nothing may be drawn, not even a border.
  dark = 0;
  for (COLORREF c : empty.Pixels()) dark += GetRValue(c) < 128;
  EXPECT_EQ(dark, 0);
}
