/*
 * Tests CXmlSheet, one side of a page, which owns its drawing objects in a list from bottom to
 * top, along with a background, a frame and the gradient fills its objects share. Objects are
 * handed over as unique_ptr, and a raw pointer taken before the move is used to reach them
 * afterwards. A side built on its own has no project to give out ids, so tests about new ids
 * create a project first. Other tests send a side through XML, copying, preparing and swapping
 * out.
 */
#include <gtest/gtest.h>

#define KV_SAMPLE_KINDS_IMPLEMENTATION
#include "DocumentTestSupport.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "document/XmlSheetDraw.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawGroup.h"
#include "tests/pageobjects/SampleKinds.h"

using kv::test::SampleKindsInPlace;
using kv::test::TestCategory;
using kv::test::XmlScratch;

namespace {

// The position follows from the id: id 3 gives the rectangle (30, 10, 80, 60). The id set here
// survives only if the object is added with false as second argument, or to a side without a
// project.
std::unique_ptr<CSampleRect> Rect(int id, COLORREF color = 0x0000FF) {
  auto obj = std::make_unique<CSampleRect>(CRect(10 * id, 10, 10 * id + 50, 60));
  obj->SetId(id);
  obj->SetFillColor(color);
  return obj;
}

// The ids of the side's entries, bottom to top; -2 for a null entry.
std::vector<int> Ids(const CXmlSheet& sheet) {
  std::vector<int> ids;
  for (const auto& obj : sheet.GetObjectList()) ids.push_back(obj ? obj->GetId() : -2);
  return ids;
}

}  // namespace

TEST(XmlSheet, AddingInsertingAndOrderingKeepDrawingOrder) {
  CXmlSheet sheet;
  // A null object is refused and leaves the side unmodified. Null entries further down are
  // therefore pushed into the list directly.
  EXPECT_FALSE(sheet.AddObject(nullptr, false));
  EXPECT_FALSE(sheet.IsModified());
  for (int id : {1, 2, 3}) EXPECT_TRUE(sheet.AddObject(Rect(id), false));
  EXPECT_TRUE(sheet.IsModified());
  EXPECT_EQ(sheet.GetObjectAt(0)->GetSheet(), &sheet);
  sheet.InsertObjectAt(Rect(4), 1, false);
  // An index out of range puts the object at the bottom here, whereas InsertObjectAfter puts it on
  // top. That is why 5 ends up first and 6 last.
  sheet.InsertObjectAt(Rect(5), 99, false);
  sheet.InsertObjectAfter(Rect(6), 99, false);
  sheet.InsertObjectAfter(Rect(7), 0, false);
  EXPECT_EQ(Ids(sheet), (std::vector<int>{5, 7, 1, 4, 2, 3, 6}));

  sheet.SetModified(false);
  sheet.MoveObject(0, 3);  // lands in front of the entry that had index 3
  EXPECT_EQ(Ids(sheet), (std::vector<int>{7, 1, 5, 4, 2, 3, 6}));
  // Entry 3 moves in front of the entry at index 1, which is 1, and the entries between shift up
  // by one.
  sheet.MoveObject(5, 1);
  EXPECT_EQ(Ids(sheet), (std::vector<int>{7, 3, 1, 5, 4, 2, 6}));
  // Front means the top of the drawing order, which is the end of the list. After 7 has gone
  // there, index 5 holds 6, which then moves to the bottom.
  sheet.MoveToFront(sheet.GetObjectAt(0));
  sheet.MoveToBack(sheet.GetObjectAt(5));
  EXPECT_EQ(Ids(sheet), (std::vector<int>{6, 3, 1, 5, 4, 2, 7}));
  sheet.MoveForwardOne(sheet.GetObjectAt(6));  // already on top
  sheet.MoveBackOne(sheet.GetObjectAt(0));     // already at the bottom
  sheet.MoveForwardOne(sheet.GetObjectAt(1));
  // Index 7 is one past the last entry, so nothing is swapped.
  sheet.SwapObjects(0, 7);
  EXPECT_EQ(Ids(sheet), (std::vector<int>{6, 1, 3, 5, 4, 2, 7}));
  // None of the reordering calls above marks the side as modified, unlike adding and removing.
  EXPECT_FALSE(sheet.IsModified());
  EXPECT_EQ(sheet.GetObjectAt(7), nullptr);
  // Null entries in the query are skipped, and the higher of the indices 2 and 4 is returned.
  EXPECT_EQ(sheet.GetHighestIndexOf({sheet.GetObjectAt(2), nullptr, sheet.GetObjectAt(4)}), 4);
  EXPECT_EQ(sheet.GetHighestIndexOf({}), -1);
}

