// The editing view's commands on whole objects: deleting with a choice of what goes,
// grouping and ungrouping, turning, mirroring, locking and the object flags, the shadow
// and transparency switches and the photo effects reset.
#include <algorithm>
#include <memory>
#include <vector>

#include "calendar/DrawYear.h"
#include "document/BaseProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/ui/CmdUI.h"
#include "puzzles/DrawCrosswords.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/properties/ObjBlendingDlg.h"
#include "shell/properties/ObjShadowDlg.h"
#include "shell/app/MainWnd.h"
#include "shell/properties/RemoveDialogs.h"
#include "shell/editing/TemplatesView.h"
#include "tables/DrawTable.h"
#include "undo/AppearanceCommands.h"
#include "undo/ItemCommands.h"
#include "undo/OutlineCommands.h"
#include "shell/settings/SetupPropSheet.h"
#include "undo/PlacementCommands.h"
#include "undo/SelectionCommands.h"
#include "undo/ShadowCommands.h"
#include "undo/StructureCommands.h"
#include "undo/UndoManager.h"

namespace {

// Changes, groups and deletes whole page objects through undoable commands. RouteObjectCommand
// looks up a command id in kObjectCommands and either runs that row's view method or sets the
// enabled state of its menu entry or button. The methods find their target in the view's
// selection: turning, mirroring, flags, shadow and transparency take the object selected last,
// while the effects reset and the outline commands take the first. Changes to attributes mostly
// pass through RunOne and RunInGroup; deleting and grouping open their own groups in
// g_pUndoManager and unselect objects before taking them off the side.
enum : unsigned {
  kStrCannotRotate = 717,
  kStrOnlyPicturesMirror = 540,
  kStrRemoveObject = 31211,
  kStrRemoveObjects = 31212,
  kStrNoGroupsWithPolygons = 31277,
};

const kv::StringEntry kObjectCommandStrings[] = {
    {kStrCannotRotate, "Das gewählte Objekt kann nicht gedreht werden!"},
    {kStrOnlyPicturesMirror, "Nur Fotos und Cliparts können gespiegelt werden!"},
    {kStrRemoveObject, "Objekt entfernen ?"},
    {kStrRemoveObjects, "Objekte entfernen ?"},
    {kStrNoGroupsWithPolygons, "Es können keine Gruppen erstellt werden, die Polygone enthalten !"},
};
// Nothing here refers to this object again. It exists for its constructor, which is given the
// table above, so that ShowMessage can be called with the numbers alone.
const kv::StringRegistrar kObjectCommandStringRegistrar(kObjectCommandStrings);

// The view's own commands and the main window's buttons that reach them.
enum : UINT {
  kObjCmdDelete = 32819,
  kObjCmdMainDelete = 2012,
  kObjCmdDuplicate = 32822,
  kObjCmdRotateNone = 32970,
  kObjCmdRotateLeft = 32971,
  kObjCmdRotate180 = 32972,
  kObjCmdRotateRight = 32973,
  kObjCmdMirrorNone = 914,
  kObjCmdMirrorH = 915,
  kObjCmdMirrorV = 916,
  kObjCmdFixPosition = 786,
  kObjCmdFixSize = 32979,
  kObjCmdContentPos = 32966,
  kObjCmdPlaceholder = 5555,
  kObjCmdWizardLogo = 5556,
  kObjCmdGuide = 946,
  kObjCmdShadowToggle = 957,
  kObjCmdBlendingToggle = 959,
  kObjCmdShadowSettings = 958,
  kObjCmdBlendingSettings = 960,
  // In the command table these two buttons run OnObjectShadowCmd and OnObjectBlendingCmd, not the
  // dialog methods behind kObjCmdShadowSettings and kObjCmdBlendingSettings.
  kObjBtnShadow = 3523,
  kObjBtnBlending = 3524,
  kObjCmdResetEffects = 32943,
  kObjCmdResetBackgroundEffects = 32823,
  kObjCmdEditorSettings = 956,
  kObjCmdOutlineFlipH = 32869,
  kObjCmdOutlineFlipV = 32870,
  kObjCmdOutlineOnly = 32871,
  kObjBtnGroup = 3514,
  kObjBtnUngroup = 3515,
  // The buttons are not in the order of the commands above: 180 degrees comes second here and
  // third there. No fixed offset leads from one to the other (32970 - 3516 is 29454, 32972 - 3517
  // is 29455), so each id needs its own table row.
  kObjBtnRotateNone = 3516,
  kObjBtnRotate180 = 3517,
  kObjBtnRotateLeft = 3518,
  kObjBtnRotateRight = 3519,
  kObjBtnMirrorH = 3520,
  kObjBtnMirrorV = 3521,
};

void ObjectBeep() { MessageBeep(0xFFFFFFFF); }

// The object most commands act on: the one selected last.
CDrawObj* LastSelected(const CTemplatesView& view) {
  // selection_ is in the order of selecting, so back() is the newest entry. An empty selection
  // gives null, which the callers test.
  const std::vector<CDrawObj*>& selection = view.GetSelection();
  return selection.empty() ? nullptr : selection.back();
}

// The common way of a one-attribute change: repaint, one group with the commands, repaint.
void RunInGroup(CTemplatesView& view, CDrawObj* object, std::vector<std::unique_ptr<UndoRedo::CCommand>> commands) {
  // Without an undo manager nothing is changed: the commands are destroyed with the vector,
  // unexecuted.
  if (!g_pUndoManager) return;
  view.InvalidateDrawObj(object);
  g_pUndoManager->BeginGroup();
  // The commands run in the order of the vector, each one moved out of it, and the group makes
  // them a single undo step.
  for (auto& command : commands) g_pUndoManager->Execute(std::move(command));
  g_pUndoManager->EndGroup();
  view.InvalidateDrawObj(object);
}

// Builds one command and sends it through RunInGroup. The object appears twice in the callers'
// argument lists because the first is for repainting and the rest, starting with the object again,
// goes to the command's constructor.
template <class Command, class... Args>
void RunOne(CTemplatesView& view, CDrawObj* object, Args&&... args) {
  std::vector<std::unique_ptr<UndoRedo::CCommand>> commands;
  commands.push_back(std::make_unique<Command>(std::forward<Args>(args)...));
  RunInGroup(view, object, std::move(commands));
}

// Turns the last selected object by `delta` tenths of a degree, or back to 0.
void Rotate(CTemplatesView& view, int delta, bool toZero) {
  CDrawObj* object = LastSelected(view);
  if (!object) return;
  // Asked for the way back to 0 as well, so an object that cannot be turned brings the message
  // there too.
  if (!object->CanRotate()) {
    kv::ShowMessage(kStrCannotRotate, kv::MB_OK);
    return;
  }
  // The angle setter brings the value into 0..3599.
  RunOne<UndoRedo::CRotationCommand>(view, object, object, toZero ? 0 : object->GetAngle() + delta);
}

// Flips the mirror state of the last selected object in one direction, so a second call takes the
// first one back. The other direction is left as it is.
void Mirror(CTemplatesView& view, bool horizontal) {
  CDrawObj* object = LastSelected(view);
  if (!object) return;
  if (!dynamic_cast<CDrawPicture*>(object) && !dynamic_cast<CDrawClipart*>(object)) {
    // The main window is made active before the message comes up; without an interface manager or
    // main window the message is still shown.
    if (CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr) main->SetActiveWindow();
    kv::ShowMessage(kStrOnlyPicturesMirror, kv::MB_OK);
    return;
  }
  if (horizontal)
    RunOne<UndoRedo::CMirrorHCommand>(view, object, object, !object->IsMirroredH());
  else
    RunOne<UndoRedo::CMirrorVCommand>(view, object, object, !object->IsMirroredV());
}

}  // namespace

