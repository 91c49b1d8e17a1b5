// The object commands one at a time on a side of mixed objects: what Do and Undo change,
// what they leave alone, their history texts, and what the history owns.
#include <gtest/gtest.h>

#include <memory>

#include "SideFixture.h"
#include "pageobjects/DateCounter.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawGroup.h"
#include "platform/GlobalMemory.h"
#include "pageobjects/DrawRoundText.h"
#include "undo/AppearanceCommands.h"
#include "undo/CounterCommands.h"
#include "undo/PlacementCommands.h"
#include "undo/SheetCommands.h"
#include "undo/ShadowCommands.h"
#include "undo/StructureCommands.h"
#include "undo/TextCommands.h"

using namespace UndoRedo;

namespace {

class ObjectCommandsTest : public ::testing::Test {
 protected:
  // The tests pick objects by fixed index, such as 0 for a rectangle, 2 for a line and 5 for a
  // text, and expect positions counted from nine. A change to the mixed side stops every test here
  // instead of giving misleading failures further down.
  void SetUp() override { ASSERT_EQ(side_.Sheet().GetObjectList().size(), 9u); }
  // The tail of the undo list is the command done last. An undone command moves to the redo list,
  // so ask for it after an Execute that succeeded and before the matching Undo.
  const CCommand* Last() const { return undo_.GetUndoList().GetTail(); }
  // Raw pointers, so comparing two orders compares identity: an undo that put back an equal copy
  // of an object would fail. The pointers own nothing and dangle once the history or the side
  // deletes an object.
  std::vector<CDrawObj*> Order() {
    std::vector<CDrawObj*> order;
    for (const auto& object : side_.Sheet().GetObjectList()) order.push_back(object.get());
    return order;
  }

  CManager undo_;
  kv::test::MixedSide side_;
};

// A counter whose deletion the test can see.
class WatchedCounter : public CIntCounter {
 public:
  explicit WatchedCounter(bool& deleted) : deleted_(deleted) {}
  ~WatchedCounter() override { deleted_ = true; }

 private:
  // The flag must outlive the counter. In the tests it is a local while history and side are
  // fixture members that live longer, so a test has to call ClearAll, and with it delete the
  // counter, before it returns.
  bool& deleted_;
};

}  // namespace

// ---- placement and structure

TEST_F(ObjectCommandsTest, StackingOrderMovesByNeighbourSwapsWithoutMarkingTheSide) {
  std::vector<CDrawObj*> before = Order();
  CDrawObj* moving = before[5];
  ASSERT_TRUE(undo_.Execute(std::make_unique<CZOrderCommand>(&side_.Sheet(), moving, 2)));
  std::vector<CDrawObj*> expected = before;
  // Erasing first is what gives the target index its meaning: it counts in the list without the
  // moving object. Here 0 1 2 3 4 5 6 7 8 becomes 0 1 5 2 3 4 6 7 8.
  expected.erase(expected.begin() + 5);
  expected.insert(expected.begin() + 2, moving);
  EXPECT_EQ(Order(), expected);
  // Restacking leaves the modified flag alone, in Do and, as checked again below, in Undo.
  EXPECT_FALSE(side_.Sheet().IsModified());
  EXPECT_EQ(Last()->GetLabel(), "Ebene geändert (Text)");
  // The list of objects in the info text is empty for this command; the kind of object appears in
  // the label alone.
  EXPECT_EQ(Last()->GetInfoText(), "Angewendet auf die Objekte: \n\nAlte Ebene: 5\nNeue Ebene: 2");
  undo_.Undo(1);
  EXPECT_EQ(Order(), before);
  EXPECT_FALSE(side_.Sheet().IsModified());
  // A line keeps the history's spelling of its kind.
  EXPECT_EQ(CZOrderCommand(&side_.Sheet(), before[2], 0).GetLabel(), "Ebene geändert (Line)");
  // A target below zero is refused: Execute returns false.
  EXPECT_FALSE(undo_.Execute(std::make_unique<CZOrderCommand>(&side_.Sheet(), moving, -1)));
}

