// Groups: the frame made from the members, geometry passed down to them (moves, drags,
// proportional sizing, groups without width), the text commands over text members, the
// element and archive forms with members of every kind a side reads, and copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PageObjectTestSupport.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/ObjectFactory.h"

// Stands in for a puzzle kind of another library: a plain object written as "crosswords".
class CGroupTestCrosswords : public CDrawObj {
  // The macro gives the class a runtime class that can create objects, which is what reading by
  // kind needs when it meets a "crosswords" element.
  DECLARE_SERIAL(CGroupTestCrosswords)

 public:
  // The base class writes the common parts; only the type is replaced. If it returns no element,
  // that result is passed on untouched.
  XmlElement WriteXml(const XmlDocument& doc) override {
    XmlElement element = CDrawObj::WriteXml(doc);
    if (element) SetAttribute(element, "type", "crosswords");
    return element;
  }
};

IMPLEMENT_SERIAL(CGroupTestCrosswords, CDrawObj, 0)

namespace {

std::unique_ptr<CDrawRect> GroupShape(const CRect& frame, int kind = CDrawRect::Rectangle) {
  auto shape = std::make_unique<CDrawRect>(frame);
  shape->SetKind(kind);
  return shape;
}

// Together the two frames span (100, 100, 500, 400), a box 400 wide and 300 high, on which the
// expected numbers of several tests rest.
CDrawGroup::Members TwoRects() {
  CDrawGroup::Members members;
  members.push_back(GroupShape(CRect(100, 100, 200, 150)));
  members.push_back(GroupShape(CRect(300, 200, 500, 400)));
  return members;
}

std::unique_ptr<CDrawText> BoldText(bool bold) {
  auto text = std::make_unique<CDrawText>(CRect(0, 0, 300, 100), "Text");
  text->SetBold(bold);
  return text;
}

}  // namespace

// Without members there is no box to build, so even the turned frame of a given rectangle is
// empty. ContainsOnlyText is true here because no member contradicts it.
TEST(DrawGroup, EmptyGroupHasNoFrameAndTheSmallestLimits) {
  CDrawGroup group(CDrawGroup::Members{});
  EXPECT_EQ(group.GetRect(), CRect(0, 0, 0, 0));
  EXPECT_EQ(group.GetRotatedRectOf(CRect(10, 10, 50, 50)), CRect(0, 0, 0, 0));
  EXPECT_EQ(group.GetMinWidth(), 20);
  EXPECT_EQ(group.GetMinHeight(), 20);
  EXPECT_EQ(group.GetBorderWidth(), 0);
  EXPECT_FALSE(group.CanRotate());
  EXPECT_TRUE(group.ContainsOnlyText());
  EXPECT_TRUE(group.PrepareContent());
}

TEST(DrawGroup, FrameIsTheBoxOfTheMembersAndMovesCarryThem) {
  auto members = TwoRects();
  members[0]->SetAngle(300);
  // The turned box is taken now because the members move into the group below, which leaves this
  // vector empty.
  const CRect turned = members[0]->GetRotatedRect();
  CDrawGroup group(std::move(members));
  // The turned first member may reach beyond its plain frame on the left and at the top, so the
  // box has to use its turned outline. The right and bottom edges come from the second member.
  EXPECT_EQ(group.GetRect(), CRect(std::min(turned.left, 300), std::min(turned.top, 200), 500, 400));
  EXPECT_EQ(group.GetTrackRect(), group.GetRect());

  // A drag of the same size moves every member by the centre delta, sizes and angles kept.
  CRect moved = group.GetRect();
  moved.OffsetRect(40, -30);
  // TrackResize changes only the preview frames; CommitTrackRect then turns them into the real
  // ones.
  group.TrackResize(moved);
  group.CommitTrackRect();
  EXPECT_EQ(group.GetRect(), moved);
  const auto& list = group.GetObjectList();
  // The second member moves from 300 to 340 and from 200 to 170, so it keeps its size of 200 by
  // 200.
  EXPECT_EQ(list[1]->GetRect(), CRect(340, 170, 540, 370));
  EXPECT_EQ(list[0]->GetRect(), CRect(140, 70, 240, 120));
  EXPECT_EQ(list[0]->GetAngle(), 300);
}