// ---- deleting

namespace {

// Removes one object as the delete's rows do: unselect (unless done already), then the
// removal from the current side. The caller's group is open.
void RemoveOne(CTemplatesView& view, CXmlSheet* sheet, CDrawObj* object, bool unselect) {
  // The object leaves the selection before it leaves the side, so that the selection does not keep
  // pointing at something no longer there. Callers that have already unselected it pass false.
  if (unselect) g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(object, false));
  auto remove = std::make_unique<UndoRedo::CDrawObjRemoveCommand>(sheet, object);
  // Repainted while the object is still on the side, so that the area it covers is known.
  view.InvalidateDrawObj(object);
  g_pUndoManager->Execute(std::move(remove));
}

// Runs the dialog modally. Anything but OK counts as a refusal, and the callers then return
// without opening a group.
bool Accepted(CDialog& dialog) { return dialog.DoModal() == IDOK; }

}  // namespace

// Deletes according to what is selected. With nothing selected it offers the side's background and
// border; with several objects it asks one question for all of them. A single object is sorted by
// type: some types get a plain question, others a dialog in which the user may remove just a part,
// such as the mat. Each branch ends in a return, so the order of the casts decides which dialog an
// object gets.
void CTemplatesView::DeleteSelection() {
  CXmlSheet* sheet = GetCurrentSheet();
  if (!GetProject() || !sheet || !g_pUndoManager) {
    MessageBeep(0xFFFF);
    return;
  }
  if (selection_.empty()) {
    DeleteSideDecoration(sheet);
    return;
  }
  if (selection_.size() > 1) {
    if (kv::ShowMessage(kStrRemoveObjects, kv::MB_YESNO) == kv::IDYES) RemoveSelection();
    return;
  }
  CDrawObj* object = selection_.front();
  if (!object) return;
  // For these types there is no choice of parts, only the question whether the whole object goes.
  if (dynamic_cast<CDrawRect*>(object) || dynamic_cast<CDrawGroup*>(object) || dynamic_cast<CDrawPoly*>(object) ||
      dynamic_cast<CDrawSheetCounter*>(object) || dynamic_cast<CDrawYear*>(object) ||
      dynamic_cast<CDrawCounter*>(object)) {
    if (kv::ShowMessage(kStrRemoveObject, kv::MB_YESNO) == kv::IDYES) RemoveSelection();
    return;
  }
  if (auto* picture = dynamic_cast<CDrawPicture*>(object)) {
    // The dialog is told which parts the picture has at this moment.
    CDeleteImageDlg dialog(picture->HasStencilItem(), picture->HasMat());
    if (!Accepted(dialog)) return;
    g_pUndoManager->BeginGroup();
    // Removing the picture takes its mat and stencil along. Otherwise the two are independent:
    // with both marked, two commands run in the one group and come back with one undo.
    if (dialog.GetRemoveObject()) {
      RemoveOne(*this, sheet, picture, true);
    } else {
      // The mat is tested again so that no command is recorded for a part the picture does not
      // have.
      if (dialog.GetRemoveFrame() && picture->HasMat())
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CMatCommand>(picture, nullptr));
      if (dialog.GetRemoveStencil() && picture->HasStencilItem())
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CStencilKVObjCommand>(picture, nullptr));
    }
    g_pUndoManager->EndGroup();
    InvalidateDrawObj(picture);
    return;
  }
  // An outline also passes the cast to CDrawClipart, so it is excluded here and reaches its own
  // branch below, which asks HasFrameItem instead of HasMat.
  if (auto* clipart = dynamic_cast<CDrawClipart*>(object); clipart && !dynamic_cast<CDrawOutline*>(object)) {
    CDeleteClipartDlg dialog(clipart->HasMat());
    if (!Accepted(dialog)) return;
    if (dialog.GetRemoveObject()) {
      g_pUndoManager->BeginGroup();
      RemoveOne(*this, sheet, clipart, true);
      g_pUndoManager->EndGroup();
    } else if (dialog.GetRemoveFrame()) {
      // A single command needs no group; the removal above has one because it runs two.
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CMatCommand>(clipart, nullptr));
      InvalidateDrawObj(clipart);
    }
    return;
  }
  // Outlines and texts: the object or its mat, in one group.
  auto removeObjectOrMat = [&](bool removeObject, bool removeFrame) {
    // Removing the object takes precedence: when both are marked, only the object's removal runs,
    // and the mat goes with it.
    g_pUndoManager->BeginGroup();
    if (removeObject) {
      RemoveOne(*this, sheet, object, true);
    } else if (removeFrame) {
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CMatCommand>(object, nullptr));
      InvalidateDrawObj(object);
    }
    g_pUndoManager->EndGroup();
  };
  if (dynamic_cast<CDrawOutline*>(object)) {
    CDeleteClipartDlg dialog(object->HasFrameItem());
    if (Accepted(dialog)) removeObjectOrMat(dialog.GetRemoveObject(), dialog.GetRemoveFrame() != 0);
    return;
  }
  if (dynamic_cast<CDrawText*>(object)) {
    CDeleteTextDlg dialog(object->HasFrameItem());
    if (Accepted(dialog)) removeObjectOrMat(dialog.GetRemoveObject(), dialog.GetRemoveFrame() != 0);
    return;
  }
  // A crossword shows as separate tables, and the user selects one of them. Deleting it removes
  // the whole crossword. This branch stands before the one for CDrawTable, whose commands would
  // act on the selected table alone.
  if (auto* cell = dynamic_cast<CDrawCrosswordsTable*>(object)) {
    CDeleteTableDlg dialog(cell->HasFrameItem());
    // Only removal of the object has an effect here; a choice of the frame alone ends without a
    // change.
    if (!Accepted(dialog) || !dialog.GetRemoveObject()) return;
    CDrawCrosswords* crossword = cell->GetCrosswords();
    // The side comes from the crossword itself, not from the current sheet, since the crossword is
    // what the remove command takes off.
    CXmlSheet* owner = crossword ? CXmlSheet::FromOwner(crossword->GetSheet()) : nullptr;
    // Checked before BeginGroup, so that this return cannot leave a group open.
    if (!crossword || !owner) return;
    g_pUndoManager->BeginGroup();
    // Both tables are unselected, whichever of them was selected, because both disappear with the
    // crossword.
    if (CDrawCrosswordsTable* hints = crossword->GetHintsTable())
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(hints, false));
    if (CDrawCrosswordsTable* grid = crossword->GetDefsTable())
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(grid, false));
    InvalidateDrawObj(crossword);
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjRemoveCommand>(owner, crossword));
    g_pUndoManager->EndGroup();
    return;
  }
  // Tables and user fields leave the selection whichever part goes.
  auto unselectThenRemove = [&](bool removeObject, bool removeFrame) {
    g_pUndoManager->BeginGroup();
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(object, false));
    if (removeObject) {
      // False, because the line opening this group has already unselected the object; true would
      // record a second unselect.
      RemoveOne(*this, sheet, object, false);
    } else if (removeFrame) {
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CMatCommand>(object, nullptr));
      InvalidateDrawObj(object);
    }
    g_pUndoManager->EndGroup();
  };
  if (auto* table = dynamic_cast<CDrawTable*>(object)) {
    CDeleteTableDlg dialog(table->HasFrameItem());
    if (Accepted(dialog)) unselectThenRemove(dialog.GetRemoveObject() != 0, dialog.GetRemoveFrame() != 0);
    return;
  }
  // The last type tested. An object of any other type is left as it is, without a message.
  if (dynamic_cast<CDrawUserData*>(object)) {
    CDeleteUserDataDlg dialog(object->HasFrameItem());
    if (Accepted(dialog)) unselectThenRemove(dialog.GetRemoveObject(), dialog.GetRemoveFrame() != 0);
  }
}

