/*
 * Builds a combo box from its skin element, draws its rows and reports the confirmed choice. The
 * factory attaches the element before it creates the window, because the creation handler loads
 * the zones from it. A confirmed selection comes back through the parent as a reflected command
 * and goes on to the notify window, if that still exists. The object must live on the heap, since
 * the last message of its window deletes it.
 */
#include "ui/XMLComboBox.h"

#include <cstring>

#include "platform/Text.h"
#include "ui/XMLDibWnd.h"
#include "ui/ZoomComboBox.h"

IMPLEMENT_DYNAMIC(CXMLComboBox, CComboBox)

CXMLComboBox* CXMLComboBox::CreateFromNode(CWnd* parent, const XmlElement& element) {
  if (!element) return nullptr;
  const CRect rect = kv::skin::RectAttr(element);
  DWORD style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
  style |= kv::skin::FlagAttr(element, "edit", true) ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
  if (kv::skin::FlagAttr(element, "visible", true)) style |= WS_VISIBLE;
  CXMLComboBox* combo = kv::EqualsNoCase(kv::skin::TextAttr(element, "class"), "zoomcombobox")
                            ? new CZoomComboBox
                            : new CXMLComboBox;
  combo->SetSkinNode(element);
  if (!combo->Create(style, rect, parent, UINT(kv::skin::IntAttr(element, "id", 0)))) {
    delete combo;
    return nullptr;
  }
  const std::string face = kv::skin::TextAttr(element, "fontname");
  if (!face.empty()) {
    // Zero-filled, so the face name still ends in a null after 31 characters have been copied.
    LOGFONT lf{};
    lf.lfHeight = kv::skin::IntAttr(element, "fontsize", 0);
    // The face name field holds 31 characters; longer names are cut.
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof(lf.lfFaceName) - 1);
    auto font = std::make_unique<CFont>();
    if (font->CreateFontIndirect(&lf)) {
      // The window only uses the font's handle, so the member keeps the font alive as long as the
      // combo box.
      combo->font_ = std::move(font);
      combo->SetFont(combo->font_.get(), TRUE);
    }
  }
  return combo;
}

CXMLComboBox::~CXMLComboBox() { CXMLDibWnd::ChildDeleted(this); }

void CXMLComboBox::SetNotifyWnd(CWnd* wnd) {
  notify_ = wnd;
  notifyHwnd_ = wnd ? wnd->GetSafeHwnd() : nullptr;
}

// Compares the handle's current object with the stored pointer and never dereferences it, so a
// deleted notify window does no harm here.
CWnd* CXMLComboBox::GetNotifyWnd() const {
  // A notify window that is gone is none.
  return notify_ && notifyHwnd_ && CWnd::FromHandle(notifyHwnd_) == notify_ ? notify_ : nullptr;
}

int CXMLComboBox::OnCreate(LPCREATESTRUCT cs) {
  if (CComboBox::OnCreate(cs) == -1) return -1;
  if (skinNode_) LoadZones();
  return 0;
}

void CXMLComboBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  // Item -1 means there is no row to draw, as in an empty list.
  if (!draw || !draw->hDC || int(draw->itemID) == -1) return;
  CDC* dc = draw->hDC;
  const int saved = dc->SaveDC();
  const std::string text = GetLBText(int(draw->itemID));
  CRect rect(draw->rcItem);
  dc->DrawText(text, &rect, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
  dc->RestoreDC(saved);
}

void CXMLComboBox::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (measure) measure->itemHeight = kItemHeightPx;
}

void CXMLComboBox::OnSelEndOk() {
  const int index = GetCurSel();
  CWnd* notify = GetNotifyWnd();
  // The send is synchronous, so the receiver has finished before the box carries on. Without a
  // selection the index is negative and nothing is sent.
  if (index >= 0 && notify) notify->SendMessage(WM_XMLCOMBO_NOTIFY, WPARAM(index), LPARAM(GetSafeHwnd()));
}

BOOL CXMLComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELENDOK) {
    OnSelEndOk();
    if (result) *result = 0;
    return TRUE;
  }
  return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CXMLComboBox::PostNcDestroy() {
  // Leaves the owner's list while the object is still whole; the destructor's repeat of this call
  // then finds no entry.
  CXMLDibWnd::ChildDeleted(this);
  delete this;
}
