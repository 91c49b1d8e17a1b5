// The editing view's clipboard, its context menus, the stacking order and the table of
// the commands that reach the view.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "document/BaseProject.h"
#include "document/ProductServices.h"
#include "document/XmlSheet.h"
#include "foundation/PictureInfo.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawRoundText.h"
#include "platform/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Menu.h"
#include "puzzles/DrawCrosswords.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/PageObjectClipboard.h"
#include "shell/editing/TemplatesView.h"
#include "shell/photo/PhotoEditMode.h"
#include "shell/settings/WorkspaceModuleSettings.h"
#include "undo/PlacementCommands.h"
#include "undo/SelectionCommands.h"
#include "undo/StructureCommands.h"
#include "undo/UndoManager.h"

namespace {

// ---- the context menus

enum : UINT {
  // OnContextMenu picks one of these ids, and the registrations further down tie each to its item
  // list.
  kMenuObject = 103,
  kMenuPicture = 533,
  kMenuRoundText = 633,
  kMenuOutline = 634,
  kMenuClipart = 635,
  kMenuSeveral = 568,
  kMenuSeveralTexts = 570,
  kMenuEmpty = 571,
};

enum : UINT {
  // Some values must stay consecutive, because kViewCommands matches them as ranges: 32811 to
  // 32813 for stacking, 32853 to 32855 for centring and 32856 to 32859 for aligning. A new id
  // inside such a span would be caught by that row.
  kCmdCut = 32817,
  kCmdCopy = 32818,
  kCmdPaste = 57637,
  kCmdEditCopy = 57634,
  kCmdEditCut = 57635,
  kCmdDelete = 32819,
  kCmdDuplicate = 32822,
  kCmdToFront = 32812,
  kCmdToBack = 32813,
  kCmdForwardOne = 32816,
  kCmdBackOne = 32811,
  kCmdProperties = 32793,
  kCmdPosition = 32792,
  kCmdFixPosition = 786,
  kCmdFixSize = 32979,
  kCmdContentPos = 32966,
  kCmdRotateNone = 32970,
  kCmdRotateLeft = 32971,
  kCmdRotate180 = 32972,
  kCmdRotateRight = 32973,
  kCmdMirrorNone = 914,
  kCmdMirrorH = 915,
  kCmdMirrorV = 916,
  kCmdOutlineMirrorH = 32869,
  kCmdOutlineMirrorV = 32870,
  kCmdOutlineOnly = 32871,
  kCmdCenterH = 32853,
  kCmdCenterV = 32854,
  kCmdCenterBoth = 32855,
  kCmdKeepWidth = 32866,
  kCmdKeepHeight = 32867,
  kCmdResetEffects = 32943,
  kCmdPhotoEffects = 2031,
  kCmdEditBackground = 805,
  kCmdSameFont = 32852,
  kCmdAlignLeft = 32856,
  kCmdAlignRight = 32857,
  kCmdAlignTop = 32858,
  kCmdAlignBottom = 32859,
  kCmdPlaceholder = 5555,
  kCmdGuide = 946,
  kCmdShadowToggle = 957,
  kCmdShadowSettings = 958,
  kCmdBlendingToggle = 959,
  kCmdBlendingSettings = 960,
  kCmdWizardLogo = 5556,
};

// Commands of the main window and of the alignment window that come to the view.
enum : UINT {
  // The kBtn values are matched as ranges too: 3501 to 3505, 3506 to 3507, 3508 to 3509 and 3510
  // to 3513. The split follows how many selected objects the buttons need, so moving a number can
  // change when its button is enabled.
  kMainCut = 2006,
  kMainCopy = 2010,
  kMainPaste = 2011,
  kMainSave = 3002,
  kMainSaveAs = 3003,
  kMainNew = 801,
  kMainNewButton = 3008,
  kFileSave = 57603,
  kFileSaveAs = 57604,
  kBtnSameHeight = 3501,
  kBtnSameWidth = 3502,
  kBtnSameSize = 3503,
  kBtnAlignLeft = 3504,
  kBtnAlignRight = 3505,
  kBtnCenterH = 3506,
  kBtnCenterV = 3507,
  kBtnAlignTop = 3508,
  kBtnAlignBottom = 3509,
  kBtnToBack = 3510,
  kBtnBackOne = 3511,
  kBtnForwardOne = 3512,
  kBtnToFront = 3513,
  kBtnFitToPage = 3522,
};

enum : unsigned {
  // String ids form a number space of their own: 634 here is a text for LoadString, while the same
  // 634 as kMenuOutline goes to LoadMenu.
  kStrPlaceholder = 487,
  kStrGuide = 601,
  kStrShadow = 612,
  kStrShadowOn = 614,
  kStrShadowSettings = 615,
  kStrShadowOff = 616,
  kStrBlendingOn = 618,
  kStrBlendingOff = 619,
  kStrBlending = 620,
  kStrBlendingSettings = 621,
  kStrWizardLogo = 634,
};

const kv::StringEntry kContextMenuStrings[] = {
    {kStrPlaceholder, "Platzhalter"},
    {kStrGuide, "Hilfsobjekt"},
    {kStrShadow, "Schatten"},
    {kStrShadowOn, "Schatten anzeigen"},
    {kStrShadowSettings, "Objekt-Schatten Einstellungen"},
    {kStrShadowOff, "Schatten ausblenden"},
    {kStrBlendingOn, "Transparenz ein"},
    {kStrBlendingOff, "Transparenz aus"},
    {kStrBlending, "Transparenz"},
    {kStrBlendingSettings, "Objekt-Transparenz Einstellungen"},
    {kStrWizardLogo, "Logo clipart (for wizard)"},
};
const kv::StringRegistrar kContextMenuStringRegistrar(kContextMenuStrings);

using Items = std::vector<MenuItemTemplate>;
// Must stand above the menu constants. Objects in one source file are initialised from top to
// bottom, and Popup copies this separator while those constants are being built.
const MenuItemTemplate kSep{MF_SEPARATOR, 0, nullptr};

Items EditItems() {
  return {{MF_STRING, kCmdCut, "Ausschneiden"},
          {MF_STRING, kCmdCopy, "Kopieren"},
          {MF_STRING, kCmdPaste, "Einfügen"},
          {MF_STRING, kCmdDelete, "Löschen"},
          {MF_STRING, kCmdDuplicate, "Duplizieren"}};
}
Items StackItems() {
  return {{MF_STRING, kCmdToFront, "Ganz nach vorne stellen"},
          {MF_STRING, kCmdToBack, "Ganz nach hinten stellen"},
          {MF_STRING, kCmdForwardOne, "Eine Ebene nach vorne"},
          {MF_STRING, kCmdBackOne, "Eine Ebene nach hinten"}};
}
// A popup entry carries its children and has the id 0, as it triggers no command itself. The same
// holds for the other popup builders below.
MenuItemTemplate RotatePopup() {
  return {MF_POPUP,
          0,
          "Drehen",
          {{MF_STRING, kCmdRotateNone, "Ursprungsposition - nicht gedreht"},
           {MF_STRING, kCmdRotateRight, "um 90° rechtsrum"},
           {MF_STRING, kCmdRotateLeft, "um 90° linksrum"},
           {MF_STRING, kCmdRotate180, "um 180° drehen"}}};
}
MenuItemTemplate MirrorPopup() {
  return {MF_POPUP,
          0,
          "Spiegeln",
          {{MF_STRING, kCmdMirrorNone, "nicht gespiegelt"},
           {MF_STRING, kCmdMirrorH, "Horizontal"},
           {MF_STRING, kCmdMirrorV, "Vertikal"}}};
}
MenuItemTemplate CenterPopup() {
  return {MF_POPUP,
          0,
          "Zentrieren",
          {{MF_STRING, kCmdCenterH, "Horizontal zentrieren"},
           {MF_STRING, kCmdCenterV, "Vertikal zentrieren"},
           {MF_STRING, kCmdCenterBoth, "Alle Richtungen zentrieren"}}};
}
MenuItemTemplate RatioPopup() {
  return {MF_POPUP,
          0,
          "Seitenverhältnis beibehalten",
          {{MF_STRING, kCmdKeepWidth, "Breite beibehalten"}, {MF_STRING, kCmdKeepHeight, "Höhe beibehalten"}}};
}
MenuItemTemplate AlignPopup() {
  return {MF_POPUP,
          0,
          "Ausrichten",
          {{MF_STRING, kCmdAlignLeft, "Links ausrichten"},
           {MF_STRING, kCmdAlignRight, "Rechts ausrichten"},
           {MF_STRING, kCmdAlignTop, "Oben ausrichten"},
           {MF_STRING, kCmdAlignBottom, "Unten ausrichten"}}};
}
// These three entries are copied into the menus below during static initialisation, so they too
// have to be defined before them.
const MenuItemTemplate kProperties{MF_STRING, kCmdProperties, "Eigenschaften..."};
const MenuItemTemplate kPosition{MF_STRING, kCmdPosition, "Position..."};
const MenuItemTemplate kFixPosition{MF_STRING, kCmdFixPosition, "Position fixieren"};

// One popup of a menu bar, as the menu resources hold their context menus.
Items Popup(std::initializer_list<Items> parts) {
  Items items;
  for (const Items& part : parts) {
    if (!items.empty()) items.push_back(kSep);
    items.insert(items.end(), part.begin(), part.end());
  }
  return {MenuItemTemplate{MF_POPUP, 0, "", std::move(items)}};
}

const Items kObjectMenu = Popup({EditItems(), StackItems(), {kProperties}, {kPosition, kFixPosition, RotatePopup()},
                                 {CenterPopup()}});
const Items kPictureMenu =
    Popup({EditItems(), StackItems(),
           {kPosition, kFixPosition, {MF_STRING, kCmdContentPos, "Skalieren"}, RotatePopup(), MirrorPopup()},
           {CenterPopup(), RatioPopup()},
           {{MF_STRING, kCmdResetEffects, "Effekte zurücksetzen"}, {MF_STRING, kCmdPhotoEffects, "Foto-Effekte"}},
           {kProperties}});
const Items kRoundTextMenu = Popup({EditItems(), StackItems(), {kProperties}, {kPosition, kFixPosition}});
const Items kOutlineMenu = Popup(
    {EditItems(), StackItems(),
     {{MF_STRING, kCmdOutlineMirrorH, "Horizontal spiegeln"}, {MF_STRING, kCmdOutlineMirrorV, "Vertikal spiegeln"}},
     {{MF_STRING, kCmdOutlineOnly, "nur Kontur darstellen"}},
     {kPosition, kFixPosition, {MF_STRING, kCmdFixSize, "Fixed size"}},
     {CenterPopup(), RatioPopup()},
     {kProperties}});
const Items kClipartMenu =
    Popup({EditItems(), StackItems(),
           {kPosition, kFixPosition, {MF_STRING, kCmdContentPos, "Skalieren"}, RotatePopup(), MirrorPopup()},
           {CenterPopup(), RatioPopup()},
           {kProperties}});
// For several objects the stacking, position and properties entries are left out, and aligning
// comes in. Restack, for one, accepts exactly one selected object.
const Items kSeveralMenu = Popup({EditItems(), {AlignPopup()}, {CenterPopup()}});
const Items kSeveralTextsMenu =
    Popup({EditItems(), {AlignPopup()}, {CenterPopup()}, {{MF_STRING, kCmdSameFont, "Gleiche Schriftgröße"}}});
const Items kEmptyMenu = Popup({{{MF_STRING, kCmdPaste, "Einfügen"}},
                                {{MF_STRING, kCmdDelete, "Löschen"}},
                                {{MF_STRING, kCmdEditBackground, "Hintergrund bearbeiten"}}});

// The registrations follow the lists they refer to, for the same reason of initialisation order.
const kv::MenuTemplateRegistration kObjectMenuReg(kMenuObject, kObjectMenu);
const kv::MenuTemplateRegistration kPictureMenuReg(kMenuPicture, kPictureMenu);
const kv::MenuTemplateRegistration kRoundTextMenuReg(kMenuRoundText, kRoundTextMenu);
const kv::MenuTemplateRegistration kOutlineMenuReg(kMenuOutline, kOutlineMenu);
const kv::MenuTemplateRegistration kClipartMenuReg(kMenuClipart, kClipartMenu);
const kv::MenuTemplateRegistration kSeveralMenuReg(kMenuSeveral, kSeveralMenu);
const kv::MenuTemplateRegistration kSeveralTextsMenuReg(kMenuSeveralTexts, kSeveralTextsMenu);
const kv::MenuTemplateRegistration kEmptyMenuReg(kMenuEmpty, kEmptyMenu);

// ---- helpers

void Beep() { MessageBeep(0xFFFFFFFF); }

// The objects a copy stores: a crossword's table stands for its crossword, once.
std::vector<CDrawObj*> ObjectsToCopy(const std::vector<CDrawObj*>& selection) {
  // Keeps the order of the selection and lists an object once. If both tables of a crossword are
  // selected, the first one brings in the crossword and the second finds it listed already.
  std::vector<CDrawObj*> list;
  // Sets, not walks of the lists: a selection may hold tens of thousands of objects.
  const std::unordered_set<const CDrawObj*> selected(selection.begin(), selection.end());
  std::unordered_set<const CDrawObj*> listed;
  for (CDrawObj* object : selection) {
    if (auto* table = dynamic_cast<CDrawCrosswordsTable*>(object)) {
      // If the crossword is itself selected, its table adds nothing, because the crossword gets
      // its place when the loop reaches it. A table without a crossword is dropped.
      CDrawObj* crossword = table->GetCrosswords();
      if (crossword && !selected.count(crossword) && listed.insert(crossword).second) list.push_back(crossword);
    } else if (listed.insert(object).second) {
      list.push_back(object);
    }
  }
  return list;
}

// The object a remove command takes off the side for a selected object.
CDrawObj* RemovedObjectOf(CDrawObj* object) {
  // Can be null for a table that has no crossword; RemoveSelection checks for that.
  if (auto* table = dynamic_cast<CDrawCrosswordsTable*>(object)) return table->GetCrosswords();
  return object;
}

}  // namespace

