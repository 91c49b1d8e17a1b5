/*
 * Checks that a CTextContent gives its text back unchanged after a trip through XML attributes, a
 * memory pool block or an archive, and that replacing changes just the texts that match. The XML
 * tests write to an element and read it into another object, while the pool test passes a handle
 * and an offset on from saving to loading. The pool is not handed to the content, so a CMemMgr has
 * to be initialised before SaveToPool.
 */
#include <gtest/gtest.h>

#include <string>

#include "EditorTestSupport.h"
#include "editor/TextContent.h"
#include "foundation/MemMgr.h"

using kv::test::Attr;
using kv::test::XmlFixture;

TEST(TextContent, TextsWithLineFeedsOrDoubleBlanksAreStoredInBase64Lines) {
  const struct {
    std::string text;
    const char* encoding;
    const char* stored;  // null: not checked
  } cases[] = {
      {"Hallo Welt", "<absent>", "Hallo Welt"},
      {"Hallo  Welt", "base64", "SGFsbG8gIFdlbHQ=\r\n"},
      {"A\nB", "base64", "QQpC\r\n"},
      {std::string(57, '\n'), "base64", nullptr},
  };
  for (const auto& c : cases) {
    XmlFixture xml;
    CTextContent content(c.text);
    content.WriteXmlAttributes(xml.root);
    EXPECT_EQ(Attr(xml.root, "encoding"), c.encoding);
    if (c.stored) EXPECT_EQ(Attr(xml.root, "text"), c.stored);
    // Starts with another text, so a reader that changes nothing would fail the comparison.
    CTextContent read("vorher");
    read.ReadXmlAttributes(xml.root);
    EXPECT_EQ(read.GetText(), c.text);
  }
  // 57 bytes make exactly one line of 76 characters, 58 a second of 4.
  for (size_t bytes : {57u, 58u}) {
    XmlFixture xml;
    CTextContent(std::string(bytes, '\n')).WriteXmlAttributes(xml.root);
    const std::string stored = Attr(xml.root, "text");
    // Each line also carries CR LF: 76 + 2 = 78, and the 58th byte adds a group of four with its
    // own CR LF, 78 + 6 = 84.
    EXPECT_EQ(stored.size(), bytes == 57 ? 78u : 84u);
    EXPECT_EQ(stored.substr(76, 2), "\r\n");
  }
}

TEST(TextContent, ReadingTakesBase64InAnyCaseAndKeepsTheTextWithoutAttribute) {
  XmlFixture xml;
  SetAttribute(xml.root, "encoding", "BASE64");
  SetAttribute(xml.root, "text", "QQpC");
  CTextContent content;
  EXPECT_EQ(content.GetText(), "Hier bitte Text eingeben");
  content.ReadXmlAttributes(xml.root);
  EXPECT_EQ(content.GetText(), "A\nB");
  SetAttribute(xml.root, "encoding", "quoted");
  content.ReadXmlAttributes(xml.root);
  // With the encoding "quoted" the attribute is taken literally, although it would decode.
  EXPECT_EQ(content.GetText(), "QQpC");
  XmlFixture none;
  content.ReadXmlAttributes(none.root);
  EXPECT_EQ(content.GetText(), "QQpC");
}

TEST(TextContent, ReplacingWholeTextsOrEveryOccurrenceInTurn) {
  const struct {
    const char* text;
    bool wholeText;
    bool changed;
    const char* result;
  } cases[] = {
      {"Lieber Max", true, false, "Lieber Max"},   // whole text: letter case counts
      {"lieber max", true, true, "Hallo"},
      {"max und max", false, true, "Erika und Erika"},
      {"Max", false, true, "Erika"},               // the second pair sees the first's result
      {"Moritz", false, false, "Moritz"},
  };
  for (const auto& c : cases) {
    CTextContent content(c.text);
    // Pairs run in list order, so "max und max" becomes "Max und Max" and then "Erika und Erika".
    // "Maxi" has no partner in the second list.
    const bool changed = c.wholeText ? content.ReplaceText({"Lieber", "lieber max"}, {"x", "Hallo"}, true)
                                     : content.ReplaceText({"max", "Max", "Maxi"}, {"Max", "Erika"}, false);
    EXPECT_EQ(changed, c.changed) << c.text;
    EXPECT_EQ(content.GetText(), c.result) << c.text;
  }
}

TEST(TextContent, ArchiveAndPoolKeepTheTextAnEmptyOneIncluded) {
  CMemMgr pool;
  ASSERT_TRUE(pool.Init());
  for (const char* text : {"", "Zwei\nZeilen"}) {
    CTextContent content(text);
    // Four bytes come on top of the text: 4 for the empty one, 15 for the 11 bytes of the second.
    EXPECT_EQ(content.GetStoredSize(), std::string(text).size() + 4);
    uint32_t handle = 0;
    uint64_t offset = 0;
    ASSERT_TRUE(content.SaveToPool(handle, offset));
    EXPECT_EQ(offset, content.GetStoredSize());
    CTextContent read;
    uint64_t readOffset = 0;
    ASSERT_TRUE(read.LoadFromPool(handle, readOffset));
    EXPECT_EQ(read.GetText(), text);
    EXPECT_EQ(readOffset, offset);
    // A block too short for what its length says.
    uint64_t past = 1;
    // Starting at offset 1 leaves three bytes of the empty text's four-byte block.
    EXPECT_FALSE(read.LoadFromPool(handle, past));
    pool.Free(handle);

    std::string bytes;
    CArchive out(&bytes);
    content.Serialize(out);
    CArchive in(bytes);
    read.Serialize(in);
    EXPECT_EQ(read.GetText(), text);
    EXPECT_EQ(read.Clone()->GetText(), text);
  }
}
