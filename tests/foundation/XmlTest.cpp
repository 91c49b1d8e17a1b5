/*
 * Builds, changes, saves and reloads XML trees through the free XML functions, and checks both the
 * results and the messages shown on failure. Many tests start from NewDoc and AddNew, or feed
 * literal text to ParseXmlText, ReadFull or LoadXmlDocumentToRead, then compare attributes, child
 * positions or saved bytes. A kv::MessageRecorder is created before the calls whose messages it
 * collects, so a test can check that a failure was told once or not at all. Seen flattens an
 * element with all its descendants into one string, which lets the results of two loaders be
 * compared directly.
 */
#include "foundation/Xml.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/XmlScreen.h"
#include "platform/MessageBox.h"
#include "tests/support/HostileXml.h"
#include "tests/support/TestSupport.h"

namespace {

using kv::test::ReadFile;
using kv::test::RepeatText;
using kv::test::TempDir;
using kv::test::WriteFile;

// The checks are EXPECT rather than ASSERT because this helper returns a value. After a failure
// the caller still gets the document, so tests that go on with the root report follow-up failures
// too. An empty encoding asks for a document without a declaration.
XmlDocument NewDoc(const std::string& root, const std::string& encoding = "ISO-8859-2") {
  XmlDocument doc;
  EXPECT_TRUE(CreateXmlDocument(doc));
  EXPECT_TRUE(InitXmlDocument(doc, root, encoding));
  return doc;
}

// An element is first created by its document and then attached, two separate steps. The returned
// reference names the attached element, so callers can set attributes on it or add children below
// it without looking it up again.
XmlElement AddNew(const XmlDocument& doc, const XmlElement& parent, const std::string& tag, long pos) {
  XmlElement e = CreateElement(doc, XMLELEMTYPE_ELEMENT, tag);
  EXPECT_TRUE(AddChild(parent, e, pos));
  return e;
}

TEST(Xml, NullReferencesAnswerNothingAndShowNothing) {
  kv::MessageRecorder messages;
  XmlDocument doc;
  XmlElement e;
  XmlCollection c;
  // The start values are chosen so that a getter which overwrites its output before failing is
  // caught at the end: 5 and true differ from the zero and false that a reset would leave.
  std::string text = "unchanged";
  int number = 5;
  bool flag = true;
  size_t size = 0;
  EXPECT_FALSE(InitXmlDocument(doc, "A", ""));
  EXPECT_FALSE(GetRootElement(doc));
  EXPECT_FALSE(CreateElement(doc, 0, "x"));
  EXPECT_FALSE(GetChildren(e));
  EXPECT_EQ(GetChildCount(c), 0);
  EXPECT_FALSE(GetChildItem(c, 0));
  EXPECT_FALSE(GetChildItemByName(c, "x"));
  EXPECT_FALSE(AddChild(e, e, 0));
  EXPECT_FALSE(RemoveChild(e, e));
  EXPECT_EQ(GetTagName(e), "");
  EXPECT_FALSE(GetAttribute(e, "a", text));
  EXPECT_FALSE(GetAttributeInt(e, "a", number));
  EXPECT_FALSE(GetAttributeBool(e, "a", flag));
  EXPECT_FALSE(SetAttribute(e, "a", "b"));
  EXPECT_FALSE(FindChildByAttribute(c, "a", "b"));
  EXPECT_FALSE(SaveXmlDocumentToMemory(doc, size));
  EXPECT_FALSE(SaveXmlDocument(doc, "/tmp/never-written.xml"));
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(number, 5);
  EXPECT_TRUE(flag);
  // A null reference counts as a normal answer and not as an error to tell the user, even for the
  // two save calls above.
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(Xml, NewDocumentHasBareRootWithOrWithoutDeclaration) {
  for (const char* encoding : {"ISO-8859-2", ""}) {
    XmlDocument doc = NewDoc("ALBUMS", encoding);
    XmlElement root = GetRootElement(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(GetTagName(root), "ALBUMS");
    // An element without children answers with a null collection, not with an empty one.
    // GetChildCount takes null as 0, so callers can count without checking first.
    EXPECT_FALSE(GetChildren(root));
    std::string v;
    EXPECT_FALSE(GetAttribute(root, "name", v));
  }
}

TEST(Xml, LeafGetsACollectionWithItsFirstChild) {
  XmlDocument doc = NewDoc("ALBUM");
  XmlElement root = GetRootElement(doc);
  // The collection is asked for again after the insertion below, because this first answer is null
  // and refers to nothing that could grow.
  EXPECT_FALSE(GetChildren(root));
  AddNew(doc, root, "ITEM", 0);
  XmlCollection children = GetChildren(root);
  ASSERT_TRUE(children);
  EXPECT_EQ(GetChildCount(children), 1);
  EXPECT_EQ(GetTagName(GetChildItem(children, 0)), "ITEM");
  // With one child the valid index is 0. An index past the end and a negative one both give null.
  EXPECT_FALSE(GetChildItem(children, 1));
  EXPECT_FALSE(GetChildItem(children, -1));
}

TEST(Xml, ListEntriesKeepTheirPositionsAndZeroInsertsAtTheFront) {
  XmlDocument doc = NewDoc("LIST");
  XmlElement root = GetRootElement(doc);
  // Position i equals the number of children already there, so each of these calls appends. The
  // entries get n = 0, 1, 2 in document order.
  for (long i = 0; i < 3; ++i) SetAttribute(AddNew(doc, root, "E", i), "n", std::to_string(i));
  // Position 0 on a list that already has entries goes before the first one. It is not taken as
  // "no position given", so the old entries move to 1, 2 and 3.
  SetAttribute(AddNew(doc, root, "props", 0), "n", "front");
  XmlCollection children = GetChildren(root);
  ASSERT_EQ(GetChildCount(children), 4);
  std::string order;
  for (long i = 0; i < 4; ++i) {
    std::string v;
    GetAttribute(GetChildItem(children, i), "n", v);
    order += v + ",";
  }
  EXPECT_EQ(order, "front,0,1,2,");
  // Lookup by tag name ignores letter case, while the tag itself keeps the spelling it was created
  // with.
  EXPECT_EQ(GetTagName(GetChildItemByName(children, "PROPS")), "props");
}

// Appends, inserts, moves and removals in turn on two lists, against a plain model of
// each list: every child lands where its position says, whatever came before.
TEST(Xml, MixedChangesOfTwoListsKeepEveryPosition) {
  XmlDocument doc = NewDoc("R");
  XmlElement root = GetRootElement(doc);
  XmlElement lists[2] = {AddNew(doc, root, "A", 0), AddNew(doc, root, "B", 1)};
  // One vector for each list holds the references in the order the document should have. Every
  // change below is made to both, then the two are compared by identity, not by attribute values.
  std::vector<XmlElement> model[2];
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so a failing step number names the same
  // sequence on the next run. The upper bits are used because the low bits of such a generator
  // repeat after short periods. The range must not be 0, as it is the divisor.
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  for (int step = 0; step < 600; ++step) {
    const int which = int(next(5) == 0);  // mostly the first list, so runs of appends happen
    std::vector<XmlElement>& list = model[which];
    const long size = long(list.size());
    const uint32_t kind = next(10);
    // An empty list always gets a new child. The other two branches draw an index with next(size),
    // which would divide by zero here.
    if (kind < 6 || list.empty()) {
      // New child: at the end (the writers' way), past it, at -1 or somewhere inside.
      const long choices[] = {size, size + 3, -1, long(next(uint32_t(size + 1)))};
      const long position = choices[next(4)];
      XmlElement e = CreateElement(doc, XMLELEMTYPE_ELEMENT, "E");
      SetAttribute(e, "n", std::to_string(step));
      ASSERT_TRUE(AddChild(lists[which], e, position));
      // A position outside 0 to size - 1 means append. With four children, 4, 7 and -1 all put the
      // new one last, while 2 puts it before the present third child.
      list.insert(position >= 0 && position < size ? list.begin() + position : list.end(), e);
    } else if (kind < 8) {
      // A child placed again in its own list: positions count the others.
      const size_t from = next(uint32_t(size));
      // The reference is copied out before the erase, which would otherwise destroy or shift the
      // slot it is read from.
      XmlElement e = list[from];
      list.erase(list.begin() + long(from));
      // The size was taken before the erase, so the draw runs from 0 to the number of other
      // children. With four children three others remain, and position 3 puts the moved one at the
      // end.
      const long position = long(next(uint32_t(size + 1)));
      ASSERT_TRUE(AddChild(lists[which], e, position));
      list.insert(position < size - 1 ? list.begin() + position : list.end(), e);
    } else {
      const size_t at = next(uint32_t(size));
      ASSERT_TRUE(RemoveChild(lists[which], list[at]));
      list.erase(list.begin() + long(at));
    }
    // Both lists are compared after each step, so a change in one that disturbs the other shows at
    // once. A list emptied by removals has a null collection, whose count of 0 matches the empty
    // vector.
    for (int l = 0; l < 2; ++l) {
      XmlCollection children = GetChildren(lists[l]);
      ASSERT_EQ(GetChildCount(children), long(model[l].size())) << "step " << step;
      for (size_t i = 0; i < model[l].size(); ++i)
        ASSERT_TRUE(GetChildItem(children, long(i)) == model[l][i]) << "step " << step << ", list " << l << ", " << i;
    }
  }
}

TEST(Xml, RemovedChildStaysUsableAndCanBeAddedAgain) {
  XmlDocument doc = NewDoc("R");
  XmlElement root = GetRootElement(doc);
  XmlElement a = AddNew(doc, root, "A", 0);
  XmlElement b = AddNew(doc, a, "B", 0);
  // b already lies below a, so this call would close a cycle. The refusal has to leave a where it
  // was, since the next line removes it from the root.
  EXPECT_FALSE(AddChild(b, a, 0)) << "an element must not become its own descendant";
  ASSERT_TRUE(RemoveChild(root, a));
  // Removing the last child brings the root back to the leaf state, in which its collection is
  // null.
  EXPECT_FALSE(GetChildren(root));
  // The reference alone keeps the removed element alive, and it can be changed while it has no
  // parent.
  EXPECT_TRUE(SetAttribute(a, "k", "v"));
  ASSERT_TRUE(AddChild(root, a, 0));
  EXPECT_EQ(GetChildCount(GetChildren(root)), 1);
  XmlDocument other = NewDoc("O");
  // An element belongs to the document that created it, and adding it under another document's
  // root is refused. CopyElement is the way across.
  EXPECT_FALSE(AddChild(GetRootElement(other), a, 0));
}

TEST(Xml, AttributeConversions) {
  XmlDocument doc = NewDoc("R");
  XmlElement e = GetRootElement(doc);
  // Leading space and a plus sign are accepted, but there must be a digit. 99999999999 does not
  // fit an int and is refused instead of being clamped, while 2147483647 is the largest value that
  // passes.
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"42", true, 42},   {"-7", true, -7},     {" +3", true, 3},         {"abc", false, 0},
               {"", false, 0},     {"-", false, 0},      {"99999999999", false, 0}, {"2147483647", true, INT32_MAX}};
  for (const Case& c : cases) {
    SetAttribute(e, "n", c.text);
    // A start value found in none of the cases, so a failed conversion can be seen to leave the
    // caller's variable alone.
    int value = 1234;
    EXPECT_EQ(GetAttributeInt(e, "n", value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 1234) << c.text;
  }
  // A nonzero number other than 1 shows that the stored text is the word "true" and not the
  // number.
  int on = 5, off = 0;
  bool flag = false;
  SetAttributeBool(e, "b", on);
  std::string text;
  GetAttribute(e, "b", text);
  EXPECT_EQ(text, "true");
  EXPECT_TRUE(GetAttributeBool(e, "b", flag));
  EXPECT_TRUE(flag);
  SetAttributeBool(e, "b", off);
  EXPECT_TRUE(GetAttributeBool(e, "b", flag));
  EXPECT_FALSE(flag);
}

TEST(Xml, FindChildByAttributeComparesExactly) {
  XmlDocument doc = NewDoc("R");
  XmlElement root = GetRootElement(doc);
  SetAttribute(AddNew(doc, root, "C", 0), "name", "Geburtstag");
  XmlCollection children = GetChildren(root);
  // Attribute values are compared with letter case, unlike the tag names in GetChildItemByName.
  EXPECT_FALSE(FindChildByAttribute(children, "name", "geburtstag"));
  EXPECT_TRUE(FindChildByAttribute(children, "name", "Geburtstag"));
  EXPECT_FALSE(FindChildByAttribute(children, "other", "Geburtstag"));
}

TEST(Xml, SavesLatin2DeclarationAndGermanTextSurvives) {
  TempDir dir;
  // The text mixes letters that Latin-2 has, the dash and euro sign that it lacks, and characters
  // that need escaping inside an attribute.
  const std::string text = "Grüße, Äpfel & Öl für Maß – 5 € <ok> \"q\"";
  XmlDocument doc = NewDoc("ALBUMS");
  SetAttribute(GetRootElement(doc), "title", text);
  auto file = dir / "albums.xml";
  ASSERT_TRUE(SaveXmlDocument(doc, file.string()));
  std::string bytes = ReadFile(file);
  // rfind with start position 0 can match nowhere but at the very beginning, so 0 means that the
  // file starts with the declaration.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", 0), 0u) << bytes;
  // The literal is split before the "e" because a hex escape takes in all hex digits that follow,
  // and "e" is one.
  EXPECT_NE(bytes.find("Gr\xFC\xDF" "e"), std::string::npos) << "ü and ß are Latin-2 bytes";
  // A character outside the file's encoding is written as a decimal reference: the euro sign is
  // U+20AC, which is 8364.
  EXPECT_NE(bytes.find("&#8364;"), std::string::npos) << "the euro sign is not in Latin-2";

  XmlDocument back = LoadXmlDocument(file.string());
  std::string value;
  ASSERT_TRUE(GetAttribute(GetRootElement(back), "title", value));
  EXPECT_EQ(value, text);

  // An outside parser reads the same text.
  if (kv::test::HaveCommand("python3")) {
    int status = 0;
    // The script writes UTF-8 bytes straight to the output buffer, so the result does not depend
    // on the console encoding Python picks.
    std::string out = kv::test::RunCommand(
        "python3 -c \"import sys,xml.etree.ElementTree as E; "
        "sys.stdout.buffer.write(E.parse(sys.argv[1]).getroot().get('title').encode('utf-8'))\" '" +
            file.string() + "'",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, text);
  }
  if (kv::test::HaveCommand("xmllint")) {
    int status = 0;
    kv::test::RunCommand("xmllint --noout '" + file.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
  }
}

TEST(Xml, SavesOverReadOnlyFile) {
  TempDir dir;
  auto file = dir / "ro.xml";
  WriteFile(file, "<old/>");
  ::chmod(file.c_str(), 0444);
  XmlDocument doc = NewDoc("NEW");
  // Mode 0444 takes the write permission from the owner as well, yet the save has to succeed and
  // replace the old content.
  ASSERT_TRUE(SaveXmlDocument(doc, file.string()));
  EXPECT_EQ(GetTagName(GetRootElement(LoadXmlDocument(file.string()))), "NEW");
}

TEST(Xml, FailedSaveReportsAndLeavesNoFile) {
  kv::MessageRecorder messages;
  TempDir dir;
  XmlDocument doc = NewDoc("R");
  // The target folder does not exist, so the file cannot be created there. Unlike a missing file
  // on loading, this is told to the user, exactly once.
  EXPECT_FALSE(SaveXmlDocument(doc, (dir / "missing-folder/x.xml").string()));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST(Xml, LoadingMissingFileIsQuiet) {
  kv::MessageRecorder messages;
  TempDir dir;
  EXPECT_FALSE(LoadXmlDocument((dir / "nope.xml").string()));
  EXPECT_TRUE(messages.Messages().empty());
}

// A file above the cap is refused with the reader's message before it is read; one at the cap loads.
TEST(Xml, OversizedFilesAreRefusedWithAMessage) {
  kv::MessageRecorder messages;
  TempDir dir;
  constexpr size_t kCap = size_t{32} << 20;
  // The two tags take 7 characters, which are subtracted so that the file has exactly the size
  // asked for. A size below 7 would wrap around, as size_t is unsigned.
  const auto padded = [](size_t size) { return "<R>" + std::string(size - 7, ' ') + "</R>"; };
  WriteFile(dir / "gross.xml", padded(kCap + 1));
  WriteFile(dir / "grenze.xml", padded(kCap));
  EXPECT_FALSE(LoadXmlDocument((dir / "gross.xml").string()));
  ASSERT_EQ(messages.Messages().size(), 1u);
  // The first file is one byte over 33554432, so its size appears as 32 MB in the message, the
  // same figure as the limit.
  EXPECT_EQ(messages.Messages()[0].text, "Die Datei \"" + (dir / "gross.xml").string() +
                                             "\" kann nicht gelesen werden: sie ist mit 32 MB größer als jede "
                                             "Datei dieser Art (höchstens 32 MB).");
  EXPECT_EQ(GetTagName(GetRootElement(LoadXmlDocument((dir / "grenze.xml").string()))), "R");
  // The count is still 1, so loading the file that is exactly at the cap added no message.
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST(Xml, LoadingFindsFileWithOtherLetterCase) {
  TempDir dir;
  WriteFile(dir / "Index.XML", "<ALBUM/>");
  EXPECT_EQ(GetTagName(GetRootElement(LoadXmlDocument((dir / "index.xml").string()))), "ALBUM");
}

TEST(Xml, DamagedFileGivesNullAndAMessageWithTheLine) {
  kv::MessageRecorder messages;
  TempDir dir;
  // The end tag that does not match stands on the third line, after the declaration and the
  // opening of a, which is where the messages below get their line number.
  WriteFile(dir / "bad.xml", "<?xml version=\"1.0\"?>\n<a>\n<b></a>\n");
  EXPECT_FALSE(LoadXmlDocument((dir / "bad.xml").string()));
  ASSERT_EQ(messages.Messages().size(), 1u);
  // In German, naming the file and the line, without the damaged text.
  EXPECT_EQ(messages.Texts()[0], "Die Datei \"" + (dir / "bad.xml").string() +
                                     "\" ist beschädigt und kann nicht gelesen werden (Fehler in Zeile 3).");
  // The same bytes from memory: told with the name of the file they came from, or not
  // at all when the caller tells.
  messages.Clear();
  const std::string bytes = kv::test::ReadFile(dir / "bad.xml");
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  EXPECT_FALSE(LoadXmlDocumentFromMemory(block, bytes.size(), "karte.kvp"));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Die Datei \"karte.kvp\" ist beschädigt und kann nicht "
                                                       "gelesen werden (Fehler in Zeile 3)."});
  messages.Clear();
  EXPECT_FALSE(LoadXmlDocumentFromMemory(block, bytes.size()));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(Xml, EncodingOfFilesWithoutDeclaration) {
  TempDir dir;
  // Without a declaration the bytes are read as UTF-8 if they are valid as such, otherwise as
  // Windows-1252: FC DF followed by "e" is no UTF-8 sequence. In the third case the declaration
  // decides, since A3 is Ł in Latin-2 but £ in Windows-1252.
  struct Case {
    const char* bytes;
    const char* expected;
  } cases[] = {
      {"<R v=\"Gr\xC3\xBC\xC3\x9F" "e\"/>", "Grüße"},                                  // UTF-8
      {"<R v=\"Gr\xFC\xDF" "e \x80\"/>", "Grüße €"},                                    // Windows-1252
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><R v=\"\xA3\xF3\x64\xBC\"/>", "Łódź"},  // declared
  };
  for (const Case& c : cases) {
    WriteFile(dir / "e.xml", c.bytes);
    std::string v;
    EXPECT_TRUE(GetAttribute(GetRootElement(LoadXmlDocument((dir / "e.xml").string())), "v", v)) << c.bytes;
    EXPECT_EQ(v, c.expected);
  }
}

TEST(Xml, DocumentTypesAreRefusedAndNothingExternalIsLoaded) {
  kv::MessageRecorder messages;
  TempDir dir;
  WriteFile(dir / "evil.dtd", "<!ATTLIST R injected CDATA \"yes\">");
  WriteFile(dir / "doc.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE R SYSTEM \"evil.dtd\"><R/>");
  EXPECT_FALSE(LoadXmlDocument((dir / "doc.xml").string()));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "Die Datei \"" + (dir / "doc.xml").string() +
                                     "\" ist beschädigt und kann nicht gelesen werden (Fehler in Zeile 2). Erwartet: "
                                     "ein Dokument ohne Dokumenttyp- und Entity-Deklarationen.");
}

// The attributes are named a0, a1 and so on because a repeated name would make the text malformed,
// and it would then be refused for another reason than the count.
std::string ElementWithAttributeCount(int count) {
  std::string text = "<R";
  for (int i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
  return text + "/>";
}

std::string NestedElements(int depth) { return RepeatText("<e>", depth) + RepeatText("</e>", depth); }

// Little-endian UTF-16 with a byte-order mark, from ASCII.
std::string Utf16FromAscii(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    // For ASCII the high byte of a UTF-16 unit is 0, and in little-endian order it follows the
    // character. Other characters would come out wrong.
    out += '\0';
  }
  return out;
}

// Passing a file name makes a refusal show a message, which the tests count. ReadFull passes none
// and stays quiet.
XmlDocument ParseXmlText(const std::string& text) {
  return LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(text), text.size(), "test.xml");
}

TEST(Xml, HostileMarkupIsRefusedBeforeParsing) {
  // Each b stands for 1000 times a, and each a for 1000 letters. Used 1000 times in the attribute,
  // about 7 KB of text would expand to 1000 x 1000 x 1000 characters.
  const std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY a \"" + RepeatText("x", 1000) +
                           "\"><!ENTITY b \"" + RepeatText("&a;", 1000) + "\">]><R v=\"" + RepeatText("&b;", 1000) + "\"/>";
  // Two cases sit just past a limit that the accepted list below reaches: 257 attributes against
  // 256, and depth 129 against 128. In the element case the repeated elements alone equal
  // kMaxElementsAndAttributes, and the root goes one over.
  const struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"entity expansion", bomb},
      {"declaration without document type", "<!ENTITY a \"x\"><R/>"},
      {"attribute flood", ElementWithAttributeCount(200000)},
      {"one attribute too many", ElementWithAttributeCount(257)},
      {"deep nesting", NestedElements(129)},
      {"two million elements", "<R>" + RepeatText("<e/>", kv::xml::kMaxElementsAndAttributes) + "</R>"},
      {"UTF-16, which would hide its markup from the check", Utf16FromAscii(ElementWithAttributeCount(300))},
      {"EBCDIC declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?>\x4C\xD9\x61\x6E"},
      {"UTF-7 declared", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><R/>"},
  };
  for (const auto& c : refused) {
    // A new recorder for each case keeps the counts apart, so the size of 1 checked below belongs
    // to this text alone.
    kv::MessageRecorder messages;
    EXPECT_FALSE(ParseXmlText(c.text)) << c.what;
    EXPECT_EQ(messages.Messages().size(), 1u) << c.what;
  }

