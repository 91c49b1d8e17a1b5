#pragma once
// The interface manager turns the current skin's description into windows and keeps the
// state of the user interface that the whole program asks for: the application mode
// with its history, the units lengths and angles are shown in, the main window's
// placement and the settings of the four user-interface modules.
//
// The skin's "index.xml" is read once at start-up and kept for the life of the program;
// window objects made from it belong to their caller until their window exists (then a
// skinned window deletes itself when its window goes away).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/GdiTypes.h"
#include "shell/settings/WorkspaceModuleSettings.h"

class CBmpRes;
class CFont;
class CMainWnd;
class CMenuData;
class CPictureInfo;
class CWnd;
class CXMLDialog;
class CXMLDibWnd;
class CXMLScrollView;

// Application modes; 0 only answers "no earlier mode".
enum app_mode : int {
  APPMODE_NONE = 0,
  APPMODE_SELECT_TYPE = 2,
  APPMODE_SELECT_TEMPLATE = 3,
  APPMODE_SELECT_FAMILY = 4,
  APPMODE_WIZARD = 5,
  APPMODE_EDIT_PROJECT = 6,
  APPMODE_EDIT_PICTURE = 7,
};

class CInterfaceMgr {
 public:
  // Length units: tenths of a millimetre, millimetres, centimetres, inches.
  enum Unit { kUnitTenthMm = 0, kUnitMm = 1, kUnitCm = 2, kUnitInch = 3 };
  // Rotation units: tenths of a degree, degrees.
  enum RotationUnit { kRotationTenthDegree = 0, kRotationDegree = 1 };

  // Becomes the single instance (g_pInterfaceMgr).
  CInterfaceMgr();
  // Saves the settings and lets go of the skin.
  ~CInterfaceMgr();
  CInterfaceMgr(const CInterfaceMgr&) = delete;
  CInterfaceMgr& operator=(const CInterfaceMgr&) = delete;

  // ---- skin and windows
  // Reads the current skin's "index.xml" and its resources; false when there is no
  // current skin, the archive or the entry cannot be read or it has no root element.
  bool LoadSkinIndex();
  void LoadSkinResources();
  void FreeSkinResources();

  // The main window from the skin's "mainwnd" element at the saved window rectangle;
  // null when the skin has none or the window cannot be made.
  CMainWnd* CreateMainWnd();
  CMainWnd* GetMainWnd() const { return mainWnd_; }
  // The main window tells when it is gone.
  void MainWndDestroyed(CMainWnd* wnd) {
    if (wnd == mainWnd_) mainWnd_ = nullptr;
  }

  // Shows the skin's "splashwnd" and keeps it up for the splash pause; true also when
  // the skin has no splash. CloseSplash closes it (nothing without one).
  bool StartSplash();
  void CloseSplash();
  // How long start-up pauses after the splash is shown (2000 ms).
  int GetSplashPauseMs() const { return splashPauseMs_; }
  void SetSplashPauseMs(int ms) { splashPauseMs_ = ms; }

  // A new, not yet created window object for the window class of that name (matched
  // exactly), with its skin node and size set; null when the skin has no such class.
  // The parent is accepted for callers' sake and not used.
  CXMLDibWnd* CreateSkinWindow(const std::string& className, CWnd* parent = nullptr);
  CXMLDibWnd* CreateWindowFromClassNode(const XmlElement& classNode);
  // A created plain skinned window for a "window" element without type: a visible
  // child of the parent, or (attribute "child" false) a pop-up owned by it.
  CXMLDibWnd* CreateGenericWindow(const XmlElement& element, CWnd* parent);
  // The skinned dialog of a dialog class (attribute "CLASS"), not yet created, with its
  // skin node set: the about box for the "custom" class "DLG_ABOUT", a plain skinned
  // dialog for a class of another type, none for another "custom" class. With the
  // message "Class %s not found in current skin" and null when the skin has no such
  // class. The caller runs it and deletes it.
  CXMLDialog* CreateSkinDialog(const std::string& className, CWnd* parent);
  // A new, not yet created view for a skinned scroll-view frame by the name a skin gives
  // ("selecttype", "selecttpl", "selectfamily", "selectwizard", "templatesview",
  // "pictureview", "pagelayout"; ignoring case); null for a name no view is registered
  // for.
  CXMLScrollView* CreateViewByName(const std::string& viewName);
  // The views register their names; a second registration of a name replaces the first.
  using ViewFactory = std::function<CXMLScrollView*()>;
  static void RegisterView(const std::string& viewName, ViewFactory factory);
  static void UnregisterView(const std::string& viewName);