// ---- clipboard

UINT CTemplatesView::GetClipboardFormat() {
  // Registered on the first call and then kept. Windows returns the same number for the same name
  // throughout the session, so two running instances can exchange objects.
  static const UINT format = RegisterClipboardFormat("Kolvane");
  return format;
}

bool CTemplatesView::CanPaste() const {
  // Asks merely whether the format is present, without opening the clipboard, so it is cheap
  // enough to run for menu updates. Whether the data can be read shows in OnEditPaste.
  CBaseProject* project = GetProject();
  return project && project->GetCurrentSheet() && IsClipboardFormatAvailable(GetClipboardFormat());
}

void CTemplatesView::OnEditCopy() {
  // The object data and the picture are both finished before the clipboard is opened. It is
  // therefore held for a short time, and a failure up to that point leaves its old content in
  // place.
  const std::vector<CDrawObj*> objects = ObjectsToCopy(selection_);
  if (objects.empty()) return;
  std::string bytes;
  if (!kv::shell::WritePageObjects(objects, bytes)) return;
  // Drawn in the side's order, so the picture shows what the page shows.
  std::vector<CDrawObj*> drawn = objects;
  if (CXmlSheet* sheet = GetCurrentSheet()) {
    // A lookup table of positions, so the comparisons in the sort do not each have to search the
    // side's list.
    std::unordered_map<const CDrawObj*, int> place;
    const CDrawObjList& onSide = sheet->GetObjectList();
    for (size_t i = 0; i < onSide.size(); ++i) place.emplace(onSide[i].get(), int(i));
    const auto indexOf = [&place](const CDrawObj* object) {
      // An object that is not found in the side's own list gets -1 and is drawn first; the stable
      // sort keeps such objects in their copied order. With A, B, C on the side and C, A selected,
      // the picture draws A, then C, while the stored data keeps C, A.
      const auto found = place.find(object);
      return found == place.end() ? -1 : found->second;
    };
    std::stable_sort(drawn.begin(), drawn.end(),
                     [&indexOf](const CDrawObj* a, const CDrawObj* b) { return indexOf(a) < indexOf(b); });
  }
  std::unique_ptr<CPictureInfo> picture = kv::shell::RenderPageObjects(drawn);
  if (!OpenClipboard(GetSafeHwnd())) return;
  // The copy replaces what the clipboard held: no older text or picture stays beside it.
  EmptyClipboard();
  SetClipboardData(GetClipboardFormat(), kv::GlobalMemory::CopyOf(bytes));
  // Other programs can paste this picture. CF_DIB expects the header and the pixels in one block,
  // so GetSize() bytes are copied starting at the info header. Without a valid picture the object
  // data goes out alone.
  if (picture && picture->IsValid())
    SetClipboardData(CF_DIB, kv::GlobalMemory::CopyOf(reinterpret_cast<const char*>(picture->GetInfoHeader()),
                                                      size_t(picture->GetSize())));
  // Has to follow every successful OpenClipboard, as no other window can open the clipboard until
  // then.
  CloseClipboard();
}

