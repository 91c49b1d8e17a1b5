// The editing view's arranging commands, its clipboard through the desktop clipboard,
// the stacking order, the position dialog and the file commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/PageItemSource.h"
#include "document/BaseProject.h"
#include "document/PdfExport.h"
#include "document/XmlPage.h"
#include "output/PDFExportDlg.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "platform/ui/PropertySheet.h"
#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "platform/MessageBox.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "shell/editing/AlignToolWnd.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/HistoryWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/properties/ObjPositionDlg.h"
#include "shell/editing/PageObjectClipboard.h"
#include "shell/editing/TemplatesView.h"
#include "tests/shell/support/EditingViewFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/SkinBarsTestSupport.h"
#include "ui/OptionTreeList.h"
#include "ui/SkinControls.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

namespace {

// Runs the editing view's command handlers against a test page and checks object geometry, the
// selection and the number of undo steps. A test adds objects, usually calls Select, which also
// empties the undo list, and then counts steps from zero. Dialogs and menus hold up the call that
// opens them, so their answers are queued with WhenModal beforehand. Clipboard tests pass
// serialised objects through the clipboard functions, and history tests attach a window to the
// same undo manager through its observer lookup. ShownDialog tries the active window, then the
// parents of the focused one, and may return null.
CDialog* ShownDialog() {
  if (auto* dialog = dynamic_cast<CDialog*>(CWnd::GetActiveWindow())) return dialog;
  // The focus may sit in a control inside the dialog, so the search climbs from there through the
  // parents until one of them is a dialog.
  for (CWnd* w = CWnd::GetFocus(); w; w = w->GetParent())
    if (auto* dialog = dynamic_cast<CDialog*>(w)) return dialog;
  return nullptr;
}

class TemplatesViewArrangeTest : public kv::test::EditingViewFixture {
 protected:
  // The base fixture goes first, since the view and the sheet used by the tests come from it. The
  // album item source is set through a free function and outlives the fixture object, which is why
  // TearDown has to take it back.
  void SetUp() override {
    EditingViewFixture::SetUp();
    intf_.SetAppMode(APPMODE_EDIT_PROJECT);
    kv::SetAlbumItemSource(&kv::albums::PageItemSource::Instance());
  }
  // Undoes SetUp in reverse order: the shared item source is cleared before the base fixture goes,
  // so the next test does not start with it.
  void TearDown() override {
    kv::SetAlbumItemSource(nullptr);
    EditingViewFixture::TearDown();
  }
  // Selects in the order given, which matters because aligning and sizing take the last object as
  // their reference. Emptying the undo list at the end lets a test expect a count of 1 after one
  // command, whatever was recorded before.
  void Select(std::initializer_list<CDrawObj*> objects) {
    view_->ClearSelection();
    for (CDrawObj* object : objects) view_->SelectDrawObj(object, true);
    undo_.ClearAll();
  }
  size_t ObjectCount() const { return Sheet()->GetObjectList().size(); }
  // Puts `count` small rectangles, `across` a row `step` apart, on the clipboard as the
  // program's own objects.
  static void OfferRectangles(int count, int across, int step) {
    // `copies` owns the rectangles and `written` only points at them in the same order. Both may
    // go when the function returns, because the clipboard gets the serialised bytes and not the
    // objects.
    std::vector<std::unique_ptr<CDrawRect>> copies;
    std::vector<CDrawObj*> written;
    for (int i = 0; i < count; ++i) {
      const int x = (i % across) * step, y = (i / across) * step;
      // Each side is three quarters of the step in whole numbers, so neighbours never touch: a
      // step of 20 gives 15, a step of 8 gives 6.
      copies.push_back(std::make_unique<CDrawRect>(CRect(x, y, x + step * 3 / 4, y + step * 3 / 4)));
      written.push_back(copies.back().get());
    }
    std::string bytes;
    ASSERT_TRUE(kv::shell::WritePageObjects(written, bytes));
    // The clipboard must be open before it can be emptied or filled. Emptying it drops the formats
    // left by an earlier test, so a paste finds nothing but these bytes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CTemplatesView::GetClipboardFormat(), kv::GlobalMemory::CopyOf(bytes));
    CloseClipboard();
  }

  CInterfaceMgr intf_;
};

TEST_F(TemplatesViewArrangeTest, AlignmentMovesTheOthersToTheLastSelectedInOneStep) {
  CDrawRect* a = AddShape(CRect(300, 100, 400, 200));
  CDrawRect* b = AddShape(CRect(500, 300, 700, 400));
  CDrawRect* c = AddShape(CRect(150, 600, 250, 700));
  Select({a, b, c});
  view_->OnAlignLeft();
  // The reference c has its left edge at 150. Both others go there and keep their widths, 100 for
  // a and 200 for b, as well as their tops and bottoms.
  EXPECT_EQ(a->GetRect(), CRect(150, 100, 250, 200));
  EXPECT_EQ(b->GetRect(), CRect(150, 300, 350, 400));
  EXPECT_EQ(c->GetRect(), CRect(150, 600, 250, 700));
  // Two objects moved, yet there is one step: the moves are grouped, so a single undo takes both
  // back.
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  // The bottom of c is 700, so a goes down by 500 from 200 to 700. This is the second step, and
  // Undo(2) below has to pass both to reach the starting places.
  view_->OnAlignBottom();
  EXPECT_EQ(a->GetRect().bottom, 700);
  undo_.Undo(2);
  EXPECT_EQ(a->GetRect(), CRect(300, 100, 400, 200));
  EXPECT_EQ(b->GetRect(), CRect(500, 300, 700, 400));

  // One object alone: a beep, no step.
  Select({a});
  const int beeps = kv::BeepCount();
  view_->OnAlignRight();
  EXPECT_EQ(kv::BeepCount(), beeps + 1);
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
}

TEST_F(TemplatesViewArrangeTest, SameSizeKeepsTheStoredCornerAndRefusesPolygonsThenGroups) {
  // The left edge is greater than the right one, so the stored width is -200. Sizing must keep the
  // corner (500, 100) and the sign: with a reference of 100 by 50 the right edge becomes 500 - 100
  // = 400 and the bottom 100 + 50 = 150. Normalising the rectangle first would move the corner to
  // 300.
  CDrawRect* mirrored = AddShape(CRect(500, 100, 300, 200));
  CDrawRect* reference = AddShape(CRect(0, 0, 100, 50));
  Select({mirrored, reference});
  view_->OnSameSize();
  EXPECT_EQ(mirrored->GetRect(), CRect(500, 100, 400, 150));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);