TEST(XmlSheet, RemovingHandsTheObjectBackAndAlwaysMarksTheSide) {
  CXmlSheet sheet;
  sheet.AddObject(Rect(1), false);
  sheet.SetModified(false);
  CSampleRect stranger;
  // The object is not on this side, so nothing comes back, yet the side is marked all the same.
  EXPECT_EQ(sheet.RemoveObject(&stranger), nullptr);
  EXPECT_TRUE(sheet.IsModified());
  auto taken = sheet.RemoveObject(sheet.GetObjectAt(0));
  ASSERT_NE(taken, nullptr);
  EXPECT_FALSE(taken->IsAttached());
  EXPECT_TRUE(sheet.GetObjectList().empty());
}

TEST(XmlSheet, SearchesRunFromTheTop) {
  CXmlSheet sheet;
  auto low = Rect(1);
  low->SetRect(CRect(0, 0, 100, 100));
  // Both rectangles carry id 1 on purpose: only then do the searches from the bottom and from the
  // top give different results.
  auto high = Rect(1);
  high->SetRect(CRect(50, 50, 150, 150));
  high->UpdateMask();
  CDrawObj* lowPtr = low.get();
  CDrawObj* highPtr = high.get();
  sheet.AddObject(std::move(low), false);
  sheet.AddObject(std::move(high), false);
  // This one lies on top of the list but away from the tested points. It is a plain CDrawObj, so
  // it counts for the base class and not for CSampleRect.
  sheet.AddObject(std::make_unique<CDrawObj>(CRect(500, 500, 510, 510)), false);
  // The point (60, 60) lies in both rectangles and the upper one wins; (10, 10) lies only in the
  // lower one.
  EXPECT_EQ(sheet.ObjectAt(CPoint(60, 60)), highPtr);
  EXPECT_EQ(sheet.ObjectAt(CPoint(10, 10)), lowPtr);
  EXPECT_EQ(sheet.HitTest(CPoint(60, 60)), highPtr);
  EXPECT_EQ(sheet.HitTest(CPoint(300, 300)), nullptr);
  EXPECT_EQ(sheet.ObjectOfClassAt(CPoint(60, 60), RUNTIME_CLASS(CSamplePicture)), nullptr);
  EXPECT_EQ(sheet.FindObjectById(1), lowPtr);
  EXPECT_EQ(sheet.FindObjectByIdFromTop(1), highPtr);
  // The rank counts objects of the same class from the top, starting at 1. The plain object above
  // does not take part.
  EXPECT_EQ(sheet.GetClassRank(highPtr), 1);
  EXPECT_EQ(sheet.GetClassRank(lowPtr), 2);
  CSampleRect elsewhere;
  // An object that is not on the side gets the full number of its class, the same value as the
  // lowest one. The rank therefore does not tell whether an object belongs to the side.
  EXPECT_EQ(sheet.GetClassRank(&elsewhere), 2);
  EXPECT_EQ(sheet.GetClassRank(nullptr), 0);
  EXPECT_EQ(sheet.CountObjectsOfClass(RUNTIME_CLASS(CDrawObj)), 3);
  EXPECT_EQ(sheet.CountObjectsOfClass(RUNTIME_CLASS(CSampleRect)), 2);
  lowPtr->SetPlaceholder(true);
  EXPECT_EQ(sheet.CountPlaceholdersOfClass(RUNTIME_CLASS(CSampleRect)), 1);
  EXPECT_TRUE(sheet.HasPlaceholders());
  EXPECT_FALSE(sheet.HasGuideObjects());
  EXPECT_FALSE(sheet.HasGroup());
}

