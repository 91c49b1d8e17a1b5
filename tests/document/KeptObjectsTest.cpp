// Objects of kinds the program does not make (not built in, or from a newer program) stay
// in a project as they were read, in their place among the others, through saves and
// edits of the objects it does make.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ProjectFileTestSupport.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/ObjectFactory.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

using kv::test::EntryOf;
using kv::test::TempDir;
using kv::test::TestCategory;
using kv::test::WriteProjectFile;
using kv::test::XmlScratch;

namespace {

namespace fs = std::filesystem;

struct ObjectText {
  std::string type;
  std::string text;  // the element as written alone
};

// One element of each kind of the factory's table, in its order, and a kind no program
// of today knows in front and at the end. Each carries content of its own, nested.
std::string EveryKindObjects() {
  std::string objects = R"(<object type="hologram" id="7" depth="3"><layers count="2"><layer z="1">Ebene &amp; Tiefe</layer><layer z="2"/></layers></object>)";
  int n = 0;
  for (const kv::ObjectKind& kind : kv::GetObjectKinds()) {
    const int left = 20 + 60 * (n % 8), top = 20 + 60 * (n / 8);
    objects += "<object type=\"" + std::string(kind.type) + "\" id=\"" + std::to_string(100 + n) +
               "\" borderWidth=\"1\" fill=\"true\" brushColor=\"255\"><position left=\"" + std::to_string(left) +
               "\" top=\"" + std::to_string(top) + "\" right=\"" + std::to_string(left + 50) + "\" bottom=\"" +
               std::to_string(top + 40) + "\"/><content kind=\"" + kind.className +
               "\" note=\"Grüße\"><item n=\"1\">Wert " + std::to_string(n) + "</item><item n=\"2\"/></content></object>";
    ++n;
  }
  objects += R"(<object type="hologram" id="8"><layers count="0"/></object>)";
  return objects;
}

std::string IndexWith(const std::string& objects) {
  return "<XMLProject version=\"1\" title=\"\" preview_filename=\"thumb\" preview_extension=\"jpg\"><SHEETS><SHEET "
         "unitId=\"100\"><PAGES><page><objects>" +
         objects + "</objects></page></PAGES></SHEET></SHEETS></XMLProject>";
}

XmlElement FindFirst(const XmlElement& element, const std::string& name) {
  if (GetTagName(element) == name) return element;
  const XmlCollection children = GetChildren(element);
  for (long i = 0; i < GetChildCount(children); ++i)
    if (XmlElement found = FindFirst(GetChildItem(children, i), name)) return found;
  return {};
}

// The object elements of the first side of an index text, in their order.
std::vector<ObjectText> ObjectsOf(const std::string& index) {
  const kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(index);
  const XmlDocument doc = LoadXmlDocumentFromMemory(memory, index.size());
  const XmlCollection items = GetChildren(FindFirst(GetRootElement(doc), "objects"));
  std::vector<ObjectText> objects;
  for (long i = 0; i < GetChildCount(items); ++i) {
    const XmlElement item = GetChildItem(items, i);
    ObjectText object;
    GetAttribute(item, "type", object.type);
    XmlScratch scratch;
    object.text = scratch.Text(CopyElement(scratch.doc, item));
    objects.push_back(object);
  }
  return objects;
}

bool IsMade(const std::string& type) {
  const kv::ObjectKind* kind = kv::FindObjectKind(type);
  return kind && kv::CreateObjectOfKind(*kind) != nullptr;
}

// The same kinds in the same order; every object not made here written as it was read.
void ExpectSameObjects(const std::vector<ObjectText>& after, const std::vector<ObjectText>& before) {
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    // Kinds are named without regard to case ("SheetCounter" is written, "sheetCounter" read).
    EXPECT_TRUE(kv::EqualsNoCase(after[i].type, before[i].type)) << i << " " << after[i].type;
    if (!IsMade(before[i].type)) EXPECT_EQ(after[i].text, before[i].text) << before[i].type;
  }
}

std::string SavedIndex(const fs::path& project, const TempDir& dir) {
  const std::string index = EntryOf(project, "index.xml");
  const fs::path file = dir / "index.xml";
  kv::test::WriteFile(file, index);
  kv::test::ExpectWellFormedXml(file);
  return index;
}

}  // namespace

