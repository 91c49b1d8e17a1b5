#pragma once
// A small pop-up that shows a font's name written in that font; the font-name combo
// box moves it next to the list item under the mouse.
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Wnd.h"

class CTipWnd : public CWnd {
  DECLARE_DYNAMIC(CTipWnd)

 public:
  CTipWnd();
  ~CTipWnd() override;
  using CWnd::Create;
  BOOL Create();
  // Shows `fontName` in that font at screen point (x, y); nothing happens when the
  // name is the one shown already.
  void ShowFont(int x, int y, const std::string& fontName);
  const std::string& GetFontName() const { return m_strFontName; }

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;

 private:
  std::unique_ptr<CFont> m_font;
  std::string m_strFontName;
};