TEST(XmlSheet, EqualGradientFillsAreSharedWithUseCounts) {
  CXmlSheet sheet;
  const CFillEffectData gradient(1, 0x0000FF, 0xFF0000);
  auto a = Rect(1);
  a->SetFillEffect(gradient);
  auto b = Rect(2);
  b->SetFillEffect(gradient);
  CDrawObj* aPtr = a.get();
  CDrawObj* bPtr = b.get();
  // The fills were set before the objects joined the side, so it is the adding that has to count
  // them. Two equal fills make one entry with a use count of 2.
  sheet.AddObject(std::move(a), false);
  sheet.AddObject(std::move(b), false);
  ASSERT_EQ(sheet.GetFillEffectList().size(), 1u);
  CFillEffect* shared = sheet.FindFillEffect(gradient);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetUseCount(), 2);
  EXPECT_NE(shared->GetBitmap(), nullptr);
  // The object handed back is not kept, so aPtr is not used after this line.
  sheet.RemoveObject(aPtr);
  EXPECT_EQ(shared->GetUseCount(), 1);
  // b was the last user of the old gradient, so its entry leaves the list and the pointer "shared"
  // is not used any more. The new fill is counted in its place, until b is removed as well.
  sheet.SetObjectFillEffect(bPtr, 2, 0, 0xFFFFFF);
  EXPECT_EQ(sheet.FindFillEffect(gradient), nullptr);
  EXPECT_EQ(bPtr->GetFillEffect(), CFillEffectData(2, 0, 0xFFFFFF));
  sheet.RemoveObject(bPtr);
  EXPECT_TRUE(sheet.GetFillEffectList().empty());
  // A fill whose first value is 0 is not entered in the list.
  sheet.AddFillEffectRef(CFillEffectData(0, 1, 2));
  EXPECT_TRUE(sheet.GetFillEffectList().empty());
}

TEST(XmlSheet, ColourEmptinessAndTheBackgroundSlot) {
  CXmlSheet sheet;
  EXPECT_TRUE(sheet.IsEmpty());
  // White is the colour a new side starts with, so setting it is no change.
  sheet.SetBackgroundColor(0xFFFFFF);
  EXPECT_FALSE(sheet.IsModified());
  sheet.SetBackgroundColor(0x00FF00);
  EXPECT_TRUE(sheet.IsModified());
  EXPECT_FALSE(sheet.IsEmpty());
  // Back to white, so that only the null entry below can decide whether the side is empty. Even an
  // entry without an object counts as content.
  sheet.SetBackgroundColor(0xFFFFFF);
  sheet.GetObjectList().push_back(nullptr);
  EXPECT_FALSE(sheet.IsEmpty());
  sheet.GetObjectList().clear();

  sheet.SetModified(false);
  auto background = std::make_unique<CSamplePicture>(CRect(0, 0, 2100, 1480));
  CDrawObj* bg = background.get();
  // Null as result means the side has taken the background over. A refused one comes back to the
  // caller instead.
  EXPECT_EQ(sheet.SetBackground(std::move(background)), nullptr);
  EXPECT_EQ(sheet.GetBackground(), bg);
  EXPECT_EQ(bg->GetSheet(), &sheet);
  EXPECT_TRUE(sheet.IsModified());
  // One that lies on another side is refused and handed back.
  CXmlSheet other;
  auto foreign = std::make_unique<CSamplePicture>();
  foreign->AttachToSheet(&other);
  EXPECT_NE(sheet.SetBackground(std::move(foreign)), nullptr);
  EXPECT_EQ(sheet.GetBackground(), bg);
  sheet.SetModified(false);
  // Detaching hands the background over without marking the side, although setting it did. With
  // the slot empty, RemoveBackground has nothing to do and does not mark it either.
  auto detached = sheet.DetachBackground();
  EXPECT_FALSE(sheet.IsModified());
  EXPECT_FALSE(detached->IsAttached());
  sheet.RemoveBackground();
  EXPECT_FALSE(sheet.IsModified());
  sheet.SetFrame(std::make_unique<CObject>());
  EXPECT_TRUE(sheet.HasFrame());
  EXPECT_TRUE(sheet.IsModified());
  sheet.RemoveFrame();
  EXPECT_FALSE(sheet.HasFrame());
}

