// The editing view's arranging commands: aligning the selection to the object selected
// last, centring on the page, fitting to the page, equal sizes, the picture's aspect
// ratio, one font for several texts and the position dialog.
#include <memory>

#include "albums/KVObj.h"
#include "document/BaseProject.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/Wnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/ObjPositionDlg.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

namespace {

enum : unsigned { kStrSelectionHasPolygons = 31280, kStrSelectionHasGroups = 31316 };

const kv::StringEntry kArrangeStrings[] = {
    {kStrSelectionHasPolygons, "Vorgang nicht erlaubt. Die Auswahl enthält Polygone !"},
    {kStrSelectionHasGroups, "Vorgang nicht erlaubt. Die Auswahl enthält Gruppen !"},
};
const kv::StringRegistrar kArrangeStringRegistrar(kArrangeStrings);

// Works on its own copy, so the caller's rectangle keeps its order. A mirrored frame such as left
// 100, right 40 comes back as left 40, right 100, which makes Width() and Height() positive.
CRect Normalized(CRect rect) {
  rect.NormalizeRect();
  return rect;
}

// The edges go into the command exactly as given, so a caller that wants a mirrored frame to stay
// mirrored must pass it unnormalized. False comes back without an undo manager or when Execute
// reports failure.
bool ExecutePosition(CDrawObj* object, const CRect& rect) {
  return g_pUndoManager &&
         g_pUndoManager->Execute(
             std::make_unique<UndoRedo::CPositionCommand>(object, rect.left, rect.top, rect.right, rect.bottom));
}

// IsKindOf also accepts derived classes, so a subclass of the given class counts as a hit. An
// empty list gives false.
bool AnyOf(const std::vector<CDrawObj*>& objects, const CRuntimeClass* cls) {
  for (CDrawObj* object : objects)
    if (object->IsKindOf(cls)) return true;
  return false;
}

enum class Edge { kLeft, kRight, kTop, kBottom };
enum class Axis { kHorizontal, kVertical, kBoth };

}  // namespace

// ---- alignment

