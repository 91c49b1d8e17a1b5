#pragma once
// Text helpers. Inside the program every string is UTF-8; stored 8-bit formats are
// Windows-1252 and are converted at the boundary with these functions.
#include <cstdarg>
#include <string>
#include <string_view>

namespace kv {

// printf-style formatting into a std::string (C locale for numbers).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* fmt, va_list args);

// Windows-1252 <-> UTF-8. Characters the code page lacks become `replacement`.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');
// The character of one Windows-1252 code; 0 for the five codes the code page leaves undefined.
char32_t Cp1252ToUnicode(unsigned char code);
// ISO-8859-2 <-> UTF-8, for files that declare Latin-2.
std::string Latin2ToUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);
// The one reading rule for the text files of the data folders (paper formats, word lists,
// text albums, reading texts, ...) and for 8-bit text of unknown origin: valid UTF-8 stays
// as it is (a leading byte-order mark dropped), anything else is read as Windows-1252.
std::string TextFileToUtf8(std::string_view bytes);
// Decodes one UTF-8 sequence at `pos`; returns the code point and advances `pos`.
// Invalid bytes yield U+FFFD and advance by one.
char32_t DecodeUtf8(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

// Case mapping of ASCII letters and the German letters (Ä Ö Ü / ä ö ü) in UTF-8 text.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
// Case-insensitive comparison (ASCII and the German letters): <0, 0, >0.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

std::string Trim(std::string_view text, std::string_view chars = " \t\r\n");
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// Replaces every occurrence of `from` (not empty) from left to right, never inside a
// replacement; answers how many were replaced.
int ReplaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace kv