TEST(DrawGroup, OffsetAndMoveToBringTheMembers) {
  CDrawGroup group(TwoRects());
  group.Offset(CSize(10, -20));
  EXPECT_EQ(group.GetRect(), CRect(110, 80, 510, 380));
  EXPECT_EQ(group.GetObjectList()[0]->GetRect(), CRect(110, 80, 210, 130));
  EXPECT_EQ(group.GetObjectList()[1]->GetRect(), CRect(310, 180, 510, 380));
  // The target has the group's own size of 400 by 300, so the members are only shifted, by -110
  // and -80, and not scaled.
  group.MoveTo(CRect(0, 0, 400, 300), nullptr);
  EXPECT_EQ(group.GetObjectList()[0]->GetRect(), CRect(0, 0, 100, 50));
  EXPECT_EQ(group.GetObjectList()[1]->GetRect(), CRect(200, 100, 400, 300));
  // A fixed group stays where it is.
  group.SetFixedObjRect(true);
  group.Offset(CSize(5, 5));
  EXPECT_EQ(group.GetObjectList()[0]->GetRect(), CRect(0, 0, 100, 50));
}

TEST(DrawGroup, HalvingTheWidthHalvesTheMembersTurnedBoxes) {
  CDrawGroup::Members members;
  members.push_back(GroupShape(CRect(0, 0, 101, 100)));
  members.push_back(GroupShape(CRect(201, 0, 400, 100)));
  // This member lies inside the span from 0 to 400 even when turned, so it does not widen the
  // frame checked below.
  auto turned = GroupShape(CRect(150, 150, 250, 250));
  turned->SetAngle(450);
  const CRect turnedBox = turned->GetRotatedRect();
  members.push_back(std::move(turned));
  CDrawGroup group(std::move(members));
  const CRect frame = group.GetRect();
  ASSERT_EQ(frame.Width(), 400);
  // Only the width is halved. Top and bottom stay, so the members must keep their heights.
  const CRect half(frame.left, frame.top, frame.left + 200, frame.bottom);
  group.TrackResize(half);

  const auto& list = group.GetObjectList();
  // 101 / 2 rounds up to 51; 201 / 2 to 101; 400 / 2 + 0.5 is held at the new right edge.
  EXPECT_EQ(list[0]->GetTrackRect(), CRect(0, 0, 51, 100));
  EXPECT_EQ(list[1]->GetTrackRect(), CRect(101, 0, 200, 100));
  // The turned member gets a frame and preview angle whose turned box fills its target.
  const CRect box = list[2]->GetTrackBoundingRect();
  // Frame and angle are whole numbers, so the turned box can miss its target by a few units.
  EXPECT_NEAR(box.Width(), turnedBox.Width() / 2.0, 3);
  EXPECT_NEAR(box.Height(), turnedBox.Height(), 3);
  // Squeezing a turned square in one direction slants its sides differently, so the old angle
  // cannot stay right.
  EXPECT_NE(list[2]->GetTrackAngle(), 450);

  group.CommitTrackRect();
  EXPECT_EQ(group.GetRect(), half);
  // The commit must take over the preview angle together with the frame, or the member would jump
  // back when the drag ends.
  EXPECT_EQ(list[2]->GetAngle(), list[2]->GetTrackAngle());
}

TEST(DrawGroup, SetRectMapsMembersProportionally) {
  CDrawGroup group(TwoRects());
  ASSERT_EQ(group.GetRect(), CRect(100, 100, 500, 400));
  kv::test::CountingSheet sheet;
  // The group is attached only now, so the mark checked below can come only from the resizing that
  // follows.
  group.AttachToSheet(&sheet);
  EXPECT_TRUE(group.CanResizeTo(CRect(100, 100, 900, 700)));
  // Both sides double, measured from the unchanged corner (100, 100). The first member's right
  // edge goes from 200 to 100 + 100 * 2 = 300, and the second's left edge from 300 to 100 + 200 *
  // 2 = 500.
  group.SetRect(CRect(100, 100, 900, 700));
  const auto& list = group.GetObjectList();
  EXPECT_EQ(list[0]->GetRect(), CRect(100, 100, 300, 200));
  EXPECT_EQ(list[1]->GetRect(), CRect(500, 300, 900, 700));
  EXPECT_EQ(group.GetTrackRect(), CRect(100, 100, 900, 700));
  EXPECT_TRUE(sheet.modified);
  // The side was declared after the group and is destroyed before it. Detaching first keeps the
  // group from holding a side that is gone.
  group.DetachFromSheet();
}

