/*
 * Turns the XML description of the current skin into windows, dialogs, menus and bitmaps, and
 * holds the application mode, the display units and the window placement. The constructor hangs
 * callbacks into the user-interface classes, through which they ask for skin parts. LoadSkinIndex
 * has to succeed before a window can be made from the skin, since the lookups work on the root_
 * and wndClasses_ it fills. LoadSettings has to run before CreateMainWnd for the saved rectangle
 * to be used, and it also unlocks SaveSettings, which the destructor calls. The view factories
 * live in a static map outside the object.
 */
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/TemplatesView.h"

#include <ctime>
#include <map>

#include "foundation/BmpRes.h"
#include "foundation/Log.h"
#include "albums/ResourceInfoDlg.h"
#include "foundation/PictureInfo.h"
#include "media/DiaShowViewer.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Wnd.h"
#include "shell/app/AboutDlg.h"
#include "shell/editing/AlignToolWnd.h"
#include "shell/editing/DrawToolWnd.h"
#include "shell/editing/HistoryWnd.h"
#include "shell/editing/PageLayoutWnd.h"
#include "shell/editing/PageObjectClipboard.h"
#include "shell/photo/EditPictureGroupWnd.h"
#include "photo/PictureView.h"
#include "shell/photo/PhotoEditMode.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/panes/KVObjWnd.h"
#include "shell/photo/PictureEffWnd.h"
#include "shell/app/MainWnd.h"
#include "shell/editing/PageLayoutView.h"
#include "shell/app/PavrinoApp.h"
#include "shell/app/SelectionScreens.h"
#include "shell/app/SplashWnd.h"
#include "ui/Skin.h"
#include "ui/SkinMenu.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLMenuButton.h"
#include "ui/XMLDialog.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/XMLWndData.h"
#include "ui/ZoomComboBox.h"
#include "undo/UndoManager.h"

CInterfaceMgr* g_pInterfaceMgr = nullptr;

namespace {

using kv::skin::IntAttr;
using kv::skin::TextAttr;

constexpr const char* kSection = "Settings";

// Unit names as GetUnitName and GetRotationUnitName load them. The numbers are repeated there as
// literals, so a change here has to be made in both places.
const kv::StringEntry kStrings[] = {
    {380, "cm"},
    {381, "inch"},
    {387, "mm"},
    {395, "1/10 mm"},
    {501, "0.1°"},
    {502, "1°"},
};
const kv::StringRegistrar kRegistrar(kStrings);

// Copies the children into a vector so callers can use a plain range loop. A null parent, a parent
// without children and null items are all absorbed here: the result is then empty or shorter,
// never holding a null element.
std::vector<XmlElement> ChildElements(const XmlElement& parent) {
  std::vector<XmlElement> out;
  if (!parent) return out;
  XmlCollection children = GetChildren(parent);
  const long count = children ? GetChildCount(children) : 0;
  for (long i = 0; i < count; ++i)
    if (XmlElement child = GetChildItem(children, i)) out.push_back(child);
  return out;
}

// The window classes the skin may describe with the type "custom". A class whose
// window the program does not have answers null, as an unknown class does.
using WindowFactory = CXMLDibWnd* (*)();
struct CustomClass {
  const char* name;
  WindowFactory create;
};
// CreateWindowFromClassNode searches this table by name, ignoring case. A new skinned window class
// needs a row here before a skin can use it with the type "custom".
const CustomClass kCustomClasses[] = {
    {"splashwnd", [] () -> CXMLDibWnd* { return new CSplashWnd; }},
    {"drawtoolwnd", [] () -> CXMLDibWnd* { return new CDrawToolWnd; }},
    {"pagelayoutwnd", [] () -> CXMLDibWnd* { return new CPageLayoutWnd; }},
    {"drawtoolpicturewnd", [] () -> CXMLDibWnd* { return new CDrawToolPictureWnd; }},
    {"aligntoolwnd", [] () -> CXMLDibWnd* { return new CAlignToolWnd; }},
    {"historywnd", [] () -> CXMLDibWnd* { return new CHistoryWnd; }},
    {"kvobjwnd", [] () -> CXMLDibWnd* { return new CKVObjWnd; }},
    {"pictureeffwnd", [] () -> CXMLDibWnd* { return new CPictureEffectWnd; }},
};

// The map is built on the first call, so a view can register at any time, even before a manager
// exists. Keys are lower case; the functions that use the map convert the name first.
std::map<std::string, CInterfaceMgr::ViewFactory>& ViewFactories() {
  static std::map<std::string, CInterfaceMgr::ViewFactory> views;
  return views;
}

}  // namespace

