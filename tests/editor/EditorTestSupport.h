#pragma once
// Helpers of the editor tests: a document to write elements into, checked by xmllint.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Xml.h"
#include "tests/support/TestSupport.h"

namespace kv::test {

struct XmlFixture {
  XmlDocument doc;
  XmlElement root;
  XmlFixture() {
    CreateXmlDocument(doc);
    InitXmlDocument(doc, "project", "ISO-8859-2");
    root = GetRootElement(doc);
  }
  // The document as written to disk, after xmllint accepted the file.
  std::string SaveAndLint() const {
    TempDir dir;
    const auto path = dir / "doc.xml";
    EXPECT_TRUE(SaveXmlDocument(doc, path.string()));
    if (HaveCommand("xmllint")) {
      int status = -1;
      RunCommand("xmllint --noout '" + path.string() + "' 2>&1", &status);
      EXPECT_EQ(status, 0) << ReadFile(path);
    } else {
      ADD_FAILURE() << "xmllint missing";
    }
    return ReadFile(path);
  }
};

inline std::string Attr(const XmlElement& element, const std::string& name) {
  std::string value = "<absent>";
  GetAttribute(element, name, value);
  return value;
}

}  // namespace kv::test