TEST(DrawGroup, LinesAtOneXKeepTheirOffsetsOnTheAxisWithoutExtent) {
  CDrawGroup::Members members;
  members.push_back(GroupShape(CRect(100, 0, 100, 200), CDrawRect::Line));
  members.push_back(GroupShape(CRect(100, 300, 100, 500), CDrawRect::Line));
  CDrawGroup group(std::move(members));
  // Two vertical lines at one x give a frame of width 0. No scale can be formed on that axis, as
  // it would divide by zero, so the members' offsets from the frame's edge are kept instead.
  ASSERT_EQ(group.GetRect(), CRect(100, 0, 100, 500));
  const auto& list = group.GetObjectList();

  // Taller and moved right: y is proportional, x follows the frame's edge.
  group.SetRect(CRect(150, 0, 150, 1000));
  // The height grows from 500 to 1000, so each y doubles: 200 becomes 400 and 300 becomes 600.
  EXPECT_EQ(list[0]->GetRect(), CRect(150, 0, 150, 400));
  EXPECT_EQ(list[1]->GetRect(), CRect(150, 600, 150, 1000));

  // Widened from no width while dragging: the lines stay at the left edge.
  group.SetTrackRect(CRect(150, 0, 250, 1000), nullptr);
  EXPECT_EQ(list[0]->GetTrackRect().left, 150);
  EXPECT_EQ(list[1]->GetTrackRect().right, 150);
  group.CommitTrackRect();
  // The frame stays as it was dragged, 100 wide, although both lines still stand at 150: the
  // commit does not shrink it back to the box of the members.
  EXPECT_EQ(group.GetRect(), CRect(150, 0, 250, 1000));

  // A horizontal line gives no height either.
  CDrawGroup::Members flat;
  flat.push_back(GroupShape(CRect(0, 50, 100, 50), CDrawRect::Line));
  CDrawGroup row(std::move(flat));
  EXPECT_TRUE(row.CanResizeTo(CRect(0, 80, 200, 80)));
  // Here x doubles from 100 to 200, while y has no extent and only follows the frame from 50 to
  // 80.
  row.TrackResize(CRect(0, 80, 200, 80));
  EXPECT_EQ(row.GetObjectList()[0]->GetTrackRect(), CRect(0, 80, 200, 80));
}

// The smallest size is 20 on both axes, so a width of 19 fails whatever the height. A mirrored
// frame counts by its absolute size: from 40 to 20 is still 20. A line may have no width at all.
TEST(DrawGroup, LargeEnoughCountsEveryMemberButLines) {
  const struct {
    CRect frame;
    int kind;
    bool large;
  } cases[] = {{CRect(0, 0, 20, 20), CDrawRect::Rectangle, true},
               {CRect(0, 0, 19, 40), CDrawRect::Rectangle, false},
               {CRect(40, 0, 20, 40), CDrawRect::Rectangle, true},  // mirrored
               {CRect(0, 0, 0, 300), CDrawRect::Line, true}};
  for (const auto& c : cases) {
    // The tested shape sits one group deeper and its neighbour is large enough, so the answer
    // depends on looking into nested groups.
    CDrawGroup::Members inner;
    inner.push_back(GroupShape(c.frame, c.kind));
    CDrawGroup::Members outer;
    outer.push_back(std::make_unique<CDrawGroup>(std::move(inner)));
    outer.push_back(GroupShape(CRect(0, 0, 100, 100)));
    CDrawGroup group(std::move(outer));
    EXPECT_EQ(group.IsLargeEnough(), c.large) << c.frame.Width() << " " << c.kind;
  }
}

