// The editing view driven by Qt mouse and key events: the select tool's clicks, drags,
// handles, rotation grip and rubber band, the keyboard moves, and the drop of an item.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QMouseEvent>

#include "albums/ClipartItems.h"
#include "albums/CounterType.h"
#include "albums/ImageItems.h"
#include "albums/OutlineItems.h"
#include "albums/TextAlbum.h"
#include "albums/UserData.h"
#include "albums/UserMgr.h"
#include "document/User.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/WindowCore.h"
#include "shell/editing/DrawTool.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesView.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/shell/support/EditingViewFixture.h"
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

class TemplatesViewInputTest : public kv::test::EditingViewFixture {
 protected:
  // An album item's drag of `kind` and half size `half` moved over the page and let go
  // at `page` (page units).
  void DropAt(int kind, CPoint page, CSize half) {
    view_->BeginDrag(kind, half.cx, half.cy);
    kv::uitest::MouseMove(Screen(At(page.x - 30, page.y - 30)), kv::uitest::kLeft);
    kv::uitest::MouseMove(Screen(At(page.x, page.y)), kv::uitest::kLeft);
    kv::uitest::MouseUp(Screen(At(page.x, page.y)));
    kv::uitest::Pump();
    EXPECT_EQ(view_->GetDragKind(), 0);
  }
  // Album items of the project's own, as a panel holds them: a red clipart and a blue photo.
  static std::unique_ptr<CClipartKVObj> RedClipart(int width, int height) {
    auto clipart = std::make_unique<CClipartKVObj>();
    clipart->SetPersistent(false);
    clipart->GetPicture().m_pImage = kv::test::FilledPicture(width, height, RGB(200, 0, 0));
    clipart->GetPicture().m_pMask = kv::test::FilledPicture(width, height, RGB(255, 255, 255));
    return clipart;
  }
  static std::unique_ptr<CPictureKVObj> BluePhoto(int width, int height) {
    auto photo = std::make_unique<CPictureKVObj>();
    photo->SetPersistent(false);
    photo->SetImage(kv::test::FilledPicture(width, height, RGB(0, 0, 200)));
    return photo;
  }
};

TEST_F(TemplatesViewInputTest, ClicksSelectAndADragMovesTheSelectionAsOneStep) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* b = AddShape(CRect(400, 100, 600, 200));
  Click(At(200, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{a}));
  Click(At(500, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{b}));
  Click(At(200, 150), kShift);
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{b, a}));

  const unsigned steps = undo_.GetUndoCount();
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
  Drag(At(corner.x, corner.y), At(corner.x + 50, corner.y + 20));
  // The corner follows the mouse to within the handle's own pixel.
  const CRect resized = a->GetRect();
  EXPECT_EQ(resized.TopLeft(), CPoint(100, 100));
  EXPECT_NEAR(resized.right, 350, 1);
  EXPECT_NEAR(resized.bottom, 220, 1);
  view_->OnEditUndo();
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));

  Drag(At(corner.x, corner.y), At(corner.x + 100, corner.y + 10), kShift);
  const CRect kept = a->GetRect();
  EXPECT_NEAR(double(kept.Width()) / kept.Height(), 2.0, 0.05);
  view_->OnEditUndo();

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
  Drag(At(corner.x, corner.y), At(corner.x + 50, corner.y + 20));
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
}