void CTemplatesView::OnEditCut() {
  // The copy comes first because it reads selection_, which RemoveSelection empties.
  OnEditCopy();
  RemoveSelection();
}

void CTemplatesView::RemoveSelection() {
  CXmlSheet* sheet = GetCurrentSheet();
  if (!sheet || !g_pUndoManager || selection_.empty()) return;
  // A copy, since the unselect commands change selection_ while the loop runs.
  const std::vector<CDrawObj*> selected = selection_;
  std::vector<CDrawObj*> removed;
  g_pUndoManager->BeginGroup();
  for (CDrawObj* object : selected) {
    // Unselected before its removal, so that selection_ holds no object that has left the side.
    // This applies to the selected object itself, which for a crossword's table is not the object
    // removed.
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CUnselectCommand>(object, true));
    CDrawObj* target = RemovedObjectOf(object);
    // Two selected tables can lead to the same crossword, which must be removed once. A table
    // without a crossword is unselected and nothing more.
    if (!target || std::find(removed.begin(), removed.end(), target) != removed.end()) continue;
    removed.push_back(target);
    // The target is still used on the next line, so the command has to keep the object alive
    // instead of deleting it.
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjRemoveCommand>(sheet, target));
    InvalidateDrawObj(target);
  }
  g_pUndoManager->EndGroup();
}

