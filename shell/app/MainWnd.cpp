#include "shell/app/MainWnd.h"

#include <algorithm>
#include <map>

#include "albums/KVObjMgr.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/ProjectName.h"
#include "document/XmlProject.h"
#include "foundation/Helpers.h"
#include "foundation/Log.h"
#include "output/PDFExportDlg.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DisplayWatch.h"
#include "shell/app/CommandButtons.h"
#include "shell/app/FileTypeWords.h"
#include "shell/panes/CategWnd.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/HistoryWnd.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/app/Globals.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/panes/KVObjWnd.h"
#include "shell/photo/PictureEffWnd.h"
#include "shell/app/MainMenus.h"
#include "shell/app/NavigationBarWnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/PaintTools.h"
#include "shell/commands/ProjectSaving.h"
#include "shell/commands/SaveProjectDlg.h"
#include "shell/editing/SideCommands.h"
#include "shell/settings/SetupPropSheet.h"
#include "shell/settings/WorkspaceDlgs.h"
#include "shell/app/MainWndEditorCommands.h"
#include "shell/app/MainWndSettingsCommands.h"
#include "shell/commands/UserDataCommand.h"
#include "shell/commands/PrintWizardCommand.h"
#include "shell/commands/ExportCommands.h"
#include "shell/commands/BookViewerCommand.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "shell/photo/PictureOpHistoryDlg.h"
#include "shell/photo/PhotoEditMode.h"
#include "photo/PictureView.h"
#include "shell/commands/ProjectManagerCommand.h"
#include "shell/commands/ResManagerCommand.h"
#include "shell/commands/TemplateAnalysisCommand.h"
#include "shell/editing/TemplatesView.h"
#include "ui/XMLAniButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLMenuButton.h"
#include "ui/XMLGroupWnd.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLToolbar.h"

IMPLEMENT_DYNAMIC(CMainWnd, CXMLDibWnd)

namespace {

enum : unsigned { kStrSaveQuestion = 31405, kStrSaveFailed = 61523 };

const kv::StringEntry kMainWndStrings[] = {
    {kStrSaveQuestion,
     "Sie beenden nun das Programm. Dabei gehen alle Änderungen in Ihrem aktuellen Dokument verloren, wenn Sie "
     "es nicht zuvor speichern.\nSoll das Dokument gespeichert werden?"},
    {kStrSaveFailed, "Fehler beim Speichern der Datei"},
    {kv::kStrProjectWords, "projekte"},
    {kv::kStrTemplateWords, "vorlage"},
    {31547, "Rote Augen entfernen"},
    {31538, "Schwarz/Weiß"},
    {31539, "Grautöne"},
    {31540, "256 Farben"},
    {31541, "Echt Farben"},
    {31324, "Zurück zum Originalbild"},
};
const kv::StringRegistrar kMainWndStringRegistrar(kMainWndStrings);

std::map<int, CMainWnd::GroupFactory>& MainWndGroupFactories() {
  static std::map<int, CMainWnd::GroupFactory> factories;
  return factories;
}

// The save dialog for a project file, offering the project's name in the folder of its
// own file.
bool ChooseProjectPath(CWnd* parent, const std::string& defaultExt, const std::string& filter, std::string& path,
                       const CXmlProject& project) {
  const std::string name = kv::ProjectDisplayName(&project);
  CSaveProjectDlg dialog(FALSE, defaultExt.c_str(), name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         filter.c_str(), parent);
  dialog.m_strInitialDir = kv::shell::SaveFolderOf(project, std::string());
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName();
  return !path.empty();
}

bool MainWndAuthoringMode() { return kv::GetProductServices().IsAuthoringMode(); }

int MainWndAppMode() { return g_pInterfaceMgr ? int(g_pInterfaceMgr->GetAppMode()) : 0; }

CMainWnd::PaneRouting& MainWndPaneRouting() {
  static CMainWnd::PaneRouting routing;
  return routing;
}

}  // namespace

void CMainWnd::SetPaneRouting(PaneRouting routing) { MainWndPaneRouting() = std::move(routing); }

void CMainWnd::SetGroupFactory(int skinId, GroupFactory factory) {
  if (factory)
    MainWndGroupFactories()[skinId] = std::move(factory);
  else
    MainWndGroupFactories().erase(skinId);
}


CMainWnd::CMainWnd() {
  kv::RegisterMainWindowMenus();
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  firstCategory_ = store.GetProfileInt("Settings", "First_Category", 0) != 0;
  showBlankoPaper_ = store.GetProfileInt("Settings", "Show_BlankoPaper", 1) != 0;
  showDesignPaper_ = store.GetProfileInt("Settings", "Show_DesignPaper", 1) != 0;
  // Offering neither kind of paper would leave the template screens empty.
  if (!showBlankoPaper_ && !showDesignPaper_) {
    showBlankoPaper_ = 1;
    firstCategory_ = 0;
  }
  blankoMode_ = showBlankoPaper_ && !firstCategory_;
}

CMainWnd::~CMainWnd() {
  if (g_pInterfaceMgr) g_pInterfaceMgr->MainWndDestroyed(this);
}

