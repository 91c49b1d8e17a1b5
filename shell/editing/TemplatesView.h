#pragma once
// The layout editing view: the current side of the current project as a sheet of paper
// on a grey desk at a zoom, with the selection's handles and an optional grid. It keeps
// the selection of page objects and repaints exactly the areas objects occupy. It holds
// no project: every call asks the application for the current one.
//
// Three coordinate systems: page units (tenths of a millimetre from the page's
// top-left), view logical units (page units plus the page origin) and client pixels
// (logical × zoom / 100 minus the scroll position).
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "pageobjects/DrawObjView.h"
#include "ui/XMLScrollView.h"
#include "undo/SelectionCommands.h"

class CXmlProject;
class CBaseProject;
class CClipartKVObj;
class CCounterType;
class CDrawObj;
class CKVLayout;
class CKVObj;
class CMatKVObj;
class COutlineKVObj;
class CPictureKVObj;
class CStencilKVObj;
class CUserData;
class CTextKVObj;
class CXmlPage;
class CXmlSheet;

class CTemplatesView : public CXMLScrollView, public UndoRedo::CSelectionTarget, public kv::DrawObjView {
  DECLARE_DYNCREATE(CTemplatesView)

 public:
  // The name the skin gives the view.
  static constexpr const char* kViewName = "templatesview";
  // The desk around the page.
  static constexpr COLORREF kDeskColor = 0x00C3C4C5;
  // The zoom request message: (preset index, percent when the index is 0).
  static constexpr UINT kMsgSetZoom = WM_USER + 322;
  // The fit-page value of the zoom request.
  static constexpr int kFitPageZoom = 100000;
  static constexpr int kMinZoom = 1;
  static constexpr int kMaxZoom = 1000;

  CTemplatesView();
  ~CTemplatesView() override;

  // Makes the view known under its skin name.
  static void Register();
  // The editing view that exists now, or null (one at a time).
  static CTemplatesView* GetCurrent();

  // ---- project lookup
  static CBaseProject* GetProject();
  static CXmlPage* GetCurrentPage();
  static CXmlSheet* GetCurrentSheet();
  // True when the object (with its members) still fits into the current project; tells
  // the user otherwise.
  static bool HasRoomFor(const CDrawObj& object);

  // ---- zoom and placement
  int GetZoom() const { return zoom_; }
  // Stores the zoom; no repaint and no new layout. Any zoom but the one of the best view
  // ends the best view.
  void SetZoom(int percent);
  // Whether the page shows at best view ("Beste Ansicht"): the view then keeps it whole
  // as its size changes.
  bool IsBestView() const { return bestView_; }
  void ZoomIn();
  void ZoomOut();
  void ApplyZoom(int percent);
  // The zoom request; 0.
  LRESULT OnSetZoomMsg(WPARAM index, LPARAM percent);
  void UpdatePageOrigin();
  CPoint GetPageOrigin() const override { return pageOrigin_; }
  static CSize GetPageExtentWithMargins(int pageWidth, int pageHeight) { return {pageWidth + 200, pageHeight + 200}; }
  // The document size scaled by the zoom goes to the scroll view.
  virtual void SetDocSize(int cx, int cy);

  // ---- coordinates
  void DocToClientPoint(CPoint& point);
  void DocToClientRect(CRect& rect);
  void ClientToDocPoint(CPoint& point);
  void ClientToDocRect(CRect& rect);

  // ---- drawing
  // Paints a logical rectangle of the view into a context; leaves it in MM_TEXT with
  // the viewport origin at (0, 0) when it drew off-screen.
  void DrawPage(CDC* dc, const CRect& logicalRect);
  void DrawGrid(CDC* dc);
  void OnToggleGrid();
  void ToggleRulers();
  bool AreRulersShown() const { return rulersShown_; }

