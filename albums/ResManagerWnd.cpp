/*
 * Builds the resource manager from the outside in: RunResourceManager runs a modal sheet, its
 * first page hosts the frame, the frame splits into the album tree and a right half, and that half
 * splits again into item list and details. The frame is the hub: OnWndMsg takes a WM_RM message,
 * passes it to the pane that does the work and hands the pane's answer back to the sender. Panes
 * are looked up through the splitters when needed, not stored, so callers must expect null.
 * Closing by Cancel asks CanClose first, which may refuse.
 */
#include "albums/ResManagerWnd.h"

#include <list>

#include "albums/KVObjMgr.h"
#include "albums/ResManagerViews.h"
#include "albums/ResType.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "ui/ManagerGlyphs.h"

// These make the classes creatable by name or runtime class. CreateFrame passes
// "CResManagerDocument" and "CResManagerWnd" as strings, so renaming either class means changing
// the strings there too.
IMPLEMENT_DYNCREATE(CResManagerDocument, CDocument)
IMPLEMENT_DYNCREATE(CResManagerWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CResManagerSplitterView, CView)

namespace {
enum : unsigned { kStrSheetTitle = 62051, kStrClose = 62052 };
constexpr UINT IDD_RES_MANAGER = 112;
constexpr UINT IDC_RM_FRAME_PLACE = 1355;
constexpr UINT VK_F2_KEY = 0x71;
constexpr UINT VK_F5_KEY = 0x74;

const kv::StringEntry kResManagerTexts[] = {
    {kStrSheetTitle, "Ressourcen Verwaltung"},
    {kStrClose, "Schließen"},
};
const kv::StringRegistrar kResManagerRegistrar(kResManagerTexts);

// CreateFrame passes the group box's id to CreateHostedFrame as the place for the frame. The box
// leaves 7 units on each side: 7 + 420 + 7 = 434 across and 7 + 340 + 7 = 354 down.
const DialogTemplate kResManagerTemplate{WS_CHILD | DS_CONTROL, 0, 0, 0, 434, 354, "Ressourcen Verwaltung",
                                         "MS Sans Serif", 8,
                                         {{IDC_RM_FRAME_PLACE, "BUTTON", "", 7, 7, 420, 340, BS_GROUPBOX}}};
const kv::DialogTemplateRegistration kResManagerRegistration(IDD_RES_MANAGER, kResManagerTemplate);

// Null until SetRmFullScreenOpener is called. It is one pointer for the whole process, so the last
// call wins.
RmFullScreenOpener g_fullScreenOpener = nullptr;

using kv::ManagerButton;
using namespace kv::glyphs;

// The order is part of the tool bar: MainButtons refers to these glyphs by position, for instance
// 5 for kGlyphScreen on the full-screen button. Append new glyphs at the end, or renumber the
// buttons.
const ToolGlyph kMainGlyphs[] = {kGlyphNew, kGlyphDuplicate, kGlyphRename, kGlyphDelete,
                                 kGlyphSave, kGlyphScreen,    kGlyphSettings, kGlyphGlobe};

std::vector<ToolBarButton> MainButtons() {
  return {ManagerButton(ID_RM_NEW, 0, "Neu"),
          ManagerButton(ID_RM_DUPLICATE, 1, "Duplizieren"),
          ManagerButton(ID_RM_RENAME, 2, "Umbenennen"),
          ManagerButton(ID_RM_DELETE, 3, "Löschen"),
          CTextToolBar::Separator(),
          ManagerButton(ID_RM_SAVE, 4, "Speichern"),
          CTextToolBar::Separator(),
          ManagerButton(ID_RM_FULL_SCREEN, 5, "Vollbild"),
          CTextToolBar::Separator(),
          ManagerButton(ID_RM_THUMB_SETTINGS, 6, "Einstellungen"),
          CTextToolBar::Separator(),
          ManagerButton(ID_RM_WEB, 7, nullptr)};
}

// The label editor of a tree or list control, when one is open.
CWnd* OpenLabelEditor(CAlbumsView* tree, CObjectsView* list) {
  if (tree)
    if (CWnd* edit = kv::TreeEditControl(tree->GetTreeCtrl())) return edit;
  if (list)
    if (CWnd* edit = list->GetListCtrl().GetEditControl()) return edit;
  return nullptr;
}

// Gives null both for a pane that does not exist yet and for one of another class, so callers need
// a single check.
template <class T>
T* PaneOf(CWnd* pane) {
  return dynamic_cast<T*>(pane);
}
}  // namespace

