/*
 * Runs the pane group in which a project is edited: its two toolbars, the page and zoom boxes, the
 * side switches and the floating draw, align, page layout and history windows. Showing the group
 * creates its members and fills the boxes, while Refresh and the Update methods read the current
 * project, the module settings and the global undo manager anew and push the result into the
 * controls. Tool windows are created at first need and afterwards only shown or hidden, so their
 * pointers are the main state kept here. The kv::shell functions create such windows and move them
 * off the sheet, working in screen coordinates, whereas saved positions are relative to the client
 * area of the main window. Page changes run as commands of the undo manager, and each undo or redo
 * brings the view, the page box and the layouts pane back in line with the project.
 */
#include "shell/panes/EditTplProjGroupWnd.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/BaseProject.h"
#include "document/CategoryKinds.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/ProjectName.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/Log.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CmdUI.h"
#include "shell/editing/AlignToolWnd.h"
#include "document/ProjectKinds.h"
#include "shell/commands/BookViewerCommand.h"
#include "shell/panes/CategWnd.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/HistoryWnd.h"
#include "shell/editing/PageLayoutWnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/app/NavigationBarWnd.h"
#include "shell/editing/PageObjectClipboard.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/TemplatesView.h"
#include "shell/settings/Workspace.h"
#include "templates/analysis/AnalyseTemplatesPropSheet.h"
#include "templates/analysis/CheckMonthFontDlg.h"
#include "templates/selection/SelectionPane.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLToolbar.h"
#include "ui/ZoomComboBox.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

IMPLEMENT_DYNAMIC(CEditTplProjGroupWnd, CXMLGroupWnd)

CEditTplProjGroupWnd::CEditTplProjGroupWnd() = default;
// The unique_ptr members need complete dialog types where their destructor is generated, which is
// why it stands here, after the dialog headers.
CEditTplProjGroupWnd::~CEditTplProjGroupWnd() = default;

// Takes ownership; a sheet held before is destroyed by the assignment, so pointers to it must not
// be kept across this call.
void CEditTplProjGroupWnd::SetAnalyseSheet(std::unique_ptr<CAnalyseTemplatesPropSheet> sheet) {
  analyseSheet_ = std::move(sheet);
}

void CEditTplProjGroupWnd::SetMonthFontDlg(std::unique_ptr<CCheckMonthFontDlg> dialog) {
  monthFontDlg_ = std::move(dialog);
}

namespace {

enum : unsigned { kStrProjectType = 571, kStrLeft = 488, kStrRight = 489 };

const kv::StringEntry kEditProjStrings[] = {
    {kStrProjectType, "Projekttyp"},
    {kStrLeft, "links"},
    {kStrRight, "rechts"},
};
const kv::StringRegistrar kEditProjStringRegistrar(kEditProjStrings);

// The zoom boxes of both editors: project editing offers the first 16 entries, picture
// editing all of them.
const char* const kZoomTexts[] = {
    "Beste Ansicht", "10 %",  "20 %",  "30 %",  "40 %",  "50 %",  "60 %",  "70 %",  "80 %",  "90 %",  "100 %",
    "110 %",         "120 %", "130 %", "140 %", "150 %", "175 %", "200 %", "225 %", "250 %", "300 %", "400 %",
};

// Null until the interface manager exists, so callers test the result before using it.
CMainWnd* EditProjMainWnd() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr; }

CBaseProject* EditProjCurrentProject() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app ? app->GetCurrentProject() : nullptr;
}

CEditProjModuleSettings* EditProjSettings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
}

bool EditProjAuthoringMode() { return kv::GetProductServices().IsAuthoringMode(); }

// Covers a null pointer and a window whose handle is gone. The C++ object itself must still exist,
// since GetSafeHwnd reads the handle out of it.
bool IsLiveWindow(const CWnd* wnd) { return wnd && IsWindow(wnd->GetSafeHwnd()); }

bool IsShownToolWindow(const CWnd* wnd) { return IsLiveWindow(wnd) && wnd->IsWindowVisible(); }

// The page-layout window serves books only.
bool IsBookProject(const CBaseProject* project) {
  const auto* category = project ? dynamic_cast<const CKVCategory*>(project->GetCategory()) : nullptr;
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  return type && type->GetId() == 13;
}

void ShowControl(CWnd* control, bool show) {
  if (control) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableControl(CWnd* control, bool enable) {
  if (control) control->EnableWindow(enable ? TRUE : FALSE);
}

// Yields -1 when the project, its category or the type is missing, so a comparison with a real
// type id simply fails.
int PrjTypeIdOf(const CBaseProject* project) {
  const auto* category = project ? dynamic_cast<const CKVCategory*>(project->GetCategory()) : nullptr;
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  return type ? type->GetId() : -1;
}

// The main window's view of the pane; null while the main window has another group.
CEditTplProjGroupWnd* EditProjGroupOf(CMainWnd* main) {
  return main ? dynamic_cast<CEditTplProjGroupWnd*>(main->GetEditTplProjGroupWnd()) : nullptr;
}

}  // namespace