  // ---- selection
  void SelectDrawObj(CDrawObj* object, bool add) override;
  void DeselectDrawObj(CDrawObj* object) override;
  // Many objects are selected between these two: the view is redrawn and the align tools
  // updated once, at the end.
  void BeginSelectionBatch() { ++selectionBatch_; }
  void EndSelectionBatch();
  // The two around a scope.
  class SelectionBatch {
   public:
    explicit SelectionBatch(CTemplatesView& view) : view_(view) { view_.BeginSelectionBatch(); }
    ~SelectionBatch() { view_.EndSelectionBatch(); }
    SelectionBatch(const SelectionBatch&) = delete;
    SelectionBatch& operator=(const SelectionBatch&) = delete;

   private:
    CTemplatesView& view_;
  };
  bool IsSelected(const CObject* object) const;
  bool IsSelectionAllText() const;
  void InvalidateDrawObj(CDrawObj* object) override;
  // The text of a text item into the first selected object when that is a text object,
  // as one undo step; the item is the caller's copy and goes here. True also when the
  // object is of another kind and nothing is done.
  bool SetTextToSelectedObject(std::unique_ptr<CTextKVObj> item);
  void SelectInRect(CRect clientRect, bool add);
  // ---- album items applied to the first selected object (TemplatesViewItems.cpp); each
  // is one undo step and answers true also when the object is of another kind and nothing
  // is done. The items handed over are the caller's copies and go here.
  bool SetUserDataToSelectedObject(CUserData* field);
  // False for no counter type.
  bool SetCounterToSelectedObject(CCounterType* type);
  bool SetPictureKVObjToSelectedObject(std::unique_ptr<CPictureKVObj> item);
  // False for an empty selection.
  bool SetMatToSelectedObject(std::unique_ptr<CMatKVObj> mat);
  bool SetStencilToSelectedObject(std::unique_ptr<CStencilKVObj> stencil);
  bool SetClipartToSelectedObject(std::unique_ptr<CClipartKVObj> item);
  bool SetOutlineToSelectedObject(std::unique_ptr<COutlineKVObj> item);
  // The layout onto the current side of the current page.
  bool SetSheetLayout(std::unique_ptr<CKVLayout> layout);
  // The front (0) or back (1) side of the current page becomes current as one undo step
  // (SideCommands.cpp); nothing when it is current already or the page has no such side.
  void OnFrontPage() { ShowSide(0); }
  void OnBackPage() { ShowSide(1); }
  void ShowSide(int index);
  // Unselect commands for the whole selection, in a group unless one is open; with
  // `now` the group (when it opened one) is closed at once.
  void DeselectAll(bool now);
  void SelectAll();
  int GetSelectedCount() const { return int(selection_.size()); }
  CDrawObj* GetFirstSelected() const { return selection_.empty() ? nullptr : selection_.front(); }
  const std::vector<CDrawObj*>& GetSelection() const { return selection_; }
  bool IsSelectionKindOf(const CRuntimeClass* cls) const;
  // Empties the list without commands.
  void ClearSelection() {
    selection_.clear();
    selected_.clear();
  }
  void SetSelectMode(int mode) { selectMode_ = mode; }
  int GetSelectMode() const { return selectMode_; }
  bool IsTracking() const override { return tracking_; }
  void SetTracking(bool tracking) { tracking_ = tracking; }

  // ---- what page objects need while they are dragged
  CPoint& DragStart() override { return dragStart_; }
  // A client context prepared for logical units; it draws into the window's image.
  CDC* GetTrackerDC() override;
  void ReleaseTrackerDC(CDC* dc) override;