TEST(DrawGroup, TextCommandsActOnTextMembersOnly) {
  CDrawGroup::Members members;
  members.push_back(BoldText(true));
  // A data field counts as text here: with it in the group, both IsAllBold and ContainsOnlyText
  // must still be true.
  auto field = std::make_unique<CDrawUserData>(CRect(0, 200, 300, 300), 1);
  field->SetBold(true);
  members.push_back(std::move(field));
  CDrawGroup texts(std::move(members));
  EXPECT_TRUE(texts.IsAllBold());
  EXPECT_TRUE(texts.ContainsOnlyText());
  texts.SetFaceName("DejaVu Sans");
  // A common value is reported because every member has it; the setter must therefore have reached
  // the text and the field alike.
  EXPECT_EQ(texts.GetCommonFaceName(), "DejaVu Sans");
  texts.SetFontHeight(100);
  EXPECT_EQ(texts.GetCommonFontSize(), 100);
  texts.SetItalic(true);
  EXPECT_TRUE(texts.IsAllItalic());
  EXPECT_EQ(std::string(texts.GetFirstTextLogFont().lfFaceName), "DejaVu Sans");

  // A picture among bold texts: not all bold, no common size.
  CDrawGroup::Members nestedTexts;
  nestedTexts.push_back(BoldText(true));
  CDrawGroup::Members mixed;
  mixed.push_back(std::make_unique<CDrawGroup>(std::move(nestedTexts)));
  // The picture has no font, yet it has its say in the common values: it alone makes "all bold"
  // false and leaves no common size, which is reported as -1.
  mixed.push_back(std::make_unique<CDrawPicture>());
  CDrawGroup group(std::move(mixed));
  EXPECT_FALSE(group.IsAllBold());
  EXPECT_FALSE(group.ContainsOnlyText());
  EXPECT_EQ(group.GetCommonFontSize(), -1);
  // The head is a group: the common face starts from nothing, the first font looks inside.
  EXPECT_EQ(group.GetCommonFaceName(), "");
  // 700 is the weight of bold in a LOGFONT. It comes from the text inside the nested group.
  EXPECT_EQ(group.GetFirstTextLogFont().lfWeight, 700);
  // The command has to pass through the nested group to its text and leave the picture alone.
  group.SetBold(false);
  const auto& inner = static_cast<CDrawGroup&>(*group.GetObjectList()[0]);
  EXPECT_FALSE(static_cast<CDrawText&>(*inner.GetObjectList()[0]).IsBold());
}

