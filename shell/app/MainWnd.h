#pragma once
// The main window: the skin's "mainwnd" element as a frameless top-level skinned window
// with a minimum size. The skin's hot spots move and size it, its caption buttons
// close, minimise, maximise and restore it. It holds one group window per application
// mode (the pane of that mode) and the navigation buttons 1008 to 1012, shows the pane
// of the current mode, keeps the interface manager told of its placement, and closing
// it ends the program's event loop.
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "platform/ui/CmdUI.h"
#include "ui/XMLDibWnd.h"

class CBaseProject;
class CKVCategory;
class CNavigationBarWnd;
class COccasion;
class COccCategory;
class COccPrjType;
class CPrjType;
class CResType;
class CTplAlbum;
class CXMLGroupWnd;
class CXmlProject;

class CMainWnd : public CXMLDibWnd {
  DECLARE_DYNAMIC(CMainWnd)

 public:
  // Commands of the skin's caption buttons and the menu's exit.
  enum : UINT { kCmdClose = 1001, kCmdRestore = 1002, kCmdMinimize = 1003, kCmdMaximize = 1005, kCmdExit = 773 };
  // Copy, and the switch of the guide objects (an id of its own: 2010 is copy).
  enum : UINT { kCmdCopy = 2010, kCmdShowGuideObjects = 2032 };
  // The button whose menu gets the months check in authoring mode, and that item.
  enum : UINT { kMenuButtonMaster = 1201, kCmdCheckMonths = 1400 };
  // The buttons that hide and show the navigation bar.
  enum : UINT { kCmdHideNavigationBar = 1048, kCmdShowNavigationBar = 1049 };
  // The buttons of the draw-tool window; 2514 is the paint bucket's colour.
  enum : UINT { kCmdFirstDrawTool = 2501, kCmdPaintBucketColor = 2514, kCmdLastDrawTool = 2521 };
  // The output commands taken in every mode.
  enum : UINT { kCmdExportPdf = 923 };
  // "&Sichern\tCtrl+S" of the editing view.
  enum : UINT { kCmdFileSave = 57603 };
  // The navigation buttons: project type, template, family, wizard, project editing.
  enum : int { kNavType = 1008, kNavTemplate = 1009, kNavFamily = 1010, kNavWizard = 1011, kNavProject = 1012 };
  // The skin ids of the group windows, in application-mode order (modes 2 to 7).
  enum GroupId : int {
    kGroupSelType = 1,
    kGroupSelTpl = 2,
    kGroupSelFamily = 3,
    kGroupSelWizard = 4,
    kGroupEditProject = 5,
    kGroupEditPicture = 6,
  };

  CMainWnd();
  ~CMainWnd() override;

  // The smallest size the user can give the window; the skin's "minX" and "minY".
  void SetMinTrackSize(const CSize& size) { minTrackSize_ = size; }
  CSize GetMinTrackSize() const { return minTrackSize_; }

  // Shows the group window and the navigation buttons of the interface manager's current
  // mode and selects the backdrop zone of that mode.
  void UpdateLayoutForMode();
  // The window's title: the name of the project being edited before the program's name.
  void UpdateWindowTitle();
  // Idle update of the navigation buttons 1010 to 1012 by the current mode.
  virtual void UpdateNavigationButtons();

  // The zoom in percent the editors show now: the editing view's in project editing,
  // 100 while no editor shows one.
  int GetCurrentZoom() const;
  int GetEditorZoom() const { return GetCurrentZoom(); }

  // The group window of a skin id (1 to 6); null when the skin has none.
  CXMLGroupWnd* GetGroupWnd(int skinId) const;
  CXMLGroupWnd* GetSelTypeGroupWnd() const { return GetGroupWnd(kGroupSelType); }
  CXMLGroupWnd* GetSelTplGroupWnd() const { return GetGroupWnd(kGroupSelTpl); }
  CXMLGroupWnd* GetSelFamilyGroupWnd() const { return GetGroupWnd(kGroupSelFamily); }
  CXMLGroupWnd* GetSelWizardGroupWnd() const { return GetGroupWnd(kGroupSelWizard); }
  CXMLGroupWnd* GetEditTplProjGroupWnd() const { return GetGroupWnd(kGroupEditProject); }
  CXMLGroupWnd* GetEditPictureGroupWnd() const { return GetGroupWnd(kGroupEditPicture); }
  // A group window class for a skin id; the mode panes register theirs as they come.
  // Without one, a group id gets a plain group window.
  using GroupFactory = std::function<CXMLGroupWnd*()>;
  static void SetGroupFactory(int skinId, GroupFactory factory);
  // What the panes of the selection modes take from the main window: the refill when
  // their mode is entered, the commands that go to the pane of the current mode (true
  // when taken; with `probe` nothing runs), and the unit lists' selection notification
  // WM_USER+323 (entry index, the list's window).
  struct PaneRouting {
    std::function<void(CMainWnd&, int mode)> modeEntered;
    std::function<bool(CMainWnd&, UINT id, bool probe)> command;
    std::function<void(CMainWnd&, int index, HWND list)> unitSelected;
  };
  static void SetPaneRouting(PaneRouting routing);

