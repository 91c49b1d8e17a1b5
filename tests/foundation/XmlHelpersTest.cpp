// The small helpers over the XML access: copies of elements between documents, attribute
// texts and numbers, and attribute names in any letter case.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Xml.h"
#include "platform/GlobalMemory.h"

namespace {

XmlDocument Parse(const std::string& text) {
  return LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(text), text.size());
}

// The memory block may be larger than the text in it, so the view is cut to the size reported by
// the save.
std::string Text(const XmlDocument& doc) {
  size_t size = 0;
  const kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  return std::string(memory.View().substr(0, size));
}

TEST(XmlHelpers, ACopiedElementIsWrittenAsItWasReadAndOutlivesItsSource) {
  XmlDocument target;
  ASSERT_TRUE(CreateXmlDocument(target));
  ASSERT_TRUE(InitXmlDocument(target, "objects", ""));
  {
    // The source document ends with this block, before the target is written, so the copy must not
    // depend on it.
    const XmlDocument source =
        Parse("<page><object type=\"neu\" note=\"Grüße &amp; &lt;Küsse&gt;\"><a x=\"1\">Text <b/> mehr</a>"
              "<!-- bleibt --><c/></object></page>");
    const XmlElement object = GetChildItem(GetChildren(GetRootElement(source)), 0);
    // The copy belongs to the target document but is not part of its tree until AddChild places
    // it.
    const XmlElement copy = CopyElement(target, object);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(AddChild(GetRootElement(target), copy, 0));
    // The source is unchanged.
    EXPECT_EQ(GetChildCount(GetChildren(GetRootElement(source))), 1);
  }
  // Letters outside ASCII are written as character references. Elements are indented, except
  // inside a, where added blanks would change its mixed text.
  EXPECT_EQ(Text(target),
            "<objects>\n  <object type=\"neu\" note=\"Gr&#xFC;&#xDF;e &amp; &lt;K&#xFC;sse&gt;\">\n"
            "    <a x=\"1\">Text <b/> mehr</a>\n    <!-- bleibt -->\n    <c/>\n  </object>\n</objects>\n");
  // A copy never placed goes with its document; null in, null out.
  EXPECT_TRUE(CopyElement(target, GetRootElement(target)));
  EXPECT_FALSE(CopyElement(target, XmlElement()));
  EXPECT_FALSE(CopyElement(XmlDocument(), GetRootElement(target)));
}

TEST(XmlHelpers, TextsNumbersChildrenAndNamesInAnyCase) {
  const XmlDocument doc = Parse("<ALBUM><PROPERTY Title=\"Fotos\" title2=\"x\" color=\"-16777216\" n=\"a\"/></ALBUM>");
  // The element is found although its name is in capitals.
  const XmlElement property = GetChildElement(GetRootElement(doc), "property");
  ASSERT_TRUE(property);
  EXPECT_EQ(GetAttributeText(property, "Title"), "Fotos");
  EXPECT_EQ(GetAttributeText(property, "fehlt"), "");

  // A negative number wraps into the unsigned range: 4294967296 - 16777216 is 0xFF000000. A text
  // that is no number fails and leaves the variable as it was.
  uint32_t color = 7;
  EXPECT_TRUE(GetAttributeUInt32(property, "color", color));
  EXPECT_EQ(color, 0xFF000000u);
  EXPECT_FALSE(GetAttributeUInt32(property, "n", color));
  EXPECT_EQ(color, 0xFF000000u);
  EXPECT_TRUE(SetAttributeInt(property, "size", -42));
  EXPECT_EQ(GetAttributeText(property, "size"), "-42");

  std::string value;
  // GetAttribute compares letter case. The other lookup ignores it but still needs the whole name,
  // so "titl" finds nothing.
  EXPECT_FALSE(GetAttribute(property, "title", value));
  EXPECT_TRUE(GetAttributeAnyCase(property, "title", value));
  EXPECT_EQ(value, "Fotos");
  EXPECT_FALSE(GetAttributeAnyCase(property, "titl", value));
  // Setting reuses the attribute spelled otherwise instead of adding a second one.
  EXPECT_TRUE(SetAttributeAnyCase(property, "TITLE", "Bilder"));
  EXPECT_EQ(GetAttributeText(property, "Title"), "Bilder");
  // The attribute keeps its old spelling and only its value changes. A name with no match in any
  // case is added as given.
  EXPECT_FALSE(GetAttribute(property, "TITLE", value));
  EXPECT_TRUE(SetAttributeAnyCase(property, "neu", "1"));
  EXPECT_EQ(GetAttributeText(property, "neu"), "1");
  EXPECT_FALSE(GetChildElement(property, "x"));
}

}  // namespace