  // The recorder collects the message texts from here on, and they add up: the polygon refusal is
  // entry 0, the group refusal entry 1.
  kv::MessageRecorder messages;
  auto poly = std::make_unique<CDrawPoly>(CRect(0, 0, 100, 100));
  CDrawPoly* polygon = poly.get();
  Sheet()->AddObject(std::move(poly), true);
  // The polygon stands between the other two, so looking at the first object or at the reference
  // alone would miss it. The refusal covers the whole selection and records no step.
  Select({mirrored, polygon, reference});
  view_->OnSameWidth();
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "Vorgang nicht erlaubt. Die Auswahl enthält Polygone !");
  EXPECT_EQ(undo_.GetUndoCount(), 0u);

  auto group = std::make_unique<CDrawGroup>();
  CDrawGroup* grouped = group.get();
  Sheet()->AddObject(std::move(group), true);
  // This selection holds a group but no polygon, so it gets past the polygon check and has to be
  // stopped by the one for groups.
  Select({mirrored, grouped, reference});
  view_->OnSameHeight();
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[1], "Vorgang nicht erlaubt. Die Auswahl enthält Gruppen !");
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
}

TEST_F(TemplatesViewArrangeTest, CentringOnTheToolWindowRecordsAlwaysTheMenuOnlyWhatMoves) {
  // The test page is 2100 wide and 1480 high: its centre is (1050, 740).
  CDrawRect* centred = AddShape(CRect(950, 640, 1150, 840));
  CDrawRect* fixed = AddShape(CRect(0, 0, 100, 100));
  fixed->SetFixedObjRect(true);
  Select({centred, fixed});
  // Nothing here can move: the first rectangle is centred already, (950 + 1150) / 2 = 1050 and
  // (640 + 840) / 2 = 740, and the second has its rectangle fixed. OnCenterBoth therefore records
  // no step, whereas OnCenterHorizontally records one for the same selection.
  view_->OnCenterBoth();
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  view_->OnCenterHorizontally();
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  EXPECT_EQ(fixed->GetRect(), CRect(0, 0, 100, 100));

  // The odd width pins down the rounding. Half of 201 cuts to 100, and 1050 - 100 = 950 is the
  // expected left edge; (2100 - 201) / 2 in whole numbers would give 949. Vertically 740 - 50 =
  // 690 comes out even.
  CDrawRect* off = AddShape(CRect(0, 0, 201, 100));
  Select({off});
  view_->OnCenterVerticallyCmd();
  EXPECT_EQ(off->GetRect(), CRect(0, 690, 201, 790));
  view_->OnCenterHorizontallyCmd();
  EXPECT_EQ(off->GetRect(), CRect(950, 690, 1151, 790));
  // Fitting takes the page's full rectangle and does not keep the object's proportions of 201 by
  // 100.
  view_->OnFitToPage();
  EXPECT_EQ(off->GetRect(), CRect(0, 0, 2100, 1480));
}

TEST_F(TemplatesViewArrangeTest, SameFontSizeTakesTheLastTextsFontAndKeepsEachTurn) {
  // Works on a copy of the text's font, so the height reaches the object through SetLogFont alone.
  // The angle is set after the font, since a font copied from an unturned text could otherwise
  // replace the turn. The sheet takes ownership, and the plain pointer returned stays usable while
  // the object is on it.
  auto make = [this](const CRect& rect, int height, int angle) {
    auto text = std::make_unique<CDrawText>(rect, "Hallo");
    LOGFONT font = *text->GetLogFont();
    font.lfHeight = height;
    text->SetLogFont(&font);
    text->SetAngle(angle);
    CDrawText* raw = text.get();
    Sheet()->AddObject(std::move(text), true);
    return raw;
  };
  // Turned both ways round: the reference's turn never reaches the letters of the other.
  for (const auto& [own, theirs] : {std::pair{300, 0}, std::pair{0, 450}}) {
    // Angles and lfEscapement count tenths of a degree, so 300 is 30 degrees and 450 is 45. In the
    // first round the text to be changed is turned, in the second the reference is.
    CDrawText* turned = make(CRect(100, 100, 500, 200), -20, own);
    CDrawText* reference = make(CRect(100, 400, 500, 500), -40, theirs);
    Select({turned, reference});
    view_->OnSameFontSize();
    // Only the height comes over from the reference. Copying its whole LOGFONT would bring its
    // escapement along, and the letters would no longer match the object's own angle.
    EXPECT_EQ(turned->GetLogFont()->lfHeight, -40);
    EXPECT_EQ(turned->GetAngle(), own);
    EXPECT_EQ(turned->GetLogFont()->lfEscapement, own) << "the letters are drawn at the font's turn";
    EXPECT_EQ(reference->GetAngle(), theirs);
    EXPECT_EQ(reference->GetLogFont()->lfEscapement, theirs);
    EXPECT_EQ(undo_.GetUndoCount(), 0u);
  }
}

TEST_F(TemplatesViewArrangeTest, KeepWidthGivesAPhotoItsPicturesProportions) {
  auto item = std::make_unique<CPictureKVObj>();
  // The picture is 4 to 3. Keeping the width of 600 asks for a height of 600 * 300 / 400 = 450,
  // which puts the bottom edge at 100 + 450 = 550.
  item->SetSize(400, 300);
  auto picture = std::make_unique<CDrawPicture>(CRect(100, 100, 700, 200), std::move(item));
  CDrawPicture* photo = picture.get();
  Sheet()->AddObject(std::move(picture), true);
  Select({photo});
  view_->OnKeepWidth();
  EXPECT_EQ(photo->GetRect(), CRect(100, 100, 700, 550));
  // The photo has the right proportions by now: a height of 450 leads back to a width of 600.
  // Nothing changes, and so the undo count stays at 1.
  view_->OnKeepHeight();
  EXPECT_EQ(photo->GetRect(), CRect(100, 100, 700, 550));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
}

// A photo's and a clipart's menus name their scaling with the same word.
TEST_F(TemplatesViewArrangeTest, PhotoAndClipartMenusNameTheirScalingAlike) {
  auto picture = std::make_unique<CDrawPicture>(CRect(100, 100, 300, 200), std::make_unique<CPictureKVObj>());
  CDrawPicture* photo = picture.get();
  Sheet()->AddObject(std::move(picture), true);
  auto clip = std::make_unique<CDrawClipart>(CRect(400, 100, 600, 200), std::make_unique<CClipartKVObj>());
  CDrawClipart* clipart = clip.get();
  Sheet()->AddObject(std::move(clip), true);
  // Selects the object, opens its context menu at the given point and returns the entries.
  // OnContextMenu does not return while the menu is up, so the callback that reads and closes it
  // is queued first. The entries have to be read before the menus are closed.
  const auto itemsOf = [&](CDrawObj* object, CPoint client) {
    Select({object});
    std::vector<std::string> items;
    kv::uitest::WhenModal([&] {
      items = kv::uitest::ShownMenuItems();
      kv::uitest::CloseMenus();
    });
    view_->OnContextMenu(view_, Screen(client));
    return items;
  };
  // Both points lie inside their objects, so each menu belongs to the object under the mouse.
  for (const auto& items : {itemsOf(photo, At(200, 150)), itemsOf(clipart, At(500, 150))}) {
    EXPECT_NE(std::find(items.begin(), items.end(), "Skalieren"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "Skalierung"), items.end());
  }
}

