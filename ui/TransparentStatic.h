#pragma once
// A static text that paints only its text, so the background of the window behind it
// shows through; alignment, ellipsis and word wrap follow the static's style.
#include "platform/ui/Static.h"

class CTransparentStatic : public CStatic {
  DECLARE_DYNAMIC(CTransparentStatic)

 public:
  // The DrawText flags the static's style asks for.
  static UINT TextFlags(DWORD style);

 protected:
  void OnPaint() override;
};