CXMLGroupWnd* CMainWnd::GetGroupWnd(int skinId) const {
  return skinId >= 1 && skinId <= 6 ? groups_[skinId - 1].get() : nullptr;
}

BOOL CMainWnd::SetBlankoMode(BYTE mode) {
  const bool changed = (blankoMode_ != 0) != (mode != 0);
  blankoMode_ = mode;
  // Template selection shows the categories of the other kind of paper.
  if (changed && MainWndAppMode() == APPMODE_SELECT_TEMPLATE)
    if (const PaneRouting& routing = MainWndPaneRouting(); routing.modeEntered)
      routing.modeEntered(*this, APPMODE_SELECT_TEMPLATE);
  return TRUE;
}

void CMainWnd::RememberPlacement() {
  if (!g_pInterfaceMgr || IsIconic() || IsZoomed()) return;
  CRect rect;
  GetWindowRect(&rect);
  g_pInterfaceMgr->SetWindowRect(rect);
}

const kv::CommandEntry<CMainWnd> CMainWnd::kCommands[7] = {
    {CMainWnd::kCmdClose, CMainWnd::kCmdClose, &CMainWnd::OnCloseCommand, nullptr},
    {CMainWnd::kCmdExit, CMainWnd::kCmdExit, &CMainWnd::OnCloseCommand, nullptr},
    {CMainWnd::kCmdRestore, CMainWnd::kCmdMinimize, &CMainWnd::OnShowCommand, nullptr},
    {CMainWnd::kCmdMaximize, CMainWnd::kCmdMaximize, &CMainWnd::OnShowCommand, nullptr},
    {CMainWnd::kCmdHideNavigationBar, CMainWnd::kCmdShowNavigationBar, &CMainWnd::OnNavigationBarCommand, nullptr},
    {CMainWnd::kCmdFirstDrawTool, CMainWnd::kCmdLastDrawTool, &CMainWnd::OnDrawToolCommand, nullptr},
    {CMainWnd::kCmdExportPdf, CMainWnd::kCmdExportPdf, &CMainWnd::OnExportPdfCommand, nullptr},
};

