// The editing view driven by Qt mouse and key events: the select tool's clicks, drags,
// handles, rotation grip and rubber band, the keyboard moves, and the drop of an item.
#include <gtest/gtest.h>

#include <memory>

#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/UiTest.h"
#include "shell/DrawTool.h"
#include "shell/InterfaceMgr.h"
#include "shell/PavrinoApp.h"
#include "shell/TemplatesView.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "undo/UndoManager.h"

namespace {

using kv::uitest::kCtrl;
using kv::uitest::kShift;

// A shape that refuses every new frame.
class RigidRect : public CDrawRect {
 public:
  using CDrawRect::CDrawRect;
  bool CanResizeTo(const CRect&) const override { return false; }
};

// Gives each test an 800 by 600 view at 100 % zoom over a fresh project, with its own undo
// manager. Input goes in as screen coordinates through the helpers below; results are read from
// the shapes, the selection and the undo list.
class TemplatesViewInputTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The tool id is static and outlives a test, so one that stopped under another tool must not
    // pass it on to the next.
    CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
    CTemplatesView::Register();
    app_.SetCurrentProject(new CXmlProject(&category_));
    view_ = new CTemplatesView;
    ASSERT_TRUE(view_->CreateEx(0, nullptr, "Seite", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    view_->ApplyZoom(100);
    // At() adds a fixed 100 in both directions; with another page origin every click of the tests
    // would land in the wrong place.
    ASSERT_EQ(view_->GetPageOrigin(), CPoint(100, 100));
    view_->SetFocus();
    kv::uitest::Pump();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the view may be missing or have
    // no window.
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    UndoRedo::SetSelectionTargetLookup(nullptr);
    undo_.ClearAll();
    app_.SetCurrentProject(nullptr);
    UiFixture::TearDown();
  }
  // The sheet takes ownership of the shape; the returned pointer only observes it and is good for
  // as long as the sheet's object exists.
  template <class Kind = CDrawRect>
  Kind* AddShape(const CRect& rect) {
    auto shape = std::make_unique<Kind>(rect);
    Kind* raw = shape.get();
    CTemplatesView::GetCurrentSheet()->AddObject(std::move(shape), true);
    return raw;
  }
  // Client pixels at 100 %: page units plus the page origin.
  static CPoint At(int pageX, int pageY) { return CPoint(pageX + 100, pageY + 100); }
  CPoint Screen(CPoint client) { return kv::uitest::ToScreen(view_, client); }
  // Sends press, a move to the midpoint, a move to the end and the release, all with the same
  // modifiers, and pumps once at the end. From client 300,250 to 330,270 the midpoint is 315,260.
  void Drag(CPoint from, CPoint to, unsigned mods = kv::uitest::kNone) {
    kv::uitest::MouseDown(Screen(from), kv::uitest::kLeft, mods);
    kv::uitest::MouseMove(Screen(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)), kv::uitest::kLeft, mods);
    kv::uitest::MouseMove(Screen(to), kv::uitest::kLeft, mods);
    kv::uitest::MouseUp(Screen(to), kv::uitest::kLeft, mods);
    kv::uitest::Pump();
  }
  // A drag of length zero, so a click also sends two moves that go nowhere; they must not count as
  // a movement.
  void Click(CPoint at, unsigned mods = kv::uitest::kNone) { Drag(at, at, mods); }
  // The tail of the undo list is the newest command; an empty list gives an empty string.
  std::string LastLabel() const {
    const UndoRedo::CCommand* last = undo_.GetUndoList().GetTail();
    return last ? last->GetLabel() : std::string();
  }

  CPavrinoApp app_;
  UndoRedo::CManager undo_;
  kv::test::TestCategory category_{1, true};
  CTemplatesView* view_ = nullptr;
};

