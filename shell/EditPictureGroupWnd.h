#pragma once
// The pane of picture editing: the controls the main window's skin places for that mode
// (the main toolbar with its zoom box, the effect list with the strength slider 1091)
// and the draw-tool window of the photo tools. It keeps what one retouching pass needs:
// the page object being retouched, the effect strength and whether an operation was
// committed. The photo view, its tools and the effect operations come with the photo
// editor.
#include "ui/XMLGroupWnd.h"

class CDrawObj;
class CDrawToolPictureWnd;
class CXMLComboBox;
class CXMLSliderWnd;
class CXMLToolbar;

class CEditPictureGroupWnd : public CXMLGroupWnd {
  DECLARE_DYNAMIC(CEditPictureGroupWnd)

 public:
  enum : int { kZoomCombo = 1003, kStrengthSlider = 1091, kBtnDrawTools = 2016 };
  // "Beste Ansicht" and 10 % to 400 %.
  static constexpr int kZoomEntries = 22;

  // Makes the main window build this pane for its skin id 6.
  static void Register();

  void Show(bool show) override;
  void Refresh() override { UpdateToolbar(); }

  CXMLToolbar* GetMainToolbar() const;
  CXMLComboBox* GetZoomCombo() const;
  CXMLSliderWnd* GetStrengthSlider() const;
  void SetStrengthSlider(int position);

  CDrawToolPictureWnd* GetDrawToolWnd() const { return drawToolWnd_; }
  void SetDrawToolWnd(CDrawToolPictureWnd* wnd) { drawToolWnd_ = wnd; }
  // Creates the draw-tool window on first need (at the draw-tool position of project
  // editing), else shows it when hidden and hides it when shown.
  void ToggleDrawToolWnd();
  void UpdateDrawToolWnd();
  // 2016 pressed while the draw-tool window shows.
  void UpdateToolbar();

  int GetEffectStrength() const { return effectStrength_; }
  void SetEffectStrength(int strength) { effectStrength_ = strength; }
  CDrawObj* GetEditedObject() const { return editedObject_; }
  void SetEditedObject(CDrawObj* object) { editedObject_ = object; }
  bool IsCommitted() const { return committed_; }
  void SetCommitted(bool committed) { committed_ = committed; }

 private:
  void FillZoomCombo();

  CDrawToolPictureWnd* drawToolWnd_ = nullptr;
  int effectStrength_ = 0;
  CDrawObj* editedObject_ = nullptr;  // not owned
  bool committed_ = false;
};