  // Elements and attributes are counted together: 249999 elements with one attribute each, plus
  // the root, make 499999. Declarations inside comments and CDATA are plain content, and the 1000
  // equals signs inside a quoted value do not count as attributes, or that case would pass the
  // limit of 256.
  const struct {
    const char* what;
    std::string text;
  } accepted[] = {
      {"most attributes", ElementWithAttributeCount(256)},
      {"deepest nesting", NestedElements(128)},
      {"many siblings", "<R>" + RepeatText("<e a=\"1\"/>", 1000) + "</R>"},
      {"most elements and attributes", "<R>" + RepeatText("<e a=\"1\"/>", 249999) + "</R>"},
      {"markup in comment and text", "<R><!-- <!DOCTYPE x> --><![CDATA[<!ENTITY y \"z\">]]>a &lt; b</R>"},
      {"equals signs in values", "<R a=\"" + RepeatText("=", 1000) + "\" b='x=\"y\"'/>"},
      {"Latin-2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><R a=\"\xA3\"/>"},
      {"Windows-1252", "<?xml version='1.0' encoding='windows-1252'?><R a=\"\x80\"/>"},
  };
  for (const auto& c : accepted) {
    kv::MessageRecorder messages;
    // A refused document is null and GetRootElement answers null for it, so this one check covers
    // both the load and the root.
    EXPECT_TRUE(GetRootElement(ParseXmlText(c.text))) << c.what;
    EXPECT_TRUE(messages.Messages().empty()) << c.what;
  }
}