TEST(DrawGroup, ElementKeepsMembersOfEveryKindTheSideReads) {
  // The registration holds for the whole program, so the former class is remembered and put back
  // at the end.
  const CRuntimeClass* previous = kv::SetObjectKindClass("crosswords", RUNTIME_CLASS(CGroupTestCrosswords));
  kv::test::CountingSheet sheet;
  {
    CDrawGroup::Members inner;
    auto filled = GroupShape(CRect(10, 10, 60, 60));
    // The first value, 3, is the gradient whose uses the side counts in fillRefs[3].
    filled->SetFillEffect(CFillEffectData{3, 0xFF, 0xFF00});
    inner.push_back(std::move(filled));
    auto puzzle = std::make_unique<CGroupTestCrosswords>();
    puzzle->SetRect(CRect(100, 100, 300, 300));
    // The puzzle lies inside the inner group, so reading it needs the registered kind at the
    // second level too.
    inner.push_back(std::move(puzzle));
    CDrawGroup::Members outer;
    outer.push_back(std::make_unique<CDrawGroup>(std::move(inner)));
    outer.push_back(std::make_unique<CDrawText>(CRect(0, 400, 300, 500), "Hallo"));
    CDrawGroup group(std::move(outer));

    XmlDocument doc;
    ASSERT_TRUE(CreateXmlDocument(doc));
    XmlElement element = group.WriteXml(doc);
    ASSERT_TRUE(element);
    // A member of a kind no side knows is kept aside as it was; the rest is read.
    XmlElement objects = GetChildItemByName(GetChildren(GetChildItemByName(GetChildren(element), "properties")), "objects");
    XmlElement stranger = CreateElement(doc, XMLELEMTYPE_ELEMENT, "object");
    SetAttribute(stranger, "type", "hologram");
    SetAttribute(stranger, "depth", "3");
    AddChild(stranger, CreateElement(doc, XMLELEMTYPE_ELEMENT, "beam"), -1);
    // Index 1 puts the unknown element between the two members, so that its place can be checked
    // after writing; -1 in the line before appends.
    AddChild(objects, stranger, 1);

    CDrawGroup read;
    // The group is attached before it reads, so members must be attached as they are made, at
    // every depth; otherwise the gradient would not be counted.
    read.AttachToSheet(&sheet);
    read.ReadXml(element);
    // Of the three elements only two become members; the unknown one is kept but is not an object
    // of the group.
    ASSERT_EQ(read.GetObjectCount(), 2u);
    auto* nested = dynamic_cast<CDrawGroup*>(read.GetObjectList()[0].get());
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->GetObjectCount(), 2u);
    EXPECT_NE(dynamic_cast<CGroupTestCrosswords*>(nested->GetObjectList()[1].get()), nullptr);
    EXPECT_EQ(nested->GetObjectList()[1]->GetRect(), CRect(100, 100, 300, 300));
    EXPECT_NE(dynamic_cast<CDrawText*>(read.GetObjectList()[1].get()), nullptr);
    // The unknown element has no part in the frame, which equals that of the group written at
    // first.
    EXPECT_EQ(read.GetRect(), group.GetRect());
    // The filled rectangle read inside the group counts its gradient with the side.
    EXPECT_EQ(sheet.fillRefs[3], 1);
    EXPECT_TRUE(nested->GetObjectList()[1]->IsAttached());

    // Written again, the puzzle is still there, and the stranger in its place, unchanged,
    // also in a copy.
    XmlElement again = read.WriteXml(doc);
    // The copy is written as well, since it must take along the elements set aside and not only
    // the members.
    std::unique_ptr<CDrawObj> copy = read.CloneWithoutSheet();
    for (const XmlElement& written : {again, copy->WriteXml(doc)}) {
      const XmlCollection members =
          GetChildren(GetChildItemByName(GetChildren(GetChildItemByName(GetChildren(written), "properties")), "objects"));
      ASSERT_EQ(GetChildCount(members), 3);
      std::string type, depth;
      GetAttribute(GetChildItem(members, 1), "type", type);
      GetAttribute(GetChildItem(members, 1), "depth", depth);
      // Joining type and depth checks both attributes at once, and the child "beam" shows that the
      // content was kept too.
      EXPECT_EQ(type + depth, "hologram3");
      EXPECT_TRUE(GetChildItemByName(GetChildren(GetChildItem(members, 1)), "beam"));
    }
    CDrawGroup reread;
    // This group has no side; reading must build the same members without one.
    reread.ReadXml(again);
    auto* nestedAgain = dynamic_cast<CDrawGroup*>(reread.GetObjectList()[0].get());
    ASSERT_NE(nestedAgain, nullptr);
    EXPECT_NE(dynamic_cast<CGroupTestCrosswords*>(nestedAgain->GetObjectList()[1].get()), nullptr);
    // Detaching has to give back what reading counted, down to the rectangle in the inner group,
    // so the use of gradient 3 falls to 0.
    read.DetachFromSheet();
    EXPECT_EQ(sheet.fillRefs[3], 0);
  }
  // If the test's own class was already registered before, null is handed in instead of it.
  kv::SetObjectKindClass("crosswords", previous == RUNTIME_CLASS(CGroupTestCrosswords) ? nullptr : previous);
}