TEST_F(TemplatesViewInputTest, ClicksSelectAndADragMovesTheSelectionAsOneStep) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* b = AddShape(CRect(400, 100, 600, 200));
  Click(At(200, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{a}));
  Click(At(500, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{b}));
  // Shift adds to the selection and keeps the order of the clicks, hence b before a.
  Click(At(200, 150), kShift);
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{b, a}));

  const unsigned steps = undo_.GetUndoCount();
  // The press lands on a, but the offset of 30,20 applies to both selected shapes: a goes from
  // 100,100 to 130,120 and b from 400,100 to 430,120. Together they make one undo step.
  Drag(At(200, 150), At(230, 170));
  EXPECT_EQ(a->GetRect(), CRect(130, 120, 330, 220));
  EXPECT_EQ(b->GetRect(), CRect(430, 120, 630, 220));
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  view_->OnEditUndo();
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
  EXPECT_EQ(b->GetRect(), CRect(400, 100, 600, 200));
  view_->OnEditRedo();
  EXPECT_EQ(a->GetRect(), CRect(130, 120, 330, 220));

  // One object alone: the step is its position command.
  Click(At(650, 450));
  // After the redo b covers 430,120 to 630,220 and a ends at 330, so this point hits b alone.
  Click(At(550, 170));
  Drag(At(550, 170), At(540, 160));
  EXPECT_EQ(b->GetRect(), CRect(420, 110, 620, 210));
  EXPECT_EQ(LastLabel(), "Position geändert (Rechteck)");
  EXPECT_EQ(undo_.GetUndoList().GetTail()->GetInfoText(),
            "Alte Position: 430,120,630,220\nNeue Position: 420,110,620,210");
  view_->OnEditUndo();
  EXPECT_EQ(b->GetRect(), CRect(430, 120, 630, 220));

  // A drag back to its start records nothing.
  const unsigned before = undo_.GetUndoCount();
  // Sent by hand because Drag never returns to its start: here the offset is 20,20 on the way and
  // 0,0 at the release.
  kv::uitest::MouseDown(Screen(At(500, 170)));
  kv::uitest::MouseMove(Screen(At(520, 190)), kv::uitest::kLeft);
  kv::uitest::MouseMove(Screen(At(500, 170)), kv::uitest::kLeft);
  kv::uitest::MouseUp(Screen(At(500, 170)));
  kv::uitest::Pump();
  EXPECT_EQ(undo_.GetUndoCount(), before);
  EXPECT_EQ(b->GetRect(), CRect(430, 120, 630, 220));
}

TEST_F(TemplatesViewInputTest, HandlesResizeAndTheRotationGripTurns) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  Click(At(200, 150));
  // Handle 5 is the bottom-right corner.
  const CPoint corner = a->GetHandle(5);
  // Moving the corner by 50,20 should take it from 300,200 to 350,220 while the opposite corner
  // stays put.
  Drag(At(corner.x, corner.y), At(corner.x + 50, corner.y + 20));
  // The corner follows the mouse to within the handle's own pixel.
  const CRect resized = a->GetRect();
  EXPECT_EQ(resized.TopLeft(), CPoint(100, 100));
  EXPECT_NEAR(resized.right, 350, 1);
  EXPECT_NEAR(resized.bottom, 220, 1);
  view_->OnEditUndo();
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));

  // Shift keeps the proportions. Without it the drag would give about 300 by 110, a ratio of 2.7;
  // the original 200 by 100 asks for 2.0.
  Drag(At(corner.x, corner.y), At(corner.x + 100, corner.y + 10), kShift);
  const CRect kept = a->GetRect();
  EXPECT_NEAR(double(kept.Width()) / kept.Height(), 2.0, 0.05);
  view_->OnEditUndo();

  // Only the turning depends on this; the checks of the fixed object below run either way.
  if (a->CanRotate()) {
    const CPoint grip = a->GetHandle(9);
    Drag(At(grip.x, grip.y), At(grip.x + 80, grip.y - 60));
    EXPECT_NE(a->GetAngle(), 0);
    EXPECT_EQ(LastLabel(), "Drehung geändert (Rechteck)");
    EXPECT_FALSE(view_->IsTracking());
    view_->OnEditUndo();
    EXPECT_EQ(a->GetAngle(), 0);
  }

  // A fixed object: its grip never arms, its handles do nothing.
  a->SetFixedObjRect(true);
  const CPoint grip = a->GetHandle(9);
  kv::uitest::MouseDown(Screen(At(grip.x, grip.y)));
  EXPECT_FALSE(view_->IsTracking());
  kv::uitest::MouseUp(Screen(At(grip.x, grip.y)));
  // The same drag that resized the shape above now has to leave it alone.
  Drag(At(corner.x, corner.y), At(corner.x + 50, corner.y + 20));
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
}