TEST_F(TemplatesViewArrangeTest, StackingAtTheEndsRecordsNothing) {
  CDrawRect* bottom = AddShape(CRect(0, 0, 100, 100));
  CDrawRect* top = AddShape(CRect(50, 50, 150, 150));
  // Index 0 is the bottom of the stack and the last index the front. `top` was added last and is
  // in front already, so going forward by one and going to the front have nothing to do and must
  // not leave empty steps behind.
  Select({top});
  view_->OnObjectForwardOne();
  view_->OnObjectToFront();
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  view_->OnObjectToBack();
  EXPECT_EQ(Sheet()->GetObjectIndex(top), 0);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  Select({bottom, top});
  // With two objects selected the command beeps and leaves the order alone. The counter runs on,
  // so it is compared with its value just before the call.
  const int beeps = kv::BeepCount();
  view_->OnObjectBackOne();
  EXPECT_EQ(kv::BeepCount(), beeps + 1);
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
}

TEST_F(TemplatesViewArrangeTest, CopyReplacesTheClipboardAndPasteAddsMovedCopiesAsOneStep) {
  // Puts foreign text on the clipboard first. The empty text found after the copy shows that
  // copying clears the old content and does not just add its own formats beside it.
  kv::uitest::SetClipboardText("Text eines anderen Programms");
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* b = AddShape(CRect(400, 100, 600, 200));
  Select({a, b});
  view_->OnEditCopy();
  EXPECT_TRUE(IsClipboardFormatAvailable(CTemplatesView::GetClipboardFormat()));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(kv::uitest::GetClipboardText(), "");
  EXPECT_TRUE(view_->CanPaste());

  // The originals are still selected, so the copies are moved by 20 units right and down, as
  // otherwise they would cover them exactly. The new selection consists of the copies alone, in
  // the order of the originals.
  view_->OnEditPaste();
  ASSERT_EQ(ObjectCount(), 4u);
  ASSERT_EQ(view_->GetSelectedCount(), 2);
  EXPECT_EQ(view_->GetSelection()[0]->GetRect(), CRect(120, 120, 320, 220));
  EXPECT_EQ(view_->GetSelection()[1]->GetRect(), CRect(420, 120, 620, 220));
  EXPECT_FALSE(view_->IsSelected(a));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  // Undoing the paste removes the copies and also brings back the selection that was there before
  // it.
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 2u);
  EXPECT_EQ(view_->GetSelectedCount(), 2);
  EXPECT_TRUE(view_->IsSelected(a) && view_->IsSelected(b));

  // Into an empty selection the copies keep their places; one copy is selected alone.
  Select({a});
  view_->OnEditCopy();
  // With nothing selected the paste applies no shift, and the copy lands exactly on the original's
  // rectangle.
  Select({});
  view_->OnEditPaste();
  ASSERT_EQ(view_->GetSelectedCount(), 1);
  EXPECT_EQ(view_->GetFirstSelected()->GetRect(), CRect(100, 100, 300, 200));

  // Cut takes the selection off the side as one more step.
  Select({a});
  view_->OnEditCut();
  EXPECT_EQ(Sheet()->GetObjectIndex(a), -1);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
}

TEST_F(TemplatesViewArrangeTest, TenThousandObjectsPasteIntoASelectionAsOneStepThatUndoes) {
  // Each object added to a selection that is already large: the paste keeps to linear time.
  OfferRectangles(10000, 100, 20);
  CDrawRect* before = AddShape(CRect(0, 0, 10, 10));
  Select({before});

  view_->OnEditPaste();
  ASSERT_EQ(ObjectCount(), 10001u);
  ASSERT_EQ(view_->GetSelectedCount(), 10000);
  EXPECT_FALSE(view_->IsSelected(before));
  // The sheet holds `before` at index 0 and the copies at 1 to 10000, so index 10000 is the last
  // copy. It was made with i = 9999, which is column 99 and row 99: its corner is 99 * 20 = 1980
  // in both directions and its side 15, before the shift of 20.
  EXPECT_TRUE(view_->IsSelected(Sheet()->GetObjectAt(10000)));
  // Moved by the usual step, as a paste into a selection is.
  EXPECT_EQ(view_->GetSelection()[9999]->GetRect(), CRect(1980 + 20, 1980 + 20, 1995 + 20, 1995 + 20));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  // The selection from before the paste must come back too, not just the object count.
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 1u);
  EXPECT_TRUE(view_->IsSelected(before));
  EXPECT_EQ(view_->GetSelectedCount(), 1);
}

TEST_F(TemplatesViewArrangeTest, TenThousandSelectedObjectsCopiedAndPastedComeBackInTheirOrderOnUndo) {
  // Selected from the top down; the copies come in the selection's order.
  std::vector<CDrawObj*> originals;
  // Lays out 100 columns by 100 rows at a spacing of 20. No two originals share a rectangle, so a
  // copy in the wrong order shows up in the comparison of places below.
  for (int i = 0; i < 10000; ++i) {
    const int x = (i % 100) * 20, y = (i / 100) * 20;
    originals.push_back(AddShape(CRect(x, y, x + 15, y + 15)));
  }
  // Reversed on purpose: selection order and stacking order now differ, and a copy that went by
  // the sheet's order would fail.
  const std::vector<CDrawObj*> selected(originals.rbegin(), originals.rend());
  view_->ClearSelection();
  // Select is not used here because it opens no batch around its calls. The batch has to be closed
  // again before the commands run, and the undo list is emptied by hand as Select would do it.
  view_->BeginSelectionBatch();
  for (CDrawObj* object : selected) view_->SelectDrawObj(object, true);
  view_->EndSelectionBatch();
  undo_.ClearAll();
  view_->OnEditCopy();

  view_->OnEditPaste();
  ASSERT_EQ(ObjectCount(), 20000u);
  ASSERT_EQ(view_->GetSelectedCount(), 10000);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  const std::vector<CDrawObj*> pasted = view_->GetSelection();
  // Copy i must match selected object i and sit at index 10000 + i. For i = 0 that is the last
  // original, whose corner (1980, 1980) becomes (2000, 2000) at index 10000.
  for (size_t i = 0; i < pasted.size(); ++i) {
    ASSERT_EQ(pasted[i], Sheet()->GetObjectAt(int(10000 + i))) << i;
    CRect moved = selected[i]->GetRect();
    moved.OffsetRect(20, 20);
    ASSERT_EQ(pasted[i]->GetRect(), moved) << i;
  }

  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 10000u);
  // Vectors of pointers are compared, so both the objects and their order count: the old selection
  // returns from the top down as it was made.
  EXPECT_EQ(view_->GetSelection(), selected);
  view_->OnEditRedo();
  EXPECT_EQ(ObjectCount(), 20000u);
  // Redo has to put back the very objects the paste made. Fresh copies with equal rectangles would
  // have other addresses and fail here, and later steps pointing at the first ones would break.
  EXPECT_EQ(view_->GetSelection(), pasted);
  view_->OnEditUndo();
  EXPECT_EQ(view_->GetSelection(), selected);
}