TEST(Xml, AttributeTextComesBackAsStored) {
  XmlDocument doc = ParseXmlText("<R v=\"a &amp; b &#x41; &lt;c&gt;\"/>");
  std::string v;
  ASSERT_TRUE(GetAttribute(GetRootElement(doc), "v", v));
  EXPECT_EQ(v, "a & b A <c>");
  // The setter takes plain text, not markup. The five characters are stored as they are and come
  // back unchanged, without being resolved to a single "&".
  SetAttribute(GetRootElement(doc), "w", "&amp;");
  ASSERT_TRUE(GetAttribute(GetRootElement(doc), "w", v));
  EXPECT_EQ(v, "&amp;");
}

TEST(Xml, MemoryRoundTrip) {
  kv::MessageRecorder messages;
  XmlDocument doc = NewDoc("XMLProject");
  SetAttribute(AddNew(doc, GetRootElement(doc), "page", 0), "id", "7");
  size_t size = 0;
  kv::GlobalMemory block = SaveXmlDocumentToMemory(doc, size);
  ASSERT_TRUE(block);
  EXPECT_EQ(size, block.Size());
  XmlDocument back = LoadXmlDocumentFromMemory(block, size);
  int id = 0;
  EXPECT_TRUE(GetAttributeInt(GetChildItem(GetChildren(GetRootElement(back)), 0), "id", id));
  EXPECT_EQ(id, 7);
  // Only the first `count` bytes count: a cut document is refused, with one message.
  EXPECT_FALSE(LoadXmlDocumentFromMemory(block, size / 2, "test.xml"));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

// Every character below U+0020 and the two non-characters U+FFFE and U+FFFF, in every
// way an attribute is set and both ways a document is stored, in both file forms: the
// document always loads again, and the value comes back without the characters XML 1.0
// cannot carry (tab, line feed and carriage return stay).
TEST(Xml, ControlCharactersNeverMakeASavedDocumentUnreadable) {
  kv::MessageRecorder messages;
  TempDir dir;
  std::vector<std::string> forbidden;
  // The string is built from a length and a character because a literal holding the zero character
  // would end there and come out empty.
  for (int c = 0; c < 0x20; ++c) forbidden.push_back(std::string(1, static_cast<char>(c)));
  // These are the UTF-8 forms of U+FFFE and U+FFFF, three bytes each, unlike the single bytes
  // collected above.
  forbidden.push_back("\xEF\xBF\xBE");
  forbidden.push_back("\xEF\xBF\xBF");
  using Setter = bool (*)(const XmlElement&, const std::string&, const std::string&);
  // Both setters share one signature, so the loops below can run the same checks through a
  // function pointer.
  const std::pair<const char*, Setter> setters[] = {{"SetAttribute", &SetAttribute},
                                                    {"SetAttributeAnyCase", &SetAttributeAnyCase}};
  for (const char* encoding : {"ISO-8859-2", ""}) {
    for (const auto& [how, set] : setters) {
      for (const std::string& ch : forbidden) {
        // This goes into the failure text alone. For a control character it is the code itself,
        // for the two longer entries the last byte, BE or BF, which still tells them apart.
        const unsigned char code = static_cast<unsigned char>(ch.back());
        const bool carried = ch == "\t" || ch == "\n" || ch == "\r";
        const std::string value = "Zeile" + ch + "zwei";
        // A vertical tab between the words disappears and gives "Zeilezwei", without a space or
        // other substitute. A tab in the same place stays.
        const std::string expected = carried ? value : "Zeilezwei";
        const std::string what = std::string(how) + " '" + encoding + "' " + std::to_string(code);
        XmlDocument doc = NewDoc("XMLProject", encoding);
        XmlElement text = AddNew(doc, GetRootElement(doc), "TEXT", 0);
        ASSERT_TRUE(set(text, "text", value)) << what;

        const auto file = dir / "p.xml";
        ASSERT_TRUE(SaveXmlDocument(doc, file.string())) << what;
        size_t size = 0;
        kv::GlobalMemory block = SaveXmlDocumentToMemory(doc, size);
        ASSERT_TRUE(block) << what;
        for (const XmlDocument& back : {LoadXmlDocument(file.string()), LoadXmlDocumentFromMemory(block, size)}) {
          std::string read;
          ASSERT_TRUE(GetAttribute(GetChildElement(GetRootElement(back), "TEXT"), "text", read)) << what;
          EXPECT_EQ(read, expected) << what;
        }
      }
    }
  }
  // The streamed text is evaluated on failure alone, when the list has at least one entry, so
  // index 0 is valid there.
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
}

// Files that earlier builds wrote with a raw control character in an attribute open, and
// the character is left out as it is on writing.
TEST(Xml, FilesWithRawControlCharactersFromEarlierBuildsOpen) {
  kv::MessageRecorder messages;
  TempDir dir;
  // The literal is broken after each hex escape because "e", "a" and "B" are hex digits and would
  // otherwise be read as part of it.
  const std::string bytes = "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<XMLProject><TEXT text=\"Gr\xFC\xDF" "e\x0B" "aus\x1F" "Bonn\"/></XMLProject>\n";
  WriteFile(dir / "old.xml", bytes);
  std::string read;
  EXPECT_TRUE(GetAttribute(GetChildElement(GetRootElement(LoadXmlDocument((dir / "old.xml").string())), "TEXT"),
                           "text", read));
  EXPECT_EQ(read, "GrüßeausBonn");
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  // Clearing the string keeps the second check from passing on the value left by the first load.
  read.clear();
  EXPECT_TRUE(GetAttribute(GetChildElement(GetRootElement(LoadXmlDocumentFromMemory(block, bytes.size())), "TEXT"),
                           "text", read));
  EXPECT_EQ(read, "GrüßeausBonn");
  EXPECT_TRUE(messages.Texts().empty());
}

// A document the loader would refuse (here: more attributes on one element than any file
// of the program has) is not written: the earlier file stays, and the user is told in German.
TEST(Xml, SaveThatCouldNotBeReadBackKeepsTheEarlierFile) {
  kv::MessageRecorder messages;
  TempDir dir;
  const auto file = dir / "familie.xml";
  WriteFile(file, "<FAMILY name=\"alt\"/>");
  XmlDocument doc = NewDoc("FAMILY");
  // 300 attributes on one element are above the limit of 256 that the loader accepts.
  for (int i = 0; i < 300; ++i) SetAttributeInt(GetRootElement(doc), "a" + std::to_string(i), i);
  EXPECT_FALSE(SaveXmlDocument(doc, file.string()));
  EXPECT_EQ(ReadFile(file), "<FAMILY name=\"alt\"/>");
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("wurde nicht gespeichert"), std::string::npos) << messages.Texts()[0];
  size_t size = 0;
  // Saving to memory makes the same check and tells the user too, which brings the recorder to two
  // messages.
  EXPECT_FALSE(SaveXmlDocumentToMemory(doc, size));
  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_NE(messages.Texts()[1].find("nicht wieder lesen"), std::string::npos) << messages.Texts()[1];
  // What only the parser finds: a prefix without its namespace.
  messages.Clear();
  XmlDocument prefixed = NewDoc("FAMILY");
  ASSERT_TRUE(AddChild(GetRootElement(prefixed), CreateElement(prefixed, XMLELEMTYPE_ELEMENT, "x:SIDE"), 0));
  EXPECT_FALSE(SaveXmlDocumentToMemory(prefixed, size));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find("nicht wieder lesen"), std::string::npos) << messages.Texts()[0];
}

