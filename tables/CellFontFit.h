// The font height that lets a cell's text fit its cell: the size a step-down from the
// given height reaches (one unit at a time toward zero, the steps ending at five units),
// found by halving the range, with each text, cell and font measured once per fitter.
// Neighbouring cells of a table mostly take the same size: the size found for the last
// cell of the same font and size is tried first, and the fonts of each size are made once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiDefs.h"

namespace kv {

// The first height of `height`, height ∓ 1, … (toward zero, magnitudes down to 6) for
// which `fits` answers true, or ±5 when none does; `height` itself when it fits, is 0 or
// has a magnitude of 1 (nothing smaller is a size: 0 would be the default size). A
// larger font never fits where a smaller one does not, so the range is halved rather
// than walked. A `hint` (a height of the same sign, 0 for none) is where the search
// starts: when the answer lies there or next to it, two questions find it.
int StepDownFontHeight(int height, const std::function<bool(int)>& fits, int hint = 0);

class CCellFontFitter {
 public:
  CCellFontFitter();
  bool IsReady() const { return m_ready; }
  // The height `font` takes so that `text` drawn with `flags` (DT_WORDBREAK …) fits
  // `width` × `height` units.
  int Fit(const LOGFONT& font, const std::string& text, int width, int height, unsigned flags);

 private:
  bool Fits(const LOGFONT& font, const std::string& text, int width, int height, unsigned flags);
  // The font made of `font`, made once per fitter; null when it cannot be made.
  CFont* FontOf(const LOGFONT& font);

  CDC m_desktop;
  bool m_ready = false;
  std::map<std::string, int> m_known;          // by text, font and cell
  std::map<std::string, int> m_lastFit;        // by font and cell: the last size found
  std::map<std::string, std::unique_ptr<CFont>> m_fonts;  // by everything of the font
};

}  // namespace kv
