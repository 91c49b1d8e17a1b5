#pragma once
// The pane of project editing: the skinned controls the main window's skin places for
// that mode (the layout view in its frame, the main toolbar with the zoom box, the lower
// toolbar 1047 with the page box and the side buttons) and the floating tool windows of
// the editor. It also carries the editor's file work: opening projects and templates,
// the document properties, scanning a background, new albums and new album items.
//
// Members are looked up among the group's windows each time they are needed; the tool
// windows clear their own pointers here when they are destroyed.
#include <memory>
#include <string>
#include <vector>

#include "ui/XMLGroupWnd.h"

class CAnalyseTemplatesPropSheet;
class CCheckMonthFontDlg;
class CBaseProject;
class CCmdUI;
class CDrawToolWnd;
class CHistoryWnd;
class CKVAlbum;
class CResType;
class CTemplatesView;
class CWorkspace;
class CXMLComboBox;
class CXMLProgressCtrl;
class CXMLToolbar;

class CEditTplProjGroupWnd : public CXMLGroupWnd {
  DECLARE_DYNAMIC(CEditTplProjGroupWnd)

 public:
  // Controls of the pane.
  enum : int {
    kZoomCombo = 1003,
    kLowerToolbar = 1047,
    kPageCombo = 5053,
    kPrevPage = 2250,
    kNextPage = 2251,
    kRadioFront = 3009,
    kRadioBack = 3010,
    kDesignPaperInfo = 1250,
    kFileLabel = 3085,
    kInfoLabel = 3086,
    kLabelTypeCaption = 3080,
    kLabelType = 3081,
    kLabelCategory = 3082,
    kSideFront = 2501,
    kSideBack = 2502,
    kTemplateAnalysis = 1064,
  };
  // Buttons of the main toolbar whose state the pane keeps.
  enum : int {
    kBtnDrawTools = 2008,
    kBtnAlignTools = 2009,
    kBtnHistory = 2017,
    kBtnPageLayout = 900,
    kBtnOpen = 3001,
    kBtnSave = 3002,
    kBtnSaveAs = 3003,
    kBtnUndo = 3004,
    kBtnRedo = 3005,
    kBtnMail = 3006,
    kBtnPrint = 3007,
    kBtnGrid = 782,
    kBtnRulers = 783,
    kBtnTitles = 790,
  };
  // Entries of the zoom box: "Beste Ansicht" and 10 % to 150 %.
  static constexpr int kZoomEntries = 16;

  CEditTplProjGroupWnd();
  ~CEditTplProjGroupWnd() override;

  // The pane of the main window alive now; null without one.
  static CEditTplProjGroupWnd* GetCurrent();
  // Makes the main window build this pane for its skin id 5.
  static void Register();

  void Show(bool show) override;
  void Refresh() override;

  // ---- members
  CTemplatesView* GetTemplatesView() const;
  CXMLToolbar* GetMainToolbar() const;
  CXMLToolbar* GetLowerToolbar() const;
  CXMLProgressCtrl* GetProgressCtrl() const;
  CXMLComboBox* GetZoomCombo() const;
  CXMLComboBox* GetPageCombo() const;