void CTemplatesView::OnEditPaste() {
  if (GetCurrentAppMode() != APPMODE_EDIT_PROJECT) return;
  CXmlSheet* sheet = GetCurrentSheet();
  if (!sheet || !g_pUndoManager) return;
  OnUpdate(nullptr, 2, nullptr);
  // Has to be read before DeselectAll clears the selection; it decides further down whether the
  // pasted objects are shifted.
  const bool hadSelection = !selection_.empty();
  g_pUndoManager->BeginGroup();
  DeselectAll(false);
  // The undo group is already open here, so this exit has to close it.
  if (!OpenClipboard(GetSafeHwnd())) {
    g_pUndoManager->EndGroup();
    return;
  }
  const kv::GlobalMemory block = GetClipboardData(GetClipboardFormat());
  std::vector<std::unique_ptr<CDrawObj>> objects;
  // With no data of this format the list stays empty, and the steps below run through without
  // inserting anything.
  if (!block.IsNull()) objects = kv::shell::ReadPageObjects(block.View());
  // All or nothing: a project never holds more objects than its file can take.
  int adding = 0;
  // Members are counted as well, so a group takes up more room than a single object.
  for (const auto& object : objects) adding += CXmlSheet::CountWithMembers(*object);
  CBaseProject* project = GetProject();
  // Clearing the list instead of returning lets the code below close the group, the selection
  // batch and the clipboard in the normal way.
  if (project && !project->HasRoomForObjects(adding)) objects.clear();
  std::vector<CDrawObj*> pasted;
  pasted.reserve(objects.size());
  const bool several = objects.size() > 1;
  // Encloses the select commands of all pasted objects and is closed by EndSelectionBatch near the
  // end; a return in between would leave the batch open.
  BeginSelectionBatch();
  for (std::unique_ptr<CDrawObj>& object : objects) {
    // The plain pointer is taken before std::move hands the ownership to the insert command. From
    // then on `object` is null, and the shift, the selection and PrepareContent go through `raw`.
    CDrawObj* raw = object.get();
    pasted.push_back(raw);
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CDrawObjCommand>(sheet, std::move(object)));
    // The shift keeps a copy from covering an original that was still selected: a frame of 100,
    // 100, 300, 200 becomes 120, 120, 320, 220. Without a previous selection the objects land
    // where they were copied from.
    if (hadSelection) {
      // A crossword is drawn by its two tables, which keep their own places: they go along.
      std::vector<CDrawObj*> shifted{raw};
      if (auto* crossword = dynamic_cast<CDrawCrosswords*>(raw))
        for (CDrawObj* table : {crossword->GetHintsTable(), crossword->GetDefsTable()})
          if (table) shifted.push_back(table);
      for (CDrawObj* part : shifted) {
        CRect moved = part->GetRect();
        moved.OffsetRect(20, 20);
        g_pUndoManager->Execute(
            std::make_unique<UndoRedo::CPositionCommand>(part, moved.left, moved.top, moved.right, moved.bottom));
      }
    }
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(raw, several));
  }
  g_pUndoManager->EndGroup();
  // Follows the loop, so the objects are on the side and have their final frames when their
  // content is prepared.
  for (CDrawObj* object : pasted) object->PrepareContent();
  EndSelectionBatch();
  CloseClipboard();
}

