#include "tables/CellFontFit.h"

#include <cstdlib>

#include "platform/gfx/GdiObjects.h"

namespace kv {

int StepDownFontHeight(int height, const std::function<bool(int)>& fits) {
  const int magnitude = std::abs(height);
  if (magnitude <= 1 || fits(height)) return height;
  const int sign = height < 0 ? -1 : 1;
  // The steps end at five units without measuring it.
  if (magnitude <= 6 || !fits(sign * 6)) return sign * std::min(5, magnitude - 1);
  int fitting = 6, failing = magnitude;  // fits at `fitting`, not at `failing`
  while (failing - fitting > 1) {
    const int middle = fitting + (failing - fitting) / 2;
    (fits(sign * middle) ? fitting : failing) = middle;
  }
  return sign * fitting;
}

CCellFontFitter::CCellFontFitter() { m_ready = m_desktop.CreateCompatibleDC(nullptr); }

bool CCellFontFitter::Fits(const LOGFONT& font, const std::string& text, int width, int height, unsigned flags) {
  CFont made;
  if (!made.CreateFontIndirect(&font)) return true;  // an unmade font keeps its size
  CFont* old = m_desktop.SelectObject(&made);
  CRect box(0, 0, width, height);
  m_desktop.DrawText(text, &box, flags | DT_CALCRECT);
  m_desktop.SelectObject(old);
  return box.Width() <= width && box.Height() <= height;
}

int CCellFontFitter::Fit(const LOGFONT& font, const std::string& text, int width, int height, unsigned flags) {
  // Everything the measure depends on, the face name up to its end.
  std::string key = text;
  key += '\0';
  for (const long v : {long(font.lfHeight), long(font.lfWidth), long(font.lfEscapement), long(font.lfOrientation),
                       long(font.lfWeight), long(font.lfItalic), long(font.lfUnderline), long(font.lfStrikeOut),
                       long(font.lfCharSet), long(font.lfOutPrecision), long(font.lfClipPrecision),
                       long(font.lfQuality), long(font.lfPitchAndFamily), long(width), long(height), long(flags)}) {
    key += std::to_string(v);
    key += ',';
  }
  key.append(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  if (const auto known = m_known.find(key); known != m_known.end()) return known->second;
  LOGFONT trial = font;
  const int fitted = StepDownFontHeight(font.lfHeight, [&](int h) {
    trial.lfHeight = h;
    return Fits(trial, text, width, height, flags);
  });
  m_known.emplace(std::move(key), fitted);
  return fitted;
}

}  // namespace kv