TEST_F(TemplatesViewInputTest, RoundedCornersSnappingAndRefusals) {
  CInterfaceMgr intf;
  CDrawRect* round = AddShape(CRect(100, 100, 300, 300));
  round->SetKind(CDrawRect::RoundRectangle);
  round->SetRoundness(CPoint(80, 80));
  round->SetTrackRoundness(CPoint(80, 80));
  Click(At(200, 200));
  const CPoint roundness = round->GetRoundness();
  const CPoint knob = round->GetHandle(CDrawRect::kRoundnessHandle);
  Drag(At(knob.x, knob.y), At(knob.x + 30, knob.y + 30));
  EXPECT_NE(round->GetRoundness(), roundness);
  EXPECT_EQ(round->GetRect(), CRect(100, 100, 300, 300));
  EXPECT_EQ(LastLabel(), "Rundung geändert");
  view_->OnEditUndo();
  EXPECT_EQ(round->GetRoundness(), roundness);
  EXPECT_EQ(round->GetRect(), CRect(100, 100, 300, 300));

  // Grid snapping moves only the left edge onto a line less than 20 units away.
  CEditProjModuleSettings* settings = intf.GetEditProjModuleSettings();
  settings->SetGridVisible(true);
  settings->SetSnapToGrid(true);
  Drag(At(200, 250), At(215, 257));
  EXPECT_EQ(round->GetRect(), CRect(100, 107, 300, 307));
  settings->SetSnapToGrid(false);

  // A refusing object cancels the whole gesture.
  RigidRect* rigid = AddShape<RigidRect>(CRect(600, 100, 700, 200));
  const unsigned steps = undo_.GetUndoCount();
  Drag(At(650, 150), At(680, 180));
  EXPECT_EQ(rigid->GetRect(), CRect(600, 100, 700, 200));
  EXPECT_EQ(undo_.GetUndoCount(), steps);
  EXPECT_FALSE(undo_.IsGroupOpen());
}

TEST_F(TemplatesViewInputTest, RubberBandAndDoubleClickOnThePage) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  AddShape(CRect(400, 400, 600, 500));
  Drag(At(50, 50), At(150, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{a}));
  Drag(At(620, 20), At(650, 40));
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  EXPECT_FALSE(undo_.IsGroupOpen());

  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  const COLORREF before = sheet->GetBackgroundColor();
  const unsigned steps = undo_.GetUndoCount();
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
  CDrawRect* thin = AddShape(CRect(700, 100, 701, 200));
  fixed->SetFixedObjRect(true);
  view_->SelectAll();
  ASSERT_EQ(view_->GetSelectedCount(), 3);

  struct Case {
    UINT key;
    unsigned mods;
    CRect a;
  };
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
    view_->OnEditUndo();
    EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
  }
  // Width 1 shrinks to 0 and stays there.
  kv::uitest::Key(VK_LEFT, kCtrl);
  kv::uitest::Key(VK_LEFT, kCtrl);
  kv::uitest::Key(VK_RIGHT, kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(thin->GetRect(), CRect(700, 100, 700, 200));
}

TEST_F(TemplatesViewInputTest, ToolAndEditingKeys) {
  AddShape(CRect(100, 100, 300, 200));
  const int beeps = kv::BeepCount();
  kv::uitest::Key(113);  // F2
  kv::uitest::Pump();
  EXPECT_EQ(kv::BeepCount(), beeps + 1);

  kv::uitest::Key('A', kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetSelectedCount(), 1);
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
  kv::uitest::Key(VK_ESCAPE);
  kv::uitest::MouseUp(Screen(At(260, 190)));
  kv::uitest::Pump();
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
  EXPECT_EQ(undo_.GetUndoCount(), steps);
  EXPECT_FALSE(undo_.IsGroupOpen());

  // Without a project keys do nothing; the old project's objects leave the selection.
  app_.SetCurrentProject(nullptr);
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  kv::uitest::Key(VK_ADD, kCtrl);
  kv::uitest::Key('A', kCtrl);
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetZoom(), 100);
}

TEST_F(TemplatesViewInputTest, ADropReleasedOutsideLeavesNoOutlineAndCreatesNothing) {
  view_->Invalidate(FALSE);
  kv::uitest::Pump();
  const kv::uitest::Picture before = kv::uitest::Grab(view_);
  view_->BeginDrag(8, 130, 40);
  kv::uitest::MouseMove(Screen(At(300, 300)), kv::uitest::kLeft);
  kv::uitest::MouseMove(Screen(At(320, 310)), kv::uitest::kLeft);
  kv::uitest::MouseUp(Screen(CPoint(900, 700)));
  kv::uitest::Pump();
  EXPECT_EQ(view_->GetDragKind(), 0);
  EXPECT_TRUE(CTemplatesView::GetCurrentSheet()->GetObjectList().empty());
  const kv::uitest::Picture after = kv::uitest::Grab(view_);
  EXPECT_EQ(after.pixels, before.pixels);
}