// Offers to remove the side's background and border, and does nothing when it has neither.
// DeleteSelection, which calls this, has already checked the sheet and g_pUndoManager, so they are
// used here without a test.
void CTemplatesView::DeleteSideDecoration(CXmlSheet* sheet) {
  if (!sheet->HasBackground() && !sheet->HasFrame()) return;
  CDeleteBackgroundDlg dialog(sheet->HasBackground(), sheet->HasFrame());
  if (!Accepted(dialog)) return;
  const bool background = dialog.GetRemoveBackground();
  const bool border = dialog.GetRemoveCardBorder();
  g_pUndoManager->BeginGroup();
  // A null image or frame is what takes the decoration away; both removals share one undo step.
  if (background) g_pUndoManager->Execute(std::make_unique<UndoRedo::CBkgImageCommand>(sheet, nullptr));
  if (border) g_pUndoManager->Execute(std::make_unique<UndoRedo::CFrameCommand>(sheet, nullptr));
  g_pUndoManager->EndGroup();
  // With neither part marked nothing has changed, so the view is not repainted.
  if (background || border) InvalidateAll(true);
}

// ---- grouping

void CTemplatesView::OnObjectGroup() {
  // Puts the selected objects of the current side into a new group and selects that group. Every
  // check, the size check included, comes before the undo group is opened, so a refusal leaves
  // side, selection and undo list untouched.
  CXmlSheet* sheet = GetCurrentSheet();
  if (selection_.size() < 2 || !sheet || !g_pUndoManager) {
    ObjectBeep();
    return;
  }
  if (std::any_of(selection_.begin(), selection_.end(), [](CDrawObj* o) { return dynamic_cast<CDrawPoly*>(o); })) {
    kv::ShowMessage(kStrNoGroupsWithPolygons, kv::MB_OK);
    return;
  }
  // The members keep their stacking order, not the order of selecting.
  std::vector<CDrawObj*> members;
  // Only space set aside in advance; more than ten members are fine.
  members.reserve(10);
  for (const auto& object : sheet->GetObjectList())
    if (object && IsSelected(object.get())) members.push_back(object.get());
  // Counted again because the loop takes only objects found on this side. Two selected objects of
  // which one is not in its list give one member, too few for a group.
  if (members.size() < 2) {
    ObjectBeep();
    return;
  }
  // The group's frame and size check come from copies; the command puts the objects in.
  CDrawGroup::Members copies;
  // The originals still belong to the sheet's list, so the trial group must not take them; it owns
  // its clones.
  for (CDrawObj* member : members) copies.push_back(member->CloneWithoutSheet());
  auto group = std::make_unique<CDrawGroup>(std::move(copies));
  // A group that is too small is dropped silently, and the copies are destroyed with it.
  if (!group->IsLargeEnough()) return;
  // Taken before the move below, after which group is null; selecting and repainting need the
  // pointer.
  CDrawGroup* raw = group.get();
  g_pUndoManager->BeginGroup();
  // The members were gathered above because the selection is emptied here. The group command must
  // then run before the select command, which needs the group on the side.
  DeselectAll(false);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CGroupCommand>(sheet, std::move(group), members));
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(raw, false));
  g_pUndoManager->EndGroup();
  InvalidateDrawObj(raw);
}