// ---- context menu

void CTemplatesView::OnContextMenu(CWnd*, CPoint screenPoint) {
  // Finds the object under the pointer, selects it if needed, picks the menu for its kind and adds
  // the entries that depend on its state. The menu's commands work on the selection, so that has
  // to be settled before the menu opens.
  CBaseProject* project = GetProject();
  CXmlSheet* sheet = GetCurrentSheet();
  if (!project || !sheet || CDrawTool::GetCurrentToolId() == CDrawTool::kPaintBucketTool) return;
  CDrawObj* hit = nullptr;
  UINT menuId = kMenuEmpty;
  if (selection_.size() < 2) {
    // Converted on a copy, because TrackPopupMenu needs the original screen position at the end.
    CPoint point = screenPoint;
    ScreenToClient(&point);
    ClientToDocPoint(point);
    // Makes the point relative to the page, as HitTest expects: at a document x of 500 and a page
    // origin of 120 the test uses 380.
    point.Offset(-pageOrigin_.x, -pageOrigin_.y);
    hit = sheet->HitTest(point);
    if (hit) {
      // A click on an object that is already selected leaves the selection alone. Otherwise the
      // object becomes the sole selection, with both steps in one undo group.
      if (!IsSelected(hit) && g_pUndoManager) {
        g_pUndoManager->BeginGroup();
        DeselectAll(false);
        g_pUndoManager->Execute(std::make_unique<UndoRedo::CSelectCommand>(hit, false));
        g_pUndoManager->EndGroup();
      }
      // Paints the new selection at once, before the menu opens over the view.
      UpdateWindow();
      // The first matching kind wins, and whatever matches none gets the general object menu.
      if (dynamic_cast<CDrawPicture*>(hit))
        menuId = kMenuPicture;
      else if (dynamic_cast<CDrawRoundText*>(hit))
        menuId = kMenuRoundText;
      else if (dynamic_cast<CDrawOutline*>(hit))
        menuId = kMenuOutline;
      else if (dynamic_cast<CDrawClipart*>(hit))
        menuId = kMenuClipart;
      else
        menuId = kMenuObject;
    } else {
      // A click beside the objects clears the selection, and the menu for the empty page stays
      // chosen.
      DeselectAll(false);
    }
  } else {
    // With two or more objects selected the click position is not examined. `hit` stays null, so
    // the check marks below are left out.
    menuId = IsSelectionAllText() ? kMenuSeveralTexts : kMenuSeveral;
  }
  CMenu bar;
  if (!bar.LoadMenu(menuId)) return;
  // The popup belongs to `bar`, which therefore has to live until the menu has closed.
  CMenu* popup = bar.GetSubMenu(0);
  if (!popup) return;
  // In authoring mode every one of the menus gets these two entries, even the one for the empty
  // page; there they appear unticked.
  if (kv::GetProductServices().IsAuthoringMode()) {
    popup->AppendMenu(MF_STRING | (hit && hit->IsPlaceholder() ? MF_CHECKED : 0), kCmdPlaceholder,
                      kv::LoadString(kStrPlaceholder).c_str());
    popup->AppendMenu(MF_STRING | (hit && hit->IsGuide() ? MF_CHECKED : 0), kCmdGuide,
                      kv::LoadString(kStrGuide).c_str());
  }
  if (hit) {
    // The entries are looked up by command id, wherever they stand in the menu. The fixed size
    // entry, for example, exists in the outline menu alone.
    if (hit->IsPositionFixed()) popup->CheckMenuItem(kCmdFixPosition, MF_BYCOMMAND | MF_CHECKED);
    if (hit->IsSizeFixed()) popup->CheckMenuItem(kCmdFixSize, MF_BYCOMMAND | MF_CHECKED);
    if (hit->GetContentPos()) popup->CheckMenuItem(kCmdContentPos, MF_BYCOMMAND | MF_CHECKED);
    auto* outline = dynamic_cast<CDrawOutline*>(hit);
    if (menuId == kMenuOutline && outline && outline->GetDrawOutlineOnly())
      popup->CheckMenuItem(kCmdOutlineOnly, MF_BYCOMMAND | MF_CHECKED);
  }
  // The shadow and transparency popups stay alive until the menu has run.
  CMenu shadow;
  CMenu blending;
  // Counted afresh, as the click may have changed the selection above. The shadow popup also
  // depends on a module setting, while the transparency popup does not.
  if (selection_.size() == 1) {
    CDrawObj* head = selection_.front();
    const CEditProjModuleSettings* settings = g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
    if (settings && settings->GetCustomShadow() && shadow.CreatePopupMenu()) {
      // The text names what the click will do, not the present state: a visible shadow offers to
      // hide it. The transparency entry below follows the same pattern.
      shadow.AppendMenu(MF_STRING, kCmdShadowToggle,
                        kv::LoadString(head->IsShadowShown() ? kStrShadowOff : kStrShadowOn).c_str());
      shadow.AppendMenu(MF_STRING, kCmdShadowSettings, kv::LoadString(kStrShadowSettings).c_str());
      popup->AppendMenu(MF_POPUP, UINT_PTR(&shadow), kv::LoadString(kStrShadow).c_str());
    }
    if (blending.CreatePopupMenu()) {
      blending.AppendMenu(MF_STRING, kCmdBlendingToggle,
                          kv::LoadString(head->IsBlendingEnabled() ? kStrBlendingOff : kStrBlendingOn).c_str());
      blending.AppendMenu(MF_STRING, kCmdBlendingSettings, kv::LoadString(kStrBlendingSettings).c_str());
      popup->AppendMenu(MF_POPUP, UINT_PTR(&blending), kv::LoadString(kStrBlending).c_str());
    }
    auto* clipart = dynamic_cast<CDrawClipart*>(head);
    if (kv::GetProductServices().IsAuthoringMode() && clipart)
      popup->AppendMenu(MF_STRING | (clipart->IsWizardObject() ? MF_CHECKED : 0), kCmdWizardLogo,
                        kv::LoadString(kStrWizardLogo).c_str());
  }
  // Uses the untouched screen point. The view is passed as the owner window.
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, this);
}