// A save's check reads the whole text, however long: what only the parser finds in the
// last element of a large document refuses the save, and a sound one is written as text
// and as a block alike, in either encoding, every value read back as it was set.
TEST(Xml, LargeDocumentsAreCheckedToTheirEnd) {
  for (const std::string encoding : {"", "ISO-8859-2"}) {
    SCOPED_TRACE(encoding);
    kv::MessageRecorder messages;
    XmlDocument doc = NewDoc("XMLProject", encoding);
    const XmlElement root = GetRootElement(doc);
    constexpr int kChildren = 5000;
    for (int i = 0; i < kChildren; ++i)
      SetAttribute(AddNew(doc, root, "object", i), "name", "Grüße Nr. " + std::to_string(i) + " <&>");
    std::string text;
    ASSERT_TRUE(SaveXmlDocumentToText(doc, text));
    // This comes to more than 40 bytes for each of the 5000 children, so a shortened text would
    // show.
    EXPECT_GT(text.size(), size_t{200000});
    size_t size = 0;
    const kv::GlobalMemory block = SaveXmlDocumentToMemory(doc, size);
    ASSERT_TRUE(block);
    EXPECT_EQ(block.View().substr(0, size), text);
    const XmlDocument back = LoadXmlDocumentFromMemory(block, size);
    const XmlCollection children = GetChildren(GetRootElement(back));
    ASSERT_EQ(GetChildCount(children), kChildren);
    for (int i : {0, kChildren / 2, kChildren - 1}) {
      std::string name;
      EXPECT_TRUE(GetAttribute(GetChildItem(children, i), "name", name));
      EXPECT_EQ(name, "Grüße Nr. " + std::to_string(i) + " <&>");
    }
    EXPECT_TRUE(messages.Messages().empty());

    // The existing children have positions 0 to 4999, so this one goes last, where a check that
    // stopped early would miss it.
    ASSERT_TRUE(AddChild(root, CreateElement(doc, XMLELEMTYPE_ELEMENT, "x:SIDE"), kChildren));
    // A failed save to text empties the caller's string, unlike the attribute getters, which leave
    // their output alone. The old content makes that visible.
    text = "alt";
    EXPECT_FALSE(SaveXmlDocumentToText(doc, text));
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("nicht wieder lesen"), std::string::npos) << messages.Texts()[0];
  }
}

