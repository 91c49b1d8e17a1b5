// What a side does with the album items of its objects as a whole, over real items:
// the files each resource type lists, renaming urls, objects with broken items, dropped
// items, copies of one item, preparing without placeholders, and layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/FontItems.h"
#include "albums/ImageItems.h"
#include "albums/KVObjData.h"
#include "albums/KVObjMgr.h"
#include "albums/LayoutAlbum.h"
#include "albums/MatItems.h"
#include "albums/ResType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "tests/albums/AlbumObjectFixture.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestSupport.h"
#include "undo/SheetCommands.h"

namespace {

using kv::test::FilledPicture;
using kv::test::kWhite;

using kv::test::ItemAt;

// A clipart item whose picture is in memory already.
std::unique_ptr<CClipartKVObj> LoadedClipart(const std::string& url) {
  auto item = ItemAt<CClipartKVObj>(url);
  item->GetPicture().m_pImage = FilledPicture(8, 8, kWhite);
  item->GetPicture().m_pMask = FilledPicture(8, 8, kWhite);
  return item;
}

std::unique_ptr<CDrawClipart> ClipartObject(const CRect& rect, std::unique_ptr<kv::ClipartItem> item) {
  return std::make_unique<CDrawClipart>(rect, std::move(item));
}

std::vector<int> Ids(const CXmlSheet& side) {
  std::vector<int> ids;
  for (const auto& object : side.GetObjectList()) ids.push_back(object ? object->GetId() : -1);
  return ids;
}

class SideResourcesTest : public kv::test::AlbumObjectFixture {
 protected:
  SideResourcesTest() : AlbumObjectFixture({"Picture", "Clipart", "Frame", "QFFrame", "Background", "DPBackground"}) {}

