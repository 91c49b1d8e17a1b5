/*
 * Checks how CUser keeps its list of fields: sample content, XML, setting by position, merging by
 * id and the binary archive of a user list. Fields() flattens a user into strings, so one
 * comparison covers ids, names, values and order. A field's position and its id are separate
 * numbers that agree only when fields were added in id order from 0. Field ids survive storing,
 * whereas the user's own id does not: a user that is read back gets a new one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "ProductTestSupport.h"
#include "document/User.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"

using kv::test::XmlScratch;

namespace {

// Every field as "id:name=value", in list order.
std::vector<std::string> Fields(const CUser& user) {
  std::vector<std::string> fields;
  for (const CUserField* field : *user.GetFieldList())
    fields.push_back(std::to_string(field->GetId()) + ":" + field->GetName() + "=" + field->GetValue());
  return fields;
}

std::unique_ptr<CUser> ReadUser(const std::string& text) {
  auto user = std::make_unique<CUser>();
  user->ReadXml(XmlScratch::Parse(text));
  return user;
}

// Frees the users a list holds; the list itself never does.
struct OwnedUsers {
  CUserList list;
  // Also runs for a list that was only partly loaded, so users read before an exception are freed
  // as well.
  ~OwnedUsers() {
    for (CUser* user : list) delete user;
  }
};

}  // namespace

TEST(User, SampleUserHoldsTheStandardFieldsInIdOrder) {
  CUser sample(true);
  EXPECT_EQ(sample.GetId(), 0);
  ASSERT_EQ(sample.GetFieldList()->GetCount(), 28);
  for (int i = 0; i < 28; ++i) {
    EXPECT_EQ(sample.GetFieldAt(i)->GetId(), i);
    EXPECT_EQ(sample.GetFieldAt(i)->GetName(), CUser::GetStandardFieldName(i));
    EXPECT_FALSE(sample.GetFieldValueAt(i).empty()) << i;
  }
  // The index into Fields equals the id here because the sample's positions and ids agree.
  EXPECT_EQ(Fields(sample)[3], "3:Beruf=Bürokauffrau");
  EXPECT_EQ(Fields(sample)[4], "4:Straße=Friedenspromenade 128");
  EXPECT_EQ(Fields(sample)[15], "15:Slogan=Farben, Lösungsmittel und mehr...");
  EXPECT_EQ(Fields(sample)[17], "17:B_Straße=Gewebeparktstraße 234");
  EXPECT_EQ(Fields(sample)[27], "27:B_Bundesland=B_County");
  EXPECT_EQ(sample.GetFieldAt(28), nullptr);
  EXPECT_EQ(sample.GetFieldAt(-1), nullptr);

  // Id 0 belongs to the sample; other users get distinct ids that are not 0 and start without
  // fields.
  CUser first, second(false);
  EXPECT_NE(first.GetId(), 0);
  EXPECT_NE(second.GetId(), first.GetId());
  EXPECT_TRUE(second.GetFieldList()->IsEmpty());
}

TEST(User, GermanValuesRoundTripThroughUserXml) {
  kv::test::TempDir dir;
  CUser user(true);
  user.SetFieldValueAt(0, "Müller-Lüdenscheidt");
  user.SetFieldValueAt(1, "Jürgen");
  user.SetFieldValueAt(4, "Äußere Weiß-Allee 7");
  user.SetFieldValueAt(6, "Köln");
  // Mixes markup characters, which need escaping, with a euro sign, which ISO-8859-2, the encoding
  // chosen below, does not contain.
  user.SetFieldValueAt(15, "\"Qualität\" & <Güte> für 5 €");
  // An empty value must not make the field disappear: the comparison of the whole lists would miss
  // its entry.
  user.SetFieldValueAt(16, "");

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  ASSERT_TRUE(InitXmlDocument(doc, "XMLProject", "ISO-8859-2"));
  // The element is created by the same document it is then attached to, and the root has to exist
  // by then, so InitXmlDocument comes first.
  AddChild(GetRootElement(doc), user.WriteXml(doc), 0);
  const auto path = dir / "index.xml";
  ASSERT_TRUE(SaveXmlDocument(doc, path.string()));
  kv::test::ExpectWellFormedXml(path);

  CUser back;
  back.ReadXml(GetChildItemByName(GetChildren(GetRootElement(LoadXmlDocument(path.string()))), "user"));
  EXPECT_EQ(Fields(back), Fields(user));
  EXPECT_EQ(back.GetFieldValueAt(0), "Müller-Lüdenscheidt");
  EXPECT_EQ(back.GetFieldValueAt(15), "\"Qualität\" & <Güte> für 5 €");
  EXPECT_NE(back.GetId(), user.GetId());
}

TEST(User, FieldElementsCarryNameIdAndValue) {
  CUser user;
  user.SetFieldValueAt(0, "Mustermann");
  user.SetFieldValueAt(1, "Erika");
  XmlScratch scratch;
  const std::string text = scratch.Text(user.WriteXml(scratch.doc));
  EXPECT_NE(text.find("<user>"), std::string::npos) << text;
  EXPECT_NE(text.find("<field name=\"Nachname\" id=\"0\" value=\"Mustermann\"/>"), std::string::npos) << text;
  EXPECT_LT(text.find("Nachname"), text.find("<field name=\"Vorname\" id=\"1\" value=\"Erika\"/>")) << text;
}

TEST(User, ReadingTakesEveryChildWithDefaultsForMissingAttributes) {
  EXPECT_TRUE(ReadUser("<user/>")->GetFieldList()->IsEmpty());
  EXPECT_EQ(ReadUser("<user/>")->GetFieldValueAt(3), "");
  // The first child has no id and gets 0, the second is taken despite its element name, with empty
  // name and value, and the third keeps its negative id.
  auto user =
      ReadUser("<user><field name=\"Ort\" value=\"Neustadt\"/><x id=\"12\"/><field id=\"-4\" value=\"v\"/></user>");
  EXPECT_EQ(Fields(*user), (std::vector<std::string>{"0:Ort=Neustadt", "12:=", "-4:=v"}));
  // Reading appends.
  user->ReadXml(XmlScratch::Parse("<user><field id=\"1\" name=\"Vorname\" value=\"Erika\"/></user>"));
  // Three fields from the first reading and one from the second. The new one is at position 3 but
  // is found by its id 1.
  EXPECT_EQ(user->GetFieldList()->GetCount(), 4);
  EXPECT_EQ(user->FindFieldById(1)->GetValue(), "Erika");
  EXPECT_EQ(user->FindFieldById(2), nullptr);
}

TEST(User, SettingAMissingPositionAppendsThatStandardField) {
  CUser user;
  // The list is empty, so position 5 does not exist and standard field 5 is appended. It lands at
  // position 0, which is why reading position 5 gives an empty string.
  user.SetFieldValueAt(5, "12345");
  EXPECT_EQ(Fields(user), std::vector<std::string>{"5:PLZ=12345"});
  EXPECT_EQ(user.GetFieldValueAt(5), "");
  EXPECT_EQ(user.GetFieldValueAt(0), "12345");
  // Position 0 exists now and holds field 5, so its value is replaced; no field with id 0 is
  // added.
  user.SetFieldValueAt(0, "54321");
  EXPECT_EQ(Fields(user), std::vector<std::string>{"5:PLZ=54321"});
  // Neither an existing position nor a standard id, which run from 0 to 27, so both calls change
  // nothing.
  user.SetFieldValueAt(28, "nichts");
  user.SetFieldValueAt(-1, "nichts");
  EXPECT_EQ(user.GetFieldList()->GetCount(), 1);
  EXPECT_FALSE(user.AddStandardField(28, "x"));
}

TEST(User, CopyingFieldsMergesById) {
  auto other = ReadUser(
      "<user><field id=\"1\" name=\"Vorname\" value=\"Anna\"/><field id=\"1\" name=\"Vorname\" value=\"Berta\"/>"
      "<field id=\"40\" name=\"Eigenes\" value=\"ä\"/></user>");
  CUser user;
  user.SetFieldValueAt(0, "Muster");
  user.SetFieldValueAt(1, "Erika");
  // Field 0 is unknown to the other user and stays. Id 1 occurs twice there, so the later "Berta"
  // overwrites "Anna" without a second entry. Id 40 is new and is appended with its name, though
  // it is no standard field.
  ASSERT_TRUE(user.CopyFieldsFrom(*other));
  EXPECT_EQ(Fields(user), (std::vector<std::string>{"0:Nachname=Muster", "1:Vorname=Berta", "40:Eigenes=ä"}));

  // A fresh user copied from a stored one keeps its field order.
  CUser current;
  ASSERT_TRUE(current.CopyFieldsFrom(user));
  EXPECT_EQ(Fields(current), Fields(user));
  std::unique_ptr<CUser> clone(user.Clone());
  EXPECT_EQ(Fields(*clone), Fields(user));
  EXPECT_NE(clone->GetId(), user.GetId());
  // The clone has fields of its own, so this change must not reach the original.
  clone->SetFieldValueAt(0, "Anders");
  EXPECT_EQ(user.GetFieldValueAt(0), "Muster");
}

TEST(User, UserListArchiveKeepsFieldsButNotIds) {
  OwnedUsers stored;
  stored.list.AddTail(new CUser(true));
  stored.list.AddTail(new CUser);
  stored.list.GetAt(1)->SetFieldValueAt(0, "Weiß");
  std::string bytes;
  {
    CArchive out(&bytes);
    stored.list.Serialize(out);
  }
  // Count, then the first user's field count, then id 0 and the name as 8-bit text.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0\x1c\0\0\0", 8));
  // Four bytes for the id, a length byte of 8 and eight letters make 13; the fourteenth byte,
  // 0x0a, is the length of the value that follows. In the eight bytes before, 2 is the number of
  // users and 0x1c the 28 fields of the sample, both lowest byte first.
  EXPECT_EQ(bytes.substr(8, 14), std::string("\0\0\0\0\x08Nachname", 13) + "\x0a");
  EXPECT_NE(bytes.find("Wei\xdf"), std::string::npos);

  OwnedUsers loaded;
  CArchive in(bytes);
  loaded.list.Serialize(in);
  // Nothing may be left over, or reading and writing would disagree about the layout.
  EXPECT_EQ(in.BytesLeft(), 0u);
  ASSERT_EQ(loaded.list.GetCount(), 2);
  EXPECT_EQ(Fields(*loaded.list.GetAt(0)), Fields(*stored.list.GetAt(0)));
  EXPECT_EQ(Fields(*loaded.list.GetAt(1)), std::vector<std::string>{"0:Nachname=Weiß"});
  EXPECT_NE(loaded.list.GetAt(0)->GetId(), 0);
  EXPECT_NE(loaded.list.GetAt(0)->GetId(), loaded.list.GetAt(1)->GetId());

  // A cut file keeps the users read before the damage.
  OwnedUsers partial;
  // The last three bytes belong to the second user, so the first is still complete. The second is
  // broken off and must not be in the list after the exception.
  const std::string cut = bytes.substr(0, bytes.size() - 3);
  CArchive damaged(cut);
  EXPECT_THROW(partial.list.Serialize(damaged), kv::ArchiveError);
  ASSERT_EQ(partial.list.GetCount(), 1);
  EXPECT_EQ(partial.list.GetAt(0)->GetFieldList()->GetCount(), 28);
}