TEST(KeptObjects, EveryKindOfTheTableSurvivesLoadSaveAndAnEditInItsPlace) {
  TestCategory category(1, false);
  TempDir dir;
  kv::MessageRecorder messages;
  const fs::path path = dir / "projekt.kvp";
  const std::string original = IndexWith(EveryKindObjects());
  WriteProjectFile(path, original);
  const std::vector<ObjectText> before = ObjectsOf(original);
  ASSERT_EQ(before.size(), kv::GetObjectKinds().size() + 2);

  CXmlProject project;
  project.SetCategory(&category);
  ASSERT_TRUE(project.Load(path.string(), false, true));
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  ASSERT_NE(side, nullptr);
  project.SetTitle("Neu");
  ASSERT_TRUE(project.Save(false, false));
  const std::string first = SavedIndex(path, dir);
  ExpectSameObjects(ObjectsOf(first), before);

  // A second save writes the same sides again.
  CXmlProject again;
  again.SetCategory(&category);
  ASSERT_TRUE(again.Load(path.string(), false, true));
  again.SetTitle("Wieder");
  ASSERT_TRUE(again.Save(false, false));
  const std::vector<ObjectText> second = ObjectsOf(SavedIndex(path, dir));
  ExpectSameObjects(second, ObjectsOf(first));
  for (size_t i = 0; i < second.size(); ++i) EXPECT_EQ(second[i].text, ObjectsOf(first)[i].text) << second[i].type;

  // Moving a made object, removing one and adding one keep the others where they were.
  CXmlSheet* edited = again.GetPage(0)->GetSheet(0);
  ASSERT_GE(edited->GetObjectList().size(), 3u);
  CDrawObj* moved = edited->GetObjectAt(1);
  moved->Offset(CSize(7, 9));
  const std::string movedType = second[2].type;  // behind the first kept object and the line
  ASSERT_TRUE(IsMade(movedType));
  std::unique_ptr<CDrawObj> removed = edited->RemoveObject(edited->GetObjectAt(0));
  ASSERT_NE(removed, nullptr);
  edited->AddObject(removed->Clone(), true);
  ASSERT_TRUE(again.Save(false, false));
  const std::vector<ObjectText> third = ObjectsOf(SavedIndex(path, dir));
  ASSERT_EQ(third.size(), second.size());
  // The removed first object now stands last; everything else in its order.
  std::vector<ObjectText> expected = second;
  const ObjectText line = expected[1];
  expected.erase(expected.begin() + 1);
  expected.push_back(line);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(third[i].type, expected[i].type) << i;
    if (!IsMade(expected[i].type)) EXPECT_EQ(third[i].text, expected[i].text) << expected[i].type;
  }
  EXPECT_NE(third[1].text, second[2].text);  // the moved object was written with its new place
  EXPECT_EQ(third[1].type, movedType);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(KeptObjects, NewObjectsGetIdsBeyondThoseOfGroupMembers) {
  TestCategory category(1, false);
  TempDir dir;
  const fs::path path = dir / "projekt.kvp";
  WriteProjectFile(path, IndexWith(R"(<object type="group" id="5"><position left="0" top="0" right="50" bottom="50"/>)"
                                   R"(<properties><objects><object type="group" id="30"><properties><objects>)"
                                   R"(<object type="rectangle" id="41"><position left="0" top="0" right="50" bottom="50"/></object>)"
                                   R"(</objects></properties></object>)"
                                   R"(<object type="ellipse" id="20"><position left="0" top="0" right="50" bottom="50"/></object>)"
                                   R"(</objects></properties></object>)"));
  CXmlProject project;
  project.SetCategory(&category);
  ASSERT_TRUE(project.Load(path.string(), false, true));
  EXPECT_GT(project.GetNextObjectId(), 41);
}