app_mode GetCurrentAppMode() { return g_pInterfaceMgr ? g_pInterfaceMgr->GetAppMode() : APPMODE_NONE; }

// Becomes the instance before the callbacks are installed, because they go through g_pInterfaceMgr
// at call time instead of capturing this. Each of those callbacks answers null (the zoom source
// 100) when there is no manager, so a control that outlives it gets "not found" and no dangling
// pointer.
CInterfaceMgr::CInterfaceMgr() {
  g_pInterfaceMgr = this;
  // The skinned windows and controls reach the skin's shared resources through us.
  CXMLWndData::SetSkinBitmapFinder([](const std::string& name) -> const CPictureInfo* {
    return g_pInterfaceMgr ? g_pInterfaceMgr->FindSkinBitmap(name) : nullptr;
  });
  CXMLMenuTextButton::SetMenuDataFinder([](const std::string& name) -> CMenuData* {
    return g_pInterfaceMgr ? g_pInterfaceMgr->FindSkinMenu(name) : nullptr;
  });
  CXMLDibWnd::SetPlainWindowCreator([](CXMLDibWnd* parent, const XmlElement& element) -> CWnd* {
    return g_pInterfaceMgr ? g_pInterfaceMgr->CreateGenericWindow(element, parent) : nullptr;
  });
  CXMLScrollViewFrame::SetViewFactory([](const std::string& name) -> CXMLScrollView* {
    return g_pInterfaceMgr ? g_pInterfaceMgr->CreateViewByName(name) : nullptr;
  });
  CXMLDialog::SetWindowCreator([](const XmlElement& element) -> CXMLDibWnd* {
    return g_pInterfaceMgr ? g_pInterfaceMgr->CreateWindowFromClassNode(element) : nullptr;
  });
  CTemplatesView::Register();
  CEditTplProjGroupWnd::Register();
  CEditPictureGroupWnd::Register();
  RegisterView(CPictureView::kViewName, [] { return new CPictureView; });
  kv::shell::InstallPhotoEditHost();
  CResourceInfoDlg::SetFullScreenViewer([](CWnd* parent, CKVObj* item) { CDiaShowViewer::Open(parent, nullptr, item); });
  CPageLayoutView::Register();
  kv::shell::RegisterSelectionScreens();
  CZoomComboBox::SetCurrentZoomSource([] {
    CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr;
    return main ? main->GetCurrentZoom() : 100;
  });
}

// The settings are saved while this object is still the instance. The callbacks are removed only
// in that case too: if a newer manager has taken over, the installed ones already reach it and
// must stay.
CInterfaceMgr::~CInterfaceMgr() {
  CloseSplash();
  wndClasses_.Release();
  root_.Release();
  document_.Release();
  FreeSkinResources();
  SaveSettings();
  if (g_pInterfaceMgr == this) {
    CXMLDibWnd::SetPlainWindowCreator(nullptr);
    CXMLScrollViewFrame::SetViewFactory(nullptr);
    CXMLDialog::SetWindowCreator(nullptr);
    CZoomComboBox::SetCurrentZoomSource(nullptr);
    CXMLMenuTextButton::SetMenuDataFinder(nullptr);
    CXMLWndData::SetSkinBitmapFinder(nullptr);
    g_pInterfaceMgr = nullptr;
  }
}

// ---- skin index and resources

bool CInterfaceMgr::LoadSkinIndex() {
  CSkinMgr* skins = CSkinMgr::GetInstance();
  CSkin* skin = skins ? skins->GetCurrentSkin() : nullptr;
  if (!skin) return false;
  if (!skin->GetArchive()) return false;

  // A failure above leaves the loaded index as it was. From here on the old tree is gone, so a
  // failed read leaves root_ empty and CreateMainWnd then answers null.
  document_.Release();
  root_.Release();
  wndClasses_.Release();
  XmlDocument doc;
  if (!skin->ReadIndexDocument(doc)) return false;
  document_ = doc;
  root_ = ::GetRootElement(document_);
  if (!root_) return false;
  XmlCollection children = GetChildren(root_);
  // A skin without "wndclasses" still loads. wndClasses_ stays empty, so there is no splash, and
  // CreateSkinWindow and CreateSkinDialog answer null.
  if (children && GetChildCount(children) > 0) wndClasses_ = GetChildItemByName(children, "wndclasses");
  LoadSkinResources();
  return true;
}