  // ---- keyboard work of the tools
  void MoveSelectionLeft(bool large) { MoveSelectionBy(CSize(large ? -5 : -1, 0)); }
  void MoveSelectionRight(bool large) { MoveSelectionBy(CSize(large ? 5 : 1, 0)); }
  void MoveSelectionUp(bool large) { MoveSelectionBy(CSize(0, large ? -5 : -1)); }
  void MoveSelectionDown(bool large) { MoveSelectionBy(CSize(0, large ? 5 : 1)); }
  void ShrinkSelectionWidth() { ResizeSelectionBy(CSize(-1, 0)); }
  void GrowSelectionWidth() { ResizeSelectionBy(CSize(1, 0)); }
  void ShrinkSelectionHeight() { ResizeSelectionBy(CSize(0, -1)); }
  void GrowSelectionHeight() { ResizeSelectionBy(CSize(0, 1)); }
  // The tracking rectangles become positions: one undo step.
  void CommitKeyboardMove();
  void OnSpaceDown();
  void OnSpaceUp();
  void OnKeyEscape();
  void OnKeySelectAll();
  void OnKeyZoomIn() { ZoomIn(); }
  void OnKeyZoomOut() { ZoomOut(); }
  void OnToolSelect();
  // ---- tool commands of the draw-tool window's buttons
  void OnToolLine() { ChooseTool(CToolIds::kLine); }
  void OnToolRect() { ChooseTool(CToolIds::kRect); }
  void OnToolRoundRect() { ChooseTool(CToolIds::kRoundRect); }
  void OnToolEllipse() { ChooseTool(CToolIds::kEllipse); }
  // Shows the polygon hint while the setting "editprjShowPolyInfo" is on.
  void OnToolPoly();
  void OnToolText();
  void OnToolRoundText() { ChooseTool(CToolIds::kRoundText, false); }
  void OnToolPaintBucket() { ChooseTool(CToolIds::kPaintBucket, false); }
  void OnToolEraser() { ChooseTool(CToolIds::kEraser, false); }
  // The picked colours come to this view.
  void OnToolEyeDropper();
  void OnToolZoom() { ChooseTool(CToolIds::kZoom, false); }
  void OnToolSheetCounter() { ChooseTool(CToolIds::kSheetCounter, false); }
  void OnToolCrosswords() { ChooseTool(CToolIds::kCrosswords, false); }
  void OnToolSudoku() { ChooseTool(CToolIds::kSudoku, false); }
  void OnToolTable() { ChooseTool(CToolIds::kTable, false); }
  // Month calendar and year: without a chosen calendar year or country the user is told
  // first, and Germany, its first region and the present year are taken.
  void OnToolMonth() { ChooseCalendarTool(CToolIds::kMonth); }
  void OnToolYear() { ChooseCalendarTool(CToolIds::kYear); }
  void OnToolPlayList() { ChooseTool(CToolIds::kPlayList, false); }
  void OnToolFolderList() { ChooseTool(CToolIds::kFolderList, false); }
  // The eye dropper's colour (second parameter) becomes the paint bucket's, and the paint
  // bucket the current tool; 0.
  LRESULT OnEyeDropperColor(WPARAM, LPARAM color);
  static constexpr UINT kMsgEyeDropperColor = WM_USER + 224;
  // One step back or forward, then a repaint.
  void OnEditUndo();
  void OnEditRedo();
  // A mouse gesture whose undo group is open ends without a trace: its trackers are
  // erased and the group is cancelled. Nothing without such a gesture.
  void CancelGesture();

  // ---- object properties
  // The dialog that fits the first selected object; what OK changed becomes one undo step.
  // False when the user cancelled it.
  bool OnObjectProperties();
  // "Eigenschaften..." (and Alt+Enter): as the double click, but a photo shows its
  // information dialog instead of photo editing.
  void OnProperties();
  static constexpr UINT kCmdProperties = 32793;

  // ---- an album item dragged in from another window
  // Drag kinds: 1 user field, 3 clipart, 4 photo, 7 outline, 8 counter, 9 text.
  void BeginDrag(int kind, int halfWidth, int halfHeight);
  void EndDrag();
  int GetDragKind() const { return dragKind_; }
  // The item shown as selected in the album panel of the project-editing group (its
  // album list, or the text of its text container); null when there is none. The group
  // installs the lookup; without one a drop finds no item.
  using DropItemLookup = std::function<CKVObj*()>;
  static void SetDropItemLookup(DropItemLookup lookup);