// More objects than a project can hold and still be saved are refused as a whole when
// they are pasted, with a word why; a paste that fits goes in.
TEST_F(TemplatesViewArrangeTest, APasteBeyondTheProjectsObjectLimitIsRefusedWhole) {
  AddShape(CRect(0, 0, 10, 10));
  kv::MessageRecorder messages;
  // One object is on the sheet, so 65,000 more pass the limit of 20,000. The paste must not fill
  // up the remaining room: the count stays at 1, and the group it may have opened is closed
  // without leaving a step.
  OfferRectangles(65000, 250, 8);
  view_->OnEditPaste();
  EXPECT_EQ(ObjectCount(), 1u);
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  EXPECT_FALSE(undo_.IsGroupOpen());
  // The message names the number already present and the number refused, which come from the sheet
  // and from the clipboard data.
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Ein Projekt kann höchstens 20.000 Objekte enthalten, damit es sich speichern und "
                                     "wieder öffnen lässt. Es enthält schon 1; die 65.000 neuen Objekte werden nicht "
                                     "eingefügt."});
  messages.Clear();
  // One less than the limit plus the object already there makes exactly the limit, which is still
  // allowed. This catches a comparison that is off by one.
  OfferRectangles(CBaseProject::kMaxPageObjects - 1, 250, 8);
  view_->OnEditPaste();
  EXPECT_EQ(ObjectCount(), size_t(CBaseProject::kMaxPageObjects));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(TemplatesViewArrangeTest, DamagedClipboardDataPastesNothingAndClosesItsStep) {
  AddShape(CRect(0, 0, 100, 100));
  // The length is passed because the data contains zero bytes; built from the pointer alone, the
  // string would end at the first of them.
  const std::string garbage("\x02\x00\xff\xff\x00\x00\x08\x00NoObject\x01\x02\x03", 19);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CTemplatesView::GetClipboardFormat(), kv::GlobalMemory::CopyOf(garbage));
  CloseClipboard();
  // A failed read must leave the sheet alone and still close the undo group. A group left open
  // would swallow the commands that follow into one step.
  view_->OnEditPaste();
  EXPECT_EQ(ObjectCount(), 1u);
  EXPECT_FALSE(undo_.IsGroupOpen());

  // A list of a class that is no page object is refused as a whole.
  std::string bytes;
  // The counterpart to the damaged data: an intact object written by the same pair of functions
  // reads back as one object.
  ASSERT_TRUE(kv::shell::WritePageObjects({Sheet()->GetObjectAt(0)}, bytes));
  EXPECT_EQ(kv::shell::ReadPageObjects(bytes).size(), 1u);
  const std::string foreign = "\x01\x00\xff\xff\x00\x00\x0d\x00" + std::string("CPictureKVObj") + std::string(12, '\0');
  EXPECT_TRUE(kv::shell::ReadPageObjects(foreign).empty());
  EXPECT_TRUE(kv::shell::ReadPageObjects(std::string("\xff\xff\xff\xff\xff\xff", 6)).empty());
}

TEST_F(TemplatesViewArrangeTest, ACopiedPhotoKeepsItsUrlAndFlags) {
  auto item = std::make_unique<CPictureKVObj>();
  // The URL and both flags belong to the album item and not to the drawn picture, so they survive
  // a copy only if the item is written along with it. The two flags get different values, so
  // swapping them would be noticed.
  item->SetUrl("fotos/strand.jpg");
  item->SetRelativePath(true);
  item->SetPersistent(false);
  auto picture = std::make_unique<CDrawPicture>(CRect(10, 20, 310, 220), std::move(item));
  std::string bytes;
  ASSERT_TRUE(kv::shell::WritePageObjects({picture.get()}, bytes));
  auto read = kv::shell::ReadPageObjects(bytes);
  ASSERT_EQ(read.size(), 1u);
  // The reader returns general page objects; the cast shows that the photo came back as its own
  // class and with an item attached.
  auto* copy = dynamic_cast<CDrawPicture*>(read[0].get());
  ASSERT_TRUE(copy && copy->GetItem());
  EXPECT_EQ(copy->GetRect(), CRect(10, 20, 310, 220));
  EXPECT_EQ(copy->GetItem()->GetItemUrl(), "fotos/strand.jpg");
  EXPECT_TRUE(copy->GetItem()->IsItemRelative());
  auto* album = dynamic_cast<CPictureKVObj*>(copy->GetItem());
  ASSERT_TRUE(album);
  EXPECT_FALSE(album->IsPersistent());

  // A stored flag of 2 is no 1.
  std::string flags;
  {
    // Writes the fields in the order Serialize reads them: URL, relative flag, persistent flag.
    // The archive lives in its own block, so it is finished before the string is read.
    CArchive ar(&flags);
    ar << std::string("a.jpg") << int32_t(2) << int32_t(1);
  }
  CPictureKVObj back;
  CArchive in(flags);
  back.Serialize(in);
  // Only a stored 1 counts as set, so the 2 gives false and the 1 after it gives true. A test for
  // non-zero would make both true.
  EXPECT_FALSE(back.IsRelativePath());
  EXPECT_TRUE(back.IsPersistent());
}