void CInterfaceMgr::LoadSkinResources() {
  // Freeing first keeps a second call from doubling the lists. It also ends the life of the
  // pointers FindSkinMenu and FindSkinBitmap handed out, so nobody may keep them across a reload.
  FreeSkinResources();
  if (!root_) return;
  XmlCollection children = GetChildren(root_);
  XmlElement resources = children ? GetChildItemByName(children, "resources") : XmlElement();
  if (!resources) return;
  CSkinMgr* skins = CSkinMgr::GetInstance();
  CSkin* skin = skins ? skins->GetCurrentSkin() : nullptr;
  for (const XmlElement& item : ChildElements(resources)) {
    const std::string tag = GetTagName(item);
    if (kv::EqualsNoCase(tag, "menu")) {
      auto menu = std::make_unique<CMenuData>();
      menu->SetSkinNode(item);
      menu->Load();
      menus_.push_back(std::move(menu));
    } else if (kv::EqualsNoCase(tag, "bitmap")) {
      auto bitmap = std::make_unique<CBmpRes>(TextAttr(item, "id"), TextAttr(item, "base"), TextAttr(item, "ext"));
      // Without a current skin the bitmap is still listed under its name, but nothing is loaded
      // into it.
      if (skin) bitmap->Load(skin->GetResourceSource());
      bitmaps_.push_back(std::move(bitmap));
    }
  }
}

void CInterfaceMgr::FreeSkinResources() {
  menus_.clear();
  bitmaps_.clear();
}

// The menu stays owned by menus_. With two menus of the same id the first one in the skin wins.
CMenuData* CInterfaceMgr::FindSkinMenu(const std::string& name) const {
  for (const auto& menu : menus_)
    if (kv::EqualsNoCase(menu->GetId(), name)) return menu.get();
  return nullptr;
}

CPictureInfo* CInterfaceMgr::FindSkinBitmap(const std::string& name) const {
  return FindBmpResPicture(bitmaps_, name);
}

CFont* CInterfaceMgr::FindSkinFont(const std::string&) const { return nullptr; }

// The attribute name is a parameter because windows are named by "class" and dialogs by "CLASS",
// which XML treats as two different attributes. The value has to match in case as well, and the
// first match wins.
XmlElement CInterfaceMgr::FindWindowClass(const std::string& attribute, const std::string& name) const {
  for (const XmlElement& cls : ChildElements(wndClasses_)) {
    std::string value;
    if (GetAttribute(cls, attribute, value) && value == name) return cls;
  }
  return {};
}

// ---- windows

CMainWnd* CInterfaceMgr::CreateMainWnd() {
  if (!root_) return nullptr;
  XmlElement node;
  // The main window is looked for directly under the root, not among the window classes, so it is
  // found in a skin without "wndclasses" too. The first match counts.
  for (const XmlElement& child : ChildElements(root_)) {
    if (kv::EqualsNoCase(TextAttr(child, "class"), "mainwnd")) {
      node = child;
      break;
    }
  }
  if (!node) return nullptr;

  const int width = kv::skin::CoordAttr(node, "width", 100);
  const int height = kv::skin::CoordAttr(node, "height", 100);
  const int minX = kv::skin::CoordAttr(node, "minX", 0);
  const int minY = kv::skin::CoordAttr(node, "minY", 0);
  // Background: the system colour that the class brush value 8 has always named.
  const char* cls = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, LoadCursor(IDC_ARROW),
                                        GetSysColor(COLOR_MENUTEXT), CPavrinoApp::LoadAppIcon("ICON_APP"));

  // CreateEx sends messages to the window before it returns, so the skin node, the minimum and the
  // size are set ahead of it.
  auto* wnd = new CMainWnd;
  wnd->SetSkinNode(node);
  // A skin without a minimum keeps the window's own.
  if (minX > 0 && minY > 0) wnd->SetMinTrackSize(CSize(minX, minY));
  wnd->SetSize(width, height);
  const std::string title = TextAttr(node, "title");
  const DWORD style =
      WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  if (!wnd->CreateEx(WS_EX_APPWINDOW, cls, title.c_str(), style, windowRect_.left, windowRect_.top,
                     windowRect_.Width(), windowRect_.Height(), nullptr, 0)) {
    // Never had a window: it cannot have deleted itself.
    delete wnd;
    return nullptr;
  }
  // Stored only once the window exists: code that runs during creation does not get this window
  // from GetMainWnd yet. The pointer is not owned, and MainWndDestroyed has to clear it when the
  // window goes.
  mainWnd_ = wnd;
  return wnd;
}