TEST_F(ObjectCommandsTest, RemovalUndoesToItsPlaceAndAForgottenRemovalDeletesTheObject) {
  const std::vector<CDrawObj*> before = Order();
  const std::string xml = side_.Xml();
  // One index in the middle and the last one, so that the undo has to insert between neighbours as
  // well as append at the end.
  for (int index : {3, 8}) {
    ASSERT_TRUE(undo_.Execute(std::make_unique<CDrawObjRemoveCommand>(&side_.Sheet(), before[size_t(index)])));
    EXPECT_EQ(side_.Sheet().GetObjectIndex(before[size_t(index)]), -1);
    undo_.Undo(1);
    EXPECT_EQ(Order(), before);
    // The same pointers in the same order are not enough; the written side must also be the same,
    // character for character.
    EXPECT_EQ(side_.Xml(), xml);
  }
  // A label needs no Do. Destroying this unexecuted command leaves the rectangle on the side, as
  // the count at the end of the test confirms.
  EXPECT_EQ(CDrawObjRemoveCommand(&side_.Sheet(), before[0]).GetLabel(), "Objekt gelöscht (Rechteck)");

  // Undone when the history goes: the object stays; done: the history deletes it.
  undo_.ClearAll();
  EXPECT_EQ(side_.Sheet().GetObjectIndex(before[3]), 3);
  bool deleted = false;
  auto* counter = side_.First<CDrawCounter>();
  // The drawing object cannot report its own deletion, so it is given a counter that can. The
  // object owns the watched counter, so the flag turns true when the object itself is deleted.
  ASSERT_TRUE(undo_.Execute(std::make_unique<CCounterCommand>(counter, std::make_unique<WatchedCounter>(deleted))));
  ASSERT_TRUE(undo_.Execute(std::make_unique<CDrawObjRemoveCommand>(&side_.Sheet(), counter)));
  // The removal is done at this point, so its command holds the object. Clearing the history
  // destroys the command, the object and the watched counter in turn.
  undo_.ClearAll();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(side_.Sheet().GetObjectList().size(), 8u);
}

TEST_F(ObjectCommandsTest, GroupingTakesThePlaceAboveItsMembersAndUngroupingKeepsTheirOrder) {
  // Five objects; the members are those at 1 and 3.
  for (int i = 8; i >= 5; --i) ASSERT_TRUE(side_.Sheet().RemoveObject(side_.At(i)));
  const std::vector<CDrawObj*> before = Order();
  ASSERT_EQ(before.size(), 5u);
  auto group = std::make_unique<CDrawGroup>(CRect(100, 100, 900, 600));
  // Taken before the move empties the unique_ptr. The group passes between command and side
  // without being copied, so this address identifies it through the undo and redo steps below.
  CDrawGroup* placed = group.get();
  ASSERT_TRUE(undo_.Execute(std::make_unique<CGroupCommand>(&side_.Sheet(), std::move(group),
                                                            std::vector<CDrawObj*>{before[1], before[3]})));
  // Taking out 1 and 3 leaves 0, 2 and 4. The group comes after them at index 3, so it also lies
  // above 4, which had been above both members.
  EXPECT_EQ(Order(), (std::vector<CDrawObj*>{before[0], before[2], before[4], placed}));
  ASSERT_EQ(placed->GetObjectCount(), 2u);
  EXPECT_EQ(placed->GetObjectList()[0].get(), before[1]);
  EXPECT_EQ(Last()->GetLabel(), "Objekte gruppieren");
  undo_.Undo(1);
  EXPECT_EQ(Order(), before);
  // The redo brings back the same group object, not a new one, which is why placed can be handed
  // to the ungrouping next.
  undo_.Redo(1);

  // Ungrouping a group that is last puts its members at the end, in their order.
  ASSERT_TRUE(undo_.Execute(std::make_unique<CUngroupCommand>(&side_.Sheet(), placed)));
  EXPECT_EQ(Order(), (std::vector<CDrawObj*>{before[0], before[2], before[4], before[1], before[3]}));
  EXPECT_EQ(Last()->GetLabel(), "Objekt-Gruppierung aufgehoben");
  undo_.Undo(1);
  // The ungrouping kept the emptied group while it was done. Its undo returns that very object to
  // the side and both members to it.
  EXPECT_EQ(Order(), (std::vector<CDrawObj*>{before[0], before[2], before[4], placed}));
  EXPECT_EQ(placed->GetObjectCount(), 2u);
  // Forgetting the undone ungrouping keeps the group; forgetting the undone grouping
  // deletes it (and leaves its members on the side).
  undo_.Undo(1);
  EXPECT_EQ(Order(), before);
  // Both commands are undone and therefore on the redo list, which ClearAll empties too.
  undo_.ClearAll();
  EXPECT_EQ(Order(), before);
}

