#pragma once
// The text field of skinned dialogs and spin buttons: a plain edit with the skin's font.
// It tells its parent that editing ended by posting WM_COMMAND 3000 (with its window as
// second parameter) each time it loses the keyboard focus. Deletes its own object after
// its window.
#include <memory>

#include "foundation/Xml.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Edit.h"

class CXMLEdit : public CEdit {
  DECLARE_DYNAMIC(CXMLEdit)

 public:
  static constexpr WPARAM kEditDoneCommand = 3000;

  static CXMLEdit* CreateFromNode(CWnd* parent, const XmlElement& element);

  // Kept with the control; the edit shows the platform's colours.
  void SetBkColor(COLORREF color);
  void SetTextColor(COLORREF color) { textColor_ = color; }
  COLORREF GetBkColor() const { return bkColor_; }
  COLORREF GetTextColor() const { return textColor_; }
  CFont* GetSkinFont() const { return font_.get(); }

 protected:
  void OnKillFocus(CWnd* newWnd) override;
  void PostNcDestroy() override;

 private:
  std::unique_ptr<CFont> font_;
  std::unique_ptr<CBrush> brush_;
  COLORREF bkColor_ = 0xFFFFFF;
  COLORREF textColor_ = 0;
};