// What a reader sees of an element, everything below it included: names, the attributes a
// reader could ask for in every way, and the children found by name.
std::string Seen(const XmlElement& element) {
  std::string seen = "<" + GetTagName(element);
  for (const char* name : {"a", "A", "b", "v", "id", "n", "x"}) {
    std::string text;
    if (GetAttribute(element, name, text)) seen += std::string(" ") + name + "=[" + text + "]";
    if (GetAttributeAnyCase(element, name, text)) seen += std::string(" any:") + name + "=[" + text + "]";
    int number = 0;
    if (GetAttributeInt(element, name, number)) seen += " int:" + std::to_string(number);
    bool flag = false;
    if (GetAttributeBool(element, name, flag)) seen += flag ? " yes" : " no";
  }
  const XmlCollection children = GetChildren(element);
  // The id of the element found is added to its tag, which shows which one of several with the
  // same name the lookup chose.
  for (const char* name : {"e", "E", "f", "g"})
    if (const XmlElement found = GetChildItemByName(children, name))
      seen += std::string(" ") + name + "@" + GetTagName(found) + GetAttributeText(found, "id");
  seen += " objects:" + std::to_string(CountElementsNamed(element, "e")) + ">";
  for (long i = 0; i < GetChildCount(children); ++i) seen += Seen(GetChildItem(children, i));
  return seen + "</>";
}