  // An absolute url in the scratch folder; with `present` the file exists.
  std::string File(const std::string& name, bool present = true) {
    const auto path = dir_ / name;
    if (present) kv::test::WriteFile(path, "x");
    return path.string();
  }
  std::string Base(const std::string& name) { return (dir_ / name).string(); }
};

TEST_F(SideResourcesTest, EachTypeListsItsItemsAndTheirFilesBottomToTop) {
  auto project = Project(2);
  CXmlSheet* side = project->GetSheet(0);
  const std::string holz = File("holz.bmp");
  File("holz.msk");
  const std::string eiche = File("eiche.png");
  const std::string stern = File("stern.bmp");
  File("stern.msk");
  const std::string foto = File("foto.jpg");
  const std::string papier = File("papier.jpg");
  const std::string karo = File("karo.jpg");
  const std::string rand = File("rand.bmp");

  auto picture = std::make_unique<CDrawPicture>(CRect(0, 0, 100, 100), ItemAt<CPictureKVObj>(foto));
  picture->SetMat(ItemAt<CMatKVObj>(holz));
  side->AddObject(std::move(picture), true);
  auto clipart = ClipartObject(CRect(0, 0, 50, 50), ItemAt<CClipartKVObj>(stern));
  clipart->SetMat(ItemAt<CMatKVObj>(eiche));
  side->AddObject(std::move(clipart), true);
  auto field = std::make_unique<CDrawUserData>();
  field->SetFaceName("Courier New");
  side->AddObject(std::move(field), true);
  side->SetBackground(std::make_unique<CDrawBackground>(ItemAt<CBackgroundKVObj>(papier)));
  side->SetFrame(ItemAt<CQFFrameKVObj>(rand));
  project->GetSheet(1)->SetBackground(std::make_unique<CDrawBackground>(ItemAt<CDPBackgroundKVObj>(karo)));

  struct Case {
    int type;
    std::vector<std::string> front;
    std::vector<std::string> back;
  };
  const std::vector<Case> cases = {
      {0, {foto}, {}},
      {1, {}, {}},
      // A mask file only where one lies beside the mat; the window file always.
      {2, {holz, Base("holz.msk"), Base("holz.frm"), eiche, Base("eiche.frm")}, {}},
      {3, {stern, Base("stern.msk")}, {}},
      {6, {papier}, {}},
      {7, {rand}, {}},
      {11, {}, {karo}},
      {13, {"Courier New"}, {}},
      {4, {}, {}},
  };
  for (const Case& c : cases) {
    StringList front;
    side->CollectResourceFiles(front, c.type);
    EXPECT_EQ(front, c.front) << c.type;
    StringList back;
    project->GetSheet(1)->CollectResourceFiles(back, c.type);
    EXPECT_EQ(back, c.back) << c.type;
  }
  StringList all;
  project->CollectResourceFiles(all, 6);
  EXPECT_EQ(all, StringList{papier});

  // Renaming reaches the items of the type only, lower-casing their urls.
  const std::string folder = kv::ToLower(dir_.Path().string());
  EXPECT_TRUE(project->ReplaceUrlParts({"holz"}, {"buche"}, 2));
  EXPECT_FALSE(project->ReplaceUrlParts({"holz"}, {"buche"}, 3));
  StringList mats;
  side->CollectResourceFiles(mats, 2);
  ASSERT_FALSE(mats.empty());
  EXPECT_EQ(mats.front(), folder + "/buche.bmp");
}

TEST_F(SideResourcesTest, InvalidObjectsOfExactlyTheClassAreRemoved) {
  struct Case {
    const char* what;
    CRect rect;
    bool loaded;
    bool removed;
  };
  // A frame stored from right to left still has its area.
  const std::vector<Case> cases = {
      {"zero width, prepares", CRect(20, 20, 20, 60), true, true},
      {"stored reversed", CRect(60, 20, 20, 60), true, false},
      {"missing file", CRect(20, 20, 60, 60), false, true},
      {"sound", CRect(20, 20, 60, 60), true, false},
  };
  for (const Case& c : cases) {
    auto project = Project(1);
    CXmlSheet* side = project->GetSheet(0);
    side->AddObject(ClipartObject(c.rect, c.loaded ? LoadedClipart("/stern.bmp")
                                                   : ItemAt<CClipartKVObj>(Base("fehlt.bmp"))),
                    true);
    side->SetModified(false);
    EXPECT_FALSE(side->RemoveInvalidObjects(RUNTIME_CLASS(CDrawObj))) << c.what;
    EXPECT_EQ(project->RemoveInvalidObjects(RUNTIME_CLASS(CDrawClipart)), c.removed) << c.what;
    EXPECT_EQ(side->GetObjectList().empty(), c.removed) << c.what;
    EXPECT_EQ(side->IsModified(), c.removed) << c.what;
  }

  // A plain background whose file is gone goes; a design paper stays.
  auto project = Project(2);
  project->GetSheet(0)->SetBackground(std::make_unique<CDrawBackground>(ItemAt<CBackgroundKVObj>(Base("weg.jpg"))));
  project->GetSheet(1)->SetBackground(
      std::make_unique<CDrawBackground>(ItemAt<CDPBackgroundKVObj>(Base("auch-weg.jpg"))));
  EXPECT_TRUE(project->RemoveInvalidObjects(RUNTIME_CLASS(CDrawBackground)));
  EXPECT_FALSE(project->GetSheet(0)->HasBackground());
  EXPECT_TRUE(project->GetSheet(1)->HasBackground());
  EXPECT_FALSE(project->RemoveInvalidObjects(nullptr));
}

TEST_F(SideResourcesTest, DroppedItemsReachTheirPlaces) {
  auto project = Project(1);
  CXmlPage* page = project->GetPage(0);
  CXmlSheet* side = page->GetSheet(0);
  const std::string karo = File("karo.bmp");
  kv::test::WriteBmpFile(karo, *FilledPicture(4, 4, kWhite));
  side->SetBackground(std::make_unique<CDrawBackground>(ItemAt<CBackgroundKVObj>(File("alt.jpg"))));

  // A design paper replaces the background with a copy of itself.
  CKVObjData paper(mgr_->FindResType(11), ItemAt<CDPBackgroundKVObj>(karo).release());
  page->SetSheetBackground(0, &paper);
  ASSERT_TRUE(side->HasDesignPaperBackground());
  const kv::BackgroundItem* shown = static_cast<CDrawBackground*>(side->GetBackground())->GetItem();
  EXPECT_NE(dynamic_cast<const CKVObj*>(shown), paper.GetItem());
  EXPECT_EQ(shown->GetItemUrl(), karo);

  // A clipart goes to the side's clipart with the target's id, which stops being a
  // placeholder; a colour to a user field.
  auto placeholder = ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/alt.bmp"));
  placeholder->SetPlaceholder(true);
  auto* clipart = placeholder.get();
  side->AddObject(std::move(placeholder), true);
  CKVObjData star(clipart, LoadedClipart("/stern.bmp").release());
  page->SetSheetBackground(0, &star);
  EXPECT_EQ(clipart->GetItem()->GetItemUrl(), "/stern.bmp");
  EXPECT_NE(dynamic_cast<const CKVObj*>(clipart->GetItem()), star.GetItem());
  EXPECT_FALSE(clipart->IsPlaceholder());
  auto field = std::make_unique<CDrawUserData>();
  auto* fieldObject = field.get();
  side->AddObject(std::move(field), true);
  auto color = std::make_unique<CColorKVObj>(RGB(0, 0, 255));
  color->SetPersistent(false);
  CKVObjData blue(fieldObject, color.release());
  page->SetSheetBackground(0, &blue);
  EXPECT_EQ(fieldObject->GetTextInfo()->GetFillColor(), RGB(0, 0, 255));
  auto font = std::make_unique<CFontKVObj>("Courier New");
  font->SetTitle("Courier New");
  font->SetPersistent(false);
  CKVObjData courier(fieldObject, font.release());
  page->SetSheetBackground(0, &courier);
  EXPECT_EQ(fieldObject->GetFaceName(), "Courier New");

  // A photo replaces the picture's own and ends its placeholder; a page frame becomes the
  // side's frame.
  auto placeholderPicture = std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), ItemAt<CPictureKVObj>("/alt.jpg"));
  placeholderPicture->SetPlaceholder(true);
  auto* picture = placeholderPicture.get();
  side->AddObject(std::move(placeholderPicture), true);
  CKVObjData photo(picture, ItemAt<CPictureKVObj>(karo).release());
  page->SetSheetBackground(0, &photo);
  EXPECT_EQ(picture->GetItem()->GetItemUrl(), karo);
  EXPECT_NE(dynamic_cast<const CKVObj*>(picture->GetItem()), photo.GetItem());
  EXPECT_FALSE(picture->IsPlaceholder());
  CKVObjData frame(mgr_->FindResType(7), ItemAt<CQFFrameKVObj>(karo).release());
  page->SetSheetBackground(0, &frame);
  ASSERT_TRUE(side->HasFrame());
  EXPECT_NE(side->GetFrame(), frame.GetItem());
  EXPECT_EQ(static_cast<CKVObj*>(side->GetFrame())->GetUrl(), karo);

  // Records without item empty the frame for type 7, the background for 6, else nothing.
  struct Case {
    int type;
    bool frameKept;
    bool backgroundKept;
  };
  for (const Case& c : std::vector<Case>{{7, false, true}, {6, true, false}, {3, true, true}}) {
    side->SetFrame(ItemAt<CQFFrameKVObj>("/rand.bmp"));
    side->SetBackground(std::make_unique<CDrawBackground>(ItemAt<CBackgroundKVObj>("/alt.jpg")));
    ASSERT_TRUE(mgr_->FindResType(c.type)) << c.type;
    CKVObjData none(mgr_->FindResType(c.type), nullptr);
    page->SetSheetBackground(0, &none);
    EXPECT_EQ(side->HasFrame(), c.frameKept) << c.type;
    EXPECT_EQ(side->HasBackground(), c.backgroundKept) << c.type;
  }
  page->SetSheetBackground(0, nullptr);
  page->SetSheetBackground(5, &paper);
  EXPECT_EQ(side->GetObjectList().size(), 3u);
}