TEST(KeptObjects, ACopiedSideKeepsThemAndNewObjectsGetIdsBeyondTheirs) {
  TestCategory category(1, false);
  TempDir dir;
  const fs::path path = dir / "projekt.kvp";
  WriteProjectFile(path, IndexWith(R"(<object type="rectangle" id="3"><position left="0" top="0" right="50" bottom="50"/></object>)"
                                   R"(<object type="hologram" id="900"><layers/></object>)"
                                   R"(<object type="ellipse" id="4"><position left="0" top="0" right="50" bottom="50"/></object>)"));
  CXmlProject project;
  project.SetCategory(&category);
  ASSERT_TRUE(project.Load(path.string(), false, true));
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  EXPECT_FALSE(side->IsEmpty());
  EXPECT_GT(project.GetNextObjectId(), 900);

  XmlScratch scratch;
  const std::string text = scratch.Text(side->WriteXml(scratch.doc));
  CXmlSheet copy;
  copy.CopyFrom(side);
  EXPECT_EQ(scratch.Text(copy.WriteXml(scratch.doc)), text);
  const std::unique_ptr<CXmlSheet> clone = side->Clone(project.GetPage(0), nullptr);
  ASSERT_NE(clone, nullptr);
  const std::vector<ObjectText> cloned = ObjectsOf(scratch.Text(clone->WriteXml(scratch.doc)));
  ASSERT_EQ(cloned.size(), 3u);
  EXPECT_EQ(cloned[1].type, "hologram");

  // A side whose objects are all gone still has the kept one.
  side->RemoveObject(side->GetObjectAt(1));
  side->RemoveObject(side->GetObjectAt(0));
  const std::vector<ObjectText> left = ObjectsOf(scratch.Text(side->WriteXml(scratch.doc)));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].type, "hologram");
}

// Ids at the top of the range, as a damaged or hostile file may carry them: those that
// leave the counter no room are given up for new ones, every object keeps an id of its
// own, and objects made later still get new ids.
TEST(KeptObjects, IdsThatLeaveNoRoomAreRenumberedAndStayDistinct) {
  TestCategory category(1, false);
  TempDir dir;
  const fs::path path = dir / "projekt.kvp";
  WriteProjectFile(path, IndexWith(R"(<object type="rectangle" id="2147483646"><position left="0" top="0" right="50" bottom="50"/></object>)"
                                   R"(<object type="ellipse"><position left="0" top="0" right="50" bottom="50"/></object>)"
                                   R"(<object type="hologram" id="2147483647"><layers/></object>)"
                                   R"(<object type="rectangle" id="7"><position left="0" top="0" right="50" bottom="50"/></object>)"));
  CXmlProject project;
  project.SetCategory(&category);
  ASSERT_TRUE(project.Load(path.string(), false, true));
  CXmlSheet* side = project.GetPage(0)->GetSheet(0);
  side->AddObject(kv::CreateObjectOfKind(*kv::FindObjectKind("rectangle")), true);
  std::vector<int> ids;
  for (const auto& object : side->GetObjectList()) ids.push_back(object->GetId());
  XmlScratch scratch;
  const XmlElement objects = FindFirst(XmlScratch::Parse(scratch.Text(side->WriteXml(scratch.doc))), "objects");
  int keptId = -1;
  for (long i = 0; i < GetChildCount(GetChildren(objects)); ++i) {
    std::string type;
    GetAttribute(GetChildItem(GetChildren(objects), i), "type", type);
    if (type == "hologram") GetAttributeInt(GetChildItem(GetChildren(objects), i), "id", keptId);
  }
  ids.push_back(keptId);
  ASSERT_EQ(ids.size(), 5u);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_GE(ids[i], 0) << i;
    EXPECT_LE(ids[i], CBaseProject::kMaxStoredObjectId) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  }
  EXPECT_EQ(ids[2], 7);
  EXPECT_GT(project.GetNextObjectId(), ids[4]);
}