// No path answers false: a missing or failed splash must not stop start-up.
bool CInterfaceMgr::StartSplash() {
  if (!FindWindowClass("class", "splashwnd")) return true;
  // Closes an earlier splash, whose thread object would otherwise be lost when g_pSplashThread is
  // overwritten below.
  CloseSplash();
  auto thread = std::make_unique<CSplashThread>();
  if (!thread->InitInstance()) return true;  // the skin's splash could not be made
  // Ownership passes to the global pointer and ends in CloseSplash. Until this line the unique_ptr
  // deletes the object if InitInstance fails.
  g_pSplashThread = thread.release();
  // Start-up goes on only after the pause; the event loop keeps the splash painted and
  // sleeps in between (the log tells what the pause cost).
  const auto now = [](clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    // Whole milliseconds: 3 s and 250000000 ns give 3250. The cast comes before the multiplication
    // so the product is formed in 64 bits.
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  // The monotonic clock is not moved by a change of the system time. The second clock counts
  // processor time of the whole process, so work of other threads during the pause is included.
  const int64_t wallFrom = now(CLOCK_MONOTONIC), cpuFrom = now(CLOCK_PROCESS_CPUTIME_ID);
  // The splash stays up after this returns; CloseSplash takes it down. A pending end of the
  // session ends the pause early.
  kv::PumpUiEventsUntil([] { return kv::SessionEndPending(); }, splashPauseMs_);
  WriteLog("Start-up: splash pause of %lld ms used %lld ms of processor time\n",
           static_cast<long long>(now(CLOCK_MONOTONIC) - wallFrom),
           static_cast<long long>(now(CLOCK_PROCESS_CPUTIME_ID) - cpuFrom));
  return true;
}

// May be called at any time and repeatedly, since the pointer is null after the first call.
// StartSplash and the destructor rely on that.
void CInterfaceMgr::CloseSplash() {
  if (!g_pSplashThread) return;
  g_pSplashThread->CloseSplash();
  delete g_pSplashThread;
  g_pSplashThread = nullptr;
}

CXMLDibWnd* CInterfaceMgr::CreateSkinWindow(const std::string& className, CWnd*) {
  if (!wndClasses_) return nullptr;
  XmlElement node = FindWindowClass("class", className);
  return node ? CreateWindowFromClassNode(node) : nullptr;
}

CXMLDibWnd* CInterfaceMgr::CreateWindowFromClassNode(const XmlElement& classNode) {
  if (!classNode) return nullptr;
  CXMLDibWnd* wnd = nullptr;
  // A missing type counts as plain: only "custom" leads to the table. A custom class without a row
  // leaves wnd null, so the caller gets null and not a plain window in its place.
  if (!kv::EqualsNoCase(TextAttr(classNode, "type"), "custom")) {
    wnd = new CXMLDibWnd;
  } else {
    const std::string cls = TextAttr(classNode, "class");
    for (const CustomClass& row : kCustomClasses) {
      if (kv::EqualsNoCase(cls, row.name)) {
        wnd = row.create ? row.create() : nullptr;
        break;
      }
    }
  }
  if (!wnd) return nullptr;
  wnd->SetSkinNode(classNode);
  wnd->SetSize(kv::skin::CoordAttr(classNode, "width", 0), kv::skin::CoordAttr(classNode, "height", 0));
  return wnd;
}

// Unlike CreateWindowFromClassNode, this also creates the window. The skin node and size are set
// before that, so they are there for messages sent during creation.
CXMLDibWnd* CInterfaceMgr::CreateGenericWindow(const XmlElement& element, CWnd* parent) {
  if (!element) return nullptr;
  const int id = IntAttr(element, "id", 0);
  const std::string title = TextAttr(element, "title");
  const CRect rect = kv::skin::RectAttr(element);

  auto* wnd = new CXMLDibWnd;
  wnd->SetSkinNode(element);
  wnd->SetSize(rect.Width(), rect.Height());
  bool child = true;
  GetAttributeBool(element, "child", child);
  BOOL ok = FALSE;
  // A child needs a parent, so an element asking for one becomes a pop-up when parent is null. The
  // id from the skin reaches child windows only; the pop-up is created with 0.
  if (child && parent)
    ok = wnd->Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE, rect, parent, UINT(id));
  else
    ok = wnd->CreateEx(0, AfxRegisterWndClass(0), title.c_str(), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect,
                       parent, 0);
  if (!ok) {
    delete wnd;
    return nullptr;
  }
  return wnd;
}