TEST_F(SideResourcesTest, CopiesOfOneItemAndPlaceholderPictures) {
  auto project = Project(1);
  CXmlSheet* side = project->GetSheet(0);
  auto wizard = ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/alt.bmp"));
  wizard->SetWizardObject(true);
  auto* wizardObject = wizard.get();
  side->AddObject(std::move(wizard), true);
  auto plain = ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/alt.bmp"));
  plain->SetPlaceholder(true);
  auto* plainObject = plain.get();
  side->AddObject(std::move(plain), true);
  auto picture = std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), ItemAt<CPictureKVObj>("/alt.jpg"));
  picture->SetPlaceholder(true);
  auto* pictureObject = picture.get();
  side->AddObject(std::move(picture), true);

  std::vector<CDrawObj*> placeholders;
  project->CollectPlaceholderPictures(placeholders);
  EXPECT_EQ(placeholders, std::vector<CDrawObj*>{pictureObject});

  const auto star = LoadedClipart("/stern.bmp");
  project->SetWizardClipartItems(star.get());
  EXPECT_EQ(wizardObject->GetItem()->GetItemUrl(), "/stern.bmp");
  EXPECT_EQ(plainObject->GetItem()->GetItemUrl(), "/alt.bmp");
  const auto moon = LoadedClipart("/mond.bmp");
  project->SetAllClipartItems(moon.get());
  EXPECT_EQ(plainObject->GetItem()->GetItemUrl(), "/mond.bmp");
  EXPECT_NE(plainObject->GetItem(), wizardObject->GetItem());
  EXPECT_FALSE(plainObject->IsPlaceholder());
  const auto photo = ItemAt<CPictureKVObj>("/neu.jpg");
  project->SetAllPictureItems(photo.get());
  EXPECT_EQ(pictureObject->GetItem()->GetItemUrl(), "/neu.jpg");
  EXPECT_FALSE(pictureObject->IsPlaceholder());
}

