/*
 * Builds text labels from skin elements and paints them straight over whatever the parent has
 * drawn. CreateFromNode reads the look first and makes the window last, with an empty caption,
 * because OnPaint draws the stored text_ and not the window's own text. Painting and overflow
 * measuring share the font and GetDrawFlags, so they agree on the text's extent. Once its window
 * exists the label lives as long as that window, and PostNcDestroy deletes it. ApplyControlLayout
 * takes a CWnd, so it can place other controls too.
 */
#include "ui/XMLStatic.h"

#include <cstring>

#include "platform/ui/PaintDC.h"
#include "ui/SkinLayout.h"
#include "ui/XMLDibWnd.h"

IMPLEMENT_DYNAMIC(CXMLStatic, CStatic)

using kv::skin::FlagAttr;
using kv::skin::IntAttr;
using kv::skin::RectAttr;
using kv::skin::TextAttr;

namespace kv {

bool ApplyControlLayout(CWnd* control, const XmlElement& element, const CSize& parentSkinSize,
                        const CSize& parentNewSize) {
  RECT out;
  if (!element || !ApplySkinLayout(TextAttr(element, "layoutdll"), TextAttr(element, "layoutfn"), parentSkinSize.cx,
                                   parentSkinSize.cy, parentNewSize.cx, parentNewSize.cy, RectAttr(element), out))
    return false;
  // A null control, or one without a window, is not moved, yet the result is still true because
  // the layout function gave a rectangle.
  if (control && control->GetSafeHwnd())
    control->SetWindowPos(nullptr, out.left, out.top, out.right - out.left, out.bottom - out.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

}  // namespace kv

namespace {

// "halign"/"valign": 0, 1, 2 name the three alignments; other values are DrawText flags.
UINT StaticAlignment(int value, UINT start, UINT centre, UINT end) {
  switch (value) {
    case 0: return start;
    case 1: return centre;
    case 2: return end;
    default: return UINT(value);
  }
}

}  // namespace

CXMLStatic* CXMLStatic::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  const CRect rect = RectAttr(element);
  auto* label = new CXMLStatic;
  label->horizontal_ = StaticAlignment(IntAttr(element, "halign", 0), DT_LEFT, DT_CENTER, DT_RIGHT);
  label->vertical_ = StaticAlignment(IntAttr(element, "valign", 0), DT_TOP, DT_VCENTER, DT_BOTTOM);
  label->multiline_ = FlagAttr(element, "multiline", false);
  label->textColor_ = COLORREF(IntAttr(element, "textcolor", 0));
  LOGFONT lf{};
  // A height of 0 lets GDI choose its default size.
  lf.lfHeight = IntAttr(element, "fontsize", 0);
  lf.lfWeight = FlagAttr(element, "fontbold", false) ? 700 : 400;
  lf.lfItalic = FlagAttr(element, "fontitalic", false) ? 1 : 0;
  lf.lfUnderline = FlagAttr(element, "fontunderline", false) ? 1 : 0;
  // The face name field holds 31 characters; longer names are cut.
  const std::string face = TextAttr(element, "fontname");
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
  label->font_ = std::make_unique<CFont>();
  // Without a font OnPaint leaves the device context's own font selected.
  if (!label->font_->CreateFontIndirect(&lf)) label->font_.reset();
  // No window exists yet, so SetText only stores the text and returns before any repainting.
  label->SetText(TextAttr(element, "text"));
  if (!label->CreateEx(WS_EX_TRANSPARENT, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent,
                       UINT(IntAttr(element, "id", 0)))) {
    delete label;
    return nullptr;
  }
  label->element_ = element;
  return label;
}

// The label never erases itself, so the old text goes away only when the parent repaints the area
// beneath. The parent is therefore invalidated in its own client coordinates and updated at once.
// The last Invalidate comes after that, so that the label is drawn again on top of the fresh
// background.
void CXMLStatic::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  if (!GetSafeHwnd()) return;
  if (IsWindowVisible()) {
    Invalidate(TRUE);
    UpdateWindow();
  }
  if (CWnd* parent = GetParent()) {
    CRect rect;
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    parent->InvalidateRect(&rect, TRUE);
    parent->UpdateWindow();
  }
  Invalidate(TRUE);
}

BOOL CXMLStatic::ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize) {
  return kv::ApplyControlLayout(this, element_, parentSkinSize, parentNewSize) ? TRUE : FALSE;
}

// Answering TRUE without painting keeps the parent's skin visible behind the text.
BOOL CXMLStatic::OnEraseBkgnd(CDC*) { return TRUE; }

void CXMLStatic::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc.SetTextColor(textColor_);
  CFont* oldFont = font_ ? dc.SelectObject(font_.get()) : nullptr;
  // Vertical centring would need a single line, which is never asked for: "valign" shows
  // no effect, as always.
  dc.DrawText(text_, &client, GetDrawFlags());
  if (font_) dc.SelectObject(oldFont);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(oldMode);
}

int CXMLStatic::OwnTextOverflowPx() { return kv::ui::DrawnTextOverflowPx(*this, font_.get(), text_, GetDrawFlags()); }

// ChildDeleted gets the pointer while the object still exists; the delete must stay last, since no
// member may be touched after it.
void CXMLStatic::PostNcDestroy() {
  element_.Release();
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}