TEST_F(ObjectCommandsTest, UngroupingPutsMembersOfUnknownKindsOntoTheSideInTheirPlace) {
  // A group of three members whose middle one has a type without a drawing class. It must survive
  // reading, ungrouping and writing, although no object stands for it.
  const std::string page =
      R"(<page><objects><object type="group" id="5"><position left="0" top="0" right="300" bottom="300"/>)"
      R"(<properties><objects><object type="rectangle" id="6"><position left="0" top="0" right="100" bottom="100"/></object>)"
      R"(<object type="hologram" id="7"><beam/></object>)"
      R"(<object type="ellipse" id="8"><position left="200" top="200" right="300" bottom="300"/></object>)"
      R"(</objects></properties></object></objects></page>)";
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(page);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, block.Size());
  CXmlSheet& side = side_.Sheet();
  while (!side.GetObjectList().empty()) side.RemoveObject(side.GetObjectAt(0));
  side.ReadXml(GetRootElement(doc));
  ASSERT_EQ(side.GetObjectList().size(), 1u);
  auto* group = dynamic_cast<CDrawGroup*>(side.GetObjectAt(0));
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CUngroupCommand>(&side, group)));
  // Only the rectangle and the ellipse count as objects. The hologram is carried along as XML and
  // shows up in the written text alone.
  ASSERT_EQ(side.GetObjectList().size(), 2u);
  // The unknown member is written between its neighbours, on the side itself.
  std::string xml = side_.Xml();
  const size_t rect = xml.find("type=\"rectangle\"");
  const size_t hologram = xml.find("type=\"hologram\"");
  const size_t ellipse = xml.find("type=\"ellipse\"");
  // A missing word yields npos, the largest size_t, which would pass as lying after the rectangle.
  // Its presence has to be settled before the positions are compared.
  ASSERT_NE(hologram, std::string::npos);
  EXPECT_LT(rect, hologram);
  EXPECT_LT(hologram, ellipse);
  EXPECT_EQ(xml.find("type=\"group\""), std::string::npos);
  // Undone, it is a member again, once.
  undo_.Undo(1);
  xml = side_.Xml();
  EXPECT_NE(xml.find("type=\"group\""), std::string::npos);
  // First and last occurrence at the same position mean there is no second copy, such as one left
  // behind on the side when the member went back into the group.
  EXPECT_EQ(xml.find("type=\"hologram\""), xml.rfind("type=\"hologram\""));
  EXPECT_LT(xml.find("type=\"group\""), xml.find("type=\"hologram\""));
}

TEST_F(ObjectCommandsTest, AnUndoneCornerDragOfARoundedRectangleHasItsOldCorners) {
  auto* shape = side_.First<CDrawRect>();
  // The loop runs to the end, so the last rounded rectangle wins. The first rectangle is just a
  // starting value, and the assertion below ends the test if none is rounded.
  for (const auto& object : side_.Sheet().GetObjectList())
    if (auto* rect = dynamic_cast<CDrawRect*>(object.get()); rect && rect->IsRoundRect()) shape = rect;
  ASSERT_TRUE(shape->IsRoundRect());
  ASSERT_TRUE(shape->SetRoundness(CPoint(60, 40)));
  const CRect frame = shape->GetRect();
  // The select tool's step: the new frame, then the corners the drag showed.
  ASSERT_TRUE(undo_.BeginGroup());
  undo_.Execute(std::make_unique<CPositionCommand>(shape, frame.left, frame.top, frame.left + 100, frame.top + 50));
  // This command is given both the old and the new corners. By the time it runs the frame has
  // already shrunk to 100 by 50, so the old value comes from the caller and not from the shape.
  undo_.Execute(std::make_unique<CRoundnessCommand>(shape, CPoint(60, 40), CPoint(30, 10)));
  undo_.EndGroup();
  EXPECT_EQ(shape->GetRoundness(), CPoint(30, 10));
  // The group counts as one step, so a single undo takes back frame and corners together.
  undo_.Undo(1);
  EXPECT_EQ(shape->GetRect(), frame);
  EXPECT_EQ(shape->GetRoundness(), CPoint(60, 40));
  undo_.Redo(1);
  EXPECT_EQ(shape->GetRoundness(), CPoint(30, 10));
}

