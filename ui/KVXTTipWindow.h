#pragma once
// A borderless balloon with a bold title, lines of text, a close button "x" and the check
// box "Diese Meldung nicht mehr anzeigen", whose state is written at once as
// "wizard_warning" in the profile section "Settings". The tip closes on its button, on a
// left click anywhere in it and with its owner, and deletes its own object afterwards;
// whoever keeps a pointer to it learns of that through the destroyed callback.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"
#include "platform/ui/Wnd.h"
#include "ui/CheckBox.h"

class CKVXTTipWindow : public CWnd {
  DECLARE_DYNAMIC(CKVXTTipWindow)

 public:
  static constexpr UINT kCloseId = 1000;
  static constexpr UINT kCheckId = 1001;
  static constexpr unsigned kTimerId = 1;

  CKVXTTipWindow();
  ~CKVXTTipWindow() override;

  void SetTexts(const std::string& title, const std::string& text, BOOL redraw);
  void SetTextMargins(int cx, int cy);
  void SetTitleGap(int gap);
  virtual BOOL ShowTip(CPoint point, CWnd* parent, int style, unsigned delay, BOOL center);
  void MeasureBox(CPoint point);
  // Called from the destructor (the wizard pane forgets its tip).
  void SetDestroyedCallback(std::function<void()> callback) { onDestroyed_ = std::move(callback); }

  const std::vector<std::string>& GetLines() const { return lines_; }
  const CRect& GetBox() const { return box_; }
  CSize GetMargins() const { return margins_; }
  int GetTitleGap() const { return titleGap_; }
  // Where the first text line is drawn.
  int FirstLineY() const;
  CCheckBox& GetCheckBox() { return check_; }
  CButton& GetCloseButton() { return close_; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  void MakeFonts();

  std::vector<std::string> lines_;
  CRect box_;
  CWnd* parent_ = nullptr;
  COLORREF background_ = RGB(197, 196, 195);
  COLORREF textColor_;
  std::string title_;
  std::string text_;
  unsigned delay_ = 0;
  int style_ = 0;
  int titleGap_ = 18;
  CSize margins_{20, 10};
  CButton close_;
  CCheckBox check_;
  std::unique_ptr<CFont> font_;
  std::unique_ptr<CFont> boldFont_;
  std::function<void()> onDestroyed_;
  bool reshowing_ = false;
};
