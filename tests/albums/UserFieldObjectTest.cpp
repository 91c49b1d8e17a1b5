// The user-field object over the real user manager, real projects and real mat items.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "albums/ClipartItems.h"
#include "albums/MatItems.h"
#include "albums/UserData.h"
#include "albums/UserMgr.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawUserData.h"
#include "platform/Archive.h"
#include "platform/ui/Wnd.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/pageobjects/PageObjectTestSupport.h"
#include "tests/pageobjects/ShapeTestSupport.h"

namespace {

// Gives each test a catalogue of user data items and projects to put fields into. A field takes
// its text from the user of the project whose side it lies on, and its name and parts from the
// catalogue, so both must exist before a text can be expected.
class UserFieldObjectTest : public kv::test::AlbumObjectFixture {
 protected:
  // The manager gets no settings, since these tests use its catalogue and neither load nor save
  // users.
  UserFieldObjectTest() : AlbumObjectFixture({"Frame"}), users_(nullptr) {
    // Drawing would otherwise make a plain application before the dialogs of later tests.
    kv::EnsureUiApplication();
    users_.CreateUserDataItems();
  }

  // A project of one side whose user has a first and a last name but no title.
  std::unique_ptr<CXmlProject> ProjectWithUser() {
    auto project = Project(1);
    auto user = std::make_unique<CUser>(true);
    user->SetFieldValueAt(0, "Muster");
    user->SetFieldValueAt(1, "Max");
    // The title is emptied explicitly so that the composite items show what an empty part does to
    // the joined text.
    user->SetFieldValueAt(16, "");
    project->SetUser(std::move(user));
    return project;
  }
  static CXmlSheet* Side(CXmlProject& project) { return project.GetPage(0)->GetSheet(0); }