TEST_F(SideResourcesTest, PreparingWithoutPlaceholdersStepsOncePerObject) {
  auto project = Project(1);
  CXmlSheet* side = project->GetSheet(0);
  const std::string stern = File("stern.bmp");
  kv::test::WriteBmpFile(stern, *FilledPicture(4, 4, kWhite));
  for (bool placeholder : {true, false}) {
    auto clipart = ClipartObject(CRect(0, 0, 40, 40), ItemAt<CClipartKVObj>(stern));
    clipart->SetPlaceholder(placeholder);
    side->AddObject(std::move(clipart), true);
  }
  kv::test::StepCounter progress;
  progress.info.preparePlaceholders = false;
  EXPECT_TRUE(side->PrepareContent(&progress.info));
  EXPECT_EQ(progress.steps, 4);
  EXPECT_FALSE(static_cast<CDrawClipart*>(side->GetObjectAt(0))->IsReady());
  EXPECT_TRUE(static_cast<CDrawClipart*>(side->GetObjectAt(1))->IsReady());
}

TEST_F(SideResourcesTest, TakingALayoutAndApplyingItGivesTheContentBackWithNewIds) {
  // Front and back: the back of a sheet of paper comes back as well.
  for (int sideIndex : {0, 1}) {
    auto project = Project(2);
    project->SetOriginalPathName("/vorlagen/karte.tpl");
    CXmlPage* page = project->GetPage(1);
    page->AddSheet(page->CreateSheet());
    CXmlSheet* side = page->GetSheet(sideIndex);
    side->SetBackgroundColor(RGB(1, 2, 3));
    side->SetFrame(ItemAt<CQFFrameKVObj>("/rand.bmp"));
    side->AddObject(ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/a.bmp")), true);
    side->AddObject(ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/b.bmp")), true);
    const std::vector<int> before = Ids(*side);
    side->SetModified(false);

    std::unique_ptr<CKVLayout> layout(side->TakeLayout());
    ASSERT_TRUE(layout) << sideIndex;
    EXPECT_TRUE(side->GetObjectList().empty());
    EXPECT_FALSE(side->HasFrame());
    EXPECT_EQ(side->GetBackgroundColor(), RGB(1, 2, 3));
    EXPECT_FALSE(side->IsModified());
    EXPECT_EQ(layout->GetPageIndex(), 1);
    EXPECT_EQ(layout->GetTemplateName(), "/vorlagen/karte.tpl");
    ASSERT_TRUE(layout->GetLayoutSheet());
    EXPECT_EQ(layout->GetLayoutSheet()->GetObjectList().size(), 2u);

    side->SetBackgroundColor(0xFFFFFF);
    side->ApplyLayout(layout.get());
    ASSERT_EQ(side->GetObjectList().size(), 2u) << sideIndex;
    EXPECT_EQ(static_cast<CDrawClipart*>(side->GetObjectAt(1))->GetItem()->GetItemUrl(), "/b.bmp");
    const std::vector<int> after = Ids(*side);
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(side->GetBackgroundColor(), RGB(1, 2, 3));
    EXPECT_TRUE(side->HasFrame());
    EXPECT_EQ(side->GetLayoutName(), "/vorlagen/karte.tpl");
    EXPECT_TRUE(layout->GetLayoutSheet()->GetObjectList().empty());
    EXPECT_EQ(side->GetObjectAt(0)->GetSheet(), side);
  }
  // A side of no project makes no layout and keeps its objects.
  CXmlSheet loose;
  loose.AddObject(ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/a.bmp")), false);
  EXPECT_EQ(loose.TakeLayout(), nullptr);
  EXPECT_EQ(loose.GetObjectList().size(), 1u);
}

// A layout that would take the project past its object limit is refused before the side
// is touched: the command fails, says so once, and the side keeps its own content.
TEST_F(SideResourcesTest, ALayoutBeyondTheObjectLimitIsRefusedAndTheSideKeepsItsObjects) {
  auto project = Project(2);
  project->SetOriginalPathName("/vorlagen/karte.tpl");
  CXmlSheet* full = project->GetPage(0)->GetSheet(0);
  for (int i = 1; i < CBaseProject::kMaxPageObjects; ++i)
    full->AddObject(ClipartObject(CRect(0, 0, 4, 4), ItemAt<CClipartKVObj>("/a.bmp")), true);
  CXmlSheet* side = project->GetPage(1)->GetSheet(0);
  side->AddObject(ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/eigen.bmp")), true);
  ASSERT_EQ(project->CountPageObjects(), CBaseProject::kMaxPageObjects);

  // A layout of two objects, taken from a side of another project.
  auto other = Project(2);
  other->SetOriginalPathName("/vorlagen/zwei.tpl");
  CXmlSheet* source = other->GetPage(1)->GetSheet(0);
  source->AddObject(ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/a.bmp")), true);
  source->AddObject(ClipartObject(CRect(0, 0, 40, 40), LoadedClipart("/b.bmp")), true);
  CKVLayout* layout = source->TakeLayout();
  ASSERT_NE(layout, nullptr);

  kv::MessageRecorder messages;
  UndoRedo::CLayoutCommand command(side, layout);
  EXPECT_FALSE(command.Do());
  EXPECT_EQ(messages.Texts().size(), 1u);
  ASSERT_EQ(side->GetObjectList().size(), 1u);
  EXPECT_EQ(static_cast<CDrawClipart*>(side->GetObjectAt(0))->GetItem()->GetItemUrl(), "/eigen.bmp");
  EXPECT_EQ(project->CountPageObjects(), CBaseProject::kMaxPageObjects);
}

// Photos that are there but cannot be loaded (a text file, a file of the system that reads
// as nothing) are named among the files the open could not use, as missing ones are; a
// photo that loaded is not.
TEST_F(SideResourcesTest, PhotosThatCannotBeLoadedAreNamedAmongTheFilesNotLoaded) {
  auto project = Project(1);
  CXmlSheet* side = project->GetSheet(0);
  const std::string text = File("brief.txt");
  const std::string photo = Base("foto.bmp");
  kv::test::WriteBmpFile(photo, *FilledPicture(4, 4, kWhite));
  const std::string missing = Base("fehlt.bmp");
  for (const std::string& url : {text, std::string("/proc/self/mem"), photo, missing})
    side->AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), ItemAt<CPictureKVObj>(url)), true);
  project->SetCurrentPage(0);
  std::vector<std::string> named = project->FilesNotLoaded();
  std::sort(named.begin(), named.end());
  std::vector<std::string> expected{text, "/proc/self/mem", missing};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(named, expected);
}

// A card whose photos are small files of huge pictures opens without them, having taken
// no more memory than a few rows of them, and names each with the reason beside it. A
// photo whose path is relative is named too, and never read from the program's folder.
TEST_F(SideResourcesTest, PhotosRefusedForTheirSizeOrPathAreNamedWithoutBeingRead) {
  auto project = Project(1);
  CXmlSheet* side = project->GetSheet(0);
  const std::vector<std::string> huge = kv::test::WriteHugePictureFiles(dir_.Path());
  ASSERT_EQ(huge.size(), 5u);
  for (const std::string& name : huge)
    side->AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), ItemAt<CPictureKVObj>(Base(name))), true);
  const std::string photo = Base("foto.bmp");
  kv::test::WriteBmpFile(photo, *FilledPicture(4, 4, kWhite));
  const std::string relative =
      std::filesystem::path(photo).lexically_relative(std::filesystem::current_path()).string();
  ASSERT_EQ(relative.rfind("../", 0), 0u) << relative;
  side->AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), ItemAt<CPictureKVObj>(relative)), true);

  const kv::test::Cost cost = kv::test::Measure([&] { project->SetCurrentPage(0); });
  if (cost.peakGrowthMb >= 0) EXPECT_LT(cost.peakGrowthMb, 48);
  EXPECT_LT(cost.cpuSeconds, 2.0);
  std::vector<std::string> named = project->FilesNotLoaded();
  std::sort(named.begin(), named.end());
  std::vector<std::string> expected{relative};
  for (const std::string& name : huge) expected.push_back(Base(name) + ": Das Bild ist zu groß, um es zu öffnen.");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(named, expected);
}