// On the screen the release of a drag from an album panel goes to the panel that was
// pressed, though the page has the capture: the clipart still lands centred on the point
// under the mouse.
TEST_F(TemplatesViewInputTest, AClipartDraggedFromAPanelLandsCentredOnTheDropPoint) {
  auto clipart = RedClipart(40, 20);
  CTemplatesView::SetDropItemLookup([&] { return clipart.get(); });
  // The panel the drag started in: a window beside the page.
  CWnd panelWnd;
  ASSERT_TRUE(panelWnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(820, 0, 1000, 400), nullptr, 0));
  CWnd* panel = &panelWnd;
  ASSERT_TRUE(panel->Core() && panel->Core()->widget);
  view_->BeginDrag(3, 130, 40);
  kv::uitest::MouseMove(Screen(At(270, 170)), kv::uitest::kLeft);
  kv::uitest::MouseMove(Screen(At(300, 200)), kv::uitest::kLeft);
  const CPoint screen = Screen(At(300, 200));
  QWidget* pressed = panel->Core()->widget;
  const QPointF local = pressed->mapFromGlobal(QPointF(screen.x, screen.y));
  QMouseEvent release(QEvent::MouseButtonRelease, local, local, QPointF(screen.x, screen.y), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(pressed, &release);
  kv::uitest::Pump();
  CTemplatesView::SetDropItemLookup({});
  panelWnd.DestroyWindow();
  EXPECT_EQ(view_->GetDragKind(), 0);
  const auto& objects = CTemplatesView::GetCurrentSheet()->GetObjectList();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(objects.front()->IsKindOf(RUNTIME_CLASS(CDrawClipart)));
  EXPECT_EQ(objects.front()->GetRect(), CRect(170, 160, 430, 240));
}

// Dropping album items: each kind makes its object centred on the release point, alone
// selected, removed again by one undo step; a missing or unfit item makes nothing.
TEST_F(TemplatesViewInputTest, DroppedItemsBecomeObjectsInOneUndoStep) {
  CUserMgr users(nullptr);
  users.CreateUserDataItems();
  auto clipart = RedClipart(40, 20);
  auto photo = BluePhoto(60, 40);
  auto emptyPhoto = std::make_unique<CPictureKVObj>();
  emptyPhoto->SetPersistent(false);
  const int namePositions[] = {16, 1, 0};
  CUserData name(27, "Titel Vorname Nachname", namePositions, 3);
  CCounterType counterType(CCounterType::kLetter, "");
  auto outline = std::make_unique<COutlineKVObj>();
  outline->SetPersistent(false);
  outline->SetImage(CPictureInfo::CreateFilled(CSize(40, 20), 0xFFFFFF, 8));
  CTextKVObj text;
  text.SetText("Alles Gute");

  CKVObj* panelItem = nullptr;
  CTemplatesView::SetDropItemLookup([&] { return panelItem; });
  kv::MessageRecorder messages;
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();

  struct Case {
    const char* what;
    int kind;
    CKVObj* item;
    const CRuntimeClass* made;  // null: nothing
  } cases[] = {
      {"clipart", 3, clipart.get(), RUNTIME_CLASS(CDrawClipart)},
      {"photo", 4, photo.get(), RUNTIME_CLASS(CDrawPicture)},
      {"photo of no size", 4, emptyPhoto.get(), nullptr},
      {"clipart kind with a photo", 3, photo.get(), nullptr},
      {"no item", 3, nullptr, nullptr},
      {"counter type", 8, &counterType, RUNTIME_CLASS(CDrawCounter)},
      {"counter kind with a clipart", 8, clipart.get(), nullptr},
      {"outline", 7, outline.get(), RUNTIME_CLASS(CDrawOutline)},
      {"outline kind with a clipart", 7, clipart.get(), nullptr},
      {"text", 9, &text, RUNTIME_CLASS(CDrawText)},
      {"text kind without a text", 9, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panelItem = c.item;
    const unsigned steps = undo_.GetUndoCount();
    DropAt(c.kind, CPoint(300, 200), CSize(130, 40));
    if (!c.made) {
      EXPECT_TRUE(sheet->GetObjectList().empty());
      EXPECT_EQ(undo_.GetUndoCount(), steps);
      continue;
    }
    ASSERT_EQ(sheet->GetObjectList().size(), 1u);
    CDrawObj* made = sheet->GetObjectList().front().get();
    EXPECT_TRUE(made->IsKindOf(c.made));
    EXPECT_EQ(made->GetRect(), CRect(170, 160, 430, 240));
    EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{made}));
    EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
    if (auto* drawn = dynamic_cast<CDrawOutline*>(made)) {
      // A copy of the item, traced into its regions at once.
      EXPECT_NE(drawn->GetItem(), static_cast<kv::OutlineItem*>(outline.get()));
      EXPECT_NE(drawn->GetRegionTable(), nullptr);
    }
    if (auto* drawn = dynamic_cast<CDrawText*>(made)) {
      std::string shown;
      drawn->GetPlainText(shown);
      EXPECT_EQ(shown, "Alles Gute");
      EXPECT_EQ(drawn->GetLogFont()->lfHeight, 36);
      EXPECT_EQ(drawn->GetLogFont()->lfWeight, 0);
    }
    view_->OnEditUndo();
    EXPECT_TRUE(sheet->GetObjectList().empty());
    EXPECT_EQ(view_->GetSelectedCount(), 0);
  }
  // The drop copies the item: the panel's own stays with the panel.
  EXPECT_TRUE(clipart->IsDataLoaded());

  // A user field needs the project's user; then its frame is the text's.
  panelItem = &name;
  DropAt(1, CPoint(300, 200), CSize(100, 30));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Benutzer kann nicht gefunden werden!"}));
  EXPECT_TRUE(sheet->GetObjectList().empty());
  auto user = std::make_unique<CUser>(true);
  user->SetFieldValueAt(0, "Muster");
  user->SetFieldValueAt(1, "Max");
  static_cast<CXmlProject*>(CTemplatesView::GetProject())->SetUser(std::move(user));
  DropAt(1, CPoint(300, 200), CSize(100, 30));
  ASSERT_EQ(sheet->GetObjectList().size(), 1u);
  auto* field = dynamic_cast<CDrawUserData*>(sheet->GetObjectList().front().get());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetFieldId(), 27);
  EXPECT_EQ(field->GetRect(), field->CalcTextRect());
  EXPECT_NE(field->GetRect(), CRect(200, 170, 400, 230));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{field}));
}

