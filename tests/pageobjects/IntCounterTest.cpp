/*
 * Exercises a counter that holds a start value, a step, a current value and a format index.
 * Advancing adds a multiple of the step to the current value, and the text is made from that value
 * by the format. The two stored forms differ: the XML carries the start but not the current value,
 * while the archive carries both.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShapeTestSupport.h"
#include "pageobjects/IntCounter.h"

TEST(IntCounter, CountsByStepsAndResets) {
  CIntCounter counter;
  EXPECT_EQ(counter.GetText(), "1");
  counter.SetStep(2);
  // Three steps of 2 from the start value 1 give 7.
  counter.Advance(3);
  EXPECT_EQ(counter.GetText(), "7");
  counter.Advance(0);
  EXPECT_EQ(counter.GetValue(), 7);
  counter.Reset();
  EXPECT_EQ(counter.GetText(), "1");

  counter.SetStep(-5);
  counter.Advance(2);
  EXPECT_EQ(counter.GetText(), "-9");
  // A negative count undoes steps: -9 + (-2) * (-5) is 1 again.
  counter.Advance(-2);
  EXPECT_EQ(counter.GetValue(), 1);
  // The printer rewinds by large steps; the count wraps in 32 bits instead of failing.
  counter.SetValue(INT32_MAX);
  counter.SetStep(1);
  counter.Advance(1);
  EXPECT_EQ(counter.GetValue(), INT32_MIN);
}

TEST(IntCounter, TextByFormat) {
  // Format 0 is decimal and 1 is Roman, which has no text for zero or negative values; the other
  // indexes tried give an empty text.
  const struct {
    int format;
    int value;
    const char* text;
  } cases[] = {{0, 1994, "1994"}, {0, -3, "-3"}, {1, 1994, "MCMXCIV"}, {1, 4000, "MMMM"},
               {1, 0, ""},        {1, -7, ""},   {2, 5, ""},           {-1, 5, ""}};
  for (const auto& c : cases) {
    CIntCounter counter;
    counter.SetFormatType(c.format);
    counter.SetValue(c.value);
    EXPECT_EQ(counter.GetText(), c.text) << c.format << " " << c.value;
  }
}

TEST(IntCounter, XmlWritesTheStartAndReadsItAsTheValue) {
  CIntCounter counter;
  counter.SetStep(3);
  counter.SetStartValue(5);
  // Unlike the start value, so the written element shows which of the two it holds.
  counter.SetValue(40);
  counter.SetFormatType(1);
  XmlDocument doc;
  CreateXmlDocument(doc);
  XmlElement element = counter.WriteXml(doc);
  ASSERT_TRUE(element);
  EXPECT_EQ(GetTagName(element), "counter");
  for (const auto& [name, value] :
       {std::pair{"type", "int"}, {"step", "3"}, {"startValue", "5"}, {"formatType", "1"}}) {
    std::string text;
    ASSERT_TRUE(GetAttribute(element, name, text)) << name;
    EXPECT_EQ(text, value) << name;
  }
  std::string none;
  EXPECT_FALSE(GetAttribute(element, "value", none));

  CIntCounter read;
  // A value that reading has to replace with the start value 5.
  read.SetValue(99);
  read.ReadXml(element);
  EXPECT_EQ(read.GetValue(), 5);
  EXPECT_EQ(read.GetStartValue(), 5);
  EXPECT_EQ(read.GetStep(), 3);
  EXPECT_EQ(read.GetFormatType(), 1);

  // Missing attributes keep what the counter had.
  XmlDocument sparse;
  CIntCounter kept;
  kept.SetStep(4);
  kept.SetValue(8);
  kept.ReadXml(kv::test::ParseElement(R"(<counter type="int" formatType="1"/>)", sparse));
  EXPECT_EQ(kept.GetStep(), 4);
  EXPECT_EQ(kept.GetValue(), 8);
  EXPECT_EQ(kept.GetFormatType(), 1);
}

TEST(IntCounter, ArchiveOrderAndCopies) {
  CIntCounter counter;
  counter.SetStartValue(-2);
  counter.SetStep(7);
  counter.SetValue(12);
  counter.SetFormatType(1);
  const std::string bytes = kv::test::StoreObject(counter);
  // Four 32-bit little-endian integers: start, step, value, format. The explicit length 16 is
  // needed because the bytes contain zeros, which would otherwise end the string early.
  EXPECT_EQ(bytes, std::string("\xfe\xff\xff\xff\x07\x00\x00\x00\x0c\x00\x00\x00\x01\x00\x00\x00", 16));
  CIntCounter loaded;
  kv::test::LoadObject(loaded, bytes);
  EXPECT_EQ(loaded.GetStartValue(), -2);
  EXPECT_EQ(loaded.GetStep(), 7);
  EXPECT_EQ(loaded.GetValue(), 12);
  EXPECT_EQ(loaded.GetFormatType(), 1);

  const auto clone = counter.Clone();
  ASSERT_TRUE(clone && clone->IsKindOf(RUNTIME_CLASS(CIntCounter)));
  // "XII" needs both the value 12 and the Roman format to have been copied.
  EXPECT_EQ(clone->GetText(), "XII");

  // From a sequence of another kind only the format index comes over.
  CCounterItem other;
  // Differs from the loaded counter's format 1, so the copy is visible while the value 12 stays.
  other.SetFormatType(0);
  loaded.CopyFrom(&other);
  EXPECT_EQ(loaded.GetFormatType(), 0);
  EXPECT_EQ(loaded.GetValue(), 12);
  CIntCounter fresh;
  fresh.CopyFrom(&counter);
  EXPECT_EQ(fresh.GetValue(), 12);
  EXPECT_EQ(fresh.GetStartValue(), -2);
  EXPECT_EQ(fresh.GetStep(), 7);
  EXPECT_EQ(CCounterItem().Clone(), nullptr);
}