  // The view of a mode's pane that takes keys and the wheel: the view of the first
  // scroll-view frame among its group's windows; null when the pane has none.
  CWnd* GetModeView(int mode) const;

  // In the wizard and in project editing, while the project-editing pane shows: empties
  // the selection of its editing view. The navigation commands call it before they
  // switch the mode.
  void ClearEditorSelection();

  // The first navigation bar among the children; null when the skin has none.
  CNavigationBarWnd* GetNavigationBar() const;

  // The choices made on the selection screens; the main window owns none of them.
  CPrjType* GetCurrentPrjType() const { return currentPrjType_; }
  // The drawing tools shown follow the type (the tools of track and folder lists).
  void SetCurrentPrjType(CPrjType* type);
  COccasion* GetCategorySelection() const { return categorySelection_; }
  void SetCategorySelection(COccasion* occasion) { categorySelection_ = occasion; }
  CKVCategory* GetCurrentCategory() const { return currentCategory_; }
  void SetCurrentCategory(CKVCategory* category) { currentCategory_ = category; }
  CResType* GetCurrentResType() const { return currentResType_; }
  void SetCurrentResType(CResType* type) { currentResType_ = type; }
  void SetCurrentOccPrjType(COccPrjType* entry) { occPrjType_ = entry; }
  void SetCurrentOccCategory(COccCategory* entry) { occCategory_ = entry; }
  CTplAlbum* GetCurrentTplAlbum() const { return currentTplAlbum_; }
  void SetCurrentTplAlbum(CTplAlbum* album) { currentTplAlbum_ = album; }
  BYTE GetCategoryOption() const { return categoryOption_; }
  void SetCategoryOption(BYTE option) { categoryOption_ = option; }
  BYTE GetBlankoMode() const { return blankoMode_; }
  BOOL SetBlankoMode(BYTE mode);
  // Both kinds of paper are shown, so the user chooses between them.
  bool OffersBlankoChoice() const { return showBlankoPaper_ && showDesignPaper_; }

  // The save question (by default the one of closing the program) for a modified current
  // project; false when the user cancels the question or the save dialog, or the save
  // fails (reported).
  bool AskToSaveCurrentProject(unsigned questionId = 0) { return SaveBeforeClosing(questionId); }
  // Enters project editing with the current project: button 1012 selected and animated,
  // then the move.
  void EnterProjectEditing();

  // ---- navigation, project and edit commands (MainWndCommands.cpp)
  // The navigation buttons 1008 to 1012: each takes what the screen being left selected,
  // builds the project on the way when the target needs one, and moves; a handler that
  // stops keeps the mode and shows the bar's button of the mode the user is still in.
  void OnGoToMainScreen();
  void OnGoToTemplates();
  void OnGoToFamilies();
  void OnGoToWizard();
  void OnGoToEditProject();
  // "Neu" and "Öffnen..." by mode, the wizard from the selection (892), undo, redo and
  // delete.
  void OnFileNew();
  void OnFileOpen();
  void OnWizardFromSelection();
  void OnEditUndo();
  void OnEditRedo();
  void OnEditDelete();
  // The photo effects of the current side's background taken off as one undo step.
  void ResetBackgroundOperations();
  // The draw-tool window of project editing, when there is one, shows the current tool
  // and the paint bucket's colour.
  void UpdateDrawToolWnd();
  // Authoring, in family selection: the selected template copied under a new path of its
  // family (32892), or made the family's master (32894).
  void OnDuplicateTemplate();
  void OnMakeMasterTemplate();
  // Authoring, "Sichern als" with the template type: a copy of `project` becomes a new
  // template of the family the family pane shows, written into the user's data and listed
  // in the user's copy of the family file, so that template selection offers it, titled
  // `title` (the name the user typed; empty keeps the made-up title); the user is told
  // where it went. False, said, without a family of the project's category or when the
  // files cannot be written.
  bool SaveProjectAsTemplate(const CXmlProject& project, const std::string& title = {});
  // The filter of the open dialog in the mode (2 to 5).
  std::string BuildOpenFilter(int mode) const;
  // The title manager (790, ProjectManagerCommand.cpp): the chosen project is opened for
  // editing from the selection screens and project editing.
  void OnProjectManager();
  // The running fill of the current selection screen's view stops.
  void StopSelectionFillOfMode();

  // ---- the master page (MainWndEditorCommands.cpp)
  // A copy of the current project is kept as master; restoring makes a copy of the
  // master current (62015 without one). The page-master window registers itself.
  void SaveMasterPage();
  void RestoreMasterPage();
  void SetPageMasterWnd(CWnd* wnd) { pageMasterWnd_ = wnd; }
  CWnd* GetPageMasterWnd() const { return pageMasterWnd_; }

