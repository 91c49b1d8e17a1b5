#include <gtest/gtest.h>

#include <string>

#include "foundation/XmlTagCount.h"

namespace {

// Markup that only looks like an element (in a comment, character data, an instruction or
// an attribute value) counts for nothing, wherever the pieces of the text are cut; a
// declaration stops the count.
TEST(XmlTagCount, OnlyStartTagsOfTheNameCountWhereverThePiecesAreCut) {
  struct Case {
    const char* text;
    uint64_t count;
    const char* root;
    bool plain;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><XMLProject a=\"x><object y='1'>\"><objects><object type=\"x>\"/><object>"
       "<!-- <object> --><![CDATA[<object>]]><?pi <object>?><objects2/><objectx/></object><object\n/>"
       "<object\ttype='><object>'></object></objects></XMLProject>",
       4, "XMLProject", true},
      {"<!---><object>--><object/><!-- -- --><object></object>", 2, "object", true},
      {"<?xml?><root><!DOCTYPE x [<!ENTITY e \"<object/>\">]><object/></root>", 0, "root", false},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    for (size_t size = 1; size <= text.size(); ++size) {
      SCOPED_TRACE(std::string(c.text) + " in pieces of " + std::to_string(size));
      kv::xml::StartTagCounter counter("object");
      for (size_t at = 0; at < text.size(); at += size) counter.Feed(std::string_view(text).substr(at, size));
      EXPECT_EQ(counter.Count(), c.count);
      EXPECT_EQ(counter.RootName(), c.root);
      EXPECT_EQ(counter.IsPlain(), c.plain);
    }
  }
}

}  // namespace