void SetRmFullScreenOpener(RmFullScreenOpener opener) { g_fullScreenOpener = opener; }
RmFullScreenOpener GetRmFullScreenOpener() { return g_fullScreenOpener; }

// ---- frame ------------------------------------------------------------------------------

CResManagerWnd::CResManagerWnd() = default;
CResManagerWnd::~CResManagerWnd() = default;

int CResManagerWnd::OnCreate(LPCREATESTRUCT cs) {
  // The base call comes first because, as in MFC, it leads to OnCreateClient: the panes must exist
  // before GetAlbumsView is used at the end. Answering -1 to WM_CREATE makes the creation of the
  // window fail.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!m_statusBar.Create(this, AFX_IDW_STATUS_BAR)) return -1;
  if (!m_toolBar.Create(this, AFX_IDW_TOOLBAR, MainButtons(), kMainGlyphs, int(std::size(kMainGlyphs)))) return -1;
  if (!m_sortToolBar.Create(this, AFX_IDW_TOOLBAR, kv::ManagerSortButtons(), kv::kManagerSortGlyphs,
                            int(std::size(kv::kManagerSortGlyphs)), IDC_RM_SORT_ORDER))
    return 0;
  m_toolBar.SetUpdateTarget(this);
  m_sortToolBar.SetUpdateTarget(this);
  AddBar(&m_toolBar, true, m_toolBar.GetBarHeight());
  AddBar(&m_sortToolBar, true, m_sortToolBar.GetBarHeight());
  AddBar(&m_statusBar, false, m_statusBar.GetBarHeight());
  SetAccelerators({{VK_DELETE, false, ID_RM_DELETE},
                   {'N', true, ID_RM_NEW},
                   {VK_RETURN, false, ID_RM_OPEN},
                   {VK_F2_KEY, false, ID_RM_RENAME},
                   {'A', true, ID_RM_SELECT_ALL},
                   {VK_F5_KEY, true, ID_RM_REBUILD_THUMBNAILS}});
  // Commands of a frame are offered to its active view first, so the tree is made active before
  // the user has clicked into a pane.
  SetActiveView(GetAlbumsView(), FALSE);
  return 0;
}