namespace kv::shell {

// Takes the position relative to the client area of the main window and returns null when there is
// no live main window or the creation fails. The main window becomes the owner of the popup, which
// keeps the tool above it and makes Windows destroy the tool together with it.
CXMLDibWnd* CreateToolWindow(const char* className, const CPoint& clientPos) {
  CMainWnd* main = EditProjMainWnd();
  if (!main || !IsLiveWindow(main)) return nullptr;
  // A main window was found through g_pInterfaceMgr, so the pointer needs no test of its own here.
  CXMLDibWnd* wnd = g_pInterfaceMgr->CreateSkinWindow(className, main);
  if (!wnd) return nullptr;
  // A popup is placed in screen coordinates, so the saved client position is converted first.
  CPoint screen = clientPos;
  main->ClientToScreen(&screen);
  const CSize size = wnd->GetSize();
  // A place saved for a larger window or another screen is brought inside the window.
  const CRect rect = MovedInside(CRect(screen.x, screen.y, screen.x + size.cx, screen.y + size.cy), ToolWindowArea(main));
  // A click in a tool window leaves the keys with the editing view.
  if (!wnd->CreateEx(WS_EX_NOACTIVATE, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect, main,
                     0)) {
    delete wnd;
    return nullptr;
  }
  return wnd;
}

// The pressed look of a toolbar button: a check button is checked, any other button
// shows its pushed state.
void SetButtonPressed(CWnd* control, bool pressed) {
  // Both casts give null for a null control, so callers may pass the result of a child lookup
  // untested.
  if (auto* check = dynamic_cast<CXMLCheckButton*>(control)) {
    // Comparing first avoids a repaint on each toolbar update that changes nothing.
    if ((check->GetCheck() != 0) != pressed) {
      check->SetCheck(pressed ? 1 : 0);
      check->Invalidate();
    }
  } else if (auto* button = dynamic_cast<CButton*>(control)) {
    if (((button->GetState() & BST_PUSHED) != 0) != pressed) button->SetState(pressed ? TRUE : FALSE);
  }
}

// Entry 0 is the best view and entries 1 to 15 are 10 % to 150 % in steps of ten. UpdateZoomCombo
// computes its selection from this order, so new texts may not be put in between.
void FillZoomEntries(CXMLComboBox* combo, int count) {
  if (!combo) return;
  combo->ResetContent();
  // A count above the 22 texts is cut, which keeps the loop inside the table.
  count = std::min(count, int(std::size(kZoomTexts)));
  for (int i = 0; i < count; ++i) combo->SetItemData(combo->AddString(kZoomTexts[i]), uintptr_t(i));
}

// Gives, in screen coordinates, the part of the main window that lies on the primary monitor, the
// one SM_CXSCREEN and SM_CYSCREEN measure.
CRect ToolWindowArea(CWnd* main) {
  CRect area;
  main->GetWindowRect(&area);
  const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // Without any overlap, as for a minimized window that Windows parks far off the screen, the
  // whole screen serves as the area.
  if (!area.IntersectRect(area, screen)) return screen;
  return area;
}

CRect MovedInside(const CRect& rect, const CRect& area) {
  CRect moved = rect;
  // Pulls the rectangle left and up by what it sticks out at the right and bottom. With an area
  // from 0 to 1000, a window from 900 to 1200 moves by -200 to 700..1000.
  moved.OffsetRect(std::min(0, int(area.right - moved.right)), std::min(0, int(area.bottom - moved.bottom)));
  // This second shift has the last word, so a rectangle larger than the area keeps its top left
  // corner inside. With an area from 0 to 100, one from 50 to 200 first goes to -50..100 and then
  // to 0..150.
  moved.OffsetRect(std::max(0, int(area.left - moved.left)), std::max(0, int(area.top - moved.top)));
  return moved;
}

// Returns one rectangle for each preferred one, in the same order; an empty one means that no
// margin had room. The places are given out greedily, so earlier windows choose first. All
// rectangles must be in the same coordinates, and occupied is a copy because it grows with each
// place found.
std::vector<CRect> PlacesBesideSheet(const std::vector<CRect>& preferred, const CRect& sheet, const CRect& view,
                                    std::vector<CRect> occupied) {
  constexpr int kGap = kToolWindowGap;
  // The free margins: right of the sheet, left of it, below and above it.
  const CRect margins[] = {CRect(sheet.right, view.top, view.right, view.bottom),
                           CRect(view.left, view.top, sheet.left, view.bottom),
                           CRect(view.left, sheet.bottom, view.right, view.bottom),
                           CRect(view.left, view.top, view.right, sheet.top)};
  // Rectangles that merely touch have an empty intersection and do not count as taken.
  const auto takenBy = [&occupied](const CRect& place) {
    return std::any_of(occupied.begin(), occupied.end(), [&place](const CRect& o) {
      CRect both;
      return both.IntersectRect(place, o) != FALSE;
    });
  };
  std::vector<CRect> places;
  for (const CRect& want : preferred) {
    const int w = want.Width(), h = want.Height();
    CRect place;
    for (const CRect& margin : margins) {
      CRect room = margin;
      room.DeflateRect(kGap, kGap);
      // Besides skipping margins that are too small, this test upholds the precondition of
      // std::clamp below, that the lower bound is not above the upper one. In a room from 610 to
      // 790 a window 100 wide may start at 610 to 690, so a wanted left of 300 becomes 610. A
      // margin the sheet leaves nothing of has a negative width after deflating and is skipped as
      // well.
      if (room.Width() < w || room.Height() < h) continue;
      // Nearest the wanted place first, then past each window already there.
      const CPoint at(std::clamp(int(want.left), int(room.left), int(room.right) - w),
                      std::clamp(int(want.top), int(room.top), int(room.bottom) - h));
      // The tries run from the nearest place to the top and the left edge of the room, then to the
      // spots just below and just right of each window already there. Only one coordinate changes
      // at a time, so the search is not exhaustive and may miss a free spot.
      std::vector<CPoint> tries = {at, CPoint(at.x, room.top), CPoint(room.left, at.y)};
      for (const CRect& o : occupied) {
        tries.emplace_back(at.x, o.bottom + kGap);
        tries.emplace_back(o.right + kGap, at.y);
      }
      for (const CPoint& p : tries) {
        const CRect candidate(p.x, p.y, p.x + w, p.y + h);
        CRect inside;
        inside.IntersectRect(candidate, room);
        // The intersection equals the candidate only when the candidate lies wholly in the room;
        // the tries past other windows are not clamped and can stick out.
        if (inside == candidate && !takenBy(candidate)) {
          place = candidate;
          break;
        }
      }
      // The first margin that offers a place wins, so the order of the margins counts for more
      // than the distance from the wanted place.
      if (!place.IsRectEmpty()) break;
    }
    // A window just placed becomes an obstacle for the next ones. The push to places happens for
    // an empty result too, since the caller matches places to windows by index.
    if (!place.IsRectEmpty()) occupied.push_back(place);
    places.push_back(place);
  }
  return places;
}

namespace {

// The frame the window manager puts around a window with a caption: the caption above its
// client area, a border around it.
CRect FrameAround(const CWnd* wnd) {
  // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
  // window with a mere border would pass a plain bit test. The rectangle returned holds the
  // thickness at each side, not coordinates.
  if ((wnd->GetStyle() & WS_CAPTION) != WS_CAPTION) return CRect(0, 0, 0, 0);
  const int border = GetSystemMetrics(SM_CXFRAME);
  return CRect(border, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME), border, border);
}

}  // namespace