void CTemplatesView::OnObjectUngroup() {
  CXmlSheet* sheet = GetCurrentSheet();
  // Exactly one selected object, and it must be a group; otherwise only the beep sounds.
  // OneGroupSelected states the same condition for the button.
  auto* group = selection_.size() == 1 ? dynamic_cast<CDrawGroup*>(selection_.front()) : nullptr;
  if (!group || !sheet || !g_pUndoManager) {
    ObjectBeep();
    return;
  }
  g_pUndoManager->BeginGroup();
  DeselectAll(false);
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CUngroupCommand>(sheet, group));
  g_pUndoManager->EndGroup();
  // The group pointer is not used after the command has taken the group apart; the whole view is
  // repainted instead.
  InvalidateAll(true);
}

// ---- turning, mirroring, locking and the object flags

void CTemplatesView::OnRotateNone() { Rotate(*this, 0, true); }
// Angles are in tenths of a degree, so 900 is a quarter turn, and adding to the angle turns to the
// left.
void CTemplatesView::OnRotateLeft90() { Rotate(*this, 900, false); }
void CTemplatesView::OnRotate180() { Rotate(*this, 1800, false); }
// A quarter turn to the right is written as three quarters to the left. From 900 the sum is 3600,
// which becomes 0; from 0 it is 2700.
void CTemplatesView::OnRotateRight90() { Rotate(*this, 2700, false); }
void CTemplatesView::OnMirrorHorizontal() { Mirror(*this, true); }
void CTemplatesView::OnMirrorVertical() { Mirror(*this, false); }