BOOL CResManagerWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  // The tree gets a third of the width and the right half the rest: 899 pixels give (899 + 1) / 3
  // = 300 and 599.
  const int left = (cs->cx + 1) / 3;
  if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CAlbumsView), CSize(left, 100), context) ||
      !m_splitter.CreateView(0, 1, RUNTIME_CLASS(CResManagerSplitterView), CSize(cs->cx - left, 100), context)) {
    m_splitter.DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

CAlbumsView* CResManagerWnd::GetAlbumsView() const { return PaneOf<CAlbumsView>(m_splitter.GetPane(0, 0)); }

CObjectsView* CResManagerWnd::GetObjectsView() const {
  auto* right = PaneOf<CResManagerSplitterView>(m_splitter.GetPane(0, 1));
  return right ? PaneOf<CObjectsView>(right->GetSplitter().GetPane(0, 0)) : nullptr;
}

CResManagerDetailsView* CResManagerWnd::GetDetailsView() const {
  auto* right = PaneOf<CResManagerSplitterView>(m_splitter.GetPane(0, 1));
  return right ? PaneOf<CResManagerDetailsView>(right->GetSplitter().GetPane(1, 0)) : nullptr;
}

// Types are compared with IsSameType, not by address, so the result can be an earlier object than
// the one passed in; go on with the returned pointer. The frame keeps plain pointers and does not
// delete them. A null type gives null.
CResType* CResManagerWnd::AddResType(CResType* type) {
  if (!type) return nullptr;
  for (CResType* known : m_resTypes)
    if (known->IsSameType(*type)) return known;
  m_resTypes.push_back(type);
  if (CAlbumsView* tree = GetAlbumsView()) tree->AddResType(type);
  return type;
}

bool CResManagerWnd::CanClose() {
  CAlbumsView* tree = GetAlbumsView();
  CObjectsView* list = GetObjectsView();
  if (OpenLabelEditor(tree, list)) {
    // The edit is cancelled as Escape would; the next press closes.
    if (tree && kv::TreeEditControl(tree->GetTreeCtrl())) kv::TreeEndEditLabelNow(tree->GetTreeCtrl(), true);
    if (list && list->GetListCtrl().GetEditControl()) kv::ListCancelEditLabel(list->GetListCtrl());
    return false;
  }
  // Showing nothing takes the place of a separate save call. The false matters: with keepChanges
  // set, ShowDetails would drop the pending changes instead of saving them.
  if (CResManagerDetailsView* details = GetDetailsView()) details->ShowDetails(kRmDetailsNone, nullptr, false);
  return true;
}

// The flag decides which class the untyped container is cast to, so it must match the pointer:
// true for a CKVAlbum, false for a CResType. Without a manager the box just ends up empty.
LRESULT CResManagerWnd::FillSortOrders(bool album, void* container) {
  if (!container) return kRmNoArgument;
  CComboBox& combo = m_sortToolBar.GetComboBox();
  std::list<_tSORT_ALGORITHM*> orders;
  if (CKVObjMgr* manager = CKVObjMgr::Instance()) {
    if (album)
      manager->FillSortAlgorithms(static_cast<const CKVAlbum*>(container), orders);
    else
      manager->FillSortAlgorithms(static_cast<const CResType*>(container), orders);
  }
  if (combo.GetSafeHwnd()) combo.ResetContent();
  // The entries are this function's to free, so they are deleted even when there is no combo box
  // to fill.
  for (_tSORT_ALGORITHM* order : orders) {
    if (combo.GetSafeHwnd()) {
      // The id is attached at the index AddString returns, since a sorted box may insert the label
      // somewhere other than the end.
      const int index = combo.AddString(order->label);
      combo.SetItemData(index, uintptr_t(order->id));
    }
    delete order;
  }
  if (combo.GetSafeHwnd() && combo.GetCount() > 0) combo.SetCurSel(0);
  return 0;
}

// Answers 0 both without a box and without a selection. The id was stored as an unsigned
// pointer-sized value; the cast through int brings a negative id back with its sign.
LRESULT CResManagerWnd::SelectedSortOrder() {
  CComboBox& combo = m_sortToolBar.GetComboBox();
  if (!combo.GetSafeHwnd()) return 0;
  const int index = combo.GetCurSel();
  return index < 0 ? 0 : LRESULT(int(combo.GetItemData(index)));
}

BOOL CResManagerWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The bounds are the lowest and highest frame messages, WM_RM_SHOW_RESTYPE and WM_RM_WEB. A new
  // message above WM_USER + 407 would pass by the switch unless the upper bound grows with it.
  // Other messages skip the pane lookups.
  if (message < WM_USER + 1 || message > WM_USER + 407) return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
  CAlbumsView* tree = GetAlbumsView();
  CObjectsView* list = GetObjectsView();
  CResManagerDetailsView* details = GetDetailsView();
  LRESULT r = 0;
  switch (message) {
    case WM_RM_SHOW_RESTYPE: r = list ? list->ShowResType(reinterpret_cast<CResType*>(lParam)) : kRmFailed; break;
    case WM_RM_SHOW_ALBUM: r = list ? list->ShowAlbum(reinterpret_cast<CKVAlbum*>(lParam)) : kRmFailed; break;
    case WM_RM_NEW: r = list ? list->SendMessage(WM_COMMAND, ID_RM_NEW) : kRmFailed; break;
    case WM_RM_UPDATE_ALBUM_ROW: r = list ? list->UpdateAlbumRow(reinterpret_cast<CKVAlbum*>(lParam)) : kRmFailed; break;
    case WM_RM_UPDATE_OBJ_ROW: r = list ? list->UpdateObjRow(reinterpret_cast<CKVObj*>(lParam)) : kRmFailed; break;
    case WM_RM_SET_DRAG_LOCK:
      if (list) list->SetDragLock(wParam != 0);
      break;
    case WM_RM_CANCEL_DRAG: r = list ? list->CancelDrag() : kRmFailed; break;
    case WM_RM_SELECT_ALBUM:
      // The argument is checked before the pane, so a null album answers kRmNoArgument even when
      // there is no tree.
      r = !lParam ? kRmNoArgument : tree ? tree->SelectAlbum(reinterpret_cast<CKVAlbum*>(lParam)) : kRmFailed;
      break;
    case WM_RM_UPDATE_ALBUM_NODE:
      r = !lParam ? kRmNoArgument : tree ? tree->UpdateAlbumNode(reinterpret_cast<CKVAlbum*>(lParam)) : kRmFailed;
      break;
    case WM_RM_REMOVE_ALBUM_NODE:
      r = !lParam ? kRmNoArgument : tree ? tree->RemoveAlbumNode(reinterpret_cast<CKVAlbum*>(lParam)) : kRmFailed;
      break;
    case WM_RM_DRAG_HITTEST:
      // The point is packed into two 16-bit halves. The casts to short restore negative
      // coordinates, as on a monitor left of the primary one: 0xFFF6 is read as -10, not 65526.
      // The answer is an album pointer, so a missing tree gives 0; kRmFailed would be taken for an
      // address.
      r = tree ? LRESULT(tree->DragHitTest(CPoint(short(LOWORD(wParam)), short(HIWORD(wParam))), lParam != 0)) : 0;
      break;
    case WM_RM_DRAG_DROPTARGET: r = tree ? LRESULT(tree->EndDragHitTest()) : 0; break;
    case WM_RM_SORT_ALBUM_NODES: r = tree ? tree->SortAlbumNodes(reinterpret_cast<CResType*>(lParam)) : kRmFailed; break;
    case WM_RM_PROGRESS_INIT:
      // Four values travel in the two parameters, so each is limited to 16 bits. UpdateWindow
      // paints the bar at once, because a sender busy with a long job does not return to the
      // message loop in between.
      m_statusBar.SetProgress(LOWORD(wParam), HIWORD(wParam), LOWORD(lParam), HIWORD(lParam));
      if (m_statusBar.IsProgressVisible()) m_statusBar.UpdateWindow();
      break;
    case WM_RM_PROGRESS_STEP: r = m_statusBar.StepProgress(); break;
    case WM_RM_STATUS_TEXT:
      // The text goes through "%s" and is not used as the format itself, so a percent sign in a
      // title stays as it is. A null lParam clears the line.
      m_statusBar.SetStatusText(lParam ? kv::Format("%s", reinterpret_cast<const char*>(lParam)) : std::string());
      break;
    case WM_RM_SHOW_DETAILS:
      // The high word is the details kind and the low word the keepChanges flag: a wParam of
      // 0x00010000 shows an album (kind 1) and saves what was pending.
      r = details ? details->ShowDetails(HIWORD(wParam), reinterpret_cast<void*>(lParam), LOWORD(wParam) != 0)
                  : kRmFailed;
      break;
    case WM_RM_COMMIT_DETAILS: r = details ? details->CommitDetails() : kRmFailed; break;
    case WM_RM_FILL_SORT_ORDERS: r = FillSortOrders(wParam != 0, reinterpret_cast<void*>(lParam)); break;
    case WM_RM_GET_SORT_ORDER: r = SelectedSortOrder(); break;
    // This and the three cases below finish the detour begun in CResManagerSplitterView::OnCmdMsg:
    // a command that reached the right half ends as WM_COMMAND at the item list.
    case WM_RM_SORT_ASCENDING: r = list ? list->SendMessage(WM_COMMAND, ID_RM_SORT_ASCENDING) : kRmFailed; break;
    case WM_RM_SORT_DESCENDING: r = list ? list->SendMessage(WM_COMMAND, ID_RM_SORT_DESCENDING) : kRmFailed; break;
    case WM_RM_THUMB_SETTINGS: r = list ? list->SendMessage(WM_COMMAND, ID_RM_THUMB_SETTINGS) : kRmFailed; break;
    case WM_RM_WEB: r = list ? list->SendMessage(WM_COMMAND, ID_RM_WEB) : kRmFailed; break;
    default: return CFrameWnd::OnWndMsg(message, wParam, lParam, result);
  }
  if (result) *result = r;
  return TRUE;
}