CXMLDialog* CInterfaceMgr::CreateSkinDialog(const std::string& className, CWnd* parent) {
  // Without any window classes the answer is a silent null; the message below appears only when
  // classes exist and this one is not among them.
  if (!wndClasses_) return nullptr;
  XmlElement node = FindWindowClass("CLASS", className);
  if (!node) {
    kv::ShowMessage(kv::Format("Class %s not found in current skin", className.c_str()), kv::MB_OK);
    return nullptr;
  }
  CXMLDialog* dialog = nullptr;
  // A "custom" dialog other than the about box leaves dialog null, without a message.
  // CAboutDlg::DoModal comes through here and has to cope with both a plain dialog and a
  // CAboutDlg.
  if (!kv::EqualsNoCase(TextAttr(node, "type"), "custom"))
    dialog = new CXMLDialog(parent);
  else if (kv::EqualsNoCase(className, "DLG_ABOUT"))
    dialog = new CAboutDlg(parent);
  if (dialog) dialog->SetSkinNode(node);
  return dialog;
}

void CInterfaceMgr::RegisterView(const std::string& viewName, ViewFactory factory) {
  ViewFactories()[kv::ToLower(viewName)] = std::move(factory);
}

void CInterfaceMgr::UnregisterView(const std::string& viewName) { ViewFactories().erase(kv::ToLower(viewName)); }

// An empty factory stored under the name is treated like a missing one, since calling an empty
// std::function throws.
CXMLScrollView* CInterfaceMgr::CreateViewByName(const std::string& viewName) {
  auto it = ViewFactories().find(kv::ToLower(viewName));
  return it != ViewFactories().end() && it->second ? it->second() : nullptr;
}

// ---- application mode

void CInterfaceMgr::SetAppMode(app_mode mode) {
  // The clean-up below runs while appMode_ still holds the old mode, so code it calls sees that
  // one from GetCurrentAppMode. Setting the current mode again does nothing and adds no history
  // entry.
  const app_mode old = appMode_;
  if (mode == old) return;
  // Picture editing counts as part of the project session. Going 6, 7, 6 enters neither branch, so
  // copied objects and undo steps survive the round trip; going 6, 3 clears both, and 3, 6 applies
  // the pending setting.
  if (old == APPMODE_EDIT_PROJECT && mode != APPMODE_EDIT_PICTURE) {
    // The page objects copied go with the session; what other programs put there stays.
    kv::shell::EmptyOwnClipboard(mainWnd_ ? mainWnd_->GetSafeHwnd() : nullptr);
    if (g_pUndoManager) g_pUndoManager->ClearAll();
  } else if (mode == APPMODE_EDIT_PROJECT && old != APPMODE_EDIT_PICTURE) {
    if (g_pUndoManager) g_pUndoManager->ApplyPendingSelectionSetting();
  }
  // The history only grows here. Code that steps back has to shorten it itself through
  // GetModeHistory.
  modeHistory_.push_back(old);
  appMode_ = mode;
}

app_mode CInterfaceMgr::GetPreviousMode() const {
  return modeHistory_.empty() ? APPMODE_NONE : modeHistory_.back();
}

// SetAppMode does not call this; whoever changes the mode has to do so first, while the tool
// windows are still in place. Without a main window or its editing pane nothing is saved.
void CInterfaceMgr::SaveModeLayout(app_mode leaving) {
  // Only project editing keeps where its draw-tool and alignment windows are.
  if (leaving != APPMODE_EDIT_PROJECT) return;
  if (auto* group = mainWnd_ ? dynamic_cast<CEditTplProjGroupWnd*>(mainWnd_->GetEditTplProjGroupWnd()) : nullptr)
    group->SaveToolWindowPositions();
}

// ---- units

