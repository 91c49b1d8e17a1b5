#pragma once
// A picture shown on a button in place of its caption.
#include "platform/ui/Button.h"

class CBitmap;

// lParam a `const CBitmap*` (the button keeps a copy; null takes the picture away),
// wParam 0.
constexpr UINT BM_SETIMAGE = 0x00F7;

namespace kv::ui {
// Shows a copy of `bitmap` centred on the button in place of its caption.
inline void SetButtonBitmap(CButton& button, const CBitmap* bitmap) {
  button.SendMessage(BM_SETIMAGE, 0, LPARAM(bitmap));
}
}  // namespace kv::ui