TEST(DrawGroup, ArchiveAndCopiesHoldTheirOwnMembers) {
  CDrawGroup::Members inner;
  inner.push_back(GroupShape(CRect(0, 0, 50, 50), CDrawRect::Ellipse));
  CDrawGroup::Members members = TwoRects();
  members.push_back(std::make_unique<CDrawGroup>(std::move(inner)));
  CDrawGroup group(std::move(members));

  std::string bytes;
  {
    CArchive out(&bytes);
    // The writing archive lives only in this block, so it has finished with the string before the
    // string is read.
    out.WriteObject(&group);
  }
  CArchive in(bytes);
  // ReadObject makes the object from the class named in the data and hands it over; the unique_ptr
  // owns it.
  std::unique_ptr<CObject> read(in.ReadObject(RUNTIME_CLASS(CDrawGroup)));
  auto& copy = static_cast<CDrawGroup&>(*read);
  ASSERT_EQ(copy.GetObjectCount(), 3u);
  EXPECT_EQ(copy.GetRect(), group.GetRect());
  EXPECT_EQ(copy.GetObjectList()[1]->GetRect(), CRect(300, 200, 500, 400));
  const auto* nested = dynamic_cast<const CDrawGroup*>(copy.GetObjectList()[2].get());
  ASSERT_NE(nested, nullptr);
  // The member of a nested group must return with its own kind, an ellipse, and not with the
  // default of its class.
  EXPECT_TRUE(static_cast<const CDrawRect&>(*nested->GetObjectList()[0]).IsEllipse());
  EXPECT_FALSE(copy.CanRotate());

  // A count beyond the data is damage, not a huge allocation.
  std::string damaged = bytes.substr(0, bytes.size() - 1);
  CArchive cut(damaged);
  // One byte less at the end is enough: reading has to stop with an exception and not return a
  // partly filled group.
  EXPECT_THROW(cut.ReadObject(RUNTIME_CLASS(CDrawGroup)), kv::ArchiveError);

  // Copies are deep, and copying over a group replaces its members.
  std::unique_ptr<CDrawObj> clone = group.Clone();
  auto& cloned = static_cast<CDrawGroup&>(*clone);
  ASSERT_EQ(cloned.GetObjectCount(), 3u);
  // Different addresses show that the copy has members of its own; sharing them would give each
  // two owners.
  EXPECT_NE(cloned.GetObjectList()[0].get(), group.GetObjectList()[0].get());
  // Had the members been added instead of replaced, the count would be 6.
  cloned.CopyFrom(&group);
  EXPECT_EQ(cloned.GetObjectCount(), 3u);

  // Ungrouping hands the members over; replacing gives the previous ones back.
  CDrawGroup::Members taken = cloned.RemoveAllObjects();
  EXPECT_EQ(taken.size(), 3u);
  EXPECT_EQ(cloned.GetObjectCount(), 0u);
  // The group owns the members again and returns what it held before, which is nothing, as it had
  // just been emptied.
  CDrawGroup::Members none = cloned.ReplaceObjects(std::move(taken));
  EXPECT_TRUE(none.empty());
  std::vector<CDrawObj*> pointers;
  // These are plain pointers that own nothing; the members still belong to the group. They are
  // added behind whatever the vector already holds.
  cloned.AppendObjectsTo(pointers);
  EXPECT_EQ(pointers.size(), 3u);
}

TEST(DrawGroup, DrawsItsMembers) {
  kv::test::MemoryCanvas canvas(200, 200);
  CDrawGroup::Members members;
  for (const CRect& frame : {CRect(10, 10, 60, 60), CRect(120, 120, 180, 180)}) {
    auto shape = GroupShape(frame);
    // A COLORREF holds red in its lowest byte, so 0x0000FF is pure red.
    shape->SetFillColor(0x0000FF);
    members.push_back(std::move(shape));
  }
  CDrawGroup group(std::move(members));
  group.Draw(&canvas.dc, CRect(0, 0, 200, 200), false);
  EXPECT_EQ(canvas.Pixel(35, 35), 0x0000FFu);
  EXPECT_EQ(canvas.Pixel(150, 150), 0x0000FFu);
  // The point lies inside the group's box but on neither member, so it must stay white: the group
  // paints no ground of its own.
  EXPECT_EQ(canvas.Pixel(90, 90), 0xFFFFFFu);
  // This rectangle lies within the group's box, which runs from 10 to 180 on both axes; the next
  // one starts at 190, beyond it.
  EXPECT_TRUE(group.Intersects(CRect(60, 60, 70, 70)));
  EXPECT_FALSE(group.Intersects(CRect(190, 190, 195, 195)));
}