// Text between the elements of a kept object, a line break after a word with an umlaut
// behind a first element say, is the user's: the parser must keep the same of it whether the umlaut stands as a
// raw byte (as read from a file in either encoding) or as the reference the save writes.
TEST(KeptObjects, LineBreaksBetweenElementsSurviveSavesInEitherEncoding) {
  TestCategory category(1, false);
  const struct {
    const char* name;
    std::string object;
  } cases[] = {
      {"UTF-8", "<object type=\"hologram\" id=\"9\"><layers/>Gr\xC3\xBC\xC3\x9F" "e<br/>\n<br/>zweite Zeile</object>"},
      {"Windows-1252", "<object type=\"hologram\" id=\"9\"><layers/>Gr\xFC\xDF" "e<br/>\n<br/>zweite Zeile</object>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    kv::MessageRecorder messages;
    const fs::path path = dir / "projekt.kvp";
    WriteProjectFile(path, IndexWith(c.object));
    std::vector<std::string> saved;
    for (const char* title : {"Neu", "Wieder"}) {
      CXmlProject project;
      project.SetCategory(&category);
      ASSERT_TRUE(project.Load(path.string(), false, true));
      project.SetTitle(title);
      ASSERT_TRUE(project.Save(false, false));
      const std::vector<ObjectText> objects = ObjectsOf(SavedIndex(path, dir));
      ASSERT_EQ(objects.size(), 1u);
      saved.push_back(objects[0].text);
    }
    EXPECT_NE(saved[0].find("<br/>\n<br/>"), std::string::npos) << saved[0];
    EXPECT_EQ(saved[1], saved[0]);
    EXPECT_TRUE(messages.Messages().empty());
  }
}

// A file whose ids reach the top of the range leaves the counter none: objects that
// give up their ids get the lowest free ones, which a save keeps, so that the next open
// reads every id as it was saved, and new objects get free ones too.
TEST(KeptObjects, IdsGivenAtTheTopOfTheRangeStayAsSaved) {
  TestCategory category(1, false);
  TempDir dir;
  const fs::path path = dir / "projekt.kvp";
  const std::string top = std::to_string(CBaseProject::kMaxStoredObjectId);
  WriteProjectFile(path, IndexWith(R"(<object type="rectangle" id=")" + top +
                                   R"("><position left="0" top="0" right="50" bottom="50"/></object>)"
                                   R"(<object type="rectangle" id="0"><position left="0" top="0" right="50" bottom="50"/></object>)"
                                   R"(<object type="hologram" id="2147483647"><layers/></object>)"
                                   R"(<object type="ellipse" id="2147483000"><position left="0" top="0" right="50" bottom="50"/></object>)"));
  std::vector<std::string> saved;
  std::vector<int> ids;
  for (int round = 0; round < 2; ++round) {
    CXmlProject project;
    project.SetCategory(&category);
    ASSERT_TRUE(project.Load(path.string(), false, true));
    CXmlSheet* side = project.GetPage(0)->GetSheet(0);
    if (round == 1) {
      side->AddObject(kv::CreateObjectOfKind(*kv::FindObjectKind("rectangle")), true);
      side->CollectObjectIds(ids);
    }
    project.SetTitle(round ? "Wieder" : "Neu");
    ASSERT_TRUE(project.Save(false, false));
    saved.push_back(SavedIndex(path, dir));
  }
  const std::vector<ObjectText> first = ObjectsOf(saved[0]), second = ObjectsOf(saved[1]);
  ASSERT_EQ(first.size(), 4u);
  ASSERT_EQ(second.size(), 5u);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].text, first[i].text) << i;
  ASSERT_EQ(ids.size(), 5u);
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_GE(ids[i], 0) << i;
    EXPECT_LE(ids[i], CBaseProject::kMaxStoredObjectId) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  }
}

// Ids given up on the front are taken once the back's ids are reserved too: a new id
// never equals one that a later side of the file carries.
TEST(KeptObjects, IdsGivenUpOnOneSideDoNotMeetThoseOfALaterSide) {
  TestCategory category(1, true);
  TempDir dir;
  const fs::path path = dir / "projekt.kvp";
  const std::string box = R"(<position left="0" top="0" right="50" bottom="50"/>)";
  WriteProjectFile(path, "<XMLProject version=\"1\" title=\"\" preview_filename=\"thumb\" preview_extension=\"jpg\">"
                         "<SHEETS><SHEET unitId=\"100\"><PAGES>"
                         "<page><objects><object type=\"rectangle\" id=\"2147483647\">" + box + "</object>"
                         "<object type=\"hologram\" id=\"2147483646\"><layers/></object>"
                         "<object type=\"rectangle\" id=\"7\">" + box + "</object></objects></page>"
                         "<page><objects><object type=\"rectangle\" id=\"8\">" + box + "</object>"
                         "<object type=\"ellipse\" id=\"9\">" + box + "</object></objects></page>"
                         "</PAGES></SHEET></SHEETS></XMLProject>");
  CXmlProject project;
  project.SetCategory(&category);
  ASSERT_TRUE(project.Load(path.string(), false, true));
  ASSERT_EQ(project.GetPage(0)->GetSheetCount(), 2);
  std::vector<int32_t> ids;
  for (int side = 0; side < 2; ++side) project.GetPage(0)->GetSheet(side)->CollectObjectIds(ids);
  ASSERT_EQ(ids.size(), 5u);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << ::testing::PrintToString(ids);
  EXPECT_LE(ids.back(), CBaseProject::kMaxStoredObjectId);
}
