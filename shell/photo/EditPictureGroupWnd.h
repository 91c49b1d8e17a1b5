#pragma once
// The pane of picture editing: the controls the main window's skin places for that mode
// (the main toolbar with its zoom box, the effect list with the strength slider 1091,
// "Übernehmen" and "Zurück", the photo view) with the history dialog "Historie" and the
// draw-tool window of the photo tools. It keeps what one retouching pass needs: the page
// object being retouched, the operation chosen but not yet committed, the effect
// strength and whether an operation was committed.
#include <cstddef>
#include <memory>

#include "platform/GdiTypes.h"
#include "ui/XMLGroupWnd.h"

class CCategWnd;
class CDrawObj;
class CDrawToolPictureWnd;
class CPictureEffFrameWnd;
class CPictureOperation;
class CPictureOpHistoryDlg;
class CPictureView;
class CXMLComboBox;
class CXMLProgressCtrl;
class CXMLSliderWnd;
class CXMLToolbar;

class CEditPictureGroupWnd : public CXMLGroupWnd {
  DECLARE_DYNAMIC(CEditPictureGroupWnd)

 public:
  enum : int { kZoomCombo = 1003, kStrengthSlider = 1091, kBtnDrawTools = 2016, kBtnGrid = 782, kBtnRulers = 783 };
  // "Beste Ansicht" and 10 % to 400 %.
  static constexpr int kZoomEntries = 22;

  CEditPictureGroupWnd();
  ~CEditPictureGroupWnd() override;

  // Makes the main window build this pane for its skin id 6.
  static void Register();

  void Show(bool show) override;
  void Refresh() override { UpdateToolbar(); }

  CXMLToolbar* GetMainToolbar() const;
  CXMLComboBox* GetZoomCombo() const;
  CXMLSliderWnd* GetStrengthSlider() const;
  void SetStrengthSlider(int position);
  // The effect list, and the progress bar in it; null when the skin has none.
  CCategWnd* GetCategWnd() const;
  CXMLProgressCtrl* GetProgressCtrl() const;
  // The photo view of the pane's frame; null without one.
  CPictureView* GetPictureView() const;
  CPictureOpHistoryDlg* GetHistoryDlg() const { return historyDlg_.get(); }
  // The effect strip beside the photo; null when the skin has none.
  CPictureEffFrameWnd* GetEffectFrame() const;

  CDrawToolPictureWnd* GetDrawToolWnd() const { return drawToolWnd_; }
  void SetDrawToolWnd(CDrawToolPictureWnd* wnd) { drawToolWnd_ = wnd; }
  // Creates the draw-tool window on first need (at the draw-tool position of project
  // editing), else shows it when hidden and hides it when shown.
  void ToggleDrawToolWnd();
  void UpdateDrawToolWnd();
  // 2016 pressed while the draw-tool window shows, 782 while the view shows its grid,
  // 783 while it shows its rulers.
  void UpdateToolbar();
  // The zoom box shows the view's zoom.
  void UpdateZoomCombo(int zoom);

  // The operation chosen but not yet committed (a crop or an effect); owned. The effect
  // strip empties when it no longer shows the pending effect.
  void SetCurrentOperation(std::unique_ptr<CPictureOperation> operation);
  CPictureOperation* GetCurrentOperation() const { return currentOperation_.get(); }
  // Previews the current operation on the photo with the region tool's selection: a
  // crop shades what it cuts away, an effect gets the strength (held in its first
  // parameter's range), the selection as zone and the tool's shape.
  void ApplyCurrentTool();
  // "Übernehmen": what the painting tools did becomes a step of the photo's history; when
  // nothing was painted, the current operation is recorded with the picture it gave.
  void CommitOperation();
  // Strokes of the painting tools not yet in the history become a step of it (before
  // anything computes the picture afresh, or picture editing ends); false without any.
  bool TakeOverStrokes();
  // Around the red-eye effect: the region tool's shape and rectangle are kept, the tool
  // switched to an ellipse, and given back (inside the photo) unless the user chose
  // another selection meanwhile.
  void SaveSelection();
  void SwitchSelectionToMode2();
  void RestoreSelection();

  int GetEffectStrength() const { return effectStrength_; }
  void SetEffectStrength(int strength) { effectStrength_ = strength; }
  CDrawObj* GetEditedObject() const { return editedObject_; }
  void SetEditedObject(CDrawObj* object) { editedObject_ = object; }
  bool IsCommitted() const { return committed_; }
  void SetCommitted(bool committed) { committed_ = committed; }

  // The current picture changed its size or content: the view lays it out again and
  // repaints.
  void RefreshPictureView(bool relayout);

  // The tool window and "Historie" move into a free margin of the picture view beside the
  // photo when they cover the photo or stand outside the view (on the effect list); called
  // once the photo has its zoom. Without a margin wide enough, the photo is shown a little
  // smaller to make one, unless `mayZoom` is false (the window is only being moved).
  void KeepToolWindowsOffThePicture(bool mayZoom = true);

 private:
  void ShowHistoryDlg();
  // A history dialog that the tool window covers moves beside it.
  void KeepHistoryBesideTools();
  // After a preview or a step: of the blocks of the pictures let go, as many are kept as
  // the photo's pictures leave room for, the last let go first; the others go back.
  void KeepSparePhotos();

  CDrawToolPictureWnd* drawToolWnd_ = nullptr;
  std::unique_ptr<CPictureOpHistoryDlg> historyDlg_;
  std::unique_ptr<CPictureOperation> currentOperation_;
  int effectStrength_ = 0;
  int savedMode_ = 0;
  CRect savedRect_;
  CRect switchedRect_;
  bool selectionSaved_ = false;
  CDrawObj* editedObject_ = nullptr;  // not owned
  bool committed_ = false;
};
