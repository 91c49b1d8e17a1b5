#pragma once
// Three small controls: a push button showing a plain colour with a 3-D border, a
// progress bar on a fixed background colour, and a list box whose items show their
// text (or a text a subclass supplies) as a tooltip.
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ProgressCtrl.h"

class CColorButton : public CButton {
  DECLARE_DYNAMIC(CColorButton)

 public:
  // No repaint: the caller invalidates.
  void SetColor(COLORREF color) { m_color = color; }
  COLORREF GetColor() const { return m_color; }
  void DrawItem(LPDRAWITEMSTRUCT draw) override;

 private:
  COLORREF m_color = 0;
};

class CColorProgressCtrl : public CProgressCtrl {
  DECLARE_DYNAMIC(CColorProgressCtrl)

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
};

class CExListBox : public CListBox {
  DECLARE_DYNAMIC(CExListBox)

 public:
  CExListBox();
  ~CExListBox() override;
  // The tooltip text of an item; its own text unless a subclass says otherwise.
  virtual std::string GetToolTipText(int item);
  intptr_t OnToolHitTest(CPoint point, TOOLINFO* info) const override;

 protected:
  void PreSubclassWindow() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::string m_strToolTip;
  std::unique_ptr<char16_t[]> m_wideToolTip;
};

// Converts 8-bit text (UTF-8 here) to wide characters, terminator included. With a
// buffer: writes at most `capacity` characters, the last written one being the
// terminator, and answers the count written (0 for capacity 0). Without one: answers
// the count needed.
int ToWideString(char16_t* buffer, const char* text, int capacity);
// Points a TTN_NEEDTEXTA / TTN_NEEDTEXTW request at `text`; a wide request gets a new
// copy in `wide`, which replaces the one before. Both must live until the next request.
void PointToolTipAt(NMHDR* hdr, std::string& text, std::unique_ptr<char16_t[]>& wide);
