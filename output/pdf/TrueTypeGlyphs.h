#pragma once
// The glyph of each WinAnsi code in a TrueType font file, read by the glyph-map module
// beside the output library (loaded on the first call, kept for the process).
#include <cstdint>
#include <span>

namespace PDF {

// False when the file is no usable TrueType font (CFF-based OpenType included), has no
// Windows character map (Unicode or symbol), or the module cannot be loaded.
bool MapWinAnsiGlyphs(std::span<const uint8_t> file, int (&glyphs)[256]);

}  // namespace PDF