  // Called once the window is gone (the application ends its event loop there).
  void SetDestroyedHandler(std::function<void()> handler) { destroyed_ = std::move(handler); }

 protected:
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild) override;
  CWnd* CreateWindowFromNode(const XmlElement& element) override;
  void CreateGroupWindow(const XmlElement& element) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  // The editing keys (undo, redo, the clipboard, delete) are the main window's wherever
  // among its child windows the keyboard rests, unless there a text is typed.
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
  void OnClose() override;
  void OnDestroy() override;
  void OnMove(int x, int y) override;
  void OnSize(UINT type, int cx, int cy) override;
  // After the skin's layout: the bars of the panes take the rows their buttons need, and
  // the navigation buttons leave the caption to the menus where both do not fit.
  void OnLayoutChanged() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void RememberPlacement();
  void OnCloseCommand(UINT id);
  void OnShowCommand(UINT id);
  void OnNavigationBarCommand(UINT id);
  // Makes the tool of a draw-tool button current in the editing view.
  void OnDrawToolCommand(UINT id);
  void OnPaintBucketColor();
  // The PDF export dialog for the current project (none: it ends at once).
  void OnExportPdfCommand(UINT id);
  void OnWorkCommand(UINT id);
  void OnUpdateEditUndo(CCmdUI* cmdUI);
  void OnUpdateEditRedo(CCmdUI* cmdUI);
  // "Löschen" acts on the template screens only.
  void OnUpdateEditDelete(CCmdUI* cmdUI);
  // "Vorlagengenerator": greyed in picture editing without a card to give the generator.
  void OnUpdateTemplateWizard(CCmdUI* cmdUI);
  // Whether a project is current (the card picture editing retouches a photo of).
  bool HasCurrentCard() const;
  // Selects navigation button `id` through its radio group, when the window has it.
  void RecheckNavButton(int id);
  // The common end of every move: layout of the mode left stored, the editor's
  // selection emptied, the mode set, the window laid out for it.
  void MoveToMode(int mode);
  // Hands the project to the wizard and moves to mode 5.
  void EnterWizard(std::unique_ptr<CXmlProject> project);
  // Anchors the navigation bar's animation at the centre of button 1049.
  void AnchorNavigationBar(CNavigationBarWnd* bar);
  // Puts the navigation bar at its skin place in the window (window coordinates).
  void PlaceNavigationBar();
  // The editors' tool windows that show (the drawing tools, the alignment, the history).
  std::vector<CWnd*> ShownToolWindows() const;
  // The tool windows go with the window when it moves, and stay inside it and on the
  // screen when it changes its size.
  void KeepToolWindowsWithWindow();
  // Asks to save a modified current project; false when the window must stay open.
  bool SaveBeforeClosing(unsigned questionId = 0);
  // The screen changed (bits per pixel, size in device pixels): -1 when the window
  // closes or is minimised, else it fills the screen and answers 0.
  LRESULT OnDisplayChange(int bitsPerPixel, int width, int height);
  void ShowGroup(int skinId, bool show);
  void ShowNavigationButtons(bool show);
  // Shows the navigation buttons the mode offers that lie clear of the menu buttons of
  // the caption; the others are reached through the navigation bar.
  void FitNavigationButtons();
  // A bar of a pane that needs more rows than the skin gives it grows by them, towards
  // the work area, and the panes beside that edge give the room up.
  void GrowWrappedToolbars();
  void EnableChild(int id, bool enable);
  void SetZone(int index, bool repaintStatics);
  // The commands of the caption buttons, the navigation bar and the menu's exit.
  static const kv::CommandEntry<CMainWnd> kCommands[7];
  // The navigation, project and edit commands.
  static const kv::CommandEntry<CMainWnd> kWorkCommands[16];

  CSize minTrackSize_{1024, 768};
  std::unique_ptr<CXMLGroupWnd> groups_[6];
  CPrjType* currentPrjType_ = nullptr;
  COccasion* categorySelection_ = nullptr;
  CKVCategory* currentCategory_ = nullptr;
  CResType* currentResType_ = nullptr;
  COccPrjType* occPrjType_ = nullptr;
  COccCategory* occCategory_ = nullptr;
  CTplAlbum* currentTplAlbum_ = nullptr;
  BYTE categoryOption_ = 0;
  BYTE blankoMode_ = 0;
  BYTE firstCategory_ = 0;
  BYTE showBlankoPaper_ = 1;
  BYTE showDesignPaper_ = 1;
  bool forwardingWheel_ = false;
  std::function<void()> destroyed_;
  CWnd* pageMasterWnd_ = nullptr;
  CPoint navBarOffset_{0, 0};
  // Whether the current mode shows the navigation buttons of the caption.
  bool navButtonsWanted_ = true;
  // The mode the window was last laid out for (0 before the first).
  int laidOutMode_ = 0;
  // The window's top left corner when the tool windows last went with it.
  std::optional<CPoint> toolWindowsOrigin_;
};
