/*
 * Tests CXmlProject, which owns pages and, through them, sides and drawing objects. Helpers build
 * projects whose pages are told apart by their notes and turn pages into SHEET text and back, so
 * page order and content can be compared as strings. The project hands out object ids, keeps equal
 * pictures once and limits how many pages stay prepared. Changes are reported upwards from object
 * to project, and the modified state is cleared downwards from the project.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "tests/pageobjects/SampleKinds.h"

using kv::test::SampleKindsInPlace;
using kv::test::StepCounter;
using kv::test::TestCategory;
using kv::test::XmlScratch;

namespace {

// Pages labelled by their note, in page order.
std::string Labels(const CBaseProject& project) {
  std::string labels;
  for (const auto& page : project.GetPageList()) labels += (labels.empty() ? "" : " ") + page->GetNote();
  return labels;
}

// Builds a project without a category: one page per label, the label stored as its note, and one
// empty side that is made current before the project takes the page over.
std::unique_ptr<CXmlProject> Labelled(const std::vector<std::string>& labels) {
  auto project = std::make_unique<CXmlProject>();
  for (const std::string& label : labels) {
    auto page = project->CreatePage();
    page->SetNote(label);
    page->AddSheet(page->CreateSheet());
    page->SetCurrentSheet(0);
    project->AddPage(std::move(page));
  }
  return project;
}

// Every SHEET of the project written into one text.
std::string SheetsText(const CBaseProject& project) {
  XmlScratch scratch;
  std::string text;
  for (const auto& page : project.GetPageList()) text += scratch.Text(page->WriteXml(scratch.doc));
  return text;
}

// Reads SHEET texts the way the project file does: unit id, then the PAGES child.
void ReadSheet(CXmlProject& project, const std::string& sheetText) {
  XmlElement sheet = XmlScratch::ParseElement(sheetText);
  auto page = project.CreatePage();
  int unitId = -1;
  GetAttributeInt(sheet, "unitId", unitId);
  page->SetUnitId(unitId);
  // The pointer is taken before the move gives the page away. The page is read only after it has
  // joined the project, so its objects are created inside a page the project already owns.
  CXmlPage* added = page.get();
  project.AddPage(std::move(page));
  added->ReadXml(GetChildItemByName(GetChildren(sheet), "PAGES"));
}

}  // namespace

TEST(XmlProject, MadeForACategoryWithOneSheetPerUnit) {
  // Three units with two sides each give 3 pages and 6 sides. Unit ids count up from 100, so the
  // page at index 2 has unit id 102.
  TestCategory category(3, true);
  CXmlProject project(&category);
  ASSERT_EQ(project.GetPageCount(), 3);
  EXPECT_EQ(project.GetSheetCount(), 6);
  EXPECT_EQ(project.GetPage(2)->GetUnitId(), 102);
  EXPECT_EQ(project.GetPage(1)->GetProject(), &project);
  EXPECT_EQ(project.GetPage(1)->GetCurrentSheetIndex(), 0);
  EXPECT_EQ(project.GetCurrentPageIndex(), 0);
  // Building the project prepares the first page only; the others wait until they are initialized
  // or made current.
  EXPECT_FALSE(project.NeedsInitialize(project.GetPage(0)));
  EXPECT_TRUE(project.NeedsInitialize(project.GetPage(1)));
  EXPECT_EQ(project.GetPreviewFileName(), "thumb");
  EXPECT_EQ(project.GetPreviewExtension(), "jpg");
  // The size matches the proportions of the page: 250 * 1480 / 2100 is about 176.2, which gives
  // 176 in whole pixels.
  EXPECT_EQ(project.GetPreviewSize(), CSize(250, 176));
  EXPECT_EQ(project.GetPageSize(1), CSize(2100, 1480));
  // Pages and sides alone do not count as content; there are six sides here, but no object and no
  // changed colour.
  EXPECT_TRUE(project.IsEmpty());
  TestCategory single(2, false);
  EXPECT_EQ(CXmlProject(&single).GetSheetCount(), 2);
}

TEST(XmlProject, SidesAreCountedAcrossPages) {
  TestCategory category(3, true);
  CXmlProject project(&category);
  // Side 1 of page 1 follows the two sides of page 0, so its index across the project is 2 + 1 =
  // 3.
  CXmlSheet* fourth = project.GetPage(1)->GetSheet(1);
  EXPECT_EQ(project.GetSheet(3), fourth);
  EXPECT_EQ(project.GetSheetIndex(fourth), 3);
  EXPECT_EQ(project.FindPageOfSheet(fourth), project.GetPage(1));
  EXPECT_EQ(project.GetSheet(6), nullptr);
  EXPECT_EQ(project.GetSheet(-1), nullptr);
  EXPECT_EQ(project.GetSheetIndex(nullptr), -1);
  project.SetCurrentPage(2);
  project.GetPage(2)->SetCurrentSheet(1);
  // Two pages with two sides each come before the current page, and its side 1 is current: 4 + 1 =
  // 5.
  EXPECT_EQ(project.GetCurrentSheetIndex(), 5);
  EXPECT_EQ(project.GetCurrentSheet(), project.GetPage(2)->GetSheet(1));
  // Indices outside the page range are ignored, so page 2 stays current.
  for (int index : {3, -2}) {
    project.SetCurrentPage(index);
    EXPECT_EQ(project.GetCurrentPageIndex(), 2) << index;
  }
}

TEST(XmlProject, SidesWriteAndReadBackEqual) {
  // Held until the end of the test, because the sample rectangles and pictures are created again
  // from their XML further down.
  SampleKindsInPlace kinds;
  TestCategory category(3, true);
  CXmlProject project(&category);
  for (int p = 0; p < 3; ++p) {
    for (int s = 0; s < 2; ++s) {
      CXmlSheet* sheet = project.GetPage(p)->GetSheet(s);
      sheet->SetBackgroundColor(RGB(uint8_t(p * 40), uint8_t(s * 90), 200));
      // Side s of page p gets p + s + 1 pairs of a rectangle and a picture, from one pair on the
      // first side to four on the last. Sides of different length show up objects that end on the
      // wrong side.
      for (int i = 0; i <= p + s; ++i) {
        auto rect = std::make_unique<CSampleRect>(CRect(100 * i, 50, 100 * i + 80, 150 + p));
        rect->SetAngle(150 * i);
        rect->SetFillColor(RGB(uint8_t(i * 30), 0, 255));
        rect->SetShadowShow(i % 2 == 1);
        // Passing true lets the project give the object its next id, so ids rise in the order of
        // adding across all sides.
        sheet->AddObject(std::move(rect), true);
        auto picture = std::make_unique<CSamplePicture>(CRect(10, 20 * i, 400, 20 * i + 300));
        picture->SetSeed(RGB(uint8_t(p), uint8_t(s), uint8_t(i)));
        picture->SetBlendingEnable(i == 2);
        sheet->AddObject(std::move(picture), true);
      }
    }
  }
  const std::string written = SheetsText(project);

  CXmlProject loaded;
  // Unlike the constructor that takes a category, SetCategory makes no pages. The three pages read
  // below are therefore the only ones, which the count of six sides confirms.
  loaded.SetCategory(&category);
  XmlScratch scratch;
  for (const auto& page : project.GetPageList()) ReadSheet(loaded, scratch.Text(page->WriteXml(scratch.doc)));
  ASSERT_EQ(loaded.GetSheetCount(), 6);
  // Equal text shows only that what is written survives reading. A value that the writer leaves
  // out would go unnoticed, so the loop below also compares the objects themselves.
  EXPECT_EQ(SheetsText(loaded), written);
  // The same objects in the same order, with their ids.
  for (int index = 0; index < 6; ++index) {
    const auto& a = project.GetSheet(index)->GetObjectList();
    const auto& b = loaded.GetSheet(index)->GetObjectList();
    ASSERT_EQ(a.size(), b.size()) << index;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i]->GetId(), b[i]->GetId());
      EXPECT_EQ(a[i]->GetRuntimeClass(), b[i]->GetRuntimeClass());
      EXPECT_EQ(a[i]->GetRect(), b[i]->GetRect());
      EXPECT_EQ(a[i]->GetAngle(), b[i]->GetAngle());
    }
  }
  EXPECT_EQ(loaded.GetPage(2)->GetUnitId(), 102);
  // Reading marks the sides modified until the project clears them; objects added later
  // get ids that no read object carries.
  EXPECT_TRUE(loaded.IsModified());
  loaded.SetModified(false);
  EXPECT_FALSE(loaded.IsModified());
  // The last object on the last side was added last and so carries the highest id. If reading did
  // not move the next id beyond it, an object added later would share its id with one that was
  // read.
  const int lastId = project.GetSheet(5)->GetObjectList().back()->GetId();
  EXPECT_GT(loaded.GetNextObjectId(), lastId);
}

TEST(XmlProject, SixPagesStayPreparedAndTheOldestNonCurrentOneGoes) {
  // Each of the eight pages gets one picture, whose swapOuts counter shows later whether and how
  // often its page was dropped.
  auto project = Labelled({"A", "B", "C", "D", "E", "F", "G", "H"});
  std::vector<CSamplePicture*> pictures;
  for (int i = 0; i < 8; ++i) {
    auto picture = std::make_unique<CSamplePicture>(CRect(0, 0, 10, 10));
    pictures.push_back(picture.get());
    project->GetPage(i)->GetSheet(0)->AddObject(std::move(picture), false);
  }
  // Making a page current also prepares it. Walking over indices 0 to 5 fills all six places, with
  // A as the oldest and F as the current page.
  for (int i = 0; i < 6; ++i) project->SetCurrentPage(i);
  EXPECT_EQ(project->GetInitializedPages().size(), 6u);
  EXPECT_GT(project->GetDataSize(), 0u);

  // G is the seventh page, so one has to go. A is the oldest and not current, and its picture is
  // swapped out exactly once.
  EXPECT_TRUE(project->Initialize(6, -1, nullptr));
  ASSERT_EQ(project->GetInitializedPages().size(), 6u);
  EXPECT_TRUE(project->NeedsInitialize(project->GetPage(0)));
  EXPECT_EQ(pictures[0]->swapOuts, 1);

  // The oldest now is B; while it is current, C goes instead.
  project->SetCurrentPage(1);
  EXPECT_EQ(pictures[1]->swapOuts, 0);
  // B to G are prepared at this point and H needs a place.
  project->Initialize(7, -1, nullptr);
  EXPECT_FALSE(project->NeedsInitialize(project->GetPage(1)));
  EXPECT_TRUE(project->NeedsInitialize(project->GetPage(2)));
  EXPECT_EQ(pictures[2]->swapOuts, 1);
  EXPECT_EQ(project->GetInitializedPages().size(), 6u);

  // An index that is no page fails at once.
  auto small = Labelled({"A", "B", "C"});
  EXPECT_FALSE(small->Initialize(5, -1, nullptr));
  StepCounter progress;
  // With -1 for both page and side, everything is prepared. A page with one empty side counts 2,
  // so three pages make 6, and the progress advances by one for each.
  EXPECT_TRUE(small->Initialize(-1, -1, &progress.info));
  EXPECT_EQ(progress.steps, small->GetObjectCount());
  EXPECT_EQ(small->GetObjectCount(), 6);
  EXPECT_TRUE(small->SwapOutPages(-1, -1));
  EXPECT_TRUE(small->GetInitializedPages().empty());
  // Swapping out a page that does not exist fails, just as initializing one does.
  EXPECT_FALSE(small->SwapOutPages(9, -1));
}

TEST(XmlProject, DuplicateAndMoveFollowTheTables) {
  auto project = Labelled({"A", "B"});
  project->GetPage(0)->GetSheet(0)->AddObject(std::make_unique<CSampleRect>(CRect(0, 0, 9, 9)), true);
  StepCounter progress;
  // The second argument is the number of equal pages wanted in the end, not the number of copies.
  // Four therefore means three copies, one progress step each, placed next to the original.
  project->DuplicatePage(0, 4, &progress.info);
  EXPECT_EQ(Labels(*project), "A A A A B");
  EXPECT_EQ(progress.steps, 3);
  // Each copy is its own, with fresh object ids.
  std::vector<int> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(project->GetPage(i)->GetSheet(0)->GetObjectAt(0)->GetId());
  // The original keeps the id 0 it got when it was added; the copies take 1, 2 and 3 in page
  // order.
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(project->GetPage(3)->GetSheet(0)->GetPage(), project->GetPage(3));
  EXPECT_EQ(project->GetPage(3)->GetProject(), project.get());
  // One wanted page is already there, so nothing is copied. Index 9 is no page and is ignored.
  project->DuplicatePage(4, 1, nullptr);
  project->DuplicatePage(9, 3, nullptr);
  EXPECT_EQ(project->GetPageCount(), 5);

  // The page lands directly behind the page that had index "to", in either direction. Moving 0 to
  // 2 puts A behind C, and moving 3 to 1 puts D behind B, not in its place. Equal indices, or one
  // outside the range, change nothing. CXmlSheet::MoveObject differs: it puts the object in front
  // of the target entry.
  const struct {
    int from, to;
    const char* result;
  } moves[] = {{0, 2, "B C A D"}, {3, 1, "A B D C"}, {1, 1, "A B C D"}, {0, 4, "A B C D"}, {-1, 2, "A B C D"}};
  for (const auto& m : moves) {
    auto four = Labelled({"A", "B", "C", "D"});
    four->MovePage(m.from, m.to);
    EXPECT_EQ(Labels(*four), m.result) << m.from << " to " << m.to;
  }
}

TEST(XmlProject, InsertingRemovingAndCopyingPages) {
  auto project = Labelled({"A", "B"});
  CXmlPage stranger;
  auto x = project->CreatePage();
  x->SetNote("X");
  // A reference page that the project does not hold sends the new page to the front, whereas a
  // null reference sends it to the end. X therefore comes first and Z goes behind B.
  project->InsertPageBefore(std::move(x), &stranger);
  auto y = project->CreatePage();
  y->SetNote("Y");
  // X has moved the others up by one, so index 2 is now B and Y goes between A and B.
  project->InsertPageBefore(std::move(y), project->GetPage(2));
  auto z = project->CreatePage();
  z->SetNote("Z");
  project->InsertPageBefore(std::move(z), nullptr);
  auto w = project->CreatePage();
  w->SetNote("W");
  // An index beyond the last page appends.
  project->InsertPageAt(std::move(w), 99);
  EXPECT_EQ(Labels(*project), "X A Y B Z W");
  EXPECT_EQ(project->GetPage(0)->GetProject(), project.get());

  project->SetCurrentPage(1);
  // The caller owns the page from here on. It no longer has an index in the project, yet
  // GetProject still returns the project it came from.
  auto taken = project->RemovePage(project->GetPage(1));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->GetNote(), "A");
  EXPECT_EQ(taken->GetProject(), project.get());
  EXPECT_EQ(project->RemovePage(&stranger), nullptr);
  EXPECT_EQ(project->GetPageIndex(taken.get()), -1);

  taken->SetNote("A2");
  taken->SetUnitId(55);
  project->GetPage(0)->SetUnitId(1);
  // The note is taken over, but the target keeps its own unit id 1. CXmlPage::CopyFrom, in
  // contrast, copies the unit id as well.
  project->CopyPageContent(taken.get(), 0);
  EXPECT_EQ(project->GetPage(0)->GetNote(), "A2");
  EXPECT_EQ(project->GetPage(0)->GetUnitId(), 1);
}

TEST(XmlProject, ModifiedStateGoesUpAndIsClearedFromTheTop) {
  TestCategory category(2, false);
  CXmlProject project(&category);
  EXPECT_FALSE(project.IsModified());
  // A change the pages do not hold marks the project itself.
  project.SetModified(true);
  EXPECT_TRUE(project.IsModified());
  project.SetModified(false);
  EXPECT_FALSE(project.IsModified());
  // The title is still empty, so setting it to the same value is no change.
  project.SetTitle("");
  EXPECT_FALSE(project.IsModified());
  project.SetTitle("Hochzeit");
  EXPECT_TRUE(project.IsModified());
  project.SetModified(false);

  auto rect = std::make_unique<CSampleRect>(CRect(0, 0, 10, 10));
  CDrawObj* obj = rect.get();
  project.GetPage(1)->GetSheet(0)->AddObject(std::move(rect), true);
  // Adding the object marked its side already. The flag is cleared here so that only the colour
  // change below can set it again.
  project.SetModified(false);
  // The change has to travel from the object to its side, from there to page 1 and on to the
  // project.
  obj->SetLineColor(0x445566);
  EXPECT_TRUE(project.GetPage(1)->IsModified());
  EXPECT_TRUE(project.IsModified());
  project.SetModified(false);
  EXPECT_FALSE(project.GetPage(1)->GetSheet(0)->IsModified());
  project.SetVersion("4.0");
  EXPECT_TRUE(project.IsModified());
  project.SetModified(false);
  // Setting the version it already has leaves the flag alone, as with the title.
  project.SetVersion("4.0");
  EXPECT_FALSE(project.IsModified());
}

TEST(XmlProject, PropertiesSearchesAndReplacements) {
  CXmlProject project;
  project.SetSubject("Hochzeit; Geburtstag - Taufe");
  project.SetKeywords("Rosen, Herzen");
  project.SetTitle("Einladung");
  // Subjects are compared by whole pieces between the separators, ignoring case. "GEBURTSTAG" is
  // such a piece and "geburt" is only part of one. For keywords a part is enough, so "herz" finds
  // "Herzen".
  EXPECT_TRUE(project.SubjectMatchesAny({"GEBURTSTAG"}));
  EXPECT_FALSE(project.SubjectMatchesAny({"geburt"}));
  EXPECT_TRUE(project.KeywordsContainAny({"herz"}));
  // The text occurs only in the title "Einladung". The two calls pass opposite values for the
  // first six flags, and only the first one finds it.
  EXPECT_TRUE(project.ContainsText({"ladung"}, false, false, true, false, false, false, false, false, true));
  EXPECT_FALSE(project.ContainsText({"ladung"}, true, true, false, true, true, true, false, false, true));
  StringList words;
  // Field 4 is the keywords. They are split at the comma, and the blank before "Herzen" is
  // trimmed.
  project.CollectPropertyWords(words, 4, ",");
  EXPECT_EQ(words, (StringList{"Rosen", "Herzen"}));
  words.clear();
  // With -1 all the properties are collected. The keywords contain no semicolon, so they stay in
  // one piece, which is the seventh word.
  project.CollectPropertyWords(words, -1, ";");
  EXPECT_EQ(words.size(), 7u);  // title, subject (two pieces), and the empty author, company and comments
  project.SetModified(false);
  // The replacement works on the pieces and joins them again with the bare separator, so the blank
  // behind the comma is gone afterwards.
  EXPECT_TRUE(project.ReplaceInProperties("Rosen", "Tulpen", ",", 4, false));
  EXPECT_EQ(project.GetKeywords(), "Tulpen,Herzen");
  EXPECT_TRUE(project.IsModified());
}

TEST(XmlProject, CloneCopiesPagesForTheSameCategory) {
  TestCategory category(2, true);
  CXmlProject project(&category);
  project.SetTitle("Karte");
  project.SetPathName("/home/anna/karte.kvp");
  project.SetVersion("4.0");
  project.GetPage(1)->GetSheet(1)->AddObject(std::make_unique<CSampleRect>(CRect(0, 0, 5, 5)), true);
  StepCounter progress;
  // Progress advances as many steps as GetObjectCount reports for the source, so a caller can take
  // the total from there.
  std::unique_ptr<CXmlProject> copy = project.Clone(&progress.info);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(progress.steps, project.GetObjectCount());
  EXPECT_EQ(copy->GetTitle(), "Karte");
  EXPECT_EQ(copy->GetPathName(), "/home/anna/karte.kvp");
  // The path is copied but the version is not. The copy also starts out modified.
  EXPECT_EQ(copy->GetVersion(), "");
  EXPECT_EQ(copy->GetCategory(), &category);
  EXPECT_TRUE(copy->IsModified());
  ASSERT_EQ(copy->GetSheetCount(), 4);
  EXPECT_EQ(copy->GetPage(1)->GetProject(), copy.get());
  // Index 3 is side 1 of page 1, where the rectangle was added. The copy must have an object of
  // its own there, not the pointer of the source.
  CDrawObj* copied = copy->GetSheet(3)->GetObjectAt(0);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, project.GetSheet(3)->GetObjectAt(0));
  // Without a category there is nothing to build the copy for, so the result is null.
  EXPECT_EQ(CXmlProject().Clone(nullptr), nullptr);
}

TEST(XmlProject, SharedPicturesAreKeptOnce) {
  CXmlProject project;
  CPictureInfo* first = project.AddSharedPicture(CPictureInfo::CreateFilled(CSize(4, 4), 0x112233, 24));
  // The content equals that of the first picture, so the store returns the one it already has and
  // raises its use count to 2. Each release takes back one use.
  CPictureInfo* second = project.AddSharedPicture(CPictureInfo::CreateFilled(CSize(4, 4), 0x112233, 24));
  EXPECT_EQ(first, second);
  EXPECT_EQ(project.GetSharedPictures().GetUseCount(first), 2);
  project.ReleaseSharedPicture(first);
  EXPECT_EQ(project.GetSharedPictures().GetUseCount(first), 1);
  // A side reaches the store of its project.
  TestCategory category(1, false);
  CXmlProject withPages(&category);
  EXPECT_EQ(withPages.GetPage(0)->GetSheet(0)->GetSharedPictureHost(), &withPages);
  EXPECT_EQ(CXmlSheet().GetSharedPictureHost(), nullptr);
}

TEST(XmlProject, ClassRanksAndIdsAcrossThePages) {
  TestCategory category(2, true);
  CXmlProject project(&category);
  std::vector<CDrawObj*> rects;
  for (int side = 0; side < 4; ++side) {
    auto rect = std::make_unique<CSampleRect>(CRect(0, 0, 5, 5));
    rects.push_back(rect.get());
    project.GetSheet(side)->AddObject(std::move(rect), true);
  }
  // Across the project the rank counts from the first side onwards: the rectangle on side 2 is the
  // third one. Within a single side, CXmlSheet counts from the top instead. A null object has rank
  // 0.
  EXPECT_EQ(project.GetClassRank(rects[2]), 3);
  EXPECT_EQ(project.GetClassRank(nullptr), 0);
  EXPECT_EQ(project.CountObjectsOfClass(RUNTIME_CLASS(CSampleRect)), 4);
  // The ids were given in the order of adding, from 0 to 3, so id 2 belongs to the rectangle on
  // the third side.
  EXPECT_EQ(project.FindObjectById(2), rects[2]);
  EXPECT_EQ(project.FindObjectById(42), nullptr);
  rects[3]->SetGuide(true);
  EXPECT_TRUE(project.HasGuideObjects());
  // The arguments are page and side. Project side 3, where the guide object lies, is side 1 of
  // page 1; a page index that does not exist simply answers false.
  EXPECT_TRUE(project.SheetHasGuideObjects(1, 1));
  EXPECT_FALSE(project.SheetHasGuideObjects(1, 0));
  EXPECT_FALSE(project.SheetHasGuideObjects(7, 0));
  EXPECT_TRUE(project.HasValidFirstPage());
  EXPECT_FALSE(CXmlProject().HasValidFirstPage());
  EXPECT_FALSE(project.IsEmpty());
}