// Takes back whichever mirroring is set, in one undo step. An object mirrored both ways gets two
// commands, one mirrored one way gets one, and an unmirrored object returns early without a step.
void CTemplatesView::OnMirrorNone() {
  CDrawObj* object = LastSelected(*this);
  if (!object || (!object->IsMirroredH() && !object->IsMirroredV())) return;
  std::vector<std::unique_ptr<UndoRedo::CCommand>> commands;
  if (object->IsMirroredH()) commands.push_back(std::make_unique<UndoRedo::CMirrorHCommand>(object, false));
  if (object->IsMirroredV()) commands.push_back(std::make_unique<UndoRedo::CMirrorVCommand>(object, false));
  RunInGroup(*this, object, std::move(commands));
}

// A switch: the new value is the opposite of the object's present one, so the same command sets
// and clears it. The other flag commands below work in the same way, and with an empty selection
// they do nothing.
void CTemplatesView::OnFixPosition() {
  if (CDrawObj* object = LastSelected(*this))
    RunOne<UndoRedo::CFixedPositionCommand>(*this, object, object, !object->IsPositionFixed());
}

void CTemplatesView::OnFixSize() {
  if (CDrawObj* object = LastSelected(*this))
    RunOne<UndoRedo::CFixedSizePositionCommand>(*this, object, object, !object->IsSizeFixed());
}

void CTemplatesView::OnObjectPlaceholder() {
  if (CDrawObj* object = LastSelected(*this))
    RunOne<UndoRedo::CPlaceholderCommand>(*this, object, object, !object->IsPlaceholder());
}

