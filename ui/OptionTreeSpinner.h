/*
 * Declares three cooperating classes: an edit field, the window that contains it, and a tree item
 * that is such a window. The field sends the window private messages, the window calls two virtual
 * hooks, and the item overrides these to track focus and commit. No member stores the number
 * itself; the field's text is the value, so it exists only while the window does.
 */
#pragma once
// An option tree item that edits a whole number between limits: shown as text, and
// when activated, a small window over the value with an edit field and up and down
// buttons that step by one, repeating while a button is held.
#include <string>

#include "platform/ui/Edit.h"
#include "platform/ui/Wnd.h"
#include "ui/OptionTreeItem.h"

namespace OptionTree {

class COptionTree;
// The edit field points to this class, which in turn contains the field by value, so it has to be
// declared ahead of both.
class CSpinnerButton;

// Allows typing and the editing commands of the context menu; arrow keys and buttons step without
// it.
constexpr DWORD OTS_EDITABLE = 0x400;
constexpr DWORD OTS_WRAP = 0x40000;

// The edit field posts the first two and sends the step messages; OnWndMsg tells them apart by
// number, so they must stay distinct.
constexpr UINT SPM_COMMIT = WM_USER + 258;
constexpr UINT SPM_REDRAW = WM_USER + 259;
constexpr UINT SPM_STEPUP = WM_USER + 260;
constexpr UINT SPM_STEPDOWN = WM_USER + 261;

// The equal numbers do not clash: one names a child window, the other a timer.
constexpr UINT OT_SPINNER_EDIT_ID = 1000;
constexpr UINT OT_SPINNER_TIMER_ID = 1000;
constexpr int OT_SPINNER_BUTTON_WIDTH = 17;

// The edit field of the spinner window.
class CSpinnerEdit : public CEdit {
 public:
  void SetOwnerSpinner(CSpinnerButton* owner) { m_pOwner = owner; }

 protected:
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool Editable() const;
  // Not owned. Null makes keys, characters and the context menu behave as in a plain CEdit.
  CSpinnerButton* m_pOwner = nullptr;
};

// The spinner window.
class CSpinnerButton : public CWnd {
 public:
  CSpinnerButton() = default;
  ~CSpinnerButton() override;

  // The text is not adjusted to new limits; they count from the next step or paint.
  void SetRange(double minimum, double maximum) {
    m_dMin = minimum;
    m_dMax = maximum;
  }
  void GetRange(double& minimum, double& maximum) const {
    minimum = m_dMin;
    maximum = m_dMax;
  }
  // TRUE when at least one of the given bits is set, not necessarily all of them.
  BOOL IsOptionSet(DWORD options) const { return (m_dwOptions & options) != 0; }
  void SetOption(DWORD options, BOOL set);

  void SetEditValue(double value);
  void SetEditValue(float value) { SetEditValue(double(value)); }
  void SetEditValue(int value);
  void SetEditValue(UINT value);
  void SetEditValue(long value);
  BOOL GetEditValue(double& value) const;
  BOOL GetEditValue(float& value) const;
  BOOL GetEditValue(int& value) const;
  BOOL GetEditValue(UINT& value) const;
  BOOL GetEditValue(long& value) const;
  std::string GetEditText() const;
  static BOOL IsNumeric(const std::string& text);

  CSpinnerEdit* GetEditField() { return &m_ctlEdit; }
  BOOL IsUpPressed() const { return m_bUpPressed; }
  BOOL IsDownPressed() const { return m_bDownPressed; }
  CRect GetUpButtonRect() const { return m_rcUp; }
  CRect GetDownButtonRect() const { return m_rcDown; }
  int GetRepeatDelay() const { return m_nInitialDelay; }
  int GetRepeatInterval() const { return m_nRepeatInterval; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  // TRUE reports the background as erased; OnPaint fills the area itself, which avoids flicker.
  BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }
  void OnMove(int x, int y) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnCaptureChanged(CWnd* wnd) override;
  void OnTimer(UINT_PTR id) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnKillFocus(CWnd* newWnd) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The item behind the window: focus and commit.
  virtual void OnSpinnerFocus(BOOL focused) {}
  virtual void OnSpinnerCommit() {}

  COptionTree* m_otSpinnerOption = nullptr;

 private:
  friend class CSpinnerEdit;
  double ReadValue() const;
  void StepUp();
  void StepDown();
  void PressAt(CPoint point);
  void StopRepeat();
  void LayoutEdit();

  double m_dMax = 100.0;
  double m_dMin = 0.0;
  CRect m_rcUp;
  CRect m_rcDown;
  BOOL m_bDownPressed = FALSE;
  BOOL m_bUpPressed = FALSE;
  CPoint m_ptPress;
  // TRUE from the press until the first timer tick, which switches to the repeat interval.
  BOOL m_bFirstDelay = FALSE;
  CSpinnerEdit m_ctlEdit;
  int m_nInitialDelay = 500;
  int m_nRepeatInterval = 200;
  DWORD m_dwOptions = 0;
};

// The tree drives the CItem overrides, which place, show and hide the window; the window answers
// through the OnSpinner hooks.
class CItemSpinner : public CSpinnerButton, public CItem {
 public:
  CItemSpinner();
  ~CItemSpinner() override;

  BOOL CreateSpinnerItem(DWORD options, double value, double minimum, double maximum);
  BOOL IsFocused() const { return m_bFocus; }

  void OnDrawAttribute(CDC* dc, const RECT& attribute) override;
  void OnActivateItem() override;
  void OnMoveItem() override;
  void OnRefreshItem() override;
  void OnCommitItem() override;
  void CleanDestroyWindow() override;
  void OnDeselectItem() override;

 protected:
  void OnSpinnerFocus(BOOL focused) override { m_bFocus = focused; }
  void OnSpinnerCommit() override;

 private:
  void PlaceOnAttribute(UINT extraFlags);
  // Stays TRUE while focus moves from the window to its edit field.
  BOOL m_bFocus = FALSE;
};

}  // namespace OptionTree