TEST_F(ObjectCommandsTest, SwitchesAndAlwaysOnTop) {
  CDrawObj* rect = side_.At(0);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CMirrorHCommand>(rect, true)));
  ASSERT_TRUE(undo_.Execute(std::make_unique<CFixedPositionCommand>(rect, true)));
  EXPECT_TRUE(rect->IsMirroredH());
  EXPECT_TRUE(rect->IsPositionFixed());
  // The fixed position command has no label, and the history shows an empty text for it.
  EXPECT_EQ(Last()->GetLabel(), "");
  // Swapped: a placeholder flag set by other means after the undo is what a redo sets.
  ASSERT_TRUE(undo_.Execute(std::make_unique<CPlaceholderCommand>(rect, true)));
  undo_.Undo(1);
  EXPECT_FALSE(rect->IsPlaceholder());
  undo_.Redo(1);
  EXPECT_TRUE(rect->IsPlaceholder());
  // Three single commands are on the list, as nothing was grouped: placeholder, fixed position and
  // mirroring, undone in that order.
  undo_.Undo(3);
  EXPECT_FALSE(rect->IsMirroredH());
  EXPECT_FALSE(rect->IsPositionFixed());

  const std::vector<CDrawObj*> before = Order();
  ASSERT_TRUE(undo_.Execute(std::make_unique<CAlwaysOnTopCommand>(&side_.Sheet(), rect, true)));
  // From index 0 to 8, the last of nine places: the end of the list is the top of the stack. The
  // undo must restore both the place and the flag.
  EXPECT_EQ(side_.Sheet().GetObjectIndex(rect), 8);
  EXPECT_TRUE(rect->IsAlwaysOnTop());
  undo_.Undo(1);
  EXPECT_EQ(Order(), before);
  EXPECT_FALSE(rect->IsAlwaysOnTop());
  // Without a sheet there is no order to change, and the command is refused.
  EXPECT_FALSE(undo_.Execute(std::make_unique<CAlwaysOnTopCommand>(nullptr, rect, true)));
}

TEST_F(ObjectCommandsTest, CurrentPageAndSideCommands) {
  CXmlProject& project = side_.Project();
  // The current page asked again: recorded, and its undo changes nothing.
  ASSERT_TRUE(undo_.Execute(std::make_unique<CCrtPageCommand>(&project, 0)));
  EXPECT_EQ(undo_.GetUndoList().GetCount(), 1);
  EXPECT_EQ(Last()->GetLabel(), "Seite geändert");
  undo_.Undo(1);
  EXPECT_EQ(project.GetCurrentPageIndex(), 0);
  EXPECT_EQ(undo_.GetRedoList().GetCount(), 1);

  ASSERT_TRUE(undo_.Execute(std::make_unique<CCrtPageCommand>(&project, 1)));
  EXPECT_EQ(project.GetCurrentPageIndex(), 1);
  EXPECT_EQ(Last()->GetInfoText(), "Angewendet auf die Objekte: Seite\n\nAlte Seite: 0\nNeue Seite: 1");
  CXmlPage* page = project.GetPage(1);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CCrtSheetCommand>(page, 1)));
  EXPECT_EQ(page->GetCurrentSheetIndex(), 1);
  // The newest goes first: page 1 returns to its side 0, then the project returns to page 0.
  undo_.Undo(2);
  EXPECT_EQ(page->GetCurrentSheetIndex(), 0);
  EXPECT_EQ(project.GetCurrentPageIndex(), 0);
  EXPECT_FALSE(undo_.Execute(std::make_unique<CCrtSheetCommand>(nullptr, 1)));
}

// ---- texts and counters