// Adds the frame to the client area on all sides, in screen coordinates. With a border of 4 and a
// caption of 19, a client corner at 104, 123 gives an outer corner at 100, 100.
CRect ToolWindowOuterRect(CWnd* wnd) {
  CRect client;
  wnd->GetClientRect(&client);
  wnd->ClientToScreen(&client);
  const CRect frame = FrameAround(wnd);
  return CRect(client.left - frame.left, client.top - frame.top, client.right + frame.right,
               client.bottom + frame.bottom);
}

void MoveToolWindowTo(CWnd* wnd, const CPoint& topLeft) {
  // A top-level window is placed by its client area.
  const CRect frame = FrameAround(wnd);
  // SWP_NOSIZE makes the two zeros meaningless, and SWP_NOACTIVATE leaves the activation with the
  // window that has it.
  wnd->SetWindowPos(nullptr, topLeft.x + frame.left, topLeft.y + frame.top, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Expects work in client coordinates of the view and moves the shown tools that cover it. The
// result is true when nothing had to move or each moved window found a place, and false when at
// least one stayed where it was for lack of room. Null and hidden tools are skipped, so callers
// can pass their pointers as they are.
bool MoveToolWindowsBeside(const std::vector<CWnd*>& tools, CWnd* viewWnd, CRect work, bool keepInView) {
  CRect view;
  viewWnd->GetClientRect(&view);
  // Only the visible part of the work area counts: what is scrolled out of the view reserves no
  // room, and without a visible part there is nothing to uncover. This must come before the
  // conversion below, while both rectangles are in client coordinates.
  if (!work.IntersectRect(work, view)) return true;
  viewWnd->ClientToScreen(&work);
  viewWnd->ClientToScreen(&view);
  // Only the part of the view inside the main window and on the screen has room.
  if (CMainWnd* main = EditProjMainWnd(); main && IsLiveWindow(main))
    view.IntersectRect(view, ToolWindowArea(main));
  // astray and places run in parallel, one wanted rectangle for each window to move; staying
  // collects the obstacles.
  std::vector<CWnd*> astray;
  std::vector<CRect> places, staying;
  for (CWnd* tool : tools) {
    if (!IsShownToolWindow(tool)) continue;
    const CRect rect = ToolWindowOuterRect(tool);
    CRect both;
    both.IntersectRect(rect, view);
    // A window on one that stays moves too: none covers another.
    const bool onAnother = std::any_of(staying.begin(), staying.end(), [&rect](const CRect& other) {
      CRect overlap;
      return overlap.IntersectRect(rect, other) != FALSE;
    });
    // The order of the tests matters, since the last one overwrites the rectangle that the first
    // one compares. A window stays if it lies wholly in the view, or keepInView is false, and it
    // covers neither the work area nor a window that stays. Of two overlapping tools the earlier
    // in the list therefore keeps its place.
    if ((both == rect || !keepInView) && !onAnother && !both.IntersectRect(rect, work)) {
      staying.push_back(rect);
      continue;
    }
    astray.push_back(tool);
    places.push_back(rect);
  }
  if (astray.empty()) return true;
  // The wanted places go in and the found ones come out under the same indices, so places still
  // matches astray.
  places = PlacesBesideSheet(places, work, view, staying);
  bool placed = true;
  for (size_t i = 0; i < astray.size(); ++i) {
    if (places[i].IsRectEmpty())
      placed = false;
    else
      MoveToolWindowTo(astray[i], places[i].TopLeft());
  }
  return placed;
}

// Takes the widest shown tool, not the sum, with a gap on both sides: tools 80 and 200 wide need
// 200 plus two gaps. Without a shown tool the width is 0.
int ToolWindowMarginWidth(const std::vector<CWnd*>& tools) {
  int width = 0;
  for (CWnd* tool : tools)
    if (IsShownToolWindow(tool)) width = std::max(width, int(ToolWindowOuterRect(tool).Width()) + 2 * kToolWindowGap);
  return width;
}

// Reverses the conversion in CreateToolWindow, so a saved position follows the main window when
// that has moved by the next time.
CPoint ToolWindowClientPos(CWnd* wnd) {
  CRect rect;
  wnd->GetWindowRect(&rect);
  CPoint pos = rect.TopLeft();
  if (CMainWnd* main = EditProjMainWnd()) main->ScreenToClient(&pos);
  return pos;
}

}  // namespace kv::shell

// Looks the group up through the main window at each call, so nobody has to hold a pointer to a
// pane that may be replaced.
CEditTplProjGroupWnd* CEditTplProjGroupWnd::GetCurrent() { return EditProjGroupOf(EditProjMainWnd()); }

void CEditTplProjGroupWnd::Register() {
  CMainWnd::SetGroupFactory(CMainWnd::kGroupEditProject, [] { return new CEditTplProjGroupWnd; });
}

// ---- members

CTemplatesView* CEditTplProjGroupWnd::GetTemplatesView() const {
  auto* frame = FindMember<CXMLScrollViewFrame>();
  return frame ? dynamic_cast<CTemplatesView*>(frame->GetView()) : nullptr;
}

// Both toolbars have the same class, so the main one is recognised as the live toolbar whose id is
// not that of the lower one.
CXMLToolbar* CEditTplProjGroupWnd::GetMainToolbar() const {
  for (const Member& member : GetMembers()) {
    auto* toolbar = dynamic_cast<CXMLToolbar*>(member.wnd);
    if (IsLiveWindow(toolbar) && toolbar->GetDlgCtrlID() != kLowerToolbar) return toolbar;
  }
  return nullptr;
}

// The remembered pointer is used while its window lives; otherwise the members are searched by id.
CXMLToolbar* CEditTplProjGroupWnd::GetLowerToolbar() const {
  return IsLiveWindow(lowerToolbar_) ? lowerToolbar_ : FindMember<CXMLToolbar>(kLowerToolbar);
}

CXMLProgressCtrl* CEditTplProjGroupWnd::GetProgressCtrl() const { return FindMember<CXMLProgressCtrl>(); }

CXMLComboBox* CEditTplProjGroupWnd::GetZoomCombo() const {
  CXMLToolbar* toolbar = GetMainToolbar();
  return toolbar ? dynamic_cast<CXMLComboBox*>(toolbar->FindChildById(kZoomCombo)) : nullptr;
}

CXMLComboBox* CEditTplProjGroupWnd::GetPageCombo() const {
  CXMLToolbar* toolbar = GetLowerToolbar();
  return toolbar ? dynamic_cast<CXMLComboBox*>(toolbar->FindChildById(kPageCombo)) : nullptr;
}

// ---- show and refresh

void CEditTplProjGroupWnd::Show(bool show) {
  if (show) {
    WriteLog("Edit template group: show group\n");
  } else {
    // The positions are read before anything is hidden or taken down by the base class.
    SaveToolWindowPositions();
    // The tool windows are popups of the main window, not children of the group, so hiding the
    // group would leave them on the screen. The casts give the list a single element type.
    for (CWnd* tool : {static_cast<CWnd*>(alignToolWnd_), static_cast<CWnd*>(drawToolWnd_),
                       static_cast<CWnd*>(pageLayoutWnd_), static_cast<CWnd*>(historyWnd_)})
      if (IsLiveWindow(tool)) tool->ShowWindow(SW_HIDE);
    UpdateToolbar();
    // The clipboard goes with the project-editing session, which picture editing is
    // part of: the page objects copied stay for the way back.
    if (GetCurrentAppMode() != APPMODE_EDIT_PICTURE) {
      CMainWnd* main = EditProjMainWnd();
      kv::shell::EmptyOwnClipboard(main ? main->GetSafeHwnd() : nullptr);
    }
  }
  // Comparing the state before and after the base call finds the one call that created the
  // members. Only then are the boxes set up, since earlier there are no controls to fill.
  const bool created = IsCreated();
  CXMLGroupWnd::Show(show);
  ShowControl(GetProgressCtrl(), false);
  if (!lowerToolbar_) lowerToolbar_ = FindMember<CXMLToolbar>(kLowerToolbar);
  if (!created && IsCreated()) {
    FillZoomCombo();
    if (CXMLComboBox* pages = GetPageCombo()) pages->SetNotifyWnd(EditProjMainWnd());
  }
  if (!show) return;
  if (CMainWnd* main = EditProjMainWnd()) ShowControl(main->FindChildById(kTemplateAnalysis), EditProjAuthoringMode());
  ShowDrawToolWnd();
  ShowAlignToolWnd();
  FillPageCombo();
  if (CMainWnd* main = EditProjMainWnd())
    if (CNavigationBarWnd* bar = main->GetNavigationBar()) bar->UpdateForMode();
}

void CEditTplProjGroupWnd::FillZoomCombo() {
  CXMLComboBox* zoom = GetZoomCombo();
  if (!zoom) return;
  kv::shell::FillZoomEntries(zoom, kZoomEntries);
  // A zoom choice is reported to the view, whereas the page box reports to the main window.
  zoom->SetNotifyWnd(GetTemplatesView());
}

// Brings the controls in line with the current project, and copes with there being none.
void CEditTplProjGroupWnd::Refresh() {
  CBaseProject* project = EditProjCurrentProject();
  // The window lists the sheets of a book, so for any other project it is hidden instead of
  // showing those of the project before.
  if (auto* layout = dynamic_cast<CPageLayoutWnd*>(pageLayoutWnd_); layout && IsLiveWindow(layout)) {
    if (IsBookProject(project))
      layout->RefreshSheets();
    else
      layout->ShowWindow(SW_HIDE);
  }
  UpdateCategoryControls(project);
  UpdateToolbar();
  UpdateStatusControls(project);
  FollowEditedSideInLayouts();
}

void CEditTplProjGroupWnd::UpdateCategoryControls(CBaseProject* project) {
  using kv::templates::SetControlText;
  // A missing project, category or type leads to empty texts, which also clears what an earlier
  // project left in the labels.
  const auto* category = project ? dynamic_cast<const CKVCategory*>(project->GetCategory()) : nullptr;
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  SetControlText(FindMemberControl(kLabelTypeCaption), kv::LoadString(kStrProjectType));
  SetControlText(FindMemberControl(kLabelType), type ? type->GetName() : std::string());
  SetControlText(FindMemberControl(kLabelCategory), category ? category->GetName() : std::string());
}

void CEditTplProjGroupWnd::UpdateStatusControls(CBaseProject* project) {
  CXmlPage* page = project ? project->GetCurrentPage() : nullptr;
  // True only for a page with exactly one sheet. Without a page both flags are false, so the back
  // switch stays enabled and the front is the checked side.
  const bool oneSide = page && page->GetSheetCount() == 1;
  // Sheet 0 is the front side; any other index counts as the back.
  const bool backSide = page && page->GetCurrentSheetIndex() != 0;
  if (CXMLToolbar* lower = GetLowerToolbar()) {
    EnableControl(lower->FindChildById(kRadioBack), !oneSide);
    kv::templates::CheckRadioControl(lower->FindChildById(backSide ? kRadioBack : kRadioFront));
    CWnd* paperInfo = lower->FindChildById(kDesignPaperInfo);
    CMainWnd* main = EditProjMainWnd();
    // In this mode the paper control is hidden; otherwise it is shown, but enabled only if the
    // current side has a design paper background.
    if (main && main->GetBlankoMode()) {
      ShowControl(paperInfo, false);
    } else if (paperInfo) {
      ShowControl(paperInfo, true);
      const CXmlSheet* side = page ? page->GetCurrentSheet() : nullptr;
      EnableControl(paperInfo, side && side->HasDesignPaperBackground());
    }
    kv::templates::SetControlText(lower->FindChildById(kFileLabel),
                                  project ? kv::ProjectFileName(project) : std::string());
    if (CMainWnd* main = EditProjMainWnd()) main->UpdateWindowTitle();
    kv::templates::SetControlText(lower->FindChildById(kInfoLabel), std::string());
  }
  // The group can have a second pair of side switches outside the toolbar. They follow the same
  // state, but disappear for a page with one side, where the radio button is only disabled.
  CWnd* front = FindMemberControl(kSideFront);
  CWnd* back = FindMemberControl(kSideBack);
  if (!front || !back) return;
  ShowControl(front, !oneSide);
  ShowControl(back, !oneSide);
  if (!oneSide) kv::templates::CheckRadioControl(backSide ? back : front);
}

// Works out each state from its source, so it can be called at any time and as often as needed;
// before the toolbar exists it does nothing.
void CEditTplProjGroupWnd::UpdateToolbar() {
  CXMLToolbar* toolbar = GetMainToolbar();
  if (!toolbar) return;
  // A toolbar layout may lack a button: the lookup then gives null, which the helpers ignore.
  auto control = [toolbar](int id) { return toolbar->FindChildById(id); };
  kv::shell::SetButtonPressed(control(kBtnDrawTools), IsShownToolWindow(drawToolWnd_));
  kv::shell::SetButtonPressed(control(kBtnAlignTools), IsShownToolWindow(alignToolWnd_));
  // Outside authoring mode these four buttons are left as they are.
  if (EditProjAuthoringMode()) {
    EnableControl(control(kBtnOpen), true);
    for (int id : {kBtnSaveAs, kBtnMail, kBtnPrint}) EnableControl(control(id), false);
  }
  const CEditProjModuleSettings* settings = EditProjSettings();
  kv::shell::SetButtonPressed(control(kBtnGrid), settings && settings->IsGridVisible());
  CTemplatesView* view = GetTemplatesView();
  CXMLScrollViewFrame* frame = view ? view->GetFrame() : nullptr;
  kv::shell::SetButtonPressed(control(kBtnRulers), frame && frame->AreRulersShown());
  EnableControl(control(kBtnUndo), g_pUndoManager && g_pUndoManager->CanUndo());
  EnableControl(control(kBtnRedo), g_pUndoManager && g_pUndoManager->CanRedo());
  CBaseProject* project = EditProjCurrentProject();
  EnableControl(control(kBtnSave), project && project->IsModified());
  // Without a project the id is -1, which matches neither number, and the button is disabled.
  const int typeId = PrjTypeIdOf(project);
  EnableControl(control(kBtnTitles), typeId == 4 || typeId == 20);
}

// ---- tool windows

void CEditTplProjGroupWnd::ShowDrawToolWnd() {
  CEditProjModuleSettings* settings = EditProjSettings();
  const bool wanted = settings && settings->IsDrawToolWndShown();
  // Created only when the settings want it and there is none yet; later calls just show or hide
  // the same window.
  if (!drawToolWnd_ && wanted && settings) {
    drawToolWnd_ = kv::shell::CreateToolWindowOf<CDrawToolWnd>("drawtoolwnd", settings->GetDrawToolPos());
    if (drawToolWnd_) {
      drawToolWnd_->ShowWindow(SW_SHOW);
      drawToolWnd_->SelectZone(1, true);
      drawToolWnd_->UpdateButtons();
      // The saved place may lie on the sheet, so the tools are moved off it once the new window
      // exists. Showing the window again does not do this.
      KeepToolWindowsOffTheSheet();
    }
  }
  if (IsLiveWindow(drawToolWnd_)) drawToolWnd_->ShowWindow(wanted ? SW_SHOW : SW_HIDE);
  UpdateToolbar();
}

void CEditTplProjGroupWnd::ShowAlignToolWnd() {
  CEditProjModuleSettings* settings = EditProjSettings();
  const bool wanted = settings && settings->IsAlignToolWndShown();
  // Follows the same pattern as the draw tools: the setting decides, and the window is made at the
  // first need.
  if (!alignToolWnd_ && wanted && settings) {
    alignToolWnd_ = kv::shell::CreateToolWindowOf<CAlignToolWnd>("aligntoolwnd", settings->GetAlignToolPos());
    KeepToolWindowsOffTheSheet();
  }
  if (IsLiveWindow(alignToolWnd_)) {
    alignToolWnd_->ShowWindow(wanted ? SW_SHOW : SW_HIDE);
    if (wanted) alignToolWnd_->BringWindowToTop();
  }
  UpdateAlignToolWnd();
  UpdateToolbar();
}

void CEditTplProjGroupWnd::ToggleAlignToolWnd() {
  CEditProjModuleSettings* settings = EditProjSettings();
  if (!settings) return;
  // The setting is changed first, because ShowAlignToolWnd derives the visibility from it and not
  // from the window.
  settings->ToggleAlignToolWndShown();
  ShowAlignToolWnd();
}

void CEditTplProjGroupWnd::UpdateAlignToolWnd() {
  if (auto* align = dynamic_cast<CAlignToolWnd*>(alignToolWnd_); align && IsLiveWindow(align))
    align->UpdateButtons(GetTemplatesView());
}

// Returns true for the commands it is responsible for and false to let others handle the rest.
bool CEditTplProjGroupWnd::OnToolWindowCommand(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  if (id != kBtnAlignTools && id != kBtnHistory && id != kBtnPageLayout) return false;
  // A probe only asks whether the command has a handler, so nothing may be toggled or updated for
  // it.
  if (probe) return true;
  if (code == CN_COMMAND) {
    if (id == kBtnAlignTools)
      ToggleAlignToolWnd();
    else if (id == kBtnHistory)
      ToggleHistoryWnd();
    else
      TogglePageLayoutWnd();
  } else if (code == CN_UPDATE_COMMAND_UI && cmdUI) {
    CWnd* tool = id == kBtnAlignTools ? static_cast<CWnd*>(alignToolWnd_)
                 : id == kBtnHistory  ? static_cast<CWnd*>(historyWnd_)
                                      : static_cast<CWnd*>(pageLayoutWnd_);
    // The page layout needs a book project; the other two commands are available with any project
    // or none.
    cmdUI->Enable(id != kBtnPageLayout || IsBookProject(EditProjCurrentProject()) ? TRUE : FALSE);
    cmdUI->SetCheck(IsShownToolWindow(tool) ? 1 : 0);
  }
  return true;
}

void CEditTplProjGroupWnd::TogglePageLayoutWnd() {
  // Hiding is tested before the project type, so the window can be closed even when the current
  // project is not a book.
  if (IsShownToolWindow(pageLayoutWnd_)) {
    pageLayoutWnd_->ShowWindow(SW_HIDE);
    return;
  }
  if (!IsBookProject(EditProjCurrentProject())) return;
  // A window hidden earlier is used again; only a missing one is created, at a fixed place if
  // there are no settings to ask.
  if (!IsLiveWindow(pageLayoutWnd_)) {
    CEditProjModuleSettings* settings = EditProjSettings();
    const CPoint pos = settings ? settings->GetPageLayoutPos() : CPoint(700, 150);
    pageLayoutWnd_ = kv::shell::CreateToolWindowOf<CPageLayoutWnd>("pagelayoutwnd", pos);
    if (!pageLayoutWnd_) return;
  }
  pageLayoutWnd_->ShowWindow(SW_SHOW);
  pageLayoutWnd_->BringWindowToTop();
  // The cast holds because the member is created as a CPageLayoutWnd just above. The sheets are
  // read again at each showing, for a new window as well as a reused one.
  static_cast<CPageLayoutWnd*>(pageLayoutWnd_)->RefreshSheets();
}

void CEditTplProjGroupWnd::ToggleHistoryWnd() {
  if (IsLiveWindow(historyWnd_)) {
    historyWnd_->ShowWindow(historyWnd_->IsWindowVisible() ? SW_HIDE : SW_SHOW);
    // The visibility is read again after the change, so the window is raised only if it has just
    // been shown.
    if (historyWnd_->IsWindowVisible()) historyWnd_->BringWindowToTop();
    return;
  }
  // The manager asks the pane of the moment for its window.
  if (g_pUndoManager)
    g_pUndoManager->SetObserverLookup([]() -> UndoRedo::CCommandObserver* {
      CEditTplProjGroupWnd* group = CEditTplProjGroupWnd::GetCurrent();
      return group && IsLiveWindow(group->GetHistoryWnd()) ? group->GetHistoryWnd() : nullptr;
    });
  const CPoint pos = g_pInterfaceMgr ? g_pInterfaceMgr->GetHistoryWndPos() : CPoint(700, 150);
  historyWnd_ = kv::shell::CreateToolWindowOf<CHistoryWnd>("historywnd", pos);
  if (historyWnd_) historyWnd_->BringWindowToTop();
}

// Only live windows are read, so the settings of a tool that was not opened keep their values. The
// position of the history window comes from the interface manager and is not stored here.
void CEditTplProjGroupWnd::SaveToolWindowPositions() {
  CEditProjModuleSettings* settings = EditProjSettings();
  if (!settings) return;
  if (IsLiveWindow(alignToolWnd_)) settings->SetAlignToolPos(kv::shell::ToolWindowClientPos(alignToolWnd_));
  if (IsLiveWindow(drawToolWnd_)) settings->SetDrawToolPos(kv::shell::ToolWindowClientPos(drawToolWnd_));
  if (IsLiveWindow(pageLayoutWnd_)) settings->SetPageLayoutPos(kv::shell::ToolWindowClientPos(pageLayoutWnd_));
}

// Returns true when there is no shown view or no page, as nothing can then be covered, and false
// when a tool found no room beside the sheet.
bool CEditTplProjGroupWnd::KeepToolWindowsOffTheSheet() {
  CTemplatesView* view = GetTemplatesView();
  CXmlPage* page = CTemplatesView::GetCurrentPage();
  if (!IsShownToolWindow(view) || !page) return true;
  // The page rectangle is in document units and must go through the view, which knows zoom and
  // scroll position, before it can be compared with windows.
  CRect sheet(view->GetPageOrigin(), page->GetSize());
  view->DocToClientRect(sheet);
  // The draw tools come first and so keep their place in a conflict. The last argument allows
  // tools outside the view to stay there.
  return kv::shell::MoveToolWindowsBeside({drawToolWnd_, alignToolWnd_, pageLayoutWnd_, historyWnd_}, view, sheet,
                                          false);
}

int CEditTplProjGroupWnd::ToolWindowMarginWidth() const {
  return kv::shell::ToolWindowMarginWidth({drawToolWnd_, alignToolWnd_, pageLayoutWnd_, historyWnd_});
}

void CEditTplProjGroupWnd::ApplyWorkspacePositions(const CWorkspace& workspace) {
  // Entries 0, 1 and 2 of a workspace of project editing.
  kv::MoveToolWindowsToWorkspace(workspace, EditProjMainWnd(), {drawToolWnd_, alignToolWnd_, pageLayoutWnd_});
}

// Covers the draw and align tools only; the page layout and history windows stay usable.
void CEditTplProjGroupWnd::EnableToolWindows(bool enable) {
  for (CWnd* tool : {static_cast<CWnd*>(alignToolWnd_), static_cast<CWnd*>(drawToolWnd_)})
    if (IsLiveWindow(tool)) tool->EnableWindow(enable ? TRUE : FALSE);
}

// ---- zoom and pages

void CEditTplProjGroupWnd::UpdateZoomCombo() {
  CXMLComboBox* combo = GetZoomCombo();
  CTemplatesView* view = GetTemplatesView();
  if (!combo || !view) return;
  const int zoom = view->GetZoom();
  // Uses the entry order of the zoom table: 80 gives entry 8, the text "80 %". Any other zoom,
  // such as 85 or 175, has no entry here and is written as free text with no entry selected.
  if (zoom % 10 == 0 && zoom >= 10 && zoom <= 150) {
    combo->SetCurSel(zoom / 10);
  } else if (auto* zoomBox = dynamic_cast<CZoomComboBox*>(combo)) {
    combo->SetCurSel(-1);
    zoomBox->SetZoomText(zoom);
  }
}

// Gives an empty text if the page or its unit is not found, and the plain unit name for projects
// other than books and newspapers.
std::string CEditTplProjGroupWnd::PageLabel(CBaseProject& project, int index) {
  auto* category = dynamic_cast<CKVCategory*>(project.GetCategory());
  CXmlPage* page = project.GetPage(index);
  const CKVCategory::CUnit* unit = category && page ? category->FindUnitById(page->GetUnitId()) : nullptr;
  if (!unit) return {};
  const std::string name = unit->GetName();
  // A unit was found through the category, so the pointer is known to be set here.
  const CPrjType* type = category->GetPrjType();
  const bool book = dynamic_cast<const CBookPrjType*>(type) && kv::IsBookPageUnit(unit->GetId());
  const bool newspaper = dynamic_cast<const CNewspaperPrjType*>(type) != nullptr;
  if (!book && !newspaper) return name;
  // Without a verso each page has one number and a side: index 1 becomes 2 with "links", index 2
  // becomes 3 with "rechts".
  if (!unit->IsVerso()) {
    const std::string side = kv::LoadString(index % 2 != 0 ? kStrLeft : kStrRight);
    return kv::Format("%s %d %s", name.c_str(), index + 1, side.c_str());
  }
  // A page with a verso takes two numbers. In a book index 1 gives 1/2 and index 3 gives 5/6.
  if (book) return kv::Format("%s %d/%d", name.c_str(), 2 * index - 1, 2 * index);
  // The count of a newspaper begins at index 0: that page gives 1 / 2, the next one 3 / 4.
  return kv::Format("%s %d / %d", name.c_str(), 2 * index + 1, 2 * index + 2);
}

void CEditTplProjGroupWnd::FillPageCombo() {
  CXMLComboBox* combo = GetPageCombo();
  if (!combo) return;
  combo->ResetContent();
  CBaseProject* project = EditProjCurrentProject();
  // The box has been emptied by now, so no entry of an earlier project remains when there is none
  // to list.
  if (!project || !dynamic_cast<CKVCategory*>(project->GetCategory())) return;
  const int count = project->GetPageCount();
  // The page box was found in this toolbar, so the pointer cannot be null.
  CXMLToolbar* lower = GetLowerToolbar();
  for (CWnd* control : {static_cast<CWnd*>(combo), lower->FindChildById(kPrevPage), lower->FindChildById(kNextPage)})
    ShowControl(control, count >= 2);
  // Only books and newspapers can be leafed through.
  ShowControl(lower->FindChildById(kv::shell::kCmdBookViewer),
              dynamic_cast<CBookProject*>(project) || dynamic_cast<CNewspaperProject*>(project));
  // Entry i stands for page i, which the selection by page index relies on. The entries carry
  // plain page pointers, so the box has to be filled again whenever pages are added, removed or
  // replaced.
  for (int i = 0; i < count; ++i) combo->SetItemDataPtr(combo->AddString(PageLabel(*project, i)), project->GetPage(i));
  combo->SetCurSel(project->GetCurrentPageIndex());
}

void CEditTplProjGroupWnd::EnablePageButtons(bool enable) {
  CXMLToolbar* lower = GetLowerToolbar();
  if (!lower) return;
  for (int id : {kPrevPage, kNextPage})
    if (CWnd* button = lower->FindChildById(id)) button->EnableWindow(enable);
}

// An index out of range is ignored.
void CEditTplProjGroupWnd::SetCurrentPage(int index) {
  CBaseProject* project = EditProjCurrentProject();
  if (!project || index < 0 || index >= project->GetPageCount()) return;
  CTemplatesView* view = GetTemplatesView();
  // The change runs as a command so that it can be undone. Deselecting comes first, while the page
  // with the selected objects is still current, and lies in the same group as the page command.
  if (index != project->GetCurrentPageIndex() && g_pUndoManager) {
    g_pUndoManager->BeginGroup();
    if (view) view->DeselectAll(false);
    g_pUndoManager->Execute(std::make_unique<UndoRedo::CCrtPageCommand>(project, index));
    g_pUndoManager->EndGroup();
  }
  // Done even when the page was already current, which puts the box back in step.
  if (CXMLComboBox* combo = GetPageCombo()) combo->SetCurSel(index);
  FollowEditedSideInLayouts();
  if (view) view->Invalidate(TRUE);
}

// Has to follow each change of page or side made here, or the layouts pane would go on showing the
// side left behind; without such a pane it does nothing.
void CEditTplProjGroupWnd::FollowEditedSideInLayouts() {
  if (CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr)
    if (CCategWnd* categ = CCategWnd::OfGroup(*main, CMainWnd::kGroupEditProject)) categ->FollowEditedSide();
}

void CEditTplProjGroupWnd::Undo() {
  // The command may arrive while there is nothing to undo, so this is tested here and not left to
  // the state of the button.
  if (!g_pUndoManager || !g_pUndoManager->CanUndo()) return;
  g_pUndoManager->Undo(1);
  ShowHistoryStep();
}

void CEditTplProjGroupWnd::Redo() {
  if (!g_pUndoManager || !g_pUndoManager->CanRedo()) return;
  g_pUndoManager->Redo(1);
  ShowHistoryStep();
}

void CEditTplProjGroupWnd::ShowHistoryStep() {
  if (CTemplatesView* view = GetTemplatesView()) view->Invalidate(TRUE);
  // A step back may show another page or side.
  FollowEditedSideInLayouts();
  CBaseProject* project = EditProjCurrentProject();
  // Page changes are undoable commands themselves, so after a step the current page can differ
  // from the one the box shows.
  if (CXMLComboBox* combo = GetPageCombo(); combo && project) combo->SetCurSel(project->GetCurrentPageIndex());
}