TEST_F(TemplatesViewArrangeTest, PositionDialogShowsDegreesChecksRangesAndTurnsByOneCommand) {
  intf_.SetRotationUnit(CInterfaceMgr::kRotationDegree);
  CDrawRect* shape = AddShape(CRect(100, 100, 300, 200));
  // Angles are stored in tenths of a degree, so 455 is 45.5 degrees, and the dialog shows the
  // whole degrees, 45. Accepting the dialog writes those back as 450, which is why a turn is
  // recorded although only the width field was touched.
  shape->SetAngle(455);
  Select({shape});
  kv::MessageRecorder messages;
  std::string shown;
  bool stayedOpen = false;
  // Runs while OnObjectPosition waits inside the dialog. SendMessage returns only after OK has
  // been handled, so the visibility check sees the outcome of the refused width of 4000. The
  // second OK, with the original width of 200, closes the dialog and lets the outer call return.
  kv::uitest::WhenModal([&] {
    CDialog* dialog = ShownDialog();
    if (!dialog) return;
    shown = dialog->GetDlgItem(CObjPositionDlg::IDC_ANGLE)->GetWindowText();
    dialog->GetDlgItem(CObjPositionDlg::IDC_WIDTH)->SetWindowText("4000");
    dialog->SendMessage(WM_COMMAND, IDOK);
    stayedOpen = IsWindow(dialog->GetSafeHwnd()) && dialog->IsWindowVisible();
    dialog->GetDlgItem(CObjPositionDlg::IDC_WIDTH)->SetWindowText("200");
    dialog->SendMessage(WM_COMMAND, IDOK);
  });
  view_->OnObjectPosition();
  EXPECT_EQ(shown, "45");
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(messages.Texts().empty());
  EXPECT_EQ(shape->GetAngle(), 450);
  EXPECT_EQ(shape->GetRect(), CRect(100, 100, 300, 200));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  // A find result of 0 means that the label starts with the word, so the single step is the turn
  // and not a change of place or size.
  EXPECT_EQ(undo_.GetUndoList().GetTail()->GetLabel().find("Drehung"), 0u);
}

TEST_F(TemplatesViewArrangeTest, RightClickSelectsTheObjectAloneOrShowsThePasteMenu) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* b = AddShape(CRect(400, 100, 600, 200));
  Select({a});
  std::vector<std::string> items;
  // Empties the list first, so entries from an earlier menu cannot pass for those of this one. The
  // callback closes the menu, without which OnContextMenu would not return.
  auto open = [&](CPoint client) {
    items.clear();
    kv::uitest::WhenModal([&] {
      items = kv::uitest::ShownMenuItems();
      kv::uitest::CloseMenus();
    });
    view_->OnContextMenu(view_, Screen(client));
  };
  // The point lies on b while a is selected: the right click moves the selection to b before the
  // menu is built.
  open(At(500, 150));
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{b}));
  ASSERT_GE(items.size(), 12u);
  EXPECT_EQ(items[0], "Ausschneiden");
  EXPECT_EQ(items[6], "Ganz nach vorne stellen");
  EXPECT_EQ(items.back(), "Transparenz");

  // No object lies at this point, so the click clears the selection and the short menu for the
  // empty page appears.
  open(At(1000, 800));
  EXPECT_EQ(view_->GetSelectedCount(), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"Einfügen", "-", "Löschen", "-", "Hintergrund bearbeiten"}));

  // Two selected: the selection stays whatever lies under the mouse.
  Select({a, b});
  open(At(1000, 800));
  EXPECT_EQ(view_->GetSelectedCount(), 2);
  ASSERT_GE(items.size(), 8u);
  EXPECT_EQ(items[6], "Ausrichten");

  // No menu while the paint bucket is the tool (a menu would wait here for a choice).
  CDrawTool::SetCurrentToolId(CDrawTool::kPaintBucketTool);
  // The point below lies on b, so an empty selection afterwards shows that the handler left before
  // its selecting part as well as before the menu.
  Select({});
  view_->OnContextMenu(view_, Screen(At(500, 150)));
  EXPECT_EQ(view_->GetSelectedCount(), 0);
}

TEST(AlignToolWndTest, ButtonsFollowTheSelection) {
  struct Case {
    int count;
    bool group;
    std::vector<int> enabled;
  };
  // With one object the group flag adds 3515 and nothing else. 3506, 3507 and 3522 are enabled for
  // one object as well as for two, and without a selection no button is.
  const Case cases[] = {
      {0, false, {}},
      {1, true, {3506, 3507, 3510, 3511, 3512, 3513, 3515, 3516, 3517, 3518, 3519, 3520, 3521, 3522, 3523, 3524}},
      {1, false, {3506, 3507, 3510, 3511, 3512, 3513, 3516, 3517, 3518, 3519, 3520, 3521, 3522, 3523, 3524}},
      {2, false, {3501, 3502, 3503, 3504, 3505, 3506, 3507, 3508, 3509, 3514, 3522}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<int> enabled;
    // Both ends of the range belong to it. The ids are collected in rising order, so the expected
    // lists must be sorted too.
    for (int id = CAlignToolWnd::kFirstButton; id <= CAlignToolWnd::kLastButton; ++id)
      if (CAlignToolWnd::FitsSelection(id, c.count, c.group)) enabled.push_back(id);
    EXPECT_EQ(enabled, c.enabled);
  }
}

TEST_F(TemplatesViewArrangeTest, TheViewTakesTheAlignmentButtonsItHandles) {
  // Every button of the window, grouping, turning, mirroring, shadow and transparency too.
  std::vector<int> handled;
  for (int id = CAlignToolWnd::kFirstButton; id <= CAlignToolWnd::kLastButton; ++id)
    if (view_->OnCmdMsg(UINT(id), CN_COMMAND, nullptr, true)) handled.push_back(id);
  // The range includes both ends, hence the + 1. One id without a handler in the view makes the
  // count fall short.
  EXPECT_EQ(handled.size(), size_t(CAlignToolWnd::kLastButton - CAlignToolWnd::kFirstButton + 1));
  CDrawRect* a = AddShape(CRect(300, 100, 400, 200));
  CDrawRect* b = AddShape(CRect(100, 300, 200, 400));
  Select({a, b});
  // Sends the button's id as a window message, so the command runs through the message map and not
  // by a direct call. b was selected last and has its left edge at 100, so a moves there from 300.
  view_->SendMessage(WM_COMMAND, 3504);
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 200, 200));
}