TEST_F(ObjectCommandsTest, AlignmentUndoKeepsTheOtherDirectionAndUserFieldsHaveNoText) {
  auto* text = side_.First<CDrawText>();
  text->SetHAlign(0);
  text->SetVAlign(4);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CTextAlignCommand>(text, 2, 0)));
  EXPECT_EQ(text->GetHAlign(), 2);
  // Changed behind the history's back. The undo must put the horizontal value back from 2 to 0 and
  // leave this 8 alone; restoring the vertical value as well would bring back the 4.
  text->SetVAlign(8);
  undo_.Undo(1);
  EXPECT_EQ(text->GetHAlign(), 0);
  EXPECT_EQ(text->GetVAlign(), 8);
  EXPECT_EQ(CTextAlignCommand(side_.First<CDrawSheetCounter>(), 1, 0).GetLabel(),
            "Ausrichtung geändert (Seitenzahlen)");

  CDrawRoundText round(CRect(0, 0, 100, 100), "rund");
  const bool orientation = round.GetOrientation();
  // Do and Undo are called directly, without the manager, because the round text is a local: a
  // recorded command would keep pointing to it after the test has returned.
  CRoundTextOrientationCommand turn(&round, !orientation);
  ASSERT_TRUE(turn.Do());
  EXPECT_EQ(round.GetOrientation(), !orientation);
  ASSERT_TRUE(turn.Undo());
  EXPECT_EQ(round.GetOrientation(), orientation);
  EXPECT_EQ(turn.GetLabel(), "Ausrichtung geändert (runder Text)");
  // An ordinary text has no orientation to turn, so Do reports failure.
  EXPECT_FALSE(CRoundTextOrientationCommand(text, true).Do());

  auto* field = side_.First<CDrawUserData>();
  EXPECT_FALSE(undo_.Execute(std::make_unique<CTextCommand>(field, "neu")));
  EXPECT_FALSE(undo_.Execute(std::make_unique<CTextAlignCommand>(side_.At(0), 1, 0)));
  EXPECT_FALSE(undo_.Execute(std::make_unique<CCounterTextCommand>(text, "neu", 0)));
  // The three refused commands left no entry. The alignment command from above was undone and is
  // on the redo list, hence zero.
  EXPECT_EQ(undo_.GetUndoList().GetCount(), 0);

  std::string before;
  text->GetPlainText(before);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CTextCommand>(text, "Neu")));
  EXPECT_EQ(Last()->GetLabel(), "Text geändert (Text)");
  EXPECT_EQ(Last()->GetInfoText(), "Alter Text: " + before + "\nNeuer Text: Neu");
}

TEST_F(ObjectCommandsTest, CounterStartValueAndSequenceExchange) {
  auto* counter = side_.First<CDrawCounter>();
  auto* sequence = dynamic_cast<CIntCounter*>(counter->GetCounter());
  ASSERT_NE(sequence, nullptr);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CCounterStartValueCommand>(sequence, int32_t(5))));
  EXPECT_EQ(sequence->GetStartValue(), 5);
  // Setting the start value also sets the running value, and the undo takes both back to 1.
  EXPECT_EQ(sequence->GetValue(), 5);
  EXPECT_EQ(Last()->GetLabel(), "change start value (Zähler ganze Zahl)");
  undo_.Undo(1);
  EXPECT_EQ(sequence->GetStartValue(), 1);
  EXPECT_EQ(sequence->GetValue(), 1);
  CDateCounter dates;
  // A date counter does not accept an integer start value.
  EXPECT_FALSE(undo_.Execute(std::make_unique<CCounterStartValueCommand>(&dates, int32_t(5))));

  // A second sequence, undone: the first is back; forgetting the history deletes the
  // second and leaves the first alone.
  bool secondDeleted = false;
  auto command = std::make_unique<CCounterCommand>(counter, std::make_unique<WatchedCounter>(secondDeleted));
  EXPECT_EQ(command->GetLabel(), "Objekt hinzugefügt (Zähler)");
  ASSERT_TRUE(undo_.Execute(std::move(command)));
  // The label depends on the state: before Do the same command reads as an added object, after it
  // as a changed type.
  EXPECT_EQ(Last()->GetLabel(), "Type geändert (Zähler)");
  EXPECT_NE(counter->GetCounter(), sequence);
  undo_.Undo(1);
  // The exchange keeps the replaced counter alive inside the command, so the old pointer is valid
  // again on the object and not just equal in value.
  EXPECT_EQ(counter->GetCounter(), sequence);
  EXPECT_FALSE(secondDeleted);
  undo_.ClearAll();
  EXPECT_TRUE(secondDeleted);
  EXPECT_EQ(counter->GetCounter(), sequence);

  auto* pageNumber = side_.First<CDrawSheetCounter>();
  ASSERT_TRUE(undo_.Execute(std::make_unique<CSheetCounterFormatCommand>(pageNumber, 2)));
  EXPECT_EQ(pageNumber->GetFormatType(), 2);
  // The brackets stay empty here, although the alignment command names the same kind of object as
  // "Seitenzahlen".
  EXPECT_EQ(Last()->GetLabel(), "Format geändert ()");
}