BOOL CMainWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  // Picture editing: the edit commands of the project would work on the hidden side.
  if (MainWndAppMode() == APPMODE_EDIT_PICTURE && kv::shell::IsProjectEditCommand(id)) {
    if (probe) return FALSE;
    if (code == CN_UPDATE_COMMAND_UI && cmdUI) cmdUI->Enable(FALSE);
    return TRUE;
  }
  // Project editing: the editing view takes the commands it knows first (clipboard,
  // saving, new document, the alignment window's buttons).
  if (MainWndAppMode() == APPMODE_EDIT_PROJECT)
    if (auto* view = dynamic_cast<CTemplatesView*>(GetModeView(APPMODE_EDIT_PROJECT))) {
      if (view->OnCmdMsg(id, code, cmdUI, probe)) {
        // The alignment window follows what its commands did to the selection.
        if (code == CN_COMMAND && !probe)
          if (auto* group = dynamic_cast<CEditTplProjGroupWnd*>(GetEditTplProjGroupWnd())) group->UpdateAlignToolWnd();
        return TRUE;
      }
      auto* group = dynamic_cast<CEditTplProjGroupWnd*>(GetEditTplProjGroupWnd());
      if (group && group->OnToolWindowCommand(id, code, cmdUI, probe)) return TRUE;
    }
  const PaneRouting& routing = MainWndPaneRouting();
  if (code == CN_COMMAND && routing.command && routing.command(*this, id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteSideCommand(id, false, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteSetupCommand(id, probe)) return TRUE;
  if (kv::shell::RouteWorkspaceCommand(*this, id, code, cmdUI, probe)) return TRUE;
  if (kv::shell::RoutePictureViewCommand(*this, id, code, cmdUI, probe)) return TRUE;
  if (kv::shell::RouteWindowCommand(*this, id, code, cmdUI, probe)) return TRUE;
  if (kv::shell::RouteEditorCommand(*this, id, code, cmdUI, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteUserDataCommand(this, id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteDesignPaperInfoCommand(this, id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RoutePrintWizardCommand(this, id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteExportCommand(id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteBookViewerCommand(id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RoutePhotoEditCommand(*this, id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteProjectManagerCommand(this, id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteResManagerCommand(this, id, probe)) return TRUE;
  if (code == CN_COMMAND && kv::shell::RouteTemplateAnalysisCommand(this, id, probe)) return TRUE;
  return kv::RouteCommand(this, kCommands, id, code, cmdUI, probe) ||
         kv::RouteCommand(this, kWorkCommands, id, code, cmdUI, probe) ||
         CXMLDibWnd::OnCmdMsg(id, code, cmdUI, probe);
}

void CMainWnd::OnCloseCommand(UINT) { PostMessage(WM_CLOSE); }

void CMainWnd::OnExportPdfCommand(UINT) {
  CPavrinoApp* app = CPavrinoApp::Instance();
  CPDFExportDlg dialog(app ? dynamic_cast<CXmlProject*>(app->GetCurrentProject()) : nullptr);
  dialog.DoModal();
}

void CMainWnd::OnShowCommand(UINT id) {
  switch (id) {
    case kCmdMinimize: ShowWindow(SW_MINIMIZE); break;
    case kCmdMaximize: ShowWindow(SW_MAXIMIZE); break;
    default: ShowWindow(SW_RESTORE); break;
  }
  // Project editing shows the page in best view for the new size.
  if (id != kCmdMinimize && MainWndAppMode() == APPMODE_EDIT_PROJECT)
    if (auto* view = dynamic_cast<CTemplatesView*>(GetModeView(APPMODE_EDIT_PROJECT)))
      view->SendMessage(CTemplatesView::kMsgSetZoom, 0, CTemplatesView::kFitPageZoom);
}

void CMainWnd::OnDrawToolCommand(UINT id) {
  if (id == kCmdPaintBucketColor) {
    OnPaintBucketColor();
    return;
  }
  auto* view = dynamic_cast<CTemplatesView*>(GetModeView(APPMODE_EDIT_PROJECT));
  if (!view) view = CTemplatesView::GetCurrent();
  if (!view) return;
  switch (id) {
    case 2501: view->OnToolSelect(); break;
    case 2502: view->OnToolRect(); break;
    case 2503: view->OnToolEllipse(); break;
    case 2504: view->OnToolRoundRect(); break;
    case 2505: view->OnToolPoly(); break;
    case 2506:
      WriteLog("main window: OnDrawToolText\n");
      view->OnToolText();
      break;
    case 2507: view->OnToolTable(); break;
    case 2508: view->OnToolLine(); break;
    case 2509: view->OnToolEraser(); break;
    case 2510: view->OnToolEyeDropper(); break;
    case 2511: view->OnToolPaintBucket(); break;
    case 2512: view->OnToolZoom(); break;
    case 2513: view->OnToolRoundText(); break;
    case 2515: view->OnToolPlayList(); break;
    case 2516: view->OnToolFolderList(); break;
    case 2517: view->OnToolMonth(); break;
    case 2518: view->OnToolYear(); break;
    case 2519: view->OnToolCrosswords(); break;
    case 2520: view->OnToolSudoku(); break;
    case 2521: view->OnToolSheetCounter(); break;
    // Track lists and folder lists bring their tools with their objects.
    default: break;
  }
}

void CMainWnd::OnPaintBucketColor() {
  auto* bucket = dynamic_cast<CPaintBucketTool*>(CDrawTool::FindTool(CDrawTool::kPaintBucketTool));
  if (!bucket) return;
  CColorDialog dialog(bucket->GetFillColor(), 0, this);
  if (dialog.DoModal() != IDOK) return;
  bucket->SetFillColor(dialog.GetColor());
  UpdateDrawToolWnd();
}

void CMainWnd::UpdateDrawToolWnd() { CDrawToolWnd::UpdateShown(); }

void CMainWnd::SetCurrentPrjType(CPrjType* type) {
  currentPrjType_ = type;
  UpdateDrawToolWnd();
}

CNavigationBarWnd* CMainWnd::GetNavigationBar() const {
  for (CWnd* child : GetChildList())
    if (auto* bar = dynamic_cast<CNavigationBarWnd*>(child)) return bar;
  return nullptr;
}

void CMainWnd::AnchorNavigationBar(CNavigationBarWnd* bar) {
  CWnd* button = FindChildById(int(kCmdShowNavigationBar));
  if (!bar || !button) return;
  CRect rect;
  button->GetWindowRect(&rect);
  bar->SetAnimationPoint(rect.CenterPoint().x, rect.CenterPoint().y);
}

void CMainWnd::OnNavigationBarCommand(UINT id) {
  CNavigationBarWnd* bar = GetNavigationBar();
  if (!bar) return;
  bar->SetAnimationStyles(0, 0);
  AnchorNavigationBar(bar);
  if (id == kCmdHideNavigationBar)
    bar->HideAnimated();
  else
    bar->ShowAnimated();
}

// ---- panes from the skin ---------------------------------------------------------------

CWnd* CMainWnd::CreateControlFromNode(const XmlElement& element, BOOL asChild) {
  // A "window" with a class of the main window's own is built here; the rest goes the
  // usual way.
  if (element && kv::EqualsNoCase(GetTagName(element), "window") && kv::skin::TextAttr(element, "type").empty() &&
      !kv::skin::TextAttr(element, "class").empty()) {
    CWnd* created = CreateWindowFromNode(element);
    if (created) AdoptControl(created, element, nullptr, true);
    return created;
  }
  return CXMLDibWnd::CreateControlFromNode(element, asChild);
}

CWnd* CMainWnd::CreateWindowFromNode(const XmlElement& element) {
  if (CWnd* frame = CXMLDibWnd::CreateWindowFromNode(element)) return frame;
  if (!element || GetTagName(element) != "window") return nullptr;
  const std::string cls = kv::skin::TextAttr(element, "class");
  // The selection and layout views and the object lists come with the panes of their
  // modes; until then their elements build nothing.
  if (cls == "navigationbar") {
    // The bar floats over the window: a pop-up owned by it, at the skin's size and at the
    // skin's place in the window, where it stays as the window moves.
    const CRect skin = kv::skin::RectAttr(element);
    navBarOffset_ = skin.TopLeft();
    CRect rect(0, 0, skin.Width(), skin.Height());
    if (GetSafeHwnd()) {
      CRect window;
      GetWindowRect(&window);
      rect.OffsetRect(window.left + skin.left, window.top + skin.top);
    }
    auto* bar = new CNavigationBarWnd;
    bar->SetSkinNode(element);
    bar->SetSize(rect.Width(), rect.Height());
    if (!bar->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect, this, 0)) {
      delete bar;
      return nullptr;
    }
    return bar;
  }
  if (cls == "categwnd") {
    auto* pane = new CCategWnd;
    return CreateSkinnedChild(pane, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? pane : nullptr;
  }
  if (kv::EqualsNoCase(cls, "objListWnd")) {
    auto* pane = new CKVObjFrameWnd;
    return CreateSkinnedChild(pane, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? pane : nullptr;
  }
  if (cls == "pictureefflistwnd") {
    auto* strip = new CPictureEffFrameWnd;
    return CreateSkinnedChild(strip, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN) ? strip
                                                                                                             : nullptr;
  }
  if (cls == "toolbar") {
    auto* toolbar = new CXMLToolbar;
    return CreateSkinnedChild(toolbar, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? toolbar : nullptr;
  }
  return nullptr;
}

void CMainWnd::CreateGroupWindow(const XmlElement& element) {
  const int id = kv::skin::IntAttr(element, "id", 0);
  if (id < 1 || id > 6) return;
  auto& factories = MainWndGroupFactories();
  auto it = factories.find(id);
  std::unique_ptr<CXMLGroupWnd> group(it != factories.end() ? it->second() : nullptr);
  if (!group) group = std::make_unique<CXMLGroupWnd>();
  group->SetSkinNode(element);
  group->SetParentWnd(this);
  groups_[id - 1] = std::move(group);
}

// ---- creation and layout ------------------------------------------------------------------

int CMainWnd::OnCreate(LPCREATESTRUCT cs) {
  SetWindowText(std::string(kv::kAppTitle).c_str());
  if (CXMLDibWnd::OnCreate(cs) == -1) return -1;
  if (MainWndAuthoringMode()) EnableChild(kNavWizard, false);
  CKVObjMgr* objects = CKVObjMgr::Instance();
  CWnd* select = FindChildById(kNavType);
  if (objects && objects->GetPrjTypeCount() == 1) {
    EnableChild(kNavType, false);
    currentPrjType_ = objects->GetPrjTypeList().front();
    select = FindChildById(kNavTemplate);
  }
  if (auto* radio = dynamic_cast<CXMLAniRadioButton*>(select)) radio->Select();
  PlaceNavigationBar();
  AnchorNavigationBar(GetNavigationBar());
  kv::ui::WatchDisplayChanges(this);
  return 0;
}

void CMainWnd::ShowGroup(int skinId, bool show) {
  if (CXMLGroupWnd* group = GetGroupWnd(skinId)) group->Show(show);
}

void CMainWnd::ShowNavigationButtons(bool show) {
  navButtonsWanted_ = show;
  FitNavigationButtons();
}

namespace {

// A child window's rectangle in its parent's client coordinates.
CRect RectInParent(CWnd* wnd) {
  CRect rect;
  wnd->GetWindowRect(&rect);
  if (CWnd* parent = wnd->GetParent()) parent->ScreenToClient(&rect);
  return rect;
}

}  // namespace

void CMainWnd::FitNavigationButtons() {
  if (!GetSafeHwnd()) return;
  // The buttons go together: where one of them would cover a menu button of the caption,
  // none shows.
  std::vector<CRect> menus;
  for (CWnd* child : GetChildList())
    if (dynamic_cast<CXMLMenuTextButton*>(child) && child->GetSafeHwnd() && child->IsWindowVisible())
      menus.push_back(RectInParent(child));
  bool room = true;
  for (int id = kNavType; id <= kNavProject && room; ++id)
    if (CWnd* button = FindChildById(id))
      for (const CRect& menu : menus) {
        CRect both;
        if (both.IntersectRect(RectInParent(button), menu)) room = false;
      }
  const bool show = navButtonsWanted_ && room;
  for (int id = kNavType; id <= kNavProject; ++id)
    if (CWnd* button = FindChildById(id); button && (button->IsWindowVisible() != FALSE) != show)
      button->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMainWnd::GrowWrappedToolbars() {
  for (const auto& group : groups_) {
    if (!group) continue;
    std::vector<CWnd*> panes;
    for (const CXMLGroupWnd::Member& member : group->GetMembers())
      if (member.wnd && IsWindow(member.wnd->GetSafeHwnd())) panes.push_back(member.wnd);
    for (CWnd* pane : panes) {
      auto* toolbar = dynamic_cast<CXMLToolbar*>(pane);
      if (!toolbar) continue;
      const CRect bar = RectInParent(toolbar);
      const int grow = toolbar->RowsHeight(bar.Width()) - bar.Height();
      if (grow <= 0) continue;
      // A bar at the foot of the window grows upwards, any other downwards.
      const bool upwards = kv::skin::TextAttr(toolbar->GetSkinNode(), "layoutfn").find("AnchorBottom") != std::string::npos;
      for (CWnd* other : panes) {
        if (other == toolbar) continue;
        CRect rect = RectInParent(other);
        if (rect.left >= bar.right || rect.right <= bar.left) continue;
        if (!upwards && rect.top == bar.bottom)
          rect.top += grow;
        else if (upwards && rect.bottom == bar.top)
          rect.bottom -= grow;
        else
          continue;
        other->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), std::max(0, int(rect.Height())),
                            SWP_NOZORDER | SWP_NOACTIVATE);
      }
      CRect grown = bar;
      if (upwards)
        grown.top -= grow;
      else
        grown.bottom += grow;
      toolbar->SetWindowPos(nullptr, grown.left, grown.top, grown.Width(), grown.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void CMainWnd::OnLayoutChanged() {
  CXMLDibWnd::OnLayoutChanged();
  GrowWrappedToolbars();
  FitNavigationButtons();
}

void CMainWnd::EnableChild(int id, bool enable) {
  if (CWnd* child = FindChildById(id)) child->EnableWindow(enable ? TRUE : FALSE);
}

void CMainWnd::SetZone(int index, bool repaintStatics) {
  // A skin with fewer backdrops keeps the one it shows.
  if (index < int(GetZoneCount())) current_ = index;
  if (repaintStatics)
    InvalidateAll(TRUE);
  else if (GetSafeHwnd())
    Invalidate(TRUE);
}

void CMainWnd::UpdateLayoutForMode() {
  const int mode = MainWndAppMode();
  if (mode < APPMODE_SELECT_TYPE || mode > APPMODE_EDIT_PICTURE) return;
  // Modes 2 to 7 show the group of skin ids 1 to 6.
  const int shown = mode - 1;
  if (mode == APPMODE_EDIT_PICTURE) {
    ShowGroup(kGroupEditProject, false);
  } else {
    for (int id = kGroupSelType; id <= kGroupEditPicture; ++id)
      if (id != shown) ShowGroup(id, false);
  }
  ShowGroup(shown, true);
  // The bar shows the way out of the mode whose group is now shown.
  if (mode <= APPMODE_EDIT_PROJECT && GetGroupWnd(shown))
    if (CNavigationBarWnd* bar = GetNavigationBar()) bar->UpdateForMode();
  switch (mode) {
    case APPMODE_SELECT_TYPE: SetZone(0, true); break;
    case APPMODE_SELECT_TEMPLATE:
    case APPMODE_SELECT_FAMILY:
      ShowNavigationButtons(true);
      SetZone(0, true);
      break;
    case APPMODE_WIZARD:
      // The way on from the design generator (to editing, or back to the templates)
      // stays in sight, as on the other selection screens.
      ShowNavigationButtons(true);
      SetZone(1, true);
      break;
    case APPMODE_EDIT_PROJECT: {
      EnableChild(kNavTemplate, true);
      EnableChild(kNavFamily, true);
      EnableChild(kNavWizard, !MainWndAuthoringMode());
      CKVObjMgr* objects = CKVObjMgr::Instance();
      EnableChild(kNavType, !(objects && objects->GetPrjTypeCount() == 1));
      ShowNavigationButtons(true);
      if (auto* radio = dynamic_cast<CXMLAniRadioButton*>(FindChildById(kNavProject))) radio->Select();
      CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
      auto* view = dynamic_cast<CTemplatesView*>(GetModeView(APPMODE_EDIT_PROJECT));
      if (view) view->UpdatePageOrigin();
      currentResType_ = nullptr;
      SetZone(1, false);
      // The project comes in at best view, the whole page in sight; back from picture
      // editing it shows as it was left: at the zoom the user chose, or whole again in
      // the window as it is now.
      const bool keepZoom = laidOutMode_ == APPMODE_EDIT_PICTURE && view && !view->IsBestView();
      if (view && !keepZoom) view->SendMessage(CTemplatesView::kMsgSetZoom, 0, CTemplatesView::kFitPageZoom);
      // Scanning a background shows when a scanner can be used.
      if (CCategWnd* categ = CCategWnd::OfGroup(*this, kGroupEditProject)) categ->UpdateScanButton();
      break;
    }
    case APPMODE_EDIT_PICTURE: {
      ShowNavigationButtons(false);
      // The photo comes in at best view, with the effects of the plug-ins to choose.
      if (auto* view = dynamic_cast<CPictureView*>(GetModeView(APPMODE_EDIT_PICTURE))) {
        view->RecalcLayout();
        view->SendMessage(CPictureView::kMsgSetZoom, 0, CPictureView::kBestFit);
      }
      // The photo has its size on screen now: its tool windows step aside from it.
      if (auto* group = dynamic_cast<CEditPictureGroupWnd*>(GetEditPictureGroupWnd())) group->KeepToolWindowsOffThePicture();
      if (CCategWnd* effects = CCategWnd::OfGroup(*this, kGroupEditPicture)) effects->FillEffects();
      break;
    }
    default: break;
  }
  // The menus of the mode now shown decide which navigation buttons the caption has room for.
  FitNavigationButtons();
  laidOutMode_ = mode;
  if (const PaneRouting& routing = MainWndPaneRouting(); routing.modeEntered) routing.modeEntered(*this, mode);
}

void CMainWnd::UpdateNavigationButtons() {
  const int mode = MainWndAppMode();
  if (mode < APPMODE_SELECT_TYPE || mode > APPMODE_EDIT_PROJECT) return;
  if (mode == APPMODE_SELECT_TYPE) {
    EnableChild(kNavFamily, false);
    EnableChild(kNavWizard, false);
    EnableChild(kNavProject, false);
    return;
  }
  // The family button follows the selections of the template and family screens.
  if (const int family = kv::shell::FamilyButtonState(*this, mode); family >= 0) EnableChild(kNavFamily, family == 1);
  EnableChild(kNavWizard, true);
  EnableChild(kNavProject, true);
}

// ---- window messages ------------------------------------------------------------------------

LRESULT CMainWnd::OnNcHitTest(CPoint screenPoint) {
  // The window has no frame of its own: the skin's hot spots are its caption and edges.
  CPoint client = screenPoint;
  ScreenToClient(&client);
  return HitTestZone(client);
}

void CMainWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  MENUINFO info{sizeof(MENUINFO), MIM_MENUDATA, 0, 0, nullptr, 0, 0};
  if (popup && !sysMenu && popup->GetMenuInfo(&info) && info.dwMenuData == kMenuButtonMaster) {
    if (MainWndAuthoringMode() && MainWndAppMode() == APPMODE_EDIT_PROJECT)
      popup->AppendMenu(MF_STRING, kCmdCheckMonths, "Check months");
    // An entry that nothing in the present mode carries out shows disabled.
    UpdateMenuCommandUI(popup, this, TRUE);
  }
  CXMLDibWnd::OnInitMenuPopup(popup, index, sysMenu);
}

CWnd* CMainWnd::GetModeView(int mode) const {
  if (mode < APPMODE_SELECT_TYPE || mode > APPMODE_EDIT_PICTURE) return nullptr;
  CXMLGroupWnd* group = GetGroupWnd(mode - 1);
  if (!group) return nullptr;
  for (const CXMLGroupWnd::Member& member : group->GetMembers()) {
    auto* frame = dynamic_cast<CXMLScrollViewFrame*>(member.wnd);
    if (frame && IsWindow(frame->GetSafeHwnd()))
      if (CWnd* view = frame->GetView()) return view;
  }
  return nullptr;
}

void CMainWnd::ClearEditorSelection() {
  const int mode = MainWndAppMode();
  if (mode != APPMODE_WIZARD && mode != APPMODE_EDIT_PROJECT) return;
  CXMLGroupWnd* group = GetEditTplProjGroupWnd();
  if (!group || !group->IsShown()) return;
  if (auto* view = dynamic_cast<CTemplatesView*>(GetModeView(APPMODE_EDIT_PROJECT)))
    view->SelectDrawObj(nullptr, false);
}

namespace {

// The modes whose view takes the main window's keys.
bool ViewTakesKeys(int mode) {
  return mode == APPMODE_SELECT_TEMPLATE || mode == APPMODE_SELECT_FAMILY || mode == APPMODE_EDIT_PROJECT;
}

// Ctrl+Z, Ctrl+Y, Ctrl+X, Ctrl+C, Ctrl+V, Delete and Insert (with Ctrl or Shift, as the
// clipboard's older keys): the keys of the edit commands.
bool IsEditingKey(UINT vk) {
  if (vk == VK_DELETE || vk == VK_INSERT) return true;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  return ctrl && !alt && (vk == 'Z' || vk == 'Y' || vk == 'X' || vk == 'C' || vk == 'V');
}

// Ctrl+S without Alt.
bool IsSaveKey(UINT vk) {
  return vk == 'S' && (GetKeyState(VK_CONTROL) & 0x8000) != 0 && (GetKeyState(VK_MENU) & 0x8000) == 0;
}

// Whether the window takes typed text: an edit field, or a combo box with one.
bool TakesText(CWnd* wnd) {
  if (wnd->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL) return true;
  return dynamic_cast<CComboBox*>(wnd) && (wnd->GetStyle() & CBS_DROPDOWNLIST) != CBS_DROPDOWNLIST;
}

}  // namespace

void CMainWnd::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
  const int mode = MainWndAppMode();
  if (ViewTakesKeys(mode))
    if (CWnd* view = GetModeView(mode)) view->SendMessage(WM_KEYDOWN, vk, MAKELPARAM(repeat, flags));
  CXMLDibWnd::OnKeyDown(vk, repeat, flags);
}

BOOL CMainWnd::PreTranslateMessage(MSG* msg) {
  const int mode = MainWndAppMode();
  // Ctrl+S is the key of "&Sichern": it saves from the page and from every pane, as the
  // command's own update handler allows.
  if (mode == APPMODE_EDIT_PROJECT && msg->message == WM_KEYDOWN && IsSaveKey(UINT(msg->wParam))) {
    if (kv::shell::IsCommandEnabled(*this, kCmdFileSave)) SendMessage(WM_COMMAND, kCmdFileSave, 0);
    return TRUE;
  }
  if (ViewTakesKeys(mode) && msg->message == WM_KEYDOWN && msg->hwnd != GetSafeHwnd() &&
      IsEditingKey(UINT(msg->wParam))) {
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    CWnd* view = GetModeView(mode);
    // The view takes its keys itself.
    if (view && target && !TakesText(target) && view != target && !view->IsChild(target)) {
      SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
      return TRUE;
    }
  }
  return CXMLDibWnd::PreTranslateMessage(msg);
}

BOOL CMainWnd::OnMouseWheel(UINT flags, short delta, CPoint screenPoint) {
  // A view that leaves the wheel to its parents hands it back here: it is not sent again.
  if (forwardingWheel_) return TRUE;
  const int mode = MainWndAppMode();
  if (mode >= APPMODE_SELECT_TYPE && mode <= APPMODE_EDIT_PROJECT) {
    if (CWnd* view = GetModeView(mode)) {
      forwardingWheel_ = true;
      view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, WORD(delta)), MAKELPARAM(screenPoint.x, screenPoint.y));
      forwardingWheel_ = false;
    }
  }
  return TRUE;
}

bool CMainWnd::SaveBeforeClosing(unsigned questionId) {
  CPavrinoApp* app = CPavrinoApp::Instance();
  auto* project = dynamic_cast<CXmlProject*>(app ? app->GetCurrentProject() : nullptr);
  // Any modified project is asked for, whatever the mode: leaving the wizard or the
  // picture editor must not lose it either.
  if (!project || !project->IsModified()) return true;
  const std::string question = kv::LoadString(questionId ? questionId : unsigned(kStrSaveQuestion));
  const int answer = kv::ShowMessage(question, kv::MB_YESNOCANCEL | kv::MB_ICONQUESTION | kv::MB_YESKEEPSWORK);
  if (answer == IDNO) return true;
  if (answer != IDYES) return false;
  // A project with a file of its own is saved there as "Speichern" does; one without is
  // given a name first.
  const auto saveAs = [this, project] {
    const std::string ext = currentPrjType_ ? currentPrjType_->GetProjectExtension() : std::string();
    const std::string name = currentPrjType_ ? currentPrjType_->GetName() : std::string();
    const std::string words = kv::LoadString(kv::kStrProjectWords);
    const std::string filter = kv::Format("%s %s (*.%s)|*.%s||", name.c_str(), words.c_str(), ext.c_str(), ext.c_str());
    for (;;) {
      std::string path;
      if (!ChooseProjectPath(this, ext, filter, path, *project)) return false;
      switch (kv::shell::AskBeforeOverwriting(*project, path)) {
        case kv::shell::OverwriteAnswer::kCancel: return false;
        case kv::shell::OverwriteAnswer::kOtherName: continue;
        case kv::shell::OverwriteAnswer::kOverwrite: break;
      }
      // The save has told the user why it failed.
      if (!project->SaveAs(path, true, false)) return false;
      project->SetModified(false);
      return true;
    }
  };
  // Saved, the project stays current, and nothing asks for it again until it changes.
  return kv::shell::SaveProject(*project, MainWndAuthoringMode(), saveAs);
}

LRESULT CMainWnd::OnDisplayChange(int bitsPerPixel, int width, int height) {
  // A screen the program cannot work on closes it the ordinary way, save question and all.
  if (!CheckScreenRequirements(bitsPerPixel, width, height)) {
    PostMessage(WM_CLOSE);
    return -1;
  }
  if (IsIconic()) return -1;
  SetWindowPos(nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_NOZORDER);
  return 0;
}

void CMainWnd::OnClose() {
  // Picture editing first offers its edits to the project, which is then offered for
  // saving; Cancel at either keeps the window.
  if (MainWndAppMode() == APPMODE_EDIT_PICTURE && !kv::shell::FinishPictureEditing(*this)) return;
  if (!SaveBeforeClosing()) return;
  // The tool windows of project editing are found where the user left them next time.
  if (g_pInterfaceMgr) g_pInterfaceMgr->SaveModeLayout(g_pInterfaceMgr->GetAppMode());
  if (g_pInterfaceMgr) g_pInterfaceMgr->SetMaximized(IsZoomed() != FALSE);
  CXMLDibWnd::OnClose();
}

void CMainWnd::OnDestroy() {
  CXMLDibWnd::OnDestroy();
  if (destroyed_) destroyed_();
}

void CMainWnd::OnMove(int x, int y) {
  CXMLDibWnd::OnMove(x, y);
  RememberPlacement();
  PlaceNavigationBar();
  KeepToolWindowsWithWindow();
  // Near the screen's edge the windows that went along may have been pushed onto the photo
  // or onto each other: picture editing's windows step aside again, the photo's zoom kept.
  if (MainWndAppMode() == APPMODE_EDIT_PICTURE)
    if (auto* group = dynamic_cast<CEditPictureGroupWnd*>(GetEditPictureGroupWnd()))
      group->KeepToolWindowsOffThePicture(false);
}

std::vector<CWnd*> CMainWnd::ShownToolWindows() const {
  std::vector<CWnd*> tools;
  const auto add = [&tools](CWnd* wnd) {
    if (wnd && IsWindow(wnd->GetSafeHwnd()) && wnd->IsWindowVisible()) tools.push_back(wnd);
  };
  if (auto* editor = dynamic_cast<CEditTplProjGroupWnd*>(GetEditTplProjGroupWnd())) {
    add(editor->GetDrawToolWnd());
    add(editor->GetAlignToolWnd());
    add(editor->GetPageLayoutWnd());
    add(editor->GetHistoryWnd());
  }
  if (auto* pictures = dynamic_cast<CEditPictureGroupWnd*>(GetEditPictureGroupWnd())) {
    add(pictures->GetDrawToolWnd());
    add(pictures->GetHistoryDlg());
  }
  return tools;
}

void CMainWnd::KeepToolWindowsWithWindow() {
  if (!GetSafeHwnd() || IsIconic()) return;
  CRect window;
  GetWindowRect(&window);
  const CPoint shift = toolWindowsOrigin_ ? window.TopLeft() - *toolWindowsOrigin_ : CPoint(0, 0);
  toolWindowsOrigin_ = window.TopLeft();
  const CRect area = kv::shell::ToolWindowArea(this);
  for (CWnd* tool : ShownToolWindows()) {
    CRect rect;
    tool->GetWindowRect(&rect);
    rect.OffsetRect(shift);
    const CRect placed = kv::shell::MovedInside(rect, area);
    CRect now;
    tool->GetWindowRect(&now);
    if (placed.TopLeft() != now.TopLeft())
      tool->SetWindowPos(nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CMainWnd::PlaceNavigationBar() {
  CNavigationBarWnd* bar = GetNavigationBar();
  if (!bar || !bar->GetSafeHwnd() || !GetSafeHwnd()) return;
  CRect window;
  GetWindowRect(&window);
  bar->SetWindowPos(nullptr, window.left + navBarOffset_.x, window.top + navBarOffset_.y, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  AnchorNavigationBar(bar);
}

void CMainWnd::OnSize(UINT type, int cx, int cy) {
  CXMLDibWnd::OnSize(type, cx, cy);
  PlaceNavigationBar();
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED) return;
  KeepToolWindowsWithWindow();
  // The photo stands elsewhere in a view of another size: picture editing's windows step
  // aside from it again.
  if (MainWndAppMode() == APPMODE_EDIT_PICTURE)
    if (auto* group = dynamic_cast<CEditPictureGroupWnd*>(GetEditPictureGroupWnd())) group->KeepToolWindowsOffThePicture();
  // Restore takes the place of maximise while the window is maximised.
  const bool maximized = type == SIZE_MAXIMIZED;
  if (CWnd* restore = FindChildById(int(kCmdRestore))) restore->ShowWindow(maximized ? SW_SHOW : SW_HIDE);
  if (CWnd* maximize = FindChildById(int(kCmdMaximize))) maximize->ShowWindow(maximized ? SW_HIDE : SW_SHOW);
  if (!maximized) RememberPlacement();
}

LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ENTERIDLE: {
      // A modal loop idles: the command states of its window stay current.
      CWnd* idling = IsWindow(reinterpret_cast<HWND>(lParam)) ? CWnd::FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr;
      if (idling && idling->IsWindowVisible()) {
        idling->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        idling->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
      }
      return 0;
    }
    case WM_DISPLAYCHANGE: return OnDisplayChange(int(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_USER + 123: return 0;
    case WM_HSCROLL:
      // Picture editing: the strength slider's new position goes to the effect.
      if (MainWndAppMode() == APPMODE_EDIT_PICTURE) kv::shell::OnStrengthSliderMoved(*this, short(HIWORD(wParam)));
      break;
    case WM_XMLCOMBO_NOTIFY: {
      // A skinned combo box chose an entry: the page box of project editing makes its
      // page current; the unit lists of the selection screens go to their pane.
      const HWND combo = reinterpret_cast<HWND>(lParam);
      auto* group = dynamic_cast<CEditTplProjGroupWnd*>(GetEditTplProjGroupWnd());
      if (group && IsWindow(combo) && CWnd::FromHandle(combo)->GetDlgCtrlID() == CEditTplProjGroupWnd::kPageCombo) {
        group->SetCurrentPage(int(wParam));
        return 0;
      }
      if (const PaneRouting& routing = MainWndPaneRouting(); routing.unitSelected)
        routing.unitSelected(*this, int(wParam), combo);
      return 0;
    }
    default: break;
  }
  LRESULT result = CXMLDibWnd::WindowProc(message, wParam, lParam);
  if (message == WM_GETMINMAXINFO && lParam) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = minTrackSize_.cx;
    info->ptMinTrackSize.y = minTrackSize_.cy;
    // Maximised, the window fills the work area of its screen.
    CRect window;
    GetWindowRect(&window);
    const CRect work = GetWorkAreaAt(window.CenterPoint());
    if (work.Width() > 0 && work.Height() > 0) {
      info->ptMaxPosition = {work.left, work.top};
      info->ptMaxSize = {work.Width(), work.Height()};
      info->ptMaxTrackSize = {work.Width(), work.Height()};
    }
  }
  return result;
}

int CMainWnd::GetCurrentZoom() const {
  CTemplatesView* view = CTemplatesView::GetCurrent();
  if (view && g_pInterfaceMgr && g_pInterfaceMgr->GetAppMode() == APPMODE_EDIT_PROJECT) return view->GetZoom();
  return 100;
}