// A card whose photo names a path in the photo folder that leads out of it (relpath
// "true", "..\..\"): the photo is not read, but the card is asked about as for a missing
// photo, naming it, and saved again it keeps the reference as it was.
TEST_F(SideResourcesTest, APhotoWhosePathLeadsOutOfItsFolderIsNamedAndKept) {
  for (const std::string url : {"\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", "/../../../../../../../../etc/passwd"}) {
    SCOPED_TRACE(url);
    auto made = Project(1);
    auto item = ItemAt<CPictureKVObj>(url);
    item->SetRelativePath(true);
    made->GetSheet(0)->AddObject(std::make_unique<CDrawPicture>(CRect(0, 0, 40, 40), std::move(item)), true);
    const std::string path = Base("karte.kvp");
    ASSERT_TRUE(made->SaveAs(path, false, false));

    kv::MessageRecorder messages;
    messages.QueueAnswer(kv::IDYES);
    CXmlProject opened;
    opened.SetCategory(&category_);
    EXPECT_TRUE(opened.Load(path, true, false));
    ASSERT_EQ(messages.Texts().size(), 1u) << "no question";
    EXPECT_NE(messages.Texts()[0].find("Nicht geladen:\n" + url), std::string::npos) << messages.Texts()[0];
    auto* picture = dynamic_cast<CDrawPicture*>(opened.GetSheet(0)->GetObjectAt(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetItem() == nullptr || !picture->GetItem()->IsDataLoaded());

    ASSERT_TRUE(opened.SaveAs(Base("wieder.kvp"), false, false));
    CXmlProject again;
    again.SetCategory(&category_);
    messages.QueueAnswer(kv::IDYES);
    EXPECT_TRUE(again.Load(Base("wieder.kvp"), true, false));
    ASSERT_EQ(messages.Texts().size(), 2u) << "the saved card lost the photo's reference";
    EXPECT_EQ(messages.Texts()[1], messages.Texts()[0]);
  }
}

}  // namespace