// ---- stacking order

namespace {

enum class Stack { kBackOne, kForwardOne, kToBack, kToFront };

// Position 0 in the side's list is the very back and the last position the very front. A selection
// of any size but one is refused with a beep.
void Restack(CTemplatesView& view, Stack where) {
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  if (view.GetSelectedCount() != 1 || !sheet || !g_pUndoManager) {
    Beep();
    return;
  }
  CDrawObj* object = view.GetFirstSelected();
  const int index = sheet->GetObjectIndex(object);
  const int count = int(sheet->GetObjectList().size());
  // The object is not in the side's own list, so it has no place there that could be changed.
  if (index < 0) return;
  int target = index;
  switch (where) {
    case Stack::kBackOne: target = index - 1; break;
    case Stack::kForwardOne: target = index + 1; break;
    case Stack::kToBack: target = 0; break;
    // In a list of five the front is index 4. Moving the object at 4 forward by one would give 5,
    // which the range check below turns away.
    case Stack::kToFront: target = count - 1; break;
  }
  // At the end already: nothing to record.
  if (target < 0 || target >= count || target == index) return;
  // `target` is the index in the list, not a distance: in a list of five, moving index 1 forward
  // passes 2, and moving it to the front passes 4.
  g_pUndoManager->Execute(std::make_unique<UndoRedo::CZOrderCommand>(sheet, object, target));
  view.InvalidateDrawObj(object);
}

}  // namespace