// Without a file name a refusal shows no message, so the comparison below can demand silence for
// refused texts as well.
XmlDocument ReadFull(const std::string& text) {
  return LoadXmlDocumentFromMemory(kv::GlobalMemory::CopyOf(text), text.size());
}

// A document loaded only to be read answers every reader as the full document does, and
// refuses the same files, in whatever way they are written.
TEST(Xml, ADocumentLoadedToReadReadsAsTheFullOne) {
  // No expected result is listed: the full loader is the reference. The texts cover character
  // references, whitespace in attributes, several encodings, raw control characters, namespaces,
  // repeated xml:id values, text just over one and ten million characters, and malformed
  // documents.
  const std::string texts[] = {
      "<R a=\"1\" b=\"x &amp; y &#38; &#38;#38; &lt;z&gt; &#x41;&quot;\" v=\"\ttab\nline  \"><e A=\"true\" id=\"1\"/>"
      "<E a=\"FALSE\" id=\"2\"/> text <!-- c --><![CDATA[d]]><?pi x?><e id=\"3\" n=\"-12\"><f x=\"True\"/><e/></e></R>",
      "<R a='\xE4\x80' b=\"\xC3\xA4\"/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><R a=\"\xA3\"><e a=\"\xB1\"/></R>",
      "<R a=\"x\x01y\"><e v=\"\x1F\"/></R>",
      "<R xmlns:p=\"urn:x\" p:a=\"1\" a=\"2\"><p:e p:id=\"3\" id=\"4\"/><e/></R>",
      "<R xmlns=\"urn:y\"><e id=\"1\"/></R>",
      "<R><e xml:id=\"a\"/><e xml:id=\"a\"/></R>",
      "<R><e xml:id=\"a\" id=\"5\"/></R>",
      "<R>" + RepeatText("x", 1000001) + "</R>",
      "<R>" + RepeatText("x", 10000001) + "</R>",
      "<R>" + RepeatText(" ", 10000001) + "<e/></R>",
      "<R a=\"1\" a=\"2\"/>",
      "<R><e></R>",
      "<R>&undeclared;</R>",
      "<R a=\"&undeclared;\"/>",
      "<!DOCTYPE R><R/>",
      "",
      "   ",
      "<R/><S/>",
      "<R a=\"1\" A=\"2\"><e/><E/></R>",
  };
  for (const std::string& text : texts) {
    kv::MessageRecorder messages;
    const XmlDocument full = ReadFull(text);
    const XmlDocument light = LoadXmlDocumentToRead(text);
    // Some of the texts have ten million characters, so a failure names no more than the first 80.
    const std::string what = text.substr(0, 80);
    // Both loaders must agree on refusing. Comparing content makes sense just when both gave a
    // document, hence the condition on the next line.
    ASSERT_EQ(bool(full), bool(light)) << what;
    if (full) EXPECT_EQ(Seen(GetRootElement(light)), Seen(GetRootElement(full))) << what;
    EXPECT_TRUE(messages.Messages().empty()) << what;
  }
}

