// The module that reads a TrueType font's Windows character map with poppler's font-file
// parser. The PDF writer loads it when it takes its first font (TrueTypeGlyphs.cpp), so
// that poppler and the libraries it brings are loaded only by a process that writes a PDF.

// FoFiBase.h uses the export macro without including its header.
#include <poppler_private_export.h>
// clang-format off
#include <fofi/FoFiTrueType.h>
// clang-format on

#include <memory>

#include "output/pdf/truetype/WinAnsiGlyphsExport.h"
#include "platform/Text.h"

int KvMapWinAnsiGlyphs(const unsigned char* data, int length, int* glyphs) {
  try {
    if (!data || length <= 0 || !glyphs) return 0;
    std::unique_ptr<FoFiTrueType> parser = FoFiTrueType::make(data, length);
    if (!parser || parser->isOpenTypeCFF()) return 0;
    // Codes are WinAnsi: a Unicode map is asked for the code's character, a symbol map
    // for the code in the private area where symbol fonts keep their glyphs.
    int cmap = parser->findCmap(3, 1);
    const bool symbol = cmap < 0;
    if (symbol) cmap = parser->findCmap(3, 0);
    if (cmap < 0) return 0;
    for (int code = 0; code < kWinAnsiCodes; ++code) {
      const char32_t ch = symbol ? char32_t(0xF000 + code) : kv::Cp1252ToUnicode(uint8_t(code));
      glyphs[code] = ch == 0 ? 0 : parser->mapCodeToGID(cmap, unsigned(ch));
    }
    return 1;
  } catch (...) {
    return 0;
  }
}