// ---- right half -------------------------------------------------------------------------

int CResManagerSplitterView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  // The create context arrives as the creation parameter, as MFC passes it to views, and is handed
  // on so that the two inner panes are made in the same context.
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!m_splitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
      !m_splitter.CreateView(0, 0, RUNTIME_CLASS(CObjectsView), CSize(0, 0), context) ||
      !m_splitter.CreateView(1, 0, RUNTIME_CLASS(CResManagerDetailsView), CSize(0, 0), context))
    return -1;
  return 0;
}

void CResManagerSplitterView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A size message can come before OnCreate has made the splitter.
  if (!m_splitter.GetSafeHwnd()) return;
  m_splitter.MoveWindow(0, 0, cx, cy);
  // The list gets three quarters of the height less 5 pixels, so 400 gives 295, with 100 as its
  // minimum. The row is set again on each resize, which puts a divider the user has dragged back
  // to this ratio.
  m_splitter.SetRowInfo(0, cy * 3 / 4 - 5, 100);
  m_splitter.RecalcLayout();
}

BOOL CResManagerSplitterView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) {
  UINT message = 0;
  switch (id) {
    case ID_RM_THUMB_SETTINGS: message = WM_RM_THUMB_SETTINGS; break;
    case ID_RM_SORT_ASCENDING: message = WM_RM_SORT_ASCENDING; break;
    case ID_RM_SORT_DESCENDING: message = WM_RM_SORT_DESCENDING; break;
    case ID_RM_WEB: message = WM_RM_WEB; break;
    default: return CView::OnCmdMsg(id, code, cmdUI, probe);
  }
  if (code == CN_COMMAND) {
    // A probe asks whether the command has a handler here, so it is answered TRUE without sending
    // anything. Codes other than CN_COMMAND are left unhandled for these four ids.
    if (!probe)
      if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(message);
    return TRUE;
  }
  return FALSE;
}