// The last selected object must be a clipart; for anything else the cast gives null and nothing
// happens, without a beep.
void CTemplatesView::OnObjectWizardClipart() {
  if (auto* clipart = dynamic_cast<CDrawClipart*>(LastSelected(*this)))
    RunOne<UndoRedo::CWizClipartCommand>(*this, clipart, clipart, !clipart->IsWizardObject());
}

void CTemplatesView::OnObjectContentPos() {
  if (CDrawObj* object = LastSelected(*this))
    RunOne<UndoRedo::CContentPosCommand>(*this, object, object, !object->GetContentPos());
}

void CTemplatesView::OnObjectAlwaysOnTop() {
  CDrawObj* object = LastSelected(*this);
  CXmlSheet* sheet = GetCurrentSheet();
  if (!object || !sheet) return;
  // Two commands belong to this one action, so they go through RunInGroup together and one undo
  // takes back both.
  std::vector<std::unique_ptr<UndoRedo::CCommand>> commands;
  commands.push_back(std::make_unique<UndoRedo::CObjGuideCommand>(object, !object->IsGuide()));
  commands.push_back(std::make_unique<UndoRedo::CAlwaysOnTopCommand>(sheet, object, true));
  RunInGroup(*this, object, std::move(commands));
}

void CTemplatesView::OnObjectShadowShow() {
  if (CDrawObj* object = LastSelected(*this))
    RunOne<UndoRedo::CObjShadowShowCommand>(*this, object, object, !object->IsShadowShown());
}

void CTemplatesView::OnObjectBlendingEnable() {
  if (CDrawObj* object = LastSelected(*this))
    RunOne<UndoRedo::CObjBlendingEnableCommand>(*this, object, object, !object->IsBlendingEnabled());
}

// Edits the shadow of the last selected object in a dialog. The page buttons of the project pane,
// if there is one, are disabled while the dialog is open.
void CTemplatesView::OnObjectShadow() {
  CDrawObj* object = LastSelected(*this);
  if (!object || !g_pUndoManager) return;
  CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
  if (group) group->EnablePageButtons(false);
  CObjShadowDlg dialog(object, this);
  // Cancel must not return from here: the buttons disabled above are enabled again at the end for
  // either answer.
  if (dialog.DoModal() == IDOK) {
    // All seven, changed or not: one step.
    std::vector<std::unique_ptr<UndoRedo::CCommand>> commands;
    commands.push_back(std::make_unique<UndoRedo::CObjShadowCustomCommand>(object, dialog.GetCustom() != 0));
    commands.push_back(std::make_unique<UndoRedo::CObjShadowShowCommand>(object, dialog.GetShow() != 0));
    commands.push_back(std::make_unique<UndoRedo::CObjShadowAngleCommand>(object, dialog.GetAngle()));
    commands.push_back(std::make_unique<UndoRedo::CObjShadowDistanceCommand>(object, dialog.GetDistance()));
    commands.push_back(std::make_unique<UndoRedo::CObjShadowColorCommand>(object, dialog.GetColor()));
    commands.push_back(std::make_unique<UndoRedo::CObjShadowOpacityCommand>(object, dialog.GetOpacity()));
    commands.push_back(std::make_unique<UndoRedo::CObjShadowSizeCommand>(object, dialog.GetSize()));
    RunInGroup(*this, object, std::move(commands));
  }
  if (group) group->EnablePageButtons(true);
}

// Nothing was disabled beforehand, so Cancel can return at once. OK records switch, mode and
// percentage together as one step, whether or not they changed.
void CTemplatesView::OnObjectBlending() {
  CDrawObj* object = LastSelected(*this);
  if (!object || !g_pUndoManager) return;
  CObjBlendingDlg dialog(object, this);
  if (dialog.DoModal() != IDOK) return;
  std::vector<std::unique_ptr<UndoRedo::CCommand>> commands;
  commands.push_back(std::make_unique<UndoRedo::CObjBlendingEnableCommand>(object, dialog.IsEnabled()));
  commands.push_back(std::make_unique<UndoRedo::CObjBlendingModeCommand>(object, dialog.GetMode()));
  commands.push_back(std::make_unique<UndoRedo::CObjBlendingPercentCommand>(object, dialog.GetPercent()));
  RunInGroup(*this, object, std::move(commands));
}