TEST(XmlSheet, WritesAndReadsItsObjectsInDrawingOrder) {
  SampleKindsInPlace kinds;
  XmlScratch scratch;
  CXmlSheet sheet;
  sheet.SetBackgroundColor(0x0000FF);
  // The lower object has the higher id, 7 against 3, so writing or reading in the order of ids
  // would show up below.
  auto bottom = Rect(7, 0x00FF00);
  bottom->SetFillEffect(CFillEffectData(2, 0x112233, 0x445566));
  bottom->SetAngle(450);
  sheet.AddObject(std::move(bottom), false);
  auto top = std::make_unique<CSamplePicture>(CRect(300, 400, 700, 900));
  top->SetId(3);
  top->SetSeed(0x123456);
  top->SetShadowShow(true);
  sheet.AddObject(std::move(top), false);

  XmlElement page = sheet.WriteXml(scratch.doc);
  const std::string text = scratch.Text(page);
  // Colours are written as decimal numbers: 0x0000FF becomes 255.
  EXPECT_NE(text.find("<background color=\"255\"/>"), std::string::npos) << text;
  EXPECT_LT(text.find("type=\"rectangle\""), text.find("type=\"picture\""));

  CXmlSheet back;
  back.ReadXml(XmlScratch::ParseElement(text));
  EXPECT_TRUE(back.IsModified());
  EXPECT_EQ(back.GetBackgroundColor(), 0x0000FFu);
  EXPECT_EQ(Ids(back), (std::vector<int>{7, 3}));
  ASSERT_TRUE(back.GetObjectAt(0)->IsKindOf(RUNTIME_CLASS(CSampleRect)));
  ASSERT_TRUE(back.GetObjectAt(1)->IsKindOf(RUNTIME_CLASS(CSamplePicture)));
  EXPECT_EQ(back.GetObjectAt(0)->GetAngle(), 450);
  EXPECT_TRUE(back.GetObjectAt(1)->IsShadowShown());
  // The rectangle's gradient, read after it was attached, is counted by the side.
  CFillEffect* fill = back.FindFillEffect(CFillEffectData(2, 0x112233, 0x445566));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->GetUseCount(), 1);
  // Writing the side that was read must give the same text again, which also covers values not
  // compared one by one above.
  EXPECT_EQ(scratch.Text(back.WriteXml(scratch.doc)), text);
}

