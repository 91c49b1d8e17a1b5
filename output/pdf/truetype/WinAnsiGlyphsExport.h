#pragma once
// The export of the glyph-map module (WinAnsiGlyphsModule.cpp), as the PDF writer looks
// it up by name.

inline constexpr int kWinAnsiCodes = 256;
inline constexpr const char* kWinAnsiGlyphsModule = "libkv_pdf_truetype.so";
inline constexpr const char* kWinAnsiGlyphsExport = "KvMapWinAnsiGlyphs";

// Parses the font file `data` of `length` bytes and fills `glyphs` (kWinAnsiCodes entries)
// with the glyph of each WinAnsi code: from the Windows Unicode map, else from the symbol
// map (the code + 0xF000). 0 for a file that is no usable TrueType font (CFF-based
// OpenType included) or has neither map, 1 otherwise.
extern "C" int KvMapWinAnsiGlyphs(const unsigned char* data, int length, int* glyphs);
using KvMapWinAnsiGlyphsFn = decltype(&KvMapWinAnsiGlyphs);
