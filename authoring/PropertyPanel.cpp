/*
 * Handles what happens around a panel's own fields: it measures the client area at start, lets go
 * of the shown object on destruction, reports changes to the nearest enclosing frame and converts
 * integer fields.
 */
#include "authoring/PropertyPanel.h"

#include <charconv>

#include "authoring/OccManagerWnd.h"
#include "foundation/StringHelpers.h"
#include "platform/Text.h"

IMPLEMENT_DYNAMIC(CPropertyPanel, CDialog)

BOOL CPropertyPanel::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_naturalSize = CSize(client.Width(), client.Height());
  return TRUE;
}

BOOL CPropertyPanel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The object is let go with the controls; pending edits are applied while they exist.
  if (message == WM_DESTROY) ShowObject(nullptr, false);
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

CFrameWnd* CPropertyPanel::HostFrame() const {
  for (CWnd* window = GetParent(); window; window = window->GetParent())
    if (auto* frame = dynamic_cast<CFrameWnd*>(window)) return frame;
  return nullptr;
}

void CPropertyPanel::NotifyChanged(CObject* object) {
  CFrameWnd* frame = HostFrame();
  if (!frame) return;
  // SendMessage returns only after the frame has handled it, so the tree is up to date before the
  // list hears of the change.
  frame->SendMessage(WM_OM_OBJECT_CHANGED_TREE, 0, LPARAM(object));
  frame->SendMessage(WM_OM_OBJECT_CHANGED_LIST, 0, LPARAM(object));
}

bool CPropertyPanel::ReadInt(int id, int& value) const {
  const std::string text = kv::Trim(GetDlgItemText(id));
  int read = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
  // The whole trimmed text must be a number: "12a" stops before its end and an overflowing number
  // sets an error; both leave `value` untouched.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  value = read;
  return true;
}

void CPropertyPanel::WriteInt(int id, int value) { SetDlgItemText(id, kv::Format("%d", value)); }