TEST_F(TemplatesViewInputTest, RoundedCornersSnappingAndRefusals) {
  // The grid settings used further down are reached through this object, so it has to live to the
  // end of the test.
  CInterfaceMgr intf;
  CDrawRect* round = AddShape(CRect(100, 100, 300, 300));
  round->SetKind(CDrawRect::RoundRectangle);
  round->SetRoundness(CPoint(80, 80));
  round->SetTrackRoundness(CPoint(80, 80));
  Click(At(200, 200));
  // Read back rather than assumed to be 80,80, so the comparisons use what the shape really holds.
  const CPoint roundness = round->GetRoundness();
  const CPoint knob = round->GetHandle(CDrawRect::kRoundnessHandle);
  Drag(At(knob.x, knob.y), At(knob.x + 30, knob.y + 30));
  EXPECT_NE(round->GetRoundness(), roundness);
  // The knob lies on the shape, so an unchanged frame shows that the drag was taken as rounding
  // and not as a move.
  EXPECT_EQ(round->GetRect(), CRect(100, 100, 300, 300));
  EXPECT_EQ(LastLabel(), "Rundung geändert");
  view_->OnEditUndo();
  EXPECT_EQ(round->GetRoundness(), roundness);
  EXPECT_EQ(round->GetRect(), CRect(100, 100, 300, 300));

  // Grid snapping moves only the left edge onto a line less than 20 units away.
  CEditProjModuleSettings* settings = intf.GetEditProjModuleSettings();
  settings->SetGridVisible(true);
  settings->SetSnapToGrid(true);
  // The offset is 15,7: the left edge would land on 115 and snaps back to 100, while the top goes
  // to 107 unsnapped. The size stays 200 by 200.
  Drag(At(200, 250), At(215, 257));
  EXPECT_EQ(round->GetRect(), CRect(100, 107, 300, 307));
  settings->SetSnapToGrid(false);

  // A refusing object cancels the whole gesture.
  RigidRect* rigid = AddShape<RigidRect>(CRect(600, 100, 700, 200));
  const unsigned steps = undo_.GetUndoCount();
  Drag(At(650, 150), At(680, 180));
  EXPECT_EQ(rigid->GetRect(), CRect(600, 100, 700, 200));
  EXPECT_EQ(undo_.GetUndoCount(), steps);
  // A group left open would show that the cancelled gesture had not been closed in the undo
  // manager.
  EXPECT_FALSE(undo_.IsGroupOpen());
}

TEST_F(TemplatesViewInputTest, RubberBandAndDoubleClickOnThePage) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  AddShape(CRect(400, 400, 600, 500));
  // The band ends at 150,150 and covers only a corner of a, so touching a shape is enough to
  // select it. The other shape starts at 400,400 and stays out.
  Drag(At(50, 50), At(150, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{a}));
  // A band over empty page clears the previous selection.
  Drag(At(620, 20), At(650, 40));
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  EXPECT_FALSE(undo_.IsGroupOpen());

  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  const COLORREF before = sheet->GetBackgroundColor();
  const unsigned steps = undo_.GetUndoCount();
  // The answer must be arranged before the double click, because the modal dialog holds up the
  // code that opened it until it is answered.
  kv::uitest::WhenModal([] { kv::uitest::AnswerColorDialog(true, RGB(10, 20, 30)); });
  kv::uitest::DoubleClick(Screen(At(650, 300)));
  kv::uitest::Pump();
  EXPECT_EQ(sheet->GetBackgroundColor(), RGB(10, 20, 30));
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  view_->OnEditUndo();
  EXPECT_EQ(sheet->GetBackgroundColor(), before);
}

TEST_F(TemplatesViewInputTest, ArrowKeysMoveAndResizeAndTheReleaseRecordsOneStep) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* fixed = AddShape(CRect(400, 100, 600, 200));
  // One unit wide, for the shrinking check at the end of the test.
  CDrawRect* thin = AddShape(CRect(700, 100, 701, 200));
  fixed->SetFixedObjRect(true);
  view_->SelectAll();
  ASSERT_EQ(view_->GetSelectedCount(), 3);

  struct Case {
    UINT key;
    unsigned mods;
    CRect a;
  };
  // A plain arrow moves by 1 and Shift makes it 5, so the top goes from 100 to 105. Ctrl leaves
  // the top-left corner and moves the right or bottom edge by 1: width 200 becomes 201, height 100
  // becomes 99.
  const Case cases[] = {
      {VK_LEFT, kv::uitest::kNone, CRect(99, 100, 299, 200)},
      {VK_DOWN, kShift, CRect(100, 105, 300, 205)},
      {VK_RIGHT, kCtrl, CRect(100, 100, 301, 200)},
      {VK_UP, kCtrl, CRect(100, 100, 300, 199)},
  };
  for (const Case& c : cases) {
    const unsigned steps = undo_.GetUndoCount();
    kv::uitest::Key(c.key, c.mods);
    kv::uitest::Pump();
    EXPECT_EQ(a->GetRect(), c.a) << c.key;
    EXPECT_EQ(fixed->GetRect(), CRect(400, 100, 600, 200));
    EXPECT_EQ(undo_.GetUndoCount(), steps + 1) << c.key;
    // Undoing brings a back to 100,100,300,200, the frame from which each row's expected result is
    // counted.
    view_->OnEditUndo();
    EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
  }
  // Width 1 shrinks to 0 and stays there.
  kv::uitest::Key(VK_LEFT, kCtrl);
  kv::uitest::Key(VK_LEFT, kCtrl);
  // The right edge goes from 701 to 700, must not pass on to 699, and is not brought back to 701
  // by this key either.
  kv::uitest::Key(VK_RIGHT, kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(thin->GetRect(), CRect(700, 100, 700, 200));
}