  CUserMgr users_;
};

TEST_F(UserFieldObjectTest, TextComesFromTheProjectsUserWithTheSeparator) {
  auto project = ProjectWithUser();
  auto field = std::make_unique<CDrawUserData>(CRect(100, 100, 600, 200), 27);
  // The side takes over the field in AddObject, so the test keeps a plain pointer, which is valid
  // as long as the project lives.
  CDrawUserData* object = field.get();
  // Starts filled to show that GetDisplayText replaces the old content even when it has nothing to
  // show.
  std::string text = "x";
  object->GetDisplayText(text);
  EXPECT_EQ(text, "") << "no side, no text";
  ASSERT_TRUE(Side(*project)->AddObject(std::move(field), true));
  object->GetDisplayText(text);
  // Item 27 joins title, first name and last name. The empty title adds nothing, but the separator
  // after it stays: "" + " " + "Max" + " " + "Muster".
  EXPECT_EQ(text, " Max Muster");
  object->SetSeparator("-");
  object->GetDisplayText(text);
  EXPECT_EQ(text, "-Max-Muster");
  EXPECT_EQ(object->GetFieldName(), "Titel Vorname Nachname");
  ASSERT_NE(object->GetUserDataItem(), nullptr);
  EXPECT_EQ(object->GetUserDataItem(), users_.FindUserData(27));
  EXPECT_TRUE(object->GetUserDataItem()->IsComposite());

  // The catalogue ends at id 60, so 61 is unknown: text and name become empty and the item null,
  // without an error.
  object->SetFieldId(61);
  object->GetDisplayText(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(object->GetFieldName(), "");
  EXPECT_EQ(object->GetUserDataItem(), nullptr);

  // Ids are remapped by position: the second old id takes the second new one.
  object->SetFieldId(28);
  EXPECT_TRUE(object->RemapField({5, 28, 6}, {50, 59, 60}));
  EXPECT_EQ(object->GetFieldId(), 59);
  // An id that is not among the old ones stays as it is, and false reports that nothing changed.
  EXPECT_FALSE(object->RemapField({1, 2}, {3, 4}));
  EXPECT_EQ(object->GetFieldId(), 59);

  // A copy for another side shows that side's user.
  auto other = Project(1);
  auto user = std::make_unique<CUser>(true);
  user->SetFieldValueAt(1, "Erika");
  user->SetFieldValueAt(0, "Beispiel");
  other->SetUser(std::move(user));
  object->SetFieldId(26);
  // The copy already answers for the given side without being added to it. It also keeps the
  // separator "-" set further up, hence "Erika-Beispiel".
  std::unique_ptr<CDrawObj> copy = object->CloneForSheet(Side(*other));
  ASSERT_NE(copy, nullptr);
  static_cast<CDrawUserData*>(copy.get())->GetDisplayText(text);
  EXPECT_EQ(text, "Erika-Beispiel");
  EXPECT_EQ(object->CloneForSheet(nullptr), nullptr);
}

TEST_F(UserFieldObjectTest, DrawsTheUsersNameOnlyWhenTheProjectHasAUser) {
  for (bool withUser : {true, false}) {
    auto project = withUser ? ProjectWithUser() : Project(1);
    auto field = std::make_unique<CDrawUserData>(CRect(10, 10, 390, 190), 26);
    CDrawUserData* object = field.get();
    ASSERT_TRUE(Side(*project)->AddObject(std::move(field), true));
    kv::test::MemoryCanvas canvas(400, 200);
    object->DrawContent(&canvas.dc, false, object->GetRect(), CRect(0, 0, 400, 200), false);
    int ink = 0;
    // Each pixel that is not pure white adds 1, so the pale edges of smoothed letters count too.
    for (COLORREF c : canvas.Pixels()) ink += c != kv::test::kWhite;
    if (withUser)
      EXPECT_GT(ink, 100);
    else
      EXPECT_EQ(ink, 0);
  }
}

TEST_F(UserFieldObjectTest, MaskIsTheDrawnTextWhateverItsColour) {
  auto project = ProjectWithUser();
  auto field = std::make_unique<CDrawUserData>(CRect(10, 10, 390, 190), 26);
  CDrawUserData* object = field.get();
  ASSERT_TRUE(Side(*project)->AddObject(std::move(field), true));
  // Black text shows that the mask follows the shape of the letters and not their brightness.
  object->SetTextColor(RGB(0, 0, 0));
  // The mask is as large as this content box, not as the object's rectangle, so the reference
  // drawing uses the same box.
  const CRect box = object->GetContentBoundingRectOf(object->GetRect());
  kv::test::MemoryCanvas canvas(box.Width(), box.Height());
  // Moves the origin so that the corner of the box falls on pixel 0,0 and canvas and mask can be
  // compared at the same coordinates.
  canvas.dc.SetWindowOrg(box.left, box.top);
  object->DrawContent(&canvas.dc, false, object->GetRect(), box, false);
  const std::unique_ptr<CPictureInfo> mask = object->CreateMaskForRect(false, object->GetRect());
  ASSERT_TRUE(mask);
  ASSERT_EQ(mask->GetWidth(), box.Width());
  ASSERT_EQ(mask->GetHeight(), box.Height());
  bool inked = false;
  for (int y = 0; y < box.Height(); ++y)
    for (int x = 0; x < box.Width(); ++x) {
      // A positive biHeight means that the bitmap is stored from the bottom up: with a height of
      // 50, y = 0 is found in row 49.
      const int row = mask->GetInfoHeader()->biHeight > 0 ? box.Height() - 1 - y : y;
      // The mask holds one byte for each pixel, so x is the byte offset within a row; the row
      // start uses the bytes per line, which may include padding.
      const bool covered = mask->GetBits()[size_t(row) * size_t(mask->GetBytesPerLine()) + size_t(x)] != 0;
      const bool ink = canvas.Pixel(x, y) != kv::test::kWhite;
      // Remembers that something was drawn, as two blank pictures would also agree in each pixel.
      inked = inked || ink;
      ASSERT_EQ(covered, ink) << x << "," << y;
    }
  EXPECT_TRUE(inked);
  EXPECT_EQ(object->GetFillColor(), RGB(0, 0, 0));
  // The rectangle runs from 10 to 10, so it has no width and there is no mask to make.
  EXPECT_EQ(object->CreateMaskForRect(false, CRect(10, 10, 10, 190)), nullptr);
}

TEST_F(UserFieldObjectTest, ProjectWideFieldOperations) {
  auto project = ProjectWithUser();
  std::vector<CDrawUserData*> fields;
  // Left, centred and right-aligned; the last one justified.
  for (int align : {0, 1, 2}) {
    // Yields the ids 26, 27 and 28 at the tops 100, 300 and 500, all starting at 100 with a width
    // of 1400.
    auto field = std::make_unique<CDrawUserData>(CRect(100, 100 + 200 * align, 1500, 250 + 200 * align), 26 + align);
    field->SetHAlign(align);
    field->SetJustified(align == 2);
    fields.push_back(field.get());
    ASSERT_TRUE(Side(*project)->AddObject(std::move(field), true));
  }

  // The lists are matched by position: 27 becomes 37 and 26 becomes 36, while 28 is in neither
  // list and stays.
  EXPECT_TRUE(project->RemapUserFields({27, 26}, {37, 36}));
  EXPECT_EQ(fields[0]->GetFieldId(), 36);
  EXPECT_EQ(fields[1]->GetFieldId(), 37);
  EXPECT_EQ(fields[2]->GetFieldId(), 28);
  EXPECT_FALSE(project->RemapUserFields({5}, {6}));

  // A wider sheet of paper moves centred fields by half the change, right-aligned ones by
  // all of it; the same size moves nothing.
  struct Case {
    CSize size;
    std::vector<int> lefts;
  };
  // The cases run in order on the same fields. From 2100 to 2301 the change is 201, so the centred
  // field moves by 100, the half rounded down, and the right-aligned one by 201. The change is
  // measured against the page's own width, which the call leaves at 2100; the last case therefore
  // moves nothing back.
  for (const Case& c : std::vector<Case>{{CSize(2100, 1480), {100, 100, 100}},
                                         {CSize(2301, 900), {100, 200, 301}},
                                         {CSize(2100, 1480), {100, 200, 301}}}) {
    project->GetPage(0)->AdjustUserDataObjectsToSize(c.size);
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i]->GetRect().left, c.lefts[i]) << c.size.cx;
  }