  // ---- arranging: alignment, centring, sizing (TemplatesViewArrange.cpp)
  // The reference is the object selected last; each command is one undo step.
  void OnAlignLeft();
  void OnAlignRight();
  void OnAlignTop();
  void OnAlignBottom();
  // The tool window's centring records every object; the context menu's only those that move.
  void OnCenterHorizontally();
  void OnCenterVertically();
  void OnCenterHorizontallyCmd();
  void OnCenterVerticallyCmd();
  void OnCenterBoth();
  void OnFitToPage();
  void OnSameHeight();
  void OnSameWidth();
  void OnSameSize();
  void OnKeepWidth();
  void OnKeepHeight();
  // The reference text's font for the other texts; no undo step.
  void OnSameFontSize();
  void OnObjectPosition();
  // ---- clipboard, context menu and stacking (TemplatesViewClipboard.cpp)
  // The clipboard format of the page objects.
  static UINT GetClipboardFormat();
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  bool CanCopy() const { return !selection_.empty(); }
  bool CanPaste() const;
  // Removes the selected objects from the current side as one undo step.
  void RemoveSelection();
  // The popup menu for a screen point; the chosen item comes back as a command.
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;
  void OnObjectBackOne();
  void OnObjectForwardOne();
  void OnObjectToBack();
  void OnObjectToFront();
  // ---- object commands (TemplatesViewObjects.cpp)
  // "Löschen": asks what goes (the object, its mat or stencil; with nothing selected the
  // side's background or card border) and removes it as one undo step.
  void DeleteSelection();
  // Groups two or more objects in their stacking order; ungroups one selected group.
  void OnObjectGroup();
  void OnObjectUngroup();
  // The last selected object turned to fixed angles, mirrored, locked or flagged; each is
  // one undo step.
  void OnRotateNone();
  void OnRotateLeft90();
  void OnRotate180();
  void OnRotateRight90();
  void OnMirrorHorizontal();
  void OnMirrorVertical();
  void OnMirrorNone();
  void OnFixPosition();
  void OnFixSize();
  void OnObjectPlaceholder();
  void OnObjectWizardClipart();
  void OnObjectContentPos();
  void OnObjectAlwaysOnTop();
  void OnObjectShadowShow();
  void OnObjectBlendingEnable();
  // The shadow and transparency dialogs of the last selected object; OK is one step.
  void OnObjectShadow();
  void OnObjectBlending();
  // The alignment window's buttons for them.
  void OnObjectShadowCmd() { OnObjectShadow(); }
  void OnObjectBlendingCmd() { OnObjectBlending(); }
  // The photo effects of the first selected picture taken off; a beep for other objects.
  void OnResetEffects();
  // The photo effects of the side's background taken off (through the main window).
  void OnResetBackgroundEffects();
  // The settings sheet with the pages of project editing only.
  void OnEditorSettings();
  // A copy of the selection pasted beside it.
  void OnDuplicate();
  // The first selected outline mirrored or drawn as contour only; a beep for other objects.
  void OnOutlineFlipH();
  void OnOutlineFlipV();
  void OnOutlineOnly();
  // ---- file commands (TemplatesViewFile.cpp)
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileNew();
  // "Speichern unter": whether the project was saved as a project file.
  bool SaveProjectAs();
  // The commands of the view's menus and of the main window that reach the view.
  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override;
  // The context menus show the commands the view cannot run now greyed.
  void OnInitMenuPopup(CMenu* menu, UINT index, BOOL systemMenu) override;

  // The refresh protocol of the undo commands: hints 0 to 4.
  void OnUpdate(CWnd* sender, LPARAM hint, const std::vector<CDrawObj*>* objects);

  // ---- pure arithmetic, shared with the zoom tools
  // Greatest common divisor of two positive numbers (Euclid).
  static int GreatestCommonDivisor(int a, int b);
  // A client-pixel rectangle widened outward to whole zoom steps.
  static CRect SnapToZoomSteps(CRect rect, int zoom);
  // The fit-page zoom of a page in a window; at least 10.
  static int FitPageZoom(const CSize& window, const CSize& page);
  static int ZoomInStep(int zoom);
  static int ZoomOutStep(int zoom);
  // The rulers' tick step in page units.
  static int RulerTickStep(int zoom);
  // The zoom a request asks for: the fit value or 1..1000 clamped; 0 for an index
  // outside the preset table (ignored).
  static int ZoomFromRequest(WPARAM index, LPARAM percent);