// Clears the effects of the first selected object, which must be a picture.
// SetPictureKVObjToSelectedObject clears the old photo's effects with the same command before it
// puts in a new one.
void CTemplatesView::OnResetEffects() {
  auto* picture = dynamic_cast<CDrawPicture*>(GetFirstSelected());
  if (!picture) {
    ObjectBeep();
    return;
  }
  // A picture without effects returns here, so no empty step lands in the undo list.
  if (picture->GetOperations().empty() || !g_pUndoManager) return;
  kv::PhotoItem* item = picture->GetItem();
  CPictureInfo* image = item ? item->GetImage() : nullptr;
  g_pUndoManager->Execute(
      std::make_unique<UndoRedo::CPictureOpListCommand>(picture, nullptr, image ? image->Clone() : nullptr));
  InvalidateDrawObj(picture);
}

// ---- outlines: the first selected object

namespace {

// Runs an outline command under the wait cursor; a beep when the first selected object
// is no outline.
template <class Make>
void RunOutlineCommand(CTemplatesView& view, Make make) {
  // make is called only after this cast has succeeded, so the lambdas below can use their outline
  // without testing it.
  auto* outline = dynamic_cast<CDrawOutline*>(view.GetFirstSelected());
  if (!outline) {
    ObjectBeep();
    return;
  }
  if (!g_pUndoManager) return;
  // The earlier cursor is kept and put back after the command and the repaint request.
  HCURSOR previous = SetCursor(LoadCursor(IDC_WAIT));
  g_pUndoManager->Execute(make(outline));
  view.InvalidateDrawObj(outline);
  SetCursor(previous);
}

}  // namespace

void CTemplatesView::OnOutlineFlipH() {
  // The second argument picks the direction: false is horizontal here, true is vertical in
  // OnOutlineFlipV.
  RunOutlineCommand(*this, [](CDrawOutline* o) { return std::make_unique<UndoRedo::COutlineFlipCommand>(o, false); });
}

void CTemplatesView::OnOutlineFlipV() {
  RunOutlineCommand(*this, [](CDrawOutline* o) { return std::make_unique<UndoRedo::COutlineFlipCommand>(o, true); });
}

void CTemplatesView::OnOutlineOnly() {
  RunOutlineCommand(*this, [](CDrawOutline* o) {
    // The mode is read when the command is made, so each call reverses it. RouteObjectCommand
    // shows the same value as a check mark.
    return std::make_unique<UndoRedo::CDrawOutlineOnlyCommand>(o, !o->GetDrawOutlineOnly());
  });
}

// The background is not a selected object, so the work is left to the main window; without one
// nothing happens.
void CTemplatesView::OnResetBackgroundEffects() {
  if (CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr) main->ResetBackgroundOperations();
}

void CTemplatesView::OnEditorSettings() { kv::shell::ShowEditorSettings(this); }

// The order matters: the paste puts in what the copy has just taken from the selection.
void CTemplatesView::OnDuplicate() {
  OnEditCopy();
  OnEditPaste();
}

// ---- the commands of this file in the view's command table