// An item let go near the sheet's edge lands wholly on the sheet (2100 × 1480): moved in
// the least way, its size kept; one larger than the sheet is made smaller, keeping its
// proportions, until it fits.
TEST_F(TemplatesViewInputTest, AnItemDroppedNearTheEdgeLandsWhollyOnTheSheet) {
  auto clipart = RedClipart(53, 30);
  auto photo = BluePhoto(60, 20);
  CKVObj* panelItem = nullptr;
  CTemplatesView::SetDropItemLookup([&] { return panelItem; });
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  ASSERT_EQ(sheet->GetSize(), CSize(2100, 1480));
  struct Case {
    const char* what;
    int kind;
    CKVObj* item;
    CPoint drop;  // page units
    CSize half;
    CRect lands;
  } cases[] = {
      // A clipart 106 mm wide let go 5 cm from the left edge.
      {"clipart at the left edge", 3, clipart.get(), CPoint(500, 400), CSize(530, 300), CRect(0, 100, 1060, 700)},
      {"clipart over the top-left corner", 3, clipart.get(), CPoint(100, 50), CSize(530, 300), CRect(0, 0, 1060, 600)},
      {"photo wider than the sheet", 4, photo.get(), CPoint(300, 200), CSize(1500, 500), CRect(0, 0, 2100, 700)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panelItem = c.item;
    DropAt(c.kind, c.drop, c.half);
    ASSERT_EQ(sheet->GetObjectList().size(), 1u);
    const CRect made = sheet->GetObjectList().front()->GetRect();
    EXPECT_EQ(made, c.lands);
    CRect within;
    within.IntersectRect(made, CRect(CPoint(0, 0), sheet->GetSize()));
    EXPECT_EQ(within, made) << "the item stands off the sheet";
    view_->OnEditUndo();
    EXPECT_TRUE(sheet->GetObjectList().empty());
  }
  CTemplatesView::SetDropItemLookup({});
}

}  // namespace