TEST(XmlSheet, TypesIgnoreCaseAndUnknownOnesAreSkipped) {
  SampleKindsInPlace kinds;
  // The object with an unknown type and the one without a type are left out, and reading goes on
  // behind them. The types "Picture" and "RECTANGLE" are recognised in spite of their case.
  const std::string text =
      "<page><objects>"
      "<object type=\"Picture\" id=\"1\"/>"
      "<object type=\"wobble\" id=\"2\"/>"
      "<object id=\"3\"/>"
      "<object type=\"folderlist\" id=\"4\"/>"
      "<object type=\"RECTANGLE\" id=\"5\"><position left=\"1\" top=\"2\" right=\"30\" bottom=\"40\"/></object>"
      "</objects></page>";
  CXmlSheet sheet;
  sheet.ReadXml(XmlScratch::Parse(text));
  EXPECT_EQ(Ids(sheet), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(sheet.GetObjectAt(2)->GetRect(), CRect(1, 2, 30, 40));
  // An empty element leaves the side as it was; the three objects are neither cleared nor doubled.
  sheet.ReadXml(XmlElement());
  EXPECT_EQ(sheet.GetObjectList().size(), 3u);
}

// Printing counts the side's counters; a counter bound into a group keeps its value.
TEST(XmlSheet, GroupsAreReadWithTheirMembersAndTheirCountersStay) {
  // The same counter text is used twice, once lying free on the side and once inside the group, so
  // any difference later comes from the group alone.
  const std::string counter =
      "<object type=\"counter\"><properties counterpos=\"0\" text=\"\">"
      "<counter type=\"int\" step=\"1\" startValue=\"5\" formatType=\"0\"/></properties></object>";
  const std::string text = "<page><objects>" + counter +
                           "<object type=\"group\" id=\"2\"><properties><objects>" + counter +
                           "<object type=\"line\"><position left=\"0\" top=\"0\" right=\"0\" bottom=\"90\"/></object>"
                           "</objects></properties></object></objects></page>";
  CXmlSheet sheet;
  sheet.ReadXml(XmlScratch::Parse(text));
  ASSERT_EQ(sheet.GetObjectList().size(), 2u);
  EXPECT_TRUE(sheet.HasGroup());
  auto* group = dynamic_cast<CDrawGroup*>(sheet.GetObjectAt(1));
  ASSERT_NE(group, nullptr);
  const std::vector<CDrawObj*> members = kv::GetSideDrawServices().GetGroupMembers(*group);
  ASSERT_EQ(members.size(), 2u);
  // Members belong to the side as well, although its own list holds just the free counter and the
  // group.
  EXPECT_EQ(members[0]->GetSheet(), &sheet);

  // The free counter goes from its start value 5 by two steps of 1 to 7, while the one in the
  // group still shows 5.
  sheet.AdvanceCounters(2);
  std::string shown;
  static_cast<CDrawCounter*>(sheet.GetObjectAt(0))->GetDisplayText(shown);
  EXPECT_EQ(shown, "7");
  static_cast<CDrawCounter*>(members[0])->GetDisplayText(shown);
  EXPECT_EQ(shown, "5");
}

TEST(XmlSheet, ReferencesReadWithoutAlbumsAreWrittenBackUnchanged) {
  XmlScratch scratch;
  const std::string text =
      "<page><background color=\"65280\" path=\"\\bg\\sky.jpg\" relpath=\"true\" tile=\"false\"/>"
      "<dpbackground color=\"1\" path=\"\\dp\\paper.jpg\" relpath=\"true\" tile=\"true\" format=\"A4\"/>"
      "<qfframe path=\"\\frames\\gold.wmf\" relpath=\"false\"/><objects/></page>";
  CXmlSheet sheet;
  sheet.ReadXml(XmlScratch::Parse(text));
  // The design paper wins over the plain background; the colour comes from "background".
  EXPECT_EQ(sheet.GetBackgroundColor(), 65280u);
  EXPECT_FALSE(sheet.IsEmpty());
  // The written "dpbackground" carries the colour 65280 taken from "background" instead of its own
  // 1. The path of the plain background is not written at all, while the frame reference comes out
  // as it was read.
  const std::string written = scratch.Text(sheet.WriteXml(scratch.doc));
  EXPECT_NE(written.find("<dpbackground color=\"65280\" path=\"\\dp\\paper.jpg\" relpath=\"true\" tile=\"true\" "
                         "format=\"A4\"/>"),
            std::string::npos)
      << written;
  EXPECT_EQ(written.find("sky.jpg"), std::string::npos);
  EXPECT_NE(written.find("<qfframe path=\"\\frames\\gold.wmf\" relpath=\"false\"/>"), std::string::npos);
}

// The writer keeps a design-paper side's colour in "dpbackground" only: it reads back.
TEST(XmlSheet, DesignPaperColourReadsBackAsWritten) {
  XmlScratch scratch;
  // The values cover the largest signed number and a negative one. For -1 the side holds
  // 0xFFFFFFFF and must still write "-1", so the colour is written as a signed number.
  for (const char* color : {"2147483647", "-1", "255"}) {
    // The element is left open here, so the same text can be searched for in the output whatever
    // attributes follow the path.
    const std::string element = std::string("<dpbackground color=\"") + color + "\" path=\"\\dp\\paper.jpg\"";
    CXmlSheet sheet;
    sheet.ReadXml(XmlScratch::Parse("<page>" + element + "/><objects/></page>"));
    EXPECT_EQ(sheet.GetBackgroundColor(), COLORREF(uint32_t(std::stoi(color)))) << color;
    const std::string written = scratch.Text(sheet.WriteXml(scratch.doc));
    EXPECT_NE(written.find(element), std::string::npos) << written;
  }
}

TEST(XmlSheet, CloneGivesFreshIdsKeepsNullEntriesAndOwnsItsObjects) {
  TestCategory category(1, false);
  CXmlProject project(&category);
  CXmlSheet* sheet = project.GetPage(0)->GetSheet(0);
  // With true the project replaces the id 1 set by Rect with its next free one. The two objects
  // get 0 and 1, and the null entry pushed between them uses up none.
  sheet->AddObject(Rect(1), true);
  sheet->GetObjectList().push_back(nullptr);
  auto gradient = Rect(2);
  gradient->SetFillEffect(CFillEffectData(1, 0, 0xFFFFFF));
  sheet->AddObject(std::move(gradient), true);
  sheet->SetBackgroundColor(0x123456);
  kv::test::StepCounter progress;
  std::unique_ptr<CXmlSheet> copy = sheet->Clone(project.GetPage(0), &progress.info);
  ASSERT_NE(copy, nullptr);
  // Five steps for a list of three entries, the null one among them.
  EXPECT_EQ(progress.steps, 2 + 3);
  // A cloned side starts unmodified in spite of its new ids and colour, whereas a cloned project
  // starts modified.
  EXPECT_FALSE(copy->IsModified());
  EXPECT_EQ(copy->GetBackgroundColor(), 0x123456u);
  EXPECT_EQ(Ids(*copy), (std::vector<int>{2, -2, 3}));
  EXPECT_EQ(Ids(*sheet), (std::vector<int>{0, -2, 1}));
  EXPECT_EQ(copy->GetObjectAt(0)->GetSheet(), copy.get());
  // The copy's gradient is counted by the copy; the original keeps its own count.
  EXPECT_EQ(copy->FindFillEffect(CFillEffectData(1, 0, 0xFFFFFF))->GetUseCount(), 1);
  EXPECT_EQ(sheet->FindFillEffect(CFillEffectData(1, 0, 0xFFFFFF))->GetUseCount(), 1);
  // Without a page to belong to, no clone is made.
  EXPECT_EQ(sheet->Clone(nullptr, nullptr), nullptr);

  CXmlSheet target;
  // CopyFrom leaves out the null entry that Clone keeps.
  target.CopyFrom(sheet);
  EXPECT_EQ(Ids(target), (std::vector<int>{0, 1}));  // without a project, no new ids
  EXPECT_EQ(target.GetObjectAt(1)->GetSheet(), &target);
}

TEST(XmlSheet, CopiesOutliveTheSideTheyCameFrom) {
  // The page has no project, which is enough for Clone: it needs a page to belong to, while new
  // ids are a matter of the project.
  CXmlPage page;
  auto original = std::make_unique<CXmlSheet>();
  original->AddObject(Rect(1), false);
  std::unique_ptr<CXmlSheet> copy = original->Clone(&page, nullptr);
  CXmlSheet target;
  target.CopyFrom(original.get());
  original.reset();
  // A change is reported to the side an object is attached to. If a copied object still pointed to
  // the original side, this call would reach an object that has just been destroyed.
  copy->GetObjectAt(0)->SetFillColor(0x010203);
  target.GetObjectAt(0)->SetFillColor(0x010203);
  EXPECT_TRUE(copy->IsModified());
  EXPECT_TRUE(target.IsModified());
}

TEST(XmlSheet, PreparingCountsStepsAndCombinesResults) {
  CXmlSheet sheet;
  auto picture = std::make_unique<CSamplePicture>(CRect(0, 0, 10, 10));
  CSamplePicture* pictureObj = picture.get();
  sheet.AddObject(std::move(picture), false);
  sheet.AddObject(Rect(1), false);
  // A null entry must neither stop the preparing and swapping out nor turn their results to false.
  sheet.GetObjectList().push_back(nullptr);
  // Three entries, the null one included, plus one give 4. Preparing advances the progress by the
  // same number.
  EXPECT_EQ(sheet.GetItemCount(), 4);
  kv::test::StepCounter progress;
  EXPECT_TRUE(sheet.PrepareContent(&progress.info));
  EXPECT_EQ(progress.steps, 4);
  EXPECT_GT(sheet.GetDataSize(), 0u);
  // Swapping out gives back what preparing loaded, so the data size falls to 0 while the picture
  // itself stays on the side.
  EXPECT_TRUE(sheet.SwapOutData());
  EXPECT_EQ(pictureObj->swapOuts, 1);
  EXPECT_EQ(sheet.GetDataSize(), 0u);
}