// ---- colours, fills, shadow and blending

TEST_F(ObjectCommandsTest, FillColourReReadsOnUndoAndLineColourDoesNot) {
  CDrawObj* rect = side_.At(0);
  rect->SetFillColor(0x00FF00);
  rect->SetLineColor(0x00FF00);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CFillColorCommand>(rect, 0x0000FF)));
  ASSERT_TRUE(undo_.Execute(std::make_unique<CLineColorCommand>(rect, 0x0000FF)));
  // Both colours are changed outside the history after Do. The fill undo reads the colour it
  // finds, 0xFF0000, before restoring 0x00FF00, so its redo sets 0xFF0000. The line command keeps
  // its constructor value, so its redo sets 0x0000FF.
  rect->SetFillColor(0xFF0000);
  rect->SetLineColor(0xFF0000);
  undo_.Undo(2);
  EXPECT_EQ(rect->GetFillColor(), 0x00FF00u);
  EXPECT_EQ(rect->GetLineColor(), 0x00FF00u);
  undo_.Redo(2);
  EXPECT_EQ(rect->GetFillColor(), 0xFF0000u);
  EXPECT_EQ(rect->GetLineColor(), 0x0000FFu);

  EXPECT_EQ(CFillColorCommand(side_.At(2), 1).GetLabel(), "");  // a line
  EXPECT_EQ(CFillColorCommand(side_.First<CDrawText>(), 1).GetLabel(), "Farbe geändert (Text)");
  // The same switch to no fill is worded differently for a polygon and a rectangle.
  EXPECT_EQ(CFillCommand(side_.First<CDrawPoly>(), false).GetLabel(), "Keine Füllung (Polygon)");
  EXPECT_EQ(CFillCommand(rect, false).GetLabel(), "Nicht füllen (Rechteck)");
  EXPECT_EQ(CFillColorCommand(rect, 1).GetInfoText(), "Angewendet auf die Objekte: \n\n");
  CDrawObj picture(CRect(0, 0, 10, 10));
  picture.SetFillColor(0x123456);
  // A plain CDrawObj takes no fill colour from this command. Being refused, the command is not
  // recorded, so the history holds no pointer to the local object.
  EXPECT_FALSE(undo_.Execute(std::make_unique<CFillColorCommand>(&picture, 0)));
  EXPECT_EQ(picture.GetFillColor(), 0x123456u);
  // A text takes the colour as its text colour.
  auto* text = side_.First<CDrawText>();
  ASSERT_TRUE(undo_.Execute(std::make_unique<CFillColorCommand>(text, 0x0000FF)));
  EXPECT_EQ(text->GetTextColor(), 0x0000FFu);
}

TEST_F(ObjectCommandsTest, FillEffectAddsASharedRecordAndItsUndoRemovesIt) {
  CDrawObj* poly = side_.First<CDrawPoly>();
  const CFillEffectData effect(2, 0x0000FF, 0x00FF00);
  // The record must not exist beforehand. With another user the count below would exceed 1, and
  // the undo would have to leave the record in place.
  ASSERT_EQ(side_.Sheet().FindFillEffect(effect), nullptr);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CFillEffectCommand>(&side_.Sheet(), poly, effect)));
  ASSERT_NE(side_.Sheet().FindFillEffect(effect), nullptr);
  EXPECT_EQ(side_.Sheet().FindFillEffect(effect)->GetUseCount(), 1);
  EXPECT_EQ(Last()->GetLabel(), "Füll-Effekt (Polygon)");
  undo_.Undo(1);
  EXPECT_EQ(side_.Sheet().FindFillEffect(effect), nullptr);
  EXPECT_EQ(poly->GetFillEffect().type, 0);
}