// ---- host page and sheet ----------------------------------------------------------------

CResTypeManagerPropertyPage::CResTypeManagerPropertyPage() : CPropertyPage(IDD_RES_MANAGER) {}

BOOL CResTypeManagerPropertyPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (CPropertySheet* sheet = GetSheet()) {
    if (CWnd* ok = sheet->GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
    CWnd* cancel = sheet->GetDlgItem(IDCANCEL);
    if (cancel) cancel->SetWindowText(kv::LoadString(kStrClose));
    // Without Übernehmen, "Schließen" takes its place at the right.
    if (CWnd* apply = sheet->GetDlgItem(ID_APPLY_NOW)) {
      CRect place;
      apply->GetWindowRect(&place);
      // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
      // parent's client coordinates.
      sheet->ScreenToClient(&place);
      apply->ShowWindow(SW_HIDE);
      if (cancel) cancel->MoveWindow(&place);
    }
  }
  // Without its frame the page has nothing to show, so the whole sheet is closed again.
  if (!CreateFrame())
    if (CPropertySheet* sheet = GetSheet()) sheet->EndDialog(IDCANCEL);
  return TRUE;
}

bool CResTypeManagerPropertyPage::CreateFrame() {
  // The callback works on the frame it is given, because m_pFrame is not set until
  // CreateHostedFrame has returned.
  auto addTypes = [](CFrameWnd& made) {
    std::list<CResType*> types;
    if (CKVObjMgr* manager = CKVObjMgr::Instance()) manager->GetResTypes(types);
    if (auto* frame = dynamic_cast<CResManagerWnd*>(&made))
      for (CResType* type : types) frame->AddResType(type);
  };
  m_pFrame = dynamic_cast<CResManagerWnd*>(kv::CreateHostedFrame(*this, IDC_RM_FRAME_PLACE, "CResManagerDocument",
                                                                 "CResManagerWnd", m_document, addTypes));
  return m_pFrame != nullptr;
}

// The pointer is cleared before the base class handles WM_DESTROY, so GetFrame answers null from
// then on and OnCancel skips CanClose.
BOOL CResTypeManagerPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The frame deletes itself with its window.
  if (message == WM_DESTROY) m_pFrame = nullptr;
  return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

CResManagerPropertySheet::CResManagerPropertySheet(CWnd* parent) : CPropertySheet(kv::LoadString(kStrSheetTitle), parent) {
  AddPage(&m_resTypePage);
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  if (manager && manager->IsAuthoringMode()) {
    // The pages of the authoring library, when the program holds it and the manager
    // each page hosts.
    const std::pair<const char*, const char*> pages[] = {{"CTplTypeManagerPropertyPage", "CTplManagerWnd"},
                                                         {"COccManagerPropertyPage", "COccManagerWnd"},
                                                         {"CResTplManagerPropertyPage", "CResTplManagerWnd"}};
    for (const auto& [name, hosted] : pages) {
      // Both classes must be registered: a page whose hosted window class is absent is left out,
      // even if the page itself could be made.
      const CRuntimeClass* cls = CRuntimeClass::FromName(hosted) ? CRuntimeClass::FromName(name) : nullptr;
      CObject* object = cls ? cls->CreateObject() : nullptr;
      auto* page = dynamic_cast<CPropertyPage*>(object);
      if (!page) {
        delete object;
        continue;
      }
      // The vector owns the page and AddPage gets the plain pointer, so the page lives as long as
      // the sheet's members.
      m_authoringPages.emplace_back(page);
      AddPage(page);
    }
  }
}

CResManagerPropertySheet::~CResManagerPropertySheet() = default;

void CResManagerPropertySheet::OnCancel() {
  // With a label being edited, the first Cancel ends just the edit and the sheet stays open.
  if (CResManagerWnd* frame = m_resTypePage.GetFrame(); frame && !frame->CanClose()) return;
  CPropertySheet::OnCancel();
}

void RunResourceManager(CWnd* parent) {
  CResManagerPropertySheet sheet(parent);
  sheet.DoModal();
}