TEST_F(TemplatesViewInputTest, ToolAndEditingKeys) {
  AddShape(CRect(100, 100, 300, 200));
  // Compared as a difference, so beeps from before this point do not matter.
  const int beeps = kv::BeepCount();
  kv::uitest::Key(113);  // F2
  kv::uitest::Pump();
  EXPECT_EQ(kv::BeepCount(), beeps + 1);

  kv::uitest::Key('A', kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetSelectedCount(), 1);
  // Selecting is itself an undoable step: undo takes the count from 1 to 0, and redo restores it.
  kv::uitest::Key('Z', kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  kv::uitest::Key('Y', kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetSelectedCount(), 1);

  kv::uitest::Key(187, kCtrl);  // plus
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetZoom(), 110);
  kv::uitest::Key(189, kCtrl);  // minus
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetZoom(), 100);

  // A tool id without a tool gets no keys; Escape itself hands back the select tool.
  CDrawTool::SetCurrentToolId(CDrawTool::kTextTool);
  kv::uitest::Key('A', kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetSelectedCount(), 1);
  view_->OnKeyEscape();
  EXPECT_EQ(CDrawTool::GetCurrentToolId(), CDrawTool::kSelectTool);

  // Escape in the middle of a drag cancels it without a trace.
  CDrawObj* a = view_->GetFirstSelected();
  const unsigned steps = undo_.GetUndoCount();
  kv::uitest::MouseDown(Screen(At(200, 150)));
  kv::uitest::MouseMove(Screen(At(260, 190)), kv::uitest::kLeft);
  // Escape comes while the button is still down and the shape is 60,40 off its start; the release
  // that follows must not record the move after all.
  kv::uitest::Key(VK_ESCAPE);
  kv::uitest::MouseUp(Screen(At(260, 190)));
  kv::uitest::Pump();
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
  EXPECT_EQ(undo_.GetUndoCount(), steps);
  EXPECT_FALSE(undo_.IsGroupOpen());

  // Without a project keys do nothing; the old project's objects leave the selection.
  app_.SetCurrentProject(nullptr);
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  // With a project Ctrl and plus would zoom to 110; here the zoom has to stay at 100.
  kv::uitest::Key(VK_ADD, kCtrl);
  kv::uitest::Key('A', kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetZoom(), 100);
}

TEST_F(TemplatesViewInputTest, ADropReleasedOutsideLeavesNoOutlineAndCreatesNothing) {
  // Forces a full repaint before the first picture, so the later comparison is not upset by
  // painting still pending.
  view_->Invalidate(FALSE);
  kv::uitest::Pump();
  const kv::uitest::Picture before = kv::uitest::Grab(view_);
  // No button press is sent: BeginDrag starts the drag by itself, and only moves and the release
  // follow.
  view_->BeginDrag(8, 130, 40);
  kv::uitest::MouseMove(Screen(At(300, 300)), kv::uitest::kLeft);
  kv::uitest::MouseMove(Screen(At(320, 310)), kv::uitest::kLeft);
  // Client point 900,700 lies outside the 800 by 600 window, whereas the moves before it were
  // inside at 400,400 and 420,410.
  kv::uitest::MouseUp(Screen(CPoint(900, 700)));
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetDragKind(), 0);
  EXPECT_TRUE(CTemplatesView::GetCurrentSheet()->GetObjectList().empty());
  const kv::uitest::Picture after = kv::uitest::Grab(view_);
  // Equal pixels prove that whatever the moves drew was removed again.
  EXPECT_EQ(after.pixels, before.pixels);
}

}  // namespace