TEST_F(ObjectCommandsTest, ShadowDialogGroupUndoesToTheOldValues) {
  CDrawObj* rect = side_.At(0);
  rect->SetShadowSize(10);
  rect->SetShadowColor(0x111111);
  rect->SetShadowAngle(45);
  // Cleared so that the check after the group shows that the commands set it, not the setters
  // above.
  rect->SetShadowDirty(false);
  const std::string before = side_.Xml();
  // As the view records a confirmed shadow dialog: all seven, changed or not.
  undo_.BeginGroup();
  undo_.Execute(std::make_unique<CObjShadowCustomCommand>(rect, rect->IsShadowCustom()));
  undo_.Execute(std::make_unique<CObjShadowShowCommand>(rect, true));
  undo_.Execute(std::make_unique<CObjShadowAngleCommand>(rect, rect->GetShadowAngle()));
  undo_.Execute(std::make_unique<CObjShadowDistanceCommand>(rect, rect->GetShadowDistance()));
  undo_.Execute(std::make_unique<CObjShadowColorCommand>(rect, 0x222222));
  undo_.Execute(std::make_unique<CObjShadowOpacityCommand>(rect, rect->GetShadowOpacity()));
  undo_.Execute(std::make_unique<CObjShadowSizeCommand>(rect, 20));
  ASSERT_TRUE(undo_.EndGroup());
  EXPECT_EQ(Last()->GetLabel(), "Mehrfach-Operation");
  EXPECT_EQ(rect->GetShadowColor(), 0x222222u);
  EXPECT_TRUE(rect->IsShadowDirty());
  undo_.Undo(1);
  // The dirty flag was false when the text was taken and is set again by the undo, so equal texts
  // also show that the flag is not written.
  EXPECT_EQ(side_.Xml(), before);
  EXPECT_EQ(rect->GetShadowSize(), 10);
  // First the redo, then the undo, each starting from a cleared flag: both directions must mark
  // the shadow. The loop ends undone, so the size is 10 again.
  for (int step = 0; step < 2; ++step) {
    rect->SetShadowDirty(false);
    step == 0 ? undo_.Redo(1) : undo_.Undo(1);
    EXPECT_TRUE(rect->IsShadowDirty());
  }
  EXPECT_EQ(rect->GetShadowSize(), 10);

  // Single shadow commands show no label.
  ASSERT_TRUE(undo_.Execute(std::make_unique<CObjShadowAngleCommand>(rect, 90)));
  EXPECT_EQ(Last()->GetLabel(), "");
}

TEST_F(ObjectCommandsTest, BlendingMarksItsMasksAsTheRulesSay) {
  CDrawObj* rect = side_.At(0);
  ASSERT_FALSE(rect->IsBlendingEnabled());
  rect->SetBlendingDirty(false);
  ASSERT_TRUE(undo_.Execute(std::make_unique<CObjBlendingEnableCommand>(rect, true)));
  EXPECT_TRUE(rect->IsBlendingEnabled());
  EXPECT_TRUE(rect->IsBlendingDirty());
  // Cleared again because the undo must leave the flag as it is: switching blending on marks the
  // masks, switching it back off does not.
  rect->SetBlendingDirty(false);
  undo_.Undo(1);
  EXPECT_FALSE(rect->IsBlendingEnabled());
  EXPECT_FALSE(rect->IsBlendingDirty());

  // An unchanged mode changes nothing on Do but marks the masks on Undo.
  ASSERT_TRUE(undo_.Execute(std::make_unique<CObjBlendingModeCommand>(rect, rect->GetBlendingMode())));
  EXPECT_FALSE(rect->IsBlendingDirty());
  // Unlike Do, the undo does not compare the modes first, so it marks the masks even though the
  // mode stays the same.
  undo_.Undo(1);
  EXPECT_TRUE(rect->IsBlendingDirty());
}