  // ---- tool windows
  CDrawToolWnd* GetDrawToolWnd() const { return drawToolWnd_; }
  void SetDrawToolWnd(CDrawToolWnd* wnd) { drawToolWnd_ = wnd; }
  // The alignment and page-layout windows come with their own classes; until then
  // nothing sets them.
  CXMLDibWnd* GetAlignToolWnd() const { return alignToolWnd_; }
  void SetAlignToolWnd(CXMLDibWnd* wnd) { alignToolWnd_ = wnd; }
  CXMLDibWnd* GetPageLayoutWnd() const { return pageLayoutWnd_; }
  void SetPageLayoutWnd(CXMLDibWnd* wnd) { pageLayoutWnd_ = wnd; }
  // Creates the draw-tool window on first need and shows or hides it as the module
  // settings say.
  void ShowDrawToolWnd();
  // The history window (2017): created on first need at the interface manager's place,
  // then shown and hidden; while it exists it observes the undo manager.
  CHistoryWnd* GetHistoryWnd() const { return historyWnd_; }
  void SetHistoryWnd(CHistoryWnd* wnd) { historyWnd_ = wnd; }
  void ToggleHistoryWnd();
  // The page-layout window (900), books only: created on first need at its stored place,
  // then shown with its list refilled, or hidden.
  void TogglePageLayoutWnd();
  // The alignment window: created on first need at its stored place, shown or hidden as
  // the module settings say; 2009 toggles it.
  void ShowAlignToolWnd();
  void ToggleAlignToolWnd();
  // The alignment window's buttons follow the editing view's selection.
  void UpdateAlignToolWnd();
  // The commands of the pane's tool windows (2009, 2017); true when taken.
  bool OnToolWindowCommand(UINT id, int code, CCmdUI* cmdUI, bool probe);
  void SaveToolWindowPositions();
  // The tool windows that cover the page's sheet where the view shows it move beside it,
  // into a free margin of the view, one below the other; those clear of it stay. False
  // when one of them found no margin with room for it.
  bool KeepToolWindowsOffTheSheet();
  // The width a margin beside the sheet needs to hold the widest shown tool window; 0
  // without one.
  int ToolWindowMarginWidth() const;
  void ApplyWorkspacePositions(const CWorkspace& workspace);
  void EnableToolWindows(bool enable);

  // ---- toolbar, zoom and pages
  void UpdateToolbar();
  // Selects the editing view's zoom in the zoom box (the preset, or its text).
  void UpdateZoomCombo();
  void FillPageCombo();
  // Makes the page current as one undo step; choosing the current page adds none, an
  // index outside the pages changes nothing.
  void SetCurrentPage(int index);
  // The previous- and next-page buttons; off while a properties dialog edits an object.
  void EnablePageButtons(bool enable);
  // One step back or forward, then the view and the page box follow.
  void Undo();
  void Redo();

  // ---- the template-analysis sheet opened without blocking the main window (1064)
  CAnalyseTemplatesPropSheet* GetAnalyseSheet() const { return analyseSheet_.get(); }
  void SetAnalyseSheet(std::unique_ptr<CAnalyseTemplatesPropSheet> sheet);
  // ---- the month-font check, likewise (1400)
  CCheckMonthFontDlg* GetMonthFontDlg() const { return monthFontDlg_.get(); }
  void SetMonthFontDlg(std::unique_ptr<CCheckMonthFontDlg> dialog);

  // ---- what the category window sets
  CResType* GetCurrentResType() const { return currentResType_; }
  void SetCurrentResType(CResType* type) { currentResType_ = type; }
  CKVAlbum* GetCurrentAlbum() const { return currentAlbum_; }
  void SetCurrentAlbum(CKVAlbum* album) { currentAlbum_ = album; }

  // ---- file work (EditTplProjCommands.cpp)
  // Reads the project file and makes it current at best view; false (and the project,
  // the undo history and the clipboard as they were) when it cannot be read or loaded.
  bool OpenProject(const std::string& path);
  // A template as a new project with a copy of the current user.
  bool OpenTemplate(const std::string& path);
  // Asks to save a modified project (a cancelled or failed save ends the command), then
  // offers the open dialog.
  void OnFileOpen();
  // The document properties of the current project; read-only outside authoring mode.
  void ShowProperties();
  // Prints the current page of the current project (main window commands 2015 and 3007):
  // asks with 606 first when it holds placeholders. Nothing without a current project.
  void Print();
  // Scans one picture, keeps it as a background file and puts it on the current side
  // as one undo step. False when nothing was placed; a system without scanners is
  // reported.
  bool ScanBackground();
  // A new album of the current resource type, named in the small album dialog. Null
  // when the user cancels or no album could be made.
  CKVAlbum* AddAlbum();
  // Files chosen in the file browser (one empty item for a text album) become items of
  // the album, each titled "kein Titel"; files that make no item are skipped. The number
  // of items added.
  int ImportItems(CKVAlbum* album);