namespace {

// The object selected last is the reference and stays put. The loop starts one past rbegin(),
// which is valid because fewer than two objects have been turned away with a beep.
void AlignSelection(CTemplatesView& view, Edge edge) {
  const std::vector<CDrawObj*> selection = view.GetSelection();
  if (selection.size() < 2 || !g_pUndoManager) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  // The moves are executed inside one group, so they belong together for undo. No return may stand
  // between this call and EndGroup, or the group would stay open.
  g_pUndoManager->BeginGroup();
  const CRect reference = Normalized(selection.back()->GetBoundingRect());
  for (auto it = selection.rbegin() + 1; it != selection.rend(); ++it) {
    CDrawObj* object = *it;
    // Marks the old place for repainting before the object leaves it. The loop after EndGroup does
    // the same for the new places.
    view.InvalidateDrawObj(object);
    // The distance is measured between bounding rectangles but applied to the frame, as the two
    // can differ, for instance on a turned object. With the reference at left 50, bounds at 80 and
    // the frame at 90, the shift is -30: the frame goes to 60 and its visible edge to 50.
    const CRect bounds = Normalized(object->GetBoundingRect());
    CRect frame = object->GetRect();
    switch (edge) {
      case Edge::kLeft: frame.OffsetRect(reference.left - bounds.left, 0); break;
      case Edge::kRight: frame.OffsetRect(reference.right - bounds.right, 0); break;
      case Edge::kTop: frame.OffsetRect(0, reference.top - bounds.top); break;
      case Edge::kBottom: frame.OffsetRect(0, reference.bottom - bounds.bottom); break;
    }
    ExecutePosition(object, frame);
  }
  g_pUndoManager->EndGroup();
  for (CDrawObj* object : selection) view.InvalidateDrawObj(object);
}

// `always`: the tool window's form records objects that stay where they are as well.
void CenterSelection(CTemplatesView& view, Axis axis, bool always) {
  CBaseProject* project = CTemplatesView::GetProject();
  CXmlPage* page = CTemplatesView::GetCurrentPage();
  if (!project || !page || !g_pUndoManager) return;
  const CSize size = page->GetSize();
  // The half is cut to a whole number, so a page 2101 wide has its centre at 1050.
  const int cx = int(size.cx / 2.0);
  const int cy = int(size.cy / 2.0);
  const std::vector<CDrawObj*> selection = view.GetSelection();
  bool executed = false;
  g_pUndoManager->BeginGroup();
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    CDrawObj* object = *it;
    // An object whose position is fixed stays where it is, even when `always` is set.
    if (object->IsPositionFixed()) continue;
    const CRect frame = Normalized(object->GetRect());
    const CPoint centre((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    CRect moved = frame;
    // The axis that is not asked for gets a shift of 0. On a page 2100 wide, cx is 1050; a frame
    // from 100 to 500 has its centre at 300, moves by 750 and ends up at 850 to 1250.
    moved.OffsetRect(axis == Axis::kVertical ? 0 : cx - centre.x, axis == Axis::kHorizontal ? 0 : cy - centre.y);
    if (!always && moved == frame) continue;
    view.InvalidateDrawObj(object);
    // ExecutePosition stands on the left of the || on purpose: the other way round, the first
    // success would short-circuit the test and the remaining objects would not be moved.
    executed = ExecutePosition(object, moved) || executed;
  }
  g_pUndoManager->EndGroup();
  if (always || executed)
    for (CDrawObj* object : selection) view.InvalidateDrawObj(object);
}

// What the same-size commands do after their step: the kinds that draw from their frame
// rebuild their content.
void RebuildAfterResize(CTemplatesView& view) {
  // The selection is read again here and includes the reference object, whose content is rebuilt
  // too although its frame did not change.
  for (CDrawObj* object : view.GetSelection()) {
    if (auto* picture = dynamic_cast<CDrawPicture*>(object)) {
      picture->RebuildImage(false);
    } else if (auto* clipart = dynamic_cast<CDrawClipart*>(object)) {
      clipart->RebuildContentImage();
      clipart->FitMat();
    } else if (auto* userData = dynamic_cast<CDrawUserData*>(object)) {
      userData->FitMat();
    } else if (auto* text = dynamic_cast<CDrawText*>(object)) {
      text->FitMat();
    }
    view.InvalidateDrawObj(object);
  }
}

// `width` and `height` work independently, and both may be set. The object selected last supplies
// the size; a single polygon or group anywhere in the selection refuses the whole command. These
// checks come before BeginGroup, so the early returns leave no group open.
void SameSize(CTemplatesView& view, bool width, bool height) {
  const std::vector<CDrawObj*> selection = view.GetSelection();
  if (selection.size() < 2 || !g_pUndoManager) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  if (AnyOf(selection, RUNTIME_CLASS(CDrawPoly))) {
    kv::ShowMessage(kStrSelectionHasPolygons, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  if (AnyOf(selection, RUNTIME_CLASS(CDrawGroup))) {
    kv::ShowMessage(kStrSelectionHasGroups, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  // Normalized because only the size matters here: a mirrored reference would otherwise yield a
  // negative width or height and turn the other frames over.
  const CRect reference = Normalized(selection.back()->GetRect());
  g_pUndoManager->BeginGroup();
  for (auto it = selection.rbegin() + 1; it != selection.rend(); ++it) {
    CDrawObj* object = *it;
    view.InvalidateDrawObj(object);
    CRect frame = object->GetRect();
    // The stored corner stays, and a mirrored frame stays mirrored.
    if (height) frame.bottom = frame.top < frame.bottom ? frame.top + reference.Height() : frame.top - reference.Height();
    // With a reference width of 200, a frame from 300 to 180 is mirrored, so its right edge
    // becomes 300 - 200 = 100; one from 180 to 300 gets 180 + 200 = 380.
    if (width) frame.right = frame.left < frame.right ? frame.left + reference.Width() : frame.left - reference.Width();
    ExecutePosition(object, frame);
  }
  g_pUndoManager->EndGroup();
  // Runs after the frames have their new size, since the content is fitted to them.
  RebuildAfterResize(view);
}

// Keeps one side of the frame and derives the other from the proportions of the content; the top
// left corner stays. Objects without a usable content size are passed over and do not stop the
// rest.
void KeepAspectRatio(CTemplatesView& view, bool keepWidth) {
  if (!CTemplatesView::GetProject() || !g_pUndoManager) return;
  const std::vector<CDrawObj*> selection = view.GetSelection();
  bool executed = false;
  g_pUndoManager->BeginGroup();
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    CDrawObj* object = *it;
    CSize pictureSize;
    bool outline = false;
    if (auto* picture = dynamic_cast<CDrawPicture*>(object)) {
      if (!picture->GetItem()) continue;
      pictureSize = picture->GetItem()->GetPixelSize();
    } else if (auto* clipart = dynamic_cast<CDrawClipart*>(object)) {
      kv::ClipartItem* item = clipart->GetItem();
      if (!item || !item->IsDataLoaded()) continue;
      pictureSize = item->GetPictureSize();
    } else if (auto* drawing = dynamic_cast<CDrawOutline*>(object)) {
      kv::OutlineItem* item = drawing->GetItem();
      const CPictureInfo* image = item ? item->GetImage() : nullptr;
      if (!image) continue;
      // The outline item may be a CKVObj as well, which the cross-cast finds out. In that case
      // keeping the height uses the item's own size; keeping the width, or an item of another
      // kind, uses the size of its image.
      const auto* album = dynamic_cast<const CKVObj*>(item);
      pictureSize = keepWidth || !album ? CSize(image->GetWidth(), image->GetHeight())
                                        : CSize(album->GetWidth(), album->GetHeight());
      outline = true;
      if (keepWidth) view.Invalidate(TRUE);
    } else {
      continue;
    }
    // Guards the divisions below: a zero height would break the ratio, and a zero width would make
    // the ratio itself a zero divisor.
    if (pictureSize.cx <= 0 || pictureSize.cy <= 0) continue;
    const CRect frame = Normalized(object->GetRect());
    CRect wanted = frame;
    // Content of 3000 x 2000 gives 1.5. Keeping a width of 600 then makes the height 400; keeping
    // a height of 300 makes the width 450.
    const float ratio = float(pictureSize.cx) / float(pictureSize.cy);
    if (keepWidth) {
      const float q = float(frame.Width()) / ratio;
      // The fraction is cut from the finished edge, not rounded: with top 10, width 100 and ratio
      // 1.5 the sum is 76.67 and the bottom becomes 76.
      wanted.bottom = int(float(frame.top) + q);
    } else {
      const float q = float(frame.Height()) * ratio;
      wanted.right = int(float(frame.left) + q);
    }
    // An object already in proportion adds no command to the group.
    if (wanted == frame) continue;
    if (outline) {
      view.Invalidate(TRUE);
    } else {
      view.InvalidateDrawObj(object);
    }
    executed = ExecutePosition(object, wanted) || executed;
  }
  g_pUndoManager->EndGroup();
  if (executed)
    for (CDrawObj* object : selection) view.InvalidateDrawObj(object);
}

}  // namespace

void CTemplatesView::OnAlignLeft() { AlignSelection(*this, Edge::kLeft); }
void CTemplatesView::OnAlignRight() { AlignSelection(*this, Edge::kRight); }
void CTemplatesView::OnAlignTop() { AlignSelection(*this, Edge::kTop); }
void CTemplatesView::OnAlignBottom() { AlignSelection(*this, Edge::kBottom); }

// RunAlignButton calls this pair, which records even unmoved objects. RunCentring calls the three
// below, which skip an object that is already centred.
void CTemplatesView::OnCenterHorizontally() { CenterSelection(*this, Axis::kHorizontal, true); }
void CTemplatesView::OnCenterVertically() { CenterSelection(*this, Axis::kVertical, true); }
void CTemplatesView::OnCenterHorizontallyCmd() { CenterSelection(*this, Axis::kHorizontal, false); }
void CTemplatesView::OnCenterVerticallyCmd() { CenterSelection(*this, Axis::kVertical, false); }
void CTemplatesView::OnCenterBoth() { CenterSelection(*this, Axis::kBoth, false); }

void CTemplatesView::OnFitToPage() {
  CXmlPage* page = GetCurrentPage();
  if (!GetProject() || !page || !g_pUndoManager) return;
  const CSize size = page->GetSize();
  // The loops walk a copy, so a change to selection_ while commands run cannot invalidate the
  // iterators.
  const std::vector<CDrawObj*> selection = selection_;
  g_pUndoManager->BeginGroup();
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    // The command changes both place and size, so either lock is enough to leave the object out.
    if ((*it)->IsPositionFixed() || (*it)->IsSizeFixed()) continue;
    InvalidateDrawObj(*it);
    ExecutePosition(*it, CRect(0, 0, size.cx, size.cy));
  }
  g_pUndoManager->EndGroup();
  for (CDrawObj* object : selection) InvalidateDrawObj(object);
}

void CTemplatesView::OnSameHeight() { SameSize(*this, false, true); }
void CTemplatesView::OnSameWidth() { SameSize(*this, true, false); }
void CTemplatesView::OnSameSize() { SameSize(*this, true, true); }

void CTemplatesView::OnKeepWidth() { KeepAspectRatio(*this, true); }
void CTemplatesView::OnKeepHeight() { KeepAspectRatio(*this, false); }

// Takes over the whole LOGFONT of the object selected last, so typeface and weight follow along
// with the size. If that object is neither of the two text kinds, nothing happens.
void CTemplatesView::OnSameFontSize() {
  if (selection_.size() < 2) {
    MessageBeep(0xFFFFFFFF);
    return;
  }
  CDrawObj* reference = selection_.back();
  LOGFONT font{};
  if (auto* text = dynamic_cast<CDrawText*>(reference)) {
    font = *text->GetLogFont();
  } else if (auto* info = dynamic_cast<CDrawTextInfo*>(reference)) {
    font = *info->GetLogFont();
  } else {
    return;
  }
  const std::vector<CDrawObj*> selection = selection_;
  for (CDrawObj* object : selection) {
    if (object == reference) continue;
    InvalidateDrawObj(object);
    // The reference's font without its turn: the letters of each text keep the text's
    // own angle, as its frame does.
    LOGFONT own = font;
    own.lfEscapement = object->GetAngle();
    if (auto* text = dynamic_cast<CDrawText*>(object)) {
      // Read from the text's present font before SetLogFont replaces it. Selected objects of other
      // kinds fall through both branches and are merely repainted.
      own.lfOrientation = text->GetLogFont()->lfOrientation;
      text->SetLogFont(&own);
    } else if (auto* info = dynamic_cast<CDrawTextInfo*>(object)) {
      own.lfOrientation = info->GetLogFont()->lfOrientation;
      info->SetLogFont(own);
    }
    InvalidateDrawObj(object);
  }
}

// Works on the object selected last, even when several are selected. The old frame and angle are
// kept to find out which commands are needed after the dialog.
void CTemplatesView::OnObjectPosition() {
  if (selection_.empty() || !g_pUndoManager) return;
  CDrawObj* object = selection_.back();
  const CRect before = object->GetRect();
  const int angleBefore = object->GetAngle();
  CObjPositionDlg dialog(object, this);
  if (dialog.DoModal() != IDOK) return;
  CRect frame(dialog.GetLeft(), dialog.GetTop(), dialog.GetLeft() + dialog.GetWidth(),
              dialog.GetTop() + dialog.GetHeight());
  // The dialog's frame is put together as left plus width, so the mirroring has to be restored. If
  // the old frame ran from 300 to 100 and the dialog gives left 120 and width 200, the edges 120
  // and 320 are swapped to left 320, right 120.
  if (before.right < before.left) std::swap(frame.left, frame.right);
  if (before.bottom < before.top) std::swap(frame.top, frame.bottom);
  // Without an interface manager the dialog's angle is multiplied by ten, so 15 becomes 150.
  const int angle = g_pInterfaceMgr ? g_pInterfaceMgr->RotationFromUser(dialog.GetAngle()) : dialog.GetAngle() * 10;
  // Shared by the group branch and the ordinary one. It records just what differs, the rotation
  // before the frame, and tells whether a command ran.
  auto record = [&] {
    bool executed = false;
    g_pUndoManager->BeginGroup();
    if (angle != angleBefore) {
      InvalidateDrawObj(object);
      executed = g_pUndoManager->Execute(std::make_unique<UndoRedo::CRotationCommand>(object, angle)) || executed;
    }
    if (frame != before) {
      InvalidateDrawObj(object);
      executed = ExecutePosition(object, frame) || executed;
    }
    g_pUndoManager->EndGroup();
    return executed;
  };
  if (dynamic_cast<CDrawGroup*>(object)) {
    // A group that would squeeze a member below its smallest size stays as it is.
    std::unique_ptr<CDrawObj> copy = object->Clone();
    // The new angle and frame are tried on the clone, so a refusal leaves the real group untouched
    // and nothing to undo. The angle is set first, then the resize is tracked and committed, and
    // the size test judges the result.
    auto* trial = dynamic_cast<CDrawGroup*>(copy.get());
    bool fits = false;
    if (trial) {
      trial->SetAngle(angle);
      trial->TrackResize(frame);
      trial->CommitTrackRect();
      fits = trial->IsLargeEnough();
    }
    if (!fits) {
      MessageBeep(0xFFFFFFFF);
      return;
    }
    record();
    InvalidateDrawObj(object);
    return;
  }
  // When no command ran, the content still fits the frame and need not be rebuilt.
  if (!record()) return;
  if (auto* picture = dynamic_cast<CDrawPicture*>(object)) {
    picture->RebuildImage(false);
  } else if (auto* userData = dynamic_cast<CDrawUserData*>(object)) {
    userData->SetAngle(angle);
    userData->FitMat();
  } else if (auto* text = dynamic_cast<CDrawText*>(object)) {
    text->SetAngle(angle);
    text->FitMat();
  }
  InvalidateDrawObj(object);
}