 protected:
  void OnPrepareDC(CDC* dc) override;
  void OnDraw(CDC* dc) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnNcDestroy() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKeyUp(UINT vk, UINT repeat, UINT flags) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnSysKeyDown(UINT vk, UINT repeat, UINT flags) override;
  // Every invalidation of the view goes through here.
  virtual void InvalidateClient(const CRect& rect, bool erase);
  void InvalidateAll(bool erase);

 private:
  // The tool ids the view's commands choose.
  struct CToolIds {
    enum : int { kLine = 2, kRect = 3, kRoundRect = 4, kEllipse = 5, kPoly = 6, kText = 7, kRoundText = 9 };
    enum : int { kPaintBucket = 10, kEraser = 11, kEyeDropper = 12, kZoom = 14, kSheetCounter = 21 };
    enum : int { kCrosswords = 20, kSudoku = 22 };
    enum : int { kTable = 8 };
    enum : int { kMonth = 17, kYear = 19 };
    enum : int { kPlayList = 15 };
    enum : int { kFolderList = 16 };
  };
  void ChooseCalendarTool(int id);
  // Makes a tool current; with `onlyWhenOther` nothing happens while it is current.
  void ChooseTool(int id, bool onlyWhenOther = true);
  // The object commands of TemplatesViewObjects.cpp; FALSE for other ids.
  BOOL RouteObjectCommand(UINT id, int code, CCmdUI* cmdUI, bool probe);
  // "Löschen" with nothing selected: the side's background or card border.
  void DeleteSideDecoration(CXmlSheet* sheet);
  // A client context prepared for logical units, or null; given back with ReleaseDC.
  CDC* GetPreparedDC();
  void MoveSelectionBy(const CSize& delta);
  void ResizeSelectionBy(const CSize& delta);
  // The dotted outline of a drag around a logical point, inverted.
  void InvertDragFeedback(const CPoint& logicalPoint);
  // The page object a drop of the current kind makes in the page-unit rectangle, or null
  // (no item, an item of another kind, a kind without its object yet, no user for a
  // user field).
  std::unique_ptr<CDrawObj> MakeDroppedObject(int kind, const CRect& pageRect);
  // A page-unit rectangle as client pixels, normalised.
  CRect PageToClientRect(const CRect& pageRect);
  // The double click's and the command's way to the properties of the first selected
  // object; false when the user cancelled the dialog.
  bool RunObjectProperties(bool fromCommand);

  CPoint pageOrigin_{100, 100};
  int bottomMargin_ = 100;
  bool tracking_ = false;
  int dragKind_ = 0;
  int dragHalfWidth_ = 0;
  int dragHalfHeight_ = 0;
  int zoom_ = 40;
  bool bestView_ = false;
  bool fitting_ = false;  // a best-view request is being carried out
  bool rulersShown_ = false;
  int selectMode_ = 0;
  std::vector<CDrawObj*> selection_;
  // The same objects as selection_, for asking about one without walking the list.
  std::unordered_set<const CObject*> selected_;
  // Above 0 while many objects are selected at once (a paste): the selection's frame and
  // the align tools are brought up to date once at the end instead of for each object.
  int selectionBatch_ = 0;
  CPoint dragStart_{kv::kNoDragStart, kv::kNoDragStart};
  std::vector<CDC*> trackerDcs_;
  // The file type last chosen in "Speichern unter" (1 projects, 2 templates in authoring
  // mode): the next save offers it again.
  int saveAsType_ = 1;
  // The name last typed in "Speichern unter" for a project saved as a template: the
  // template's file takes a catalogue name ("tpl0"), and the next save proposes the typed one.
  // The project is known by its address and its file.
  const CXmlProject* templateNamedProject_ = nullptr;
  std::string templateNamedPath_;
  std::string typedTemplateName_;
};