// Changing, copying or writing such a document builds it in full: the change is there,
// references made before name the same elements, and nothing of the file is lost.
TEST(Xml, ADocumentLoadedToReadCanBeChangedCopiedAndWritten) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><!-- vor --><R a=\"\xB1\"><e id=\"1\"/><e id=\"2\">Text &amp; mehr"
      "<!-- c --><![CDATA[<d>]]><?pi x?><f/></e></R><!-- nach -->";
  // Each call loads the text afresh, so the changes made to one document do not reach the ones
  // loaded later.
  const auto load = [&] { return LoadXmlDocumentToRead(text); };
  const auto saved = [](const XmlDocument& doc) {
    size_t size = 0;
    const kv::GlobalMemory block = SaveXmlDocumentToMemory(doc, size);
    return std::string(block.View().substr(0, size));
  };

  // Written unchanged, it is the file as the full document writes it.
  EXPECT_EQ(saved(load()), saved(ReadFull(text)));

  XmlDocument doc = load();
  // These references are taken before the first change, which is what makes the later comparisons
  // meaningful: they have to name the same elements once the document has been built in full.
  const XmlElement root = GetRootElement(doc);
  const XmlCollection children = GetChildren(root);
  const XmlElement first = GetChildItem(children, 0);
  const XmlElement second = GetChildItem(children, 1);
  ASSERT_TRUE(SetAttribute(second, "n", "neu"));
  EXPECT_EQ(GetAttributeText(second, "n"), "neu");
  // The byte B1 is ą in the declared Latin-2, and attribute text is handed out as UTF-8, where
  // that letter is C4 85.
  EXPECT_EQ(GetAttributeText(root, "a"), "\xC4\x85");
  EXPECT_TRUE(GetChildItem(GetChildren(root), 1) == second);
  EXPECT_TRUE(GetChildItemByName(children, "e") == first);
  EXPECT_TRUE(GetRootElement(doc) == root);
  ASSERT_TRUE(AddChild(root, CreateElement(doc, XMLELEMTYPE_ELEMENT, "g"), 0));
  // The collection obtained earlier follows the changes: two children plus the new g make 3, with
  // first moved to index 1, and the removal below brings it back to 2.
  EXPECT_EQ(GetChildCount(children), 3);
  EXPECT_TRUE(GetChildItem(children, 1) == first);
  ASSERT_TRUE(RemoveChild(root, first));
  EXPECT_EQ(GetChildCount(children), 2);
  const std::string written = saved(doc);
  for (const char* kept : {"<!-- vor -->", "<!-- nach -->", "Text &amp; mehr", "<![CDATA[<d>]]>", "<?pi x?>",
                           "<g/>", "n=\"neu\""})
    EXPECT_NE(written.find(kept), std::string::npos) << kept << " in " << written;

  // A copy into another document takes the element with all it holds; the source stays
  // readable and unchanged.
  XmlDocument source = load();
  XmlDocument other = NewDoc("O");
  const XmlElement secondOfSource = GetChildItem(GetChildren(GetRootElement(source)), 1);
  const XmlElement copy = CopyElement(other, secondOfSource);
  ASSERT_TRUE(AddChild(GetRootElement(other), copy, 0));
  // One continuous string is searched for, so this checks the order of the copied nodes as well as
  // their presence.
  EXPECT_NE(saved(other).find("Text &amp; mehr<!-- c --><![CDATA[<d>]]><?pi x?><f/>"), std::string::npos) << saved(other);
  EXPECT_EQ(GetAttributeText(secondOfSource, "id"), "2");
  EXPECT_EQ(Seen(GetRootElement(source)), Seen(GetRootElement(ReadFull(text))));
}

TEST(Xml, ReferencesOutliveTheirDocumentVariable) {
  XmlElement child;
  {
    XmlDocument doc = NewDoc("R");
    child = AddNew(doc, GetRootElement(doc), "C", 0);
    // Releasing clears the variable given to it. The child has its own hold on the tree and still
    // answers after the document variable has gone out of scope.
    ReleaseInterface(doc);
    EXPECT_FALSE(doc);
  }
  EXPECT_EQ(GetTagName(child), "C");
  ReleaseInterface(child);
  EXPECT_FALSE(child);
}

}  // namespace
