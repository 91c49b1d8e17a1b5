/*
 * Builds an edit control from a skin element, taking its style, text, font and colours from the
 * attributes, and reports the loss of focus to the parent by a posted message.
 */
#include "ui/XMLEdit.h"

#include <cstring>

#include "ui/XMLDibWnd.h"
#include "ui/XMLWndData.h"

IMPLEMENT_DYNAMIC(CXMLEdit, CEdit)

using kv::skin::HasAttr;
using kv::skin::IntAttr;
using kv::skin::TextAttr;

namespace {

bool BoolAttr(const XmlElement& element, const std::string& name, bool fallback) {
  bool value = fallback;
  if (!HasAttr(element, name) || !GetAttributeBool(element, name, value)) return fallback;
  return value;
}

}  // namespace

CXMLEdit* CXMLEdit::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  DWORD style = WS_CHILD | WS_TABSTOP;
  style |= BoolAttr(element, "multiline", false) ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
  if (BoolAttr(element, "password", false)) style |= ES_PASSWORD;
  if (BoolAttr(element, "visible", true)) style |= WS_VISIBLE;
  const CRect rect = kv::skin::RectAttr(element);
  const std::string text = TextAttr(element, "text");
  auto* edit = new CXMLEdit;
  if (!edit->CreateEx(WS_EX_CLIENTEDGE, "EDIT", text.c_str(), style, rect, parent,
                      UINT(IntAttr(element, "id", 0)))) {
    delete edit;
    return nullptr;
  }
  LOGFONT lf{};
  lf.lfHeight = kv::skin::CoordAttr(element, "fontsize", 0);
  // The face name field holds 31 characters; longer names are cut.
  const std::string face = TextAttr(element, "fontname");
  // The structure was zeroed and the copy stops one byte short of the field, so the name stays
  // terminated at any length.
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
  // The edit holds the font object because the control only borrows its handle, which must stay
  // valid while the window uses it.
  edit->font_ = std::make_unique<CFont>();
  if (edit->font_->CreateFontIndirect(&lf)) {
    edit->SetFont(edit->font_.get(), TRUE);
  } else {
    edit->font_.reset();
  }
  const COLORREF bk = COLORREF(IntAttr(element, "bkcolor", 0xFFFFFF));
  edit->SetBkColor(bk);
  edit->SetTextColor(COLORREF(IntAttr(element, "textcolor", int(bk))));
  return edit;
}

void CXMLEdit::SetBkColor(COLORREF color) {
  bkColor_ = color;
  brush_ = std::make_unique<CBrush>(color);
}

void CXMLEdit::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  // Posted, not sent, so the parent handles it after the focus change rather than in the middle of
  // it.
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kEditDoneCommand, LPARAM(GetSafeHwnd()));
}

void CXMLEdit::PostNcDestroy() {
  // The parent's child list must drop the pointer while the object still exists.
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}