void CTemplatesView::OnObjectBackOne() { Restack(*this, Stack::kBackOne); }
void CTemplatesView::OnObjectForwardOne() { Restack(*this, Stack::kForwardOne); }
void CTemplatesView::OnObjectToBack() { Restack(*this, Stack::kToBack); }
void CTemplatesView::OnObjectToFront() { Restack(*this, Stack::kToFront); }

// ---- the command table

namespace {

// A row covers the ids from `first` to `last`, both included; a row for one command names the same
// id twice.
struct ViewCommand {
  UINT first;
  UINT last;
  // The id is passed on so that one function can serve a whole range and tell its commands apart.
  void (*run)(CTemplatesView& view, UINT id);
  // Null: enabled whenever the view is there.
  bool (*enabled)(const CTemplatesView& view);
};

bool HasSelection(const CTemplatesView& view) { return view.GetSelectedCount() > 0; }
bool HasSeveral(const CTemplatesView& view) { return view.GetSelectedCount() > 1; }
bool HasOne(const CTemplatesView& view) { return view.GetSelectedCount() == 1; }
bool HasProject(const CTemplatesView&) { return CTemplatesView::GetProject() != nullptr; }
bool ProjectModified(const CTemplatesView&) {
  CBaseProject* project = CTemplatesView::GetProject();
  return project && project->IsModified();
}
bool CanPasteNow(const CTemplatesView& view) { return view.CanPaste(); }

// The centring buttons call the handlers that also record objects that do not move, unlike the
// menu commands in RunCentring.
void RunAlignButton(CTemplatesView& view, UINT id) {
  switch (id) {
    case kBtnSameHeight: view.OnSameHeight(); break;
    case kBtnSameWidth: view.OnSameWidth(); break;
    case kBtnSameSize: view.OnSameSize(); break;
    case kBtnAlignLeft: view.OnAlignLeft(); break;
    case kBtnAlignRight: view.OnAlignRight(); break;
    case kBtnCenterH: view.OnCenterHorizontally(); break;
    case kBtnCenterV: view.OnCenterVertically(); break;
    case kBtnAlignTop: view.OnAlignTop(); break;
    case kBtnAlignBottom: view.OnAlignBottom(); break;
    case kBtnToBack: view.OnObjectToBack(); break;
    case kBtnBackOne: view.OnObjectBackOne(); break;
    case kBtnForwardOne: view.OnObjectForwardOne(); break;
    case kBtnToFront: view.OnObjectToFront(); break;
    case kBtnFitToPage: view.OnFitToPage(); break;
    default: break;
  }
}

void RunMenuAlign(CTemplatesView& view, UINT id) {
  switch (id) {
    case kCmdAlignLeft: view.OnAlignLeft(); break;
    case kCmdAlignRight: view.OnAlignRight(); break;
    case kCmdAlignTop: view.OnAlignTop(); break;
    case kCmdAlignBottom: view.OnAlignBottom(); break;
    default: break;
  }
}

// Reached through two rows of the table, 32811 to 32813 and 32816 alone, because the ids of the
// four commands are not consecutive.
void RunStacking(CTemplatesView& view, UINT id) {
  switch (id) {
    case kCmdToFront: view.OnObjectToFront(); break;
    case kCmdToBack: view.OnObjectToBack(); break;
    case kCmdForwardOne: view.OnObjectForwardOne(); break;
    case kCmdBackOne: view.OnObjectBackOne(); break;
    default: break;
  }
}

void RunCentring(CTemplatesView& view, UINT id) {
  switch (id) {
    case kCmdCenterH: view.OnCenterHorizontallyCmd(); break;
    case kCmdCenterV: view.OnCenterVerticallyCmd(); break;
    // Stands for kCmdCenterBoth, the one id left in the range of its row. If that range were
    // widened, the new id would centre both ways as well.
    default: view.OnCenterBoth(); break;
  }
}

// OnCmdMsg takes the first row that fits, so ranges must not overlap. Cut, copy and paste have
// several rows because the same action arrives under different ids. Menu commands without a row,
// such as deleting, rotating and mirroring, go on to RouteObjectCommand.
const ViewCommand kViewCommands[] = {
    {kCmdCut, kCmdCut, [](CTemplatesView& v, UINT) { v.OnEditCut(); }, HasSelection},
    {kCmdEditCut, kCmdEditCut, [](CTemplatesView& v, UINT) { v.OnEditCut(); }, HasSelection},
    {kMainCut, kMainCut, [](CTemplatesView& v, UINT) { v.OnEditCut(); }, HasSelection},
    {kCmdCopy, kCmdCopy, [](CTemplatesView& v, UINT) { v.OnEditCopy(); }, HasSelection},
    {kCmdEditCopy, kCmdEditCopy, [](CTemplatesView& v, UINT) { v.OnEditCopy(); }, HasSelection},
    {kMainCopy, kMainCopy, [](CTemplatesView& v, UINT) { v.OnEditCopy(); }, HasSelection},
    {kCmdPaste, kCmdPaste, [](CTemplatesView& v, UINT) { v.OnEditPaste(); }, CanPasteNow},
    {kMainPaste, kMainPaste, [](CTemplatesView& v, UINT) { v.OnEditPaste(); }, CanPasteNow},
    {kCmdBackOne, kCmdToBack, RunStacking, HasOne},
    {kCmdForwardOne, kCmdForwardOne, RunStacking, HasOne},
    {kCmdPosition, kCmdPosition, [](CTemplatesView& v, UINT) { v.OnObjectPosition(); }, HasSelection},
    {kCmdSameFont, kCmdSameFont, [](CTemplatesView& v, UINT) { v.OnSameFontSize(); }, HasSeveral},
    {kCmdCenterH, kCmdCenterBoth, RunCentring, HasSelection},
    {kCmdAlignLeft, kCmdAlignBottom, RunMenuAlign, HasSeveral},
    {kCmdKeepWidth, kCmdKeepWidth, [](CTemplatesView& v, UINT) { v.OnKeepWidth(); }, HasSelection},
    {kCmdKeepHeight, kCmdKeepHeight, [](CTemplatesView& v, UINT) { v.OnKeepHeight(); }, HasSelection},
    {kBtnSameHeight, kBtnAlignRight, RunAlignButton, HasSeveral},
    {kBtnCenterH, kBtnCenterV, RunAlignButton, HasSelection},
    {kBtnAlignTop, kBtnAlignBottom, RunAlignButton, HasSeveral},
    {kBtnToBack, kBtnToFront, RunAlignButton, HasOne},
    {kBtnFitToPage, kBtnFitToPage, RunAlignButton, HasSelection},
    {kFileSave, kFileSave, [](CTemplatesView& v, UINT) { v.OnFileSave(); }, ProjectModified},
    {kMainSave, kMainSave, [](CTemplatesView& v, UINT) { v.OnFileSave(); }, ProjectModified},
    {kFileSaveAs, kFileSaveAs, [](CTemplatesView& v, UINT) { v.OnFileSaveAs(); }, HasProject},
    {kMainSaveAs, kMainSaveAs, [](CTemplatesView& v, UINT) { v.OnFileSaveAs(); }, HasProject},
    {kMainNew, kMainNew, [](CTemplatesView& v, UINT) { v.OnFileNew(); }, nullptr},
    {kMainNewButton, kMainNewButton, [](CTemplatesView& v, UINT) { v.OnFileNew(); }, nullptr},
    {kCmdProperties, kCmdProperties, [](CTemplatesView& v, UINT) { v.OnProperties(); },
     [](const CTemplatesView& v) { return v.GetSelectedCount() == 1; }},
};

}  // namespace