TEST_F(TemplatesViewArrangeTest, HistoryWindowListsTheStepsAndChoosingAnEntryUndoesOrRedoesToIt) {
  CDrawRect* a = AddShape(CRect(100, 100, 300, 200));
  CDrawRect* b = AddShape(CRect(400, 300, 600, 400));
  Select({a, b});
  // Aligning left and then top makes two steps, and Undo(1) takes the second back. The window
  // created afterwards has to build its list from one done and one undone step.
  view_->OnAlignLeft();
  view_->OnAlignTop();
  undo_.Undo(1);
  // Made while a step is undone: that step follows the done ones.
  auto* history = new CHistoryWnd;
  // The undo manager reaches its observer through this function. It has to be cleared before the
  // window is destroyed, or the manager would go on handing out a pointer to a window that is
  // gone.
  undo_.SetObserverLookup([history] { return history; });
  ASSERT_TRUE(history->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 330), nullptr, 0));
  EXPECT_EQ(history->GetEntryLabels(),
            (std::vector<std::string>{"Rückgängig Anfang", "Position geändert (Rechteck)",
                                      "Position geändert (Rechteck)"}));
  EXPECT_EQ(history->GetCurrentLabel(), "Position geändert (Rechteck)");

  // A new step drops the undone one and goes last.
  view_->OnCenterHorizontally();
  // Start entry, aligning left and centring make three. Had the undone step stayed in the list,
  // there would be four.
  EXPECT_EQ(history->GetEntryLabels().size(), 3u);
  // Entry 0 is the state before the first step, so an entry's index equals the number of steps
  // done when it is current: choosing 0 undoes both steps, choosing 2 redoes both.
  history->ChooseEntry(0);
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 300, 200));
  EXPECT_EQ(undo_.GetUndoCount(), 0u);
  EXPECT_EQ(history->GetCurrentLabel(), "Rückgängig Anfang");
  history->ChooseEntry(2);
  EXPECT_EQ(undo_.GetUndoCount(), 2u);
  // Aligning puts both left edges at 400, and as both rectangles are 200 wide, centring keeps the
  // edges together. Unequal edges would mean that one of the two redos was missed.
  EXPECT_EQ(b->GetRect().left, a->GetRect().left);
  undo_.SetObserverLookup(nullptr);
  history->DestroyWindow();
}

TEST_F(TemplatesViewArrangeTest, BothTablesOfACrosswordCopyPasteAndCutOneCrossword) {
  CDrawTool::SetCurrentToolId(CDrawTool::kCrosswordsTool);
  // The new crossword's sheet opens; it is closed untouched with OK (Cancel would take the
  // new crossword away again).
  kv::uitest::WhenModal([] {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(kv::test::ShownModalDialog())) sheet->PressButton(PSBTN_OK);
  });
  // Dragging with the crossword tool creates the object and opens its property sheet, so the
  // callback that presses OK has to be queued before the drag.
  Drag(At(100, 100), At(430, 430));
  ASSERT_EQ(ObjectCount(), 1u);
  auto* crossword = dynamic_cast<CDrawCrosswords*>(Sheet()->GetObjectAt(0));
  ASSERT_TRUE(crossword && crossword->GetHintsTable() && crossword->GetDefsTable());
  // The places are noted before the copy and serve as the base for the shift of 20 checked on the
  // pasted tables.
  const CRect grid = crossword->GetHintsTable()->GetRect();
  const CRect questions = crossword->GetDefsTable()->GetRect();
  // Both selected tables belong to one crossword. Copying has to go from the tables to their owner
  // and write it once, not once for each table.
  Select({crossword->GetHintsTable(), crossword->GetDefsTable()});
  view_->OnEditCopy();
  std::vector<std::unique_ptr<CDrawObj>> stored;
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The block is read while the clipboard is open, because the clipboard owns it and its content
  // may change once it is closed.
  if (const kv::GlobalMemory block = GetClipboardData(CTemplatesView::GetClipboardFormat()); !block.IsNull())
    stored = kv::shell::ReadPageObjects(block.View());
  CloseClipboard();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(dynamic_cast<CDrawCrosswords*>(stored[0].get()));

  // The tables were selected: one crossword comes, 20 units right and down, in one step.
  view_->OnEditPaste();
  ASSERT_EQ(ObjectCount(), 2u);
  auto* copy = dynamic_cast<CDrawCrosswords*>(Sheet()->GetObjectAt(1));
  ASSERT_TRUE(copy && copy->GetHintsTable() && copy->GetDefsTable() && copy->GetGenerator());
  EXPECT_EQ(copy->GetGenerator()->GetWordCount(), 1);
  EXPECT_EQ(copy->GetHintsTable()->GetRect(), CRect(grid.left + 20, grid.top + 20, grid.right + 20, grid.bottom + 20));
  EXPECT_EQ(copy->GetDefsTable()->GetRect(),
            CRect(questions.left + 20, questions.top + 20, questions.right + 20, questions.bottom + 20));
  // The selection holds the pasted crossword itself, not its two tables as at the time of the
  // copy.
  EXPECT_EQ(view_->GetSelection(), (std::vector<CDrawObj*>{copy}));
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 1u);

  // Cut takes the crossword off the side once, as one step.
  Select({crossword->GetHintsTable(), crossword->GetDefsTable()});
  view_->OnEditCut();
  EXPECT_EQ(ObjectCount(), 0u);
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  view_->OnEditUndo();
  EXPECT_EQ(ObjectCount(), 1u);
  // Compared by address: undoing the cut puts the same object back, so pointers held to it from
  // before the cut still fit.
  EXPECT_EQ(Sheet()->GetObjectAt(0), crossword);
}