  // Frames follow their texts unless justified.
  const CRect justified = fields[2]->GetRect();
  project->FitUserDataObjects();
  EXPECT_EQ(fields[0]->GetRect(), fields[0]->CalcTextRect());
  // The frame was 1400 wide before, so the fit has really shrunk it to its text.
  EXPECT_LT(fields[0]->GetRect().Width(), 1400);
  EXPECT_EQ(fields[2]->GetRect(), justified);

  project->SetTextInfoFaceName("Courier New");
  project->SetTextInfoColor(RGB(0, 128, 0));
  for (CDrawUserData* field : fields) {
    EXPECT_EQ(field->GetFaceName(), "Courier New");
    // A field reports its text colour as its fill colour, so the new text colour has to appear
    // here.
    EXPECT_EQ(field->GetFillColor(), RGB(0, 128, 0));
  }
}

TEST_F(UserFieldObjectTest, AnEllipticMatKeepsTheTextInsideItsTurnedWindow) {
  auto project = ProjectWithUser();
  // A mat of 40 × 20 pixels, see-through everywhere, with an elliptic window.
  auto mat = std::make_unique<CMatKVObj>();
  mat->SetPersistent(false);
  mat->GetPicture().m_pImage = kv::test::FilledPicture(40, 20, kv::test::kWhite);
  mat->GetPicture().m_pMask = kv::test::FilledPicture(40, 20, RGB(0, 0, 0));
  mat->SetWindow(CRect(0, 0, 40, 20));
  mat->SetShape("Ellipse");
  // The field is 320 by 120 around the point 200,200. Its half diagonal is about 171, so it stays
  // within the canvas of 400 by 400 at whatever angle.
  auto field = std::make_unique<CDrawUserData>(CRect(40, 140, 360, 260), 26);
  CDrawUserData* object = field.get();
  ASSERT_TRUE(object->SetMatItem(std::move(mat)));
  // Much taller than the field, so the letters would spill over the window if the mat did not cut
  // them off.
  object->SetFontHeight(300);
  ASSERT_TRUE(Side(*project)->AddObject(std::move(field), true));
  // The angle is given in tenths of a degree: 300 here is the 30 passed to the ink count below.
  object->SetAngle(300);
  ASSERT_TRUE(object->GetMatItem()->IsDataLoaded());
  CRect window;
  // This is the window before turning; its centre and half sides describe the ellipse, and the
  // angle is passed separately.
  object->GetTextRect(window);

  kv::test::MemoryCanvas canvas(400, 400);
  object->DrawContent(&canvas.dc, false, object->GetRect(), CRect(0, 0, 400, 400), false);
  const auto [inside, outside] =
      kv::test::InkAroundTurnedShape(canvas, (window.left + window.right) / 2.0, (window.top + window.bottom) / 2.0,
                                     window.Width() / 2.0, window.Height() / 2.0, 30, true);
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

TEST_F(UserFieldObjectTest, XmlAndArchiveKeepIdSeparatorAndMat) {
  CDrawUserData source(CRect(10, 20, 410, 120), 45);
  source.SetSeparator(" - ");
  auto mat = std::make_unique<CMatKVObj>();
  mat->SetUrl("\\rahmen\\oval.wmf");
  mat->SetRelativePath(true);
  ASSERT_TRUE(source.SetMatItem(std::move(mat)));
  // Only mats are taken.
  EXPECT_FALSE(source.SetMatItem(std::make_unique<CClipartKVObj>()));
  // The refused clipart has not pushed out the mat that was set before.
  EXPECT_TRUE(source.HasMatItem());

  kv::test::XmlScratch scratch;
  const std::string text = scratch.Text(source.WriteXml(scratch.doc));
  EXPECT_NE(text.find("type=\"user_field\""), std::string::npos) << text;
  const XmlElement element = kv::test::XmlScratch::ParseElement(text);
  EXPECT_TRUE(WellFormed(text)) << text;
  EXPECT_NE(text.find("separator=\" - \""), std::string::npos) << text;
  EXPECT_NE(text.find("<frame path=\"\\rahmen\\oval.wmf\" relpath=\"true\""), std::string::npos) << text;

  CDrawUserData read;
  read.ReadXml(element);
  // Reading again into an object that owns a mat replaces it.
  read.ReadXml(element);
  EXPECT_EQ(read.GetFieldId(), 45);
  EXPECT_EQ(read.GetSeparator(), " - ");
  ASSERT_TRUE(read.HasMatItem());
  EXPECT_EQ(read.GetMatItem()->GetItemUrl(), "\\rahmen\\oval.wmf");
  EXPECT_TRUE(read.GetMatItem()->IsItemRelative());

  CDrawUserData fromArchive;
  // The archive is a second way of storing, separate from the XML, and has to keep the same three
  // things.
  kv::test::LoadObject(fromArchive, kv::test::StoreObject(source));
  EXPECT_EQ(fromArchive.GetFieldId(), 45);
  EXPECT_EQ(fromArchive.GetSeparator(), " - ");
  EXPECT_TRUE(fromArchive.HasMatItem());

  // Without "separator" the blank stays; the keyword search looks at the mat's url only
  // and only for titles.
  XmlDocument small;
  CDrawUserData plain;
  plain.ReadXml(kv::test::ParseElement(R"(<object type="user_field"><properties id="3"/></object>)", small));
  EXPECT_EQ(plain.GetFieldId(), 3);
  EXPECT_EQ(plain.GetSeparator(), " ");
  EXPECT_FALSE(source.ContainsAnyKeyword({"oval"}, true, false, true));
  EXPECT_TRUE(source.ContainsAnyKeyword({"oval"}, false, true, true));
  // Without a mat there is no url to search, so even with all three switches on nothing is found.
  EXPECT_FALSE(plain.ContainsAnyKeyword({"oval"}, true, true, true));
}

}  // namespace