// Refreshes the entries just before a menu is shown, so their state matches the current selection.
// The window's system menu is left alone.
void CTemplatesView::OnInitMenuPopup(CMenu* menu, UINT, BOOL systemMenu) {
  if (menu && !systemMenu) UpdateMenuCommandUI(menu, this, TRUE);
}

// Offers the command to the table first, then to RouteObjectCommand, then to the photo editor for
// its two ids, and finally to the base class. TRUE means that the id was taken. With `probe` set,
// the question is merely whether somebody would take it, and nothing is run.
BOOL CTemplatesView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (code == CN_COMMAND || code == CN_UPDATE_COMMAND_UI) {
    for (const ViewCommand& row : kViewCommands) {
      if (id < row.first || id > row.last) continue;
      // A probe succeeds even when the command is disabled at the moment, because `enabled` is not
      // consulted here.
      if (probe) return TRUE;
      if (code == CN_COMMAND) {
        // The `enabled` test is not repeated before running. The handlers therefore check their
        // own conditions, as AlignSelection and Restack do with the size of the selection.
        row.run(*this, id);
      } else if (cmdUI) {
        cmdUI->Enable(!row.enabled || row.enabled(*this));
      }
      return TRUE;
    }
    if (RouteObjectCommand(id, code, cmdUI, probe)) return TRUE;
    // The photo editor is the main window's.
    const bool photoCommand = id == kCmdPhotoEffects || id == kCmdEditBackground;
    // The && binds before the ?:, so the main window is fetched when the id is a photo command and
    // the interface manager exists; otherwise `main` is null and the base class gets its turn.
    if (CMainWnd* main = photoCommand && g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr) {
      // The first call passes true and serves as a question; the command itself is carried out by
      // the second call with false. If the editor does not offer the command, FALSE is returned
      // here and the base class is not asked.
      const bool offered = kv::shell::RoutePhotoEditCommand(*main, id, true);
      if (probe || !offered) return offered ? TRUE : FALSE;
      if (code == CN_COMMAND)
        kv::shell::RoutePhotoEditCommand(*main, id, false);
      else if (cmdUI)
        cmdUI->Enable(TRUE);
      return TRUE;
    }
  }
  // Takes other notification codes too, as the steps above deal with commands and their state
  // updates alone.
  return CXMLScrollView::OnCmdMsg(id, code, cmdUI, probe);
}