 private:
  void FillZoomCombo();
  void UpdateStatusControls(CBaseProject* project);
  void UpdateCategoryControls(CBaseProject* project);
  // The page box's entry for a page index.
  static std::string PageLabel(CBaseProject& project, int index);
  // The project is the current one at best view, with the page box refilled.
  void ShowOpenedProject();
  // After an undo or redo step: the view repaints, the page box shows the current page.
  void ShowHistoryStep();
  // The layouts of the category window, when shown, are those of the page and side edited.
  void FollowEditedSideInLayouts();

  CDrawToolWnd* drawToolWnd_ = nullptr;
  CXMLDibWnd* alignToolWnd_ = nullptr;
  CXMLDibWnd* pageLayoutWnd_ = nullptr;
  CHistoryWnd* historyWnd_ = nullptr;
  CResType* currentResType_ = nullptr;
  CKVAlbum* currentAlbum_ = nullptr;
  CXMLToolbar* lowerToolbar_ = nullptr;
  std::unique_ptr<CAnalyseTemplatesPropSheet> analyseSheet_;
  std::unique_ptr<CCheckMonthFontDlg> monthFontDlg_;
};

namespace kv::shell {
// The tool window of that skin class as a visible pop-up owned by the main window, at a
// position in the main window's client coordinates with its skin size; null when the
// skin lacks the class or the window cannot be made.
CXMLDibWnd* CreateToolWindow(const char* className, const CPoint& clientPos);
// The same for a window of the class `Wnd`; a skin whose class makes another window
// gives none.
template <class Wnd>
Wnd* CreateToolWindowOf(const char* className, const CPoint& clientPos) {
  CXMLDibWnd* wnd = CreateToolWindow(className, clientPos);
  auto* typed = dynamic_cast<Wnd*>(wnd);
  if (wnd && !typed) wnd->DestroyWindow();
  return typed;
}
// The pressed look of a toolbar button: a check button is checked, any other button
// shows its pushed state.
void SetButtonPressed(CWnd* control, bool pressed);
// The first `count` entries of the editors' zoom list, each with its position as item
// data.
void FillZoomEntries(CXMLComboBox* combo, int count);
// A tool window's top-left corner in the main window's client coordinates.
CPoint ToolWindowClientPos(CWnd* wnd);
// Where the main window's tool windows may stand: inside the main window and on the
// screen (screen coordinates).
CRect ToolWindowArea(CWnd* main);
// `rect` moved (not resized) as little as needed to lie inside `area`; one larger than the
// area keeps its top left corner at the area's.
CRect MovedInside(const CRect& rect, const CRect& area);
// The free space kept between a tool window placed beside the work and the work, the
// view's edge and the other tool windows.
inline constexpr int kToolWindowGap = 4;
// Places for windows now at `preferred`, in order, beside `sheet` inside `view` (all in
// screen coordinates): in the margin right of the sheet, else left of it, else below or
// above it, as close to where they are as the margin allows and clear of `occupied` and of
// each other; an empty rectangle for a window no margin has room for.
std::vector<CRect> PlacesBesideSheet(const std::vector<CRect>& preferred, const CRect& sheet, const CRect& view,
                                    std::vector<CRect> occupied = {});
// The shown windows of `tools` that cover `work` (in the client coordinates of `view`; with
// `keepInView` also those that stand outside the view), or a window before them that stays,
// move beside the visible part of it
// into a free margin of the view, the part of it inside the main window and on the screen;
// the others stay where they are. False when a window that had to move found no room.
bool MoveToolWindowsBeside(const std::vector<CWnd*>& tools, CWnd* view, CRect work, bool keepInView);
// The margin that the widest shown window of `tools` needs beside the work, gaps included;
// 0 when none shows.
int ToolWindowMarginWidth(const std::vector<CWnd*>& tools);
// Where a tool window stands on the screen as the user sees it: with a caption ("Historie"
// has one), the window manager's frame and caption around its client area as well.
CRect ToolWindowOuterRect(CWnd* wnd);
// Moves a tool window so that its outer rectangle begins at `topLeft` (screen coordinates).
void MoveToolWindowTo(CWnd* wnd, const CPoint& topLeft);
}  // namespace kv::shell
