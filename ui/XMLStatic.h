#pragma once
// A transparent text label of a "text" element: text, alignment, colour and font from the
// skin; the panes change its text at run time. The parent's skin shows behind it.
#include <memory>
#include <string>

#include "foundation/Xml.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ControlTextRoom.h"
#include "platform/ui/Static.h"
#include "ui/XMLWndData.h"

class CXMLStatic : public CStatic, public CXMLWndData, public kv::ui::OwnTextRoom {
  DECLARE_DYNAMIC(CXMLStatic)

 public:
  static CXMLStatic* CreateFromNode(CWnd* parent, const XmlElement& element);

  // Redraws the label and the parent's skin behind it, only when the text changes.
  void SetText(const std::string& text);
  std::string GetText() const { return text_; }
  // Moves the label to its layout function's rectangle; false without one.
  BOOL ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize);
  // A single line too long for the label shows its start and end with "..." between them.
  UINT GetDrawFlags() const { return horizontal_ | vertical_ | (multiline_ ? DT_WORDBREAK : DT_PATH_ELLIPSIS); }
  COLORREF GetTextColor() const { return textColor_; }
  // Pixels of the text that the label's rectangle cuts, measured as it is drawn (a line
  // shortened in the middle shows whole).
  int OwnTextOverflowPx() override;

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void PostNcDestroy() override;

 private:
  std::string text_;
  UINT horizontal_ = DT_LEFT;
  UINT vertical_ = DT_TOP;
  bool multiline_ = false;
  COLORREF textColor_ = 0;
  std::unique_ptr<CFont> font_;
  XmlElement element_;
};

namespace kv {
// Moves a control to the rectangle its element's layout function gives for the parent's
// new size; false (control unmoved) when the element names no known function.
bool ApplyControlLayout(CWnd* control, const XmlElement& element, const CSize& parentSkinSize,
                        const CSize& parentNewSize);
}  // namespace kv