double CInterfaceMgr::ToUserUnits(double tenthMm) const {
  // 2540 tenths of a millimetre give 254 mm, 25.4 cm or 10 inches. An unknown unit is treated as
  // tenths, so the value passes unchanged.
  switch (unitId_) {
    case kUnitMm: return tenthMm / 10.0;
    case kUnitCm: return tenthMm / 100.0;
    case kUnitInch: return tenthMm / 254.0;
    default: return tenthMm;
  }
}

// The inverse of ToUserUnits, and it has to keep the same factors: 1.5 inches give 381 tenths. The
// result is not rounded; that is left to the caller.
double CInterfaceMgr::FromUserUnits(double value) const {
  switch (unitId_) {
    case kUnitMm: return value * 10.0;
    case kUnitCm: return value * 100.0;
    case kUnitInch: return value * 254.0;
    default: return value;
  }
}

// An unknown unit has no name, although the conversions above still accept it as tenths of a
// millimetre.
std::string CInterfaceMgr::GetUnitName() const {
  switch (unitId_) {
    case kUnitTenthMm: return kv::LoadString(395);
    case kUnitMm: return kv::LoadString(387);
    case kUnitCm: return kv::LoadString(380);
    case kUnitInch: return kv::LoadString(381);
    default: return {};
  }
}

// Integer division drops the tenths towards zero: 457 becomes 45 and -457 becomes -45. Shown in
// degrees and read back, 457 therefore returns as 450.
int CInterfaceMgr::RotationToUser(int tenthDegrees) const {
  return rotationUnitId_ == kRotationDegree ? tenthDegrees / 10 : tenthDegrees;
}

// Exact in both units: 45 degrees give 450 tenths.
int CInterfaceMgr::RotationFromUser(int value) const {
  return rotationUnitId_ == kRotationDegree ? value * 10 : value;
}

std::string CInterfaceMgr::GetRotationUnitName() const {
  switch (rotationUnitId_) {
    case kRotationTenthDegree: return kv::LoadString(501);
    case kRotationDegree: return kv::LoadString(502);
    default: return {};
  }
}

// ---- persistence

bool CInterfaceMgr::LoadSettings() {
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  // Stored units are taken without a range check, which is why the conversions and name functions
  // above have default branches.
  unitId_ = store.GetProfileInt(kSection, "unitId", GetDefaultUnit());
  rotationUnitId_ = store.GetProfileInt(kSection, "rotationunitId", kRotationDegree);
  // Without a stored value the window starts maximized, although the member itself begins as
  // false.
  maximized_ = store.GetProfileInt(kSection, "maximizedWnd", 1) != 0;
  windowRect_.left = store.GetProfileInt(kSection, "positionWndL", 0);
  windowRect_.right = store.GetProfileInt(kSection, "positionWndR", 0);
  windowRect_.top = store.GetProfileInt(kSection, "positionWndT", 0);
  windowRect_.bottom = store.GetProfileInt(kSection, "positionWndB", 0);
  showGuideObjects_ = store.GetProfileInt(kSection, "showGuideObjects", 1) != 0;
  selectTpl_.Load();
  selectFamily_.Load();
  editProj_.Load();
  editPicture_.Load();
  // Set last, after the four modules have loaded too: from here on SaveSettings writes.
  settingsLoaded_ = true;
  return true;
}

bool CInterfaceMgr::SaveSettings() {
  if (!settingsLoaded_) return false;
  kv::SettingsStore& store = kv::SettingsStore::Instance();
  // The entry names must stay the same as in LoadSettings, or a value silently falls back to its
  // default at the next start. Flags are stored as 1 or 0, and LoadSettings takes any number but 0
  // as on.
  store.WriteProfileInt(kSection, "unitId", unitId_);
  store.WriteProfileInt(kSection, "rotationunitId", rotationUnitId_);
  store.WriteProfileInt(kSection, "maximizedWnd", maximized_ ? 1 : 0);
  store.WriteProfileInt(kSection, "positionWndL", windowRect_.left);
  store.WriteProfileInt(kSection, "positionWndR", windowRect_.right);
  store.WriteProfileInt(kSection, "positionWndT", windowRect_.top);
  store.WriteProfileInt(kSection, "positionWndB", windowRect_.bottom);
  store.WriteProfileInt(kSection, "showGuideObjects", showGuideObjects_ ? 1 : 0);
  selectTpl_.Save();
  selectFamily_.Save();
  editProj_.Save();
  editPicture_.Save();
  return true;
}