  // Skin resources by name (ignoring case); null when there is none.
  CMenuData* FindSkinMenu(const std::string& name) const;
  CPictureInfo* FindSkinBitmap(const std::string& name) const;
  // Skins bring no fonts: always null.
  CFont* FindSkinFont(const std::string& id) const;

  bool IsDragFullWindows() const { return dragFullWindows_; }
  const XmlDocument& GetSkinDocument() const { return document_; }
  const XmlElement& GetRootElement() const { return root_; }
  const XmlElement& GetWindowClassesElement() const { return wndClasses_; }
  size_t GetMenuCount() const { return menus_.size(); }
  size_t GetBitmapCount() const { return bitmaps_.size(); }

  // ---- application mode
  app_mode GetAppMode() const { return appMode_; }
  // Leaving project editing for anything but picture editing empties the clipboard and
  // the undo history; entering it from a selection mode applies the undo manager's
  // pending selection setting. The old mode goes to the history.
  void SetAppMode(app_mode mode);
  // The newest entry of the history, APPMODE_NONE when it is empty.
  app_mode GetPreviousMode() const;
  std::vector<app_mode>& GetModeHistory() { return modeHistory_; }
  // Before leaving a mode: project editing keeps where its tool windows are.
  void SaveModeLayout(app_mode leaving);

  // ---- units (lengths inside the program are tenths of a millimetre, angles tenths of
  // a degree)
  int GetUnit() const { return unitId_; }
  void SetUnit(int unit) { unitId_ = unit; }
  static int GetDefaultUnit() { return kUnitTenthMm; }
  double ToUserUnits(double tenthMm) const;
  double FromUserUnits(double value) const;
  // Empty for an unknown unit.
  std::string GetUnitName() const;
  int GetRotationUnit() const { return rotationUnitId_; }
  void SetRotationUnit(int unit) { rotationUnitId_ = unit; }
  int RotationToUser(int tenthDegrees) const;
  int RotationFromUser(int value) const;
  std::string GetRotationUnitName() const;

  // ---- display state and placement
  bool IsShowGuideObjects() const { return showGuideObjects_; }
  void SetShowGuideObjects(bool show) { showGuideObjects_ = show; }
  bool IsMaximized() const { return maximized_; }
  void SetMaximized(bool maximized) { maximized_ = maximized; }
  // Screen rectangle of the restored main window.
  const CRect& GetWindowRect() const { return windowRect_; }
  void SetWindowRect(const CRect& rect) { windowRect_ = rect; }
  CPoint GetHistoryWndPos() const { return CPoint(700, 150); }

  // ---- module settings
  CSelectTplModuleSettings* GetSelectTplModuleSettings() { return &selectTpl_; }
  CSelectFamilyModuleSettings* GetSelectFamilyModuleSettings() { return &selectFamily_; }
  CEditProjModuleSettings* GetEditProjModuleSettings() { return &editProj_; }
  CEditPictureModuleSettings* GetEditPictureModuleSettings() { return &editPicture_; }

  // ---- persistence (profile section "Settings"). Nothing is saved before the settings
  // were loaded: defaults must not overwrite what the user has, saved workspaces least.
  bool LoadSettings();
  bool SaveSettings();

 private:
  XmlElement FindWindowClass(const std::string& attribute, const std::string& name) const;

  std::vector<std::unique_ptr<CMenuData>> menus_;
  bool dragFullWindows_ = true;
  XmlDocument document_;
  XmlElement root_;
  XmlElement wndClasses_;
  CMainWnd* mainWnd_ = nullptr;  // not owned
  std::vector<std::unique_ptr<CBmpRes>> bitmaps_;
  int splashPauseMs_ = 2000;
  bool settingsLoaded_ = false;

  bool maximized_ = false;
  CRect windowRect_;
  app_mode appMode_ = APPMODE_SELECT_TYPE;
  std::vector<app_mode> modeHistory_;
  int unitId_ = kUnitTenthMm;
  int rotationUnitId_ = kRotationDegree;
  bool showGuideObjects_ = true;

  CSelectTplModuleSettings selectTpl_;
  CSelectFamilyModuleSettings selectFamily_;
  CEditProjModuleSettings editProj_;
  CEditPictureModuleSettings editPicture_;
};

extern CInterfaceMgr* g_pInterfaceMgr;

// The current application mode; APPMODE_NONE without an interface manager.
app_mode GetCurrentAppMode();