namespace {

// One row of the command table: the id, the view method it runs, and the test that decides whether
// its entry is enabled. The method takes no arguments and finds its target in the selection
// itself.
struct ObjectCommand {
  UINT id;
  void (CTemplatesView::*run)();
  // Null: whenever there is a selection.
  bool (*enabled)(const CTemplatesView& view);
};

bool OneSelected(const CTemplatesView& view) { return view.GetSelectedCount() == 1; }
bool SeveralSelected(const CTemplatesView& view) { return view.GetSelectedCount() > 1; }
bool OneGroupSelected(const CTemplatesView& view) {
  return view.GetSelectedCount() == 1 && dynamic_cast<CDrawGroup*>(view.GetFirstSelected()) != nullptr;
}
// Deleting uses this test rather than one on the selection because DeleteSelection also works with
// nothing selected, on the side's background and border.
bool ProjectOpen(const CTemplatesView&) { return CTemplatesView::GetProject() != nullptr; }

// Several ids may share one method: the menu command and the button for turning left both run
// OnRotateLeft90. They differ in the test, since the command is enabled for any selection and the
// button only for a single object. A new command needs an id above and a row here; the search
// stops at the first row with a matching id.
const ObjectCommand kObjectCommands[] = {
    {kObjCmdDelete, &CTemplatesView::DeleteSelection, ProjectOpen},
    {kObjCmdMainDelete, &CTemplatesView::DeleteSelection, ProjectOpen},
    {kObjCmdDuplicate, &CTemplatesView::OnDuplicate, nullptr},
    {kObjCmdRotateNone, &CTemplatesView::OnRotateNone, nullptr},
    {kObjCmdRotateLeft, &CTemplatesView::OnRotateLeft90, nullptr},
    {kObjCmdRotate180, &CTemplatesView::OnRotate180, nullptr},
    {kObjCmdRotateRight, &CTemplatesView::OnRotateRight90, nullptr},
    {kObjCmdMirrorNone, &CTemplatesView::OnMirrorNone, nullptr},
    {kObjCmdMirrorH, &CTemplatesView::OnMirrorHorizontal, nullptr},
    {kObjCmdMirrorV, &CTemplatesView::OnMirrorVertical, nullptr},
    {kObjCmdFixPosition, &CTemplatesView::OnFixPosition, nullptr},
    {kObjCmdFixSize, &CTemplatesView::OnFixSize, nullptr},
    {kObjCmdContentPos, &CTemplatesView::OnObjectContentPos, nullptr},
    {kObjCmdPlaceholder, &CTemplatesView::OnObjectPlaceholder, nullptr},
    {kObjCmdWizardLogo, &CTemplatesView::OnObjectWizardClipart, nullptr},
    {kObjCmdGuide, &CTemplatesView::OnObjectAlwaysOnTop, nullptr},
    {kObjCmdShadowToggle, &CTemplatesView::OnObjectShadowShow, nullptr},
    {kObjCmdBlendingToggle, &CTemplatesView::OnObjectBlendingEnable, nullptr},
    {kObjCmdShadowSettings, &CTemplatesView::OnObjectShadow, nullptr},
    {kObjCmdBlendingSettings, &CTemplatesView::OnObjectBlending, nullptr},
    {kObjBtnShadow, &CTemplatesView::OnObjectShadowCmd, OneSelected},
    {kObjBtnBlending, &CTemplatesView::OnObjectBlendingCmd, OneSelected},
    {kObjCmdResetEffects, &CTemplatesView::OnResetEffects, nullptr},
    {kObjCmdResetBackgroundEffects, &CTemplatesView::OnResetBackgroundEffects, ProjectOpen},
    {kObjCmdEditorSettings, &CTemplatesView::OnEditorSettings, nullptr},
    {kObjCmdOutlineFlipH, &CTemplatesView::OnOutlineFlipH, nullptr},
    {kObjCmdOutlineFlipV, &CTemplatesView::OnOutlineFlipV, nullptr},
    {kObjCmdOutlineOnly, &CTemplatesView::OnOutlineOnly, OneSelected},
    {kObjBtnGroup, &CTemplatesView::OnObjectGroup, SeveralSelected},
    {kObjBtnUngroup, &CTemplatesView::OnObjectUngroup, OneGroupSelected},
    {kObjBtnRotateNone, &CTemplatesView::OnRotateNone, OneSelected},
    {kObjBtnRotate180, &CTemplatesView::OnRotate180, OneSelected},
    {kObjBtnRotateLeft, &CTemplatesView::OnRotateLeft90, OneSelected},
    {kObjBtnRotateRight, &CTemplatesView::OnRotateRight90, OneSelected},
    {kObjBtnMirrorH, &CTemplatesView::OnMirrorHorizontal, OneSelected},
    {kObjBtnMirrorV, &CTemplatesView::OnMirrorVertical, OneSelected},
};

}  // namespace

// Handles both the running of a command and the update of its menu entry or button. TRUE means
// that the id belongs to this table, FALSE that the caller may look elsewhere.
BOOL CTemplatesView::RouteObjectCommand(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) return FALSE;
  for (const ObjectCommand& row : kObjectCommands) {
    if (row.id != id) continue;
    // A probe only asks whether the id is known here; it neither runs the command nor touches
    // cmdUI.
    if (probe) return TRUE;
    if (code == CN_COMMAND) {
      (this->*row.run)();
    } else if (cmdUI) {
      // A row without a test falls back on there being any selection at all.
      cmdUI->Enable(row.enabled ? row.enabled(*this) : GetSelectedCount() > 0);
      // "nur Kontur darstellen" shows the outline's mode.
      if (id == kObjCmdOutlineOnly && GetSelectedCount() == 1)
        if (auto* outline = dynamic_cast<CDrawOutline*>(GetFirstSelected()))
          cmdUI->SetCheck(outline->GetDrawOutlineOnly() ? 1 : 0);
    }
    // The id counts as handled even when an update came without a cmdUI and nothing was set.
    return TRUE;
  }
  return FALSE;
}