// A skin may leave out the buttons from 3516 on: the window opens and the others follow.
TEST_F(TemplatesViewArrangeTest, AnAlignmentWindowWithoutTheLaterButtonsOpensAndFollowsTheSelection) {
  // The control classes named in the skin have to be registered before the window is created from
  // it.
  kv::RegisterSkinnedControls();
  std::string xml = R"(<window class="aligntoolwnd" type="custom" width="115" height="115">)" +
                    kv::test::FillZone(RGB(236, 243, 243));
  // Sets out 15 buttons, four to a row and 28 apart, starting at 3. For id 3506 the offset is 5,
  // which is column 1 and row 1, so left and top are both 3 + 28 = 31. A full row ends within 3 +
  // 4 * 28 = 115, the window's width.
  for (int id = 3501; id <= 3515; ++id)
    xml += "<bmpbutton id=\"" + std::to_string(id) + "\" left=\"" + std::to_string(3 + (id - 3501) % 4 * 28) +
           "\" top=\"" + std::to_string(3 + (id - 3501) / 4 * 28) + "\" width=\"26\" height=\"26\">" +
           kv::test::FillZone(RGB(200, 200, 200)) + "</bmpbutton>";
  xml += "</window>";
  XmlDocument doc;
  auto* wnd = new CAlignToolWnd;
  // The skin node is set before CreateEx, because the window builds its buttons from the skin
  // while it is created.
  wnd->SetSkinNode(kv::test::ParseSkinXml(xml, doc));
  wnd->SetSize(115, 115);
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(820, 0, 935, 115), nullptr, 0));
  kv::uitest::Pump();
  // Lists the buttons that exist and are enabled. An id without a button is passed over, so the
  // results are those of the full window cut off after 3515.
  auto enabled = [wnd] {
    std::vector<int> ids;
    for (int id = CAlignToolWnd::kFirstButton; id <= CAlignToolWnd::kLastButton; ++id)
      if (CWnd* button = wnd->FindChildById(id); button && button->IsWindowEnabled()) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(wnd->FindChildById(3516), nullptr);
  CDrawRect* a = AddShape(CRect(300, 100, 400, 200));
  CDrawRect* b = AddShape(CRect(100, 300, 200, 400));
  Select({a, b});
  wnd->UpdateButtons(view_);
  // Two objects: aligning, sizing and grouping.
  EXPECT_EQ(enabled(), (std::vector<int>{3501, 3502, 3503, 3504, 3505, 3506, 3507, 3508, 3509, 3514}));
  // For a single object that is no group 3515 stays disabled, although this skin has the button.
  Select({a});
  wnd->UpdateButtons(view_);
  EXPECT_EQ(enabled(), (std::vector<int>{3506, 3507, 3510, 3511, 3512, 3513}));
  Select({});
  wnd->UpdateButtons(view_);
  EXPECT_TRUE(enabled().empty());
  // Its buttons reach the view through the window's owner, the main window: here the
  // view takes the command straight away.
  Select({a, b});
  view_->SendMessage(WM_COMMAND, 3504);
  EXPECT_EQ(a->GetRect(), CRect(100, 100, 200, 200));
  wnd->DestroyWindow();
}

// The top-level entries of the history window: label, secondary text, bold, italic, and
// the members below each entry.
struct HistoryEntry {
  std::string label;
  std::string info;
  bool bold = false;
  bool italic = false;
  std::vector<HistoryEntry> members;
  // The defaulted comparison covers the members as well, so two entries are equal only if the
  // whole trees below them are.
  bool operator==(const HistoryEntry&) const = default;
};
// Walks the children of an item from sibling to sibling and calls itself for each one. An item
// without children gives an empty list, which ends the recursion.
std::vector<HistoryEntry> HistoryEntries(const OptionTree::CItem* parent) {
  std::vector<HistoryEntry> entries;
  for (const OptionTree::CItem* item = parent->GetFirstChildItem(); item; item = item->GetSiblingItem(TRUE))
    entries.push_back({item->GetLabelText(), item->GetInfoText(), item->IsBold() != FALSE, item->IsItalic() != FALSE,
                       HistoryEntries(item)});
  return entries;
}
// GoogleTest finds this function by its argument type and uses it when a comparison fails. It
// gives the number of members and leaves out the secondary text, so a difference there does not
// show in the output.
void PrintTo(const HistoryEntry& e, std::ostream* os) {
  *os << e.label << (e.bold ? " bold" : "") << (e.italic ? " italic" : "") << " [" << e.members.size() << "]";
}

TEST_F(TemplatesViewArrangeTest, HistoryWindowAtTheStepLimitAndWithAStepOfSeveralCommands) {
  CDrawRect* a = AddShape(CRect(300, 100, 400, 200));
  CDrawRect* b = AddShape(CRect(500, 300, 600, 400));
  CDrawRect* c = AddShape(CRect(100, 500, 200, 600));
  undo_.SetLimit(3);
  auto* history = new CHistoryWnd;
  // The window is attached before the first step, so its list has to follow the steps as they are
  // executed and dropped.
  undo_.SetObserverLookup([history] { return history; });
  ASSERT_TRUE(history->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 330), nullptr, 0));
  EXPECT_EQ(history->GetEntryLabels(), (std::vector<std::string>{"Rückgängig Anfang"}));

  // Four moves with a limit of three: the first one's entry goes, the others stay in order.
  for (int left : {10, 20, 30, 40})
    undo_.Execute(std::make_unique<UndoRedo::CPositionCommand>(a, left, 100, left + 100, 200));
  // Three kept steps and the start entry make four.
  std::vector<HistoryEntry> entries = HistoryEntries(history->GetTree().GetRootItem());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], (HistoryEntry{"Rückgängig Anfang", "Rückgängig Anfang", true, false, {}}));
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].label, "Position geändert (Rechteck)");
    // The move to 10 has fallen out, so entry 1 is the move to 20: 10 + 10 * 1. Entries 2 and 3
    // stand for 30 and 40.
    const std::string moved = "Neue Position: " + std::to_string(10 + 10 * i) + ",100,";
    EXPECT_NE(entries[i].info.find(moved), std::string::npos) << entries[i].info;
  }
  EXPECT_EQ(history->GetCurrentLabel(), "Position geändert (Rechteck)");
  // "Rückgängig Anfang" goes back as far as the kept steps reach.
  history->ChooseEntry(0);
  // Undoing the three kept steps ends at a left edge of 10, the result of the dropped move. The
  // first place, 300, can no longer be reached.
  EXPECT_EQ(a->GetRect(), CRect(10, 100, 110, 200));
  history->ChooseEntry(3);
  EXPECT_EQ(a->GetRect(), CRect(40, 100, 140, 200));

  // Aligning three objects left moves two in one step of several commands: its entry
  // holds one plain entry per move below it.
  undo_.SetLimit(20);
  // Select empties the undo list and with it the window's entries. c is the reference with its
  // left edge at 100: a comes from 40 and b from 500, while c stays and adds no command.
  Select({a, b, c});
  view_->OnAlignLeft();
  entries = HistoryEntries(history->GetTree().GetRootItem());
  // The start entry and the grouped step. The two moves are members of that step and do not appear
  // on the top level.
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_EQ(entries[1].members.size(), 2u);
  EXPECT_EQ(entries[1].label, "Mehrfach-Operation");
  EXPECT_TRUE(entries[1].bold);
  EXPECT_FALSE(entries[1].italic);
  for (const HistoryEntry& member : entries[1].members) {
    EXPECT_EQ(member.label, "Position geändert (Rechteck)");
    EXPECT_FALSE(member.bold);
    EXPECT_FALSE(member.italic);
    EXPECT_TRUE(member.members.empty());
  }
  EXPECT_EQ(history->GetCurrentLabel(), "Mehrfach-Operation");

  // Clicked, a member entry changes nothing.
  kv::uitest::Pump();
  OptionTree::COptionTreeList* list = history->GetTree().GetListWindow();
  // Sibling of the start entry, and so the grouped step; its first child is the member to be
  // clicked.
  const OptionTree::CItem* step = history->GetTree().GetRootItem()->GetFirstChildItem()->GetSiblingItem(TRUE);
  ASSERT_TRUE(step && step->GetFirstChildItem());
  const CRect member = step->GetFirstChildItem()->GetLabelRect();
  // The label rectangle is relative to the list window, while the mouse functions take screen
  // points. Pressing and releasing at the same place makes a plain click.
  kv::uitest::MouseDown(kv::uitest::ToScreen(list, member.CenterPoint()));
  kv::uitest::MouseUp(kv::uitest::ToScreen(list, member.CenterPoint()));
  kv::uitest::Pump();
  EXPECT_EQ(undo_.GetUndoCount(), 1u);
  EXPECT_EQ(a->GetRect().left, 100);
  view_->OnEditUndo();
  EXPECT_EQ(a->GetRect(), CRect(40, 100, 140, 200));
  EXPECT_EQ(b->GetRect(), CRect(500, 300, 600, 400));
  entries = HistoryEntries(history->GetTree().GetRootItem());
  ASSERT_EQ(entries.size(), 2u);
  // An undone step stays in the list in italics, together with its members, so that it can still
  // be chosen for redo.
  EXPECT_TRUE(entries[1].italic);
  ASSERT_EQ(entries[1].members.size(), 2u);
  EXPECT_TRUE(entries[1].members[0].italic && entries[1].members[1].italic);
  EXPECT_EQ(history->GetCurrentLabel(), "Rückgängig Anfang");
  // The lookup is cleared first, so the undo manager has no way left to the window when it is
  // destroyed.
  undo_.SetObserverLookup(nullptr);
  history->DestroyWindow();
}

