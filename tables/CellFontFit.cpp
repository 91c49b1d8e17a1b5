#include "tables/CellFontFit.h"

#include <cstdlib>
#include <cstring>

#include "platform/gfx/GdiObjects.h"

namespace kv {

int StepDownFontHeight(int height, const std::function<bool(int)>& fits, int hint) {
  const int magnitude = std::abs(height);
  if (magnitude <= 1) return height;
  const int sign = height < 0 ? -1 : 1;
  // The size found fits at `fitting` (5 stands for the end of the steps) and not at
  // `failing`; one past the height while the height itself has not been tried.
  int fitting = 5, failing = magnitude + 1;
  const int guess = hint * sign;
  if (magnitude > 6 && guess >= 6 && guess < magnitude) {
    if (fits(sign * guess)) {
      fitting = guess;
      (fits(sign * (guess + 1)) ? fitting : failing) = guess + 1;
    } else {
      failing = guess;
      if (guess > 6) (fits(sign * (guess - 1)) ? fitting : failing) = guess - 1;
    }
  }
  if (failing > magnitude) {
    if (fitting == magnitude || fits(height)) return height;
    failing = magnitude;
  }
  // The steps end at five units without measuring it.
  if (magnitude <= 6) return sign * std::min(5, magnitude - 1);
  if (fitting == 5) {
    if (failing <= 6 || !fits(sign * 6)) return sign * std::min(5, magnitude - 1);
    fitting = 6;
  }
  while (failing - fitting > 1) {
    const int middle = fitting + (failing - fitting) / 2;
    (fits(sign * middle) ? fitting : failing) = middle;
  }
  return sign * fitting;
}

namespace {

// Everything of a font that its measures depend on, the face name up to its end.
std::string FontKey(const LOGFONT& font) {
  std::string key;
  for (const long v : {long(font.lfHeight), long(font.lfWidth), long(font.lfEscapement), long(font.lfOrientation),
                       long(font.lfWeight), long(font.lfItalic), long(font.lfUnderline), long(font.lfStrikeOut),
                       long(font.lfCharSet), long(font.lfOutPrecision), long(font.lfClipPrecision),
                       long(font.lfQuality), long(font.lfPitchAndFamily)}) {
    key += std::to_string(v);
    key += ',';
  }
  key.append(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  return key;
}

}  // namespace

CCellFontFitter::CCellFontFitter() { m_ready = m_desktop.CreateCompatibleDC(nullptr); }

CFont* CCellFontFitter::FontOf(const LOGFONT& font) {
  auto& made = m_fonts[FontKey(font)];
  if (!made) {
    made = std::make_unique<CFont>();
    if (!made->CreateFontIndirect(&font)) made.reset();
  }
  return made.get();
}

bool CCellFontFitter::Fits(const LOGFONT& font, const std::string& text, int width, int height, unsigned flags) {
  CFont* made = FontOf(font);
  if (!made) return true;  // an unmade font keeps its size
  CFont* old = m_desktop.SelectObject(made);
  CRect box(0, 0, width, height);
  m_desktop.DrawText(text, &box, flags | DT_CALCRECT);
  m_desktop.SelectObject(old);
  return box.Width() <= width && box.Height() <= height;
}

int CCellFontFitter::Fit(const LOGFONT& font, const std::string& text, int width, int height, unsigned flags) {
  // Everything the measure depends on; the text first.
  std::string key = text;
  key += '\0';
  const size_t textEnd = key.size();
  for (const long v : {long(width), long(height), long(flags)}) {
    key += std::to_string(v);
    key += ',';
  }
  key += FontKey(font);
  if (const auto known = m_known.find(key); known != m_known.end()) return known->second;
  int& last = m_lastFit[key.substr(textEnd)];
  LOGFONT trial = font;
  const int fitted = StepDownFontHeight(
      font.lfHeight,
      [&](int h) {
        trial.lfHeight = h;
        return Fits(trial, text, width, height, flags);
      },
      last);
  last = fitted;
  m_known.emplace(std::move(key), fitted);
  return fitted;
}

}  // namespace kv