TEST_F(TemplatesViewArrangeTest, SetModifiedTrueMarksTheProject) {
  CBaseProject* project = CTemplatesView::GetProject();
  project->SetModified(false);
  EXPECT_FALSE(project->IsModified());
  project->SetModified(true);
  EXPECT_TRUE(project->IsModified());
  project->SetModified(false);
  EXPECT_FALSE(project->IsModified());
}

// "Speichern als..." proposes the name the project goes by in the folder of its file:
// "Unbenannt" before its first save, the name of its file after it, and so for a file
// opened from the command line, which has no name of the user's yet.
TEST_F(TemplatesViewArrangeTest, SaveAsProposesTheProjectsNameInTheFolderOfItsFile) {
  auto* project = dynamic_cast<CXmlProject*>(CTemplatesView::GetProject());
  ASSERT_TRUE(project);
  kv::test::TempDir dir;
  // The folders are made in advance, because the dialog can open only in a folder that exists.
  std::filesystem::create_directories(dir / "Karten");
  std::filesystem::create_directories(dir / "Voll");
  const std::string saved = (dir / "Karten" / "Meine Karte.kdp").string();
  const std::string named = (dir / "Voll" / "Karte.kdp").string();
  // Three states: no path at all, a path from the user's own save, and a path name alone as for a
  // file opened from the command line. An empty folder means that the folder is not checked.
  const struct {
    std::string secondPath, path, proposed, folder;
  } cases[] = {
      {"", "", "Unbenannt", ""},
      {saved, "", "Meine Karte", (dir / "Karten").string()},
      {"", named, "Karte", (dir / "Voll").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed);
    project->SetSecondPathName(c.secondPath);
    project->SetPathName(c.path);
    kv::uitest::ShownFileDialog shown;
    kv::uitest::WhenModal([&] {
      // The dialog is read before it is answered, since its name and folder can be read only while
      // it is open. Cancelling keeps the project unsaved, and the next case starts from the paths
      // set here.
      kv::uitest::ReadFileDialog(shown);
      kv::uitest::AnswerFileDialog(false);
    });
    view_->OnFileSaveAs();
    // Cuts off the extension, if there is one: without a dot rfind gives npos, and substr then
    // returns the whole name.
    EXPECT_EQ(shown.name.substr(0, shown.name.rfind('.')), c.proposed) << shown.name;
    if (!c.folder.empty()) EXPECT_EQ(shown.folder, c.folder);
  }
  // Both paths are emptied again, because they point into the temporary folder that goes away with
  // this test.
  project->SetSecondPathName({});
  project->SetPathName({});
}

TEST_F(TemplatesViewArrangeTest, SaveAsksForANameFirstAndAPdfNameExportsWithoutTouchingTheProject) {
  auto* project = dynamic_cast<CXmlProject*>(CTemplatesView::GetProject());
  ASSERT_TRUE(project);
  AddShape(CRect(100, 100, 600, 400));
  project->SetModified(true);
  // Clears the folder first, so that files left by a run that broke off cannot satisfy the checks.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kv-d03-save";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The PDF writer is installed through a free function and stays in force beyond this test's
  // objects, which is why it is taken out again at the end.
  kv::SetPdfImageWriter(&WritePdfImagePages);

  // Never saved by the user: "Speichern" is "Speichern als...".
  bool asked = false;
  // `asked` becomes true only if a file dialog really came up. It is answered with cancel, so
  // nothing is saved and the project must stay modified.
  kv::uitest::WhenModal([&] { asked = kv::uitest::AnswerFileDialog(false); });
  view_->OnFileSave();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(project->IsModified());

  // The side's picture needs the image plug-ins, which this program lacks: their
  // complaint goes here, the file is written all the same.
  kv::MessageRecorder exportMessages;
  // The second name is in capitals: the extension has to be recognised in either case.
  for (const char* name : {"karte.pdf", "KARTE2.PDF"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path pdf = folder / name;
    kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, pdf.string()); });
    view_->OnFileSaveAs();
    std::ifstream in(pdf, std::ios::binary);
    // Starts as five zero bytes, so a missing or shorter file fails the comparison with "%PDF-"
    // and does not go unnoticed.
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    // An export is no save: the project gets no path of its own and keeps its modified mark, so a
    // later "Speichern" still asks for a name.
    EXPECT_TRUE(project->GetSecondPathName().empty());
    EXPECT_TRUE(project->IsModified());
  }

  // Without a dot the name is refused; another extension writes nothing.
  kv::MessageRecorder messages;
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, (folder / "ohnepunkt").string()); });
  view_->OnFileSaveAs();
  kv::uitest::WhenModal([&] { kv::uitest::AnswerFileDialog(true, (folder / "karte.kvt").string()); });
  view_->OnFileSaveAs();
  // There is a single message, from the name without a dot. The name with the extension kvt is
  // turned down without a word and leaves no file.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Fehler. Falscher Dateityp!"}));
  EXPECT_FALSE(std::filesystem::exists(folder / "karte.kvt"));
  kv::SetPdfImageWriter({});
  std::filesystem::remove_all(folder);
}

}  // namespace
