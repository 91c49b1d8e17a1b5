/*
 * Turns chart values into German phrases and text file names, picks an aspect's section out of
 * loaded lines, and collects the result as a document. The document's write routines ask ToWord()
 * where to go: a connected word processor takes the text, otherwise it becomes a pane line stamped
 * with the current size. ReadingToRtf() renders those pane lines alone, so text sent to the word
 * processor is absent from it.
 */
#include "horoscope/ReadingText.h"

#include <cmath>
#include <cstdint>

#include "horoscope/ChartState.h"
#include "horoscope/WordOutput.h"
#include "platform/Text.h"

namespace kv {

int SignOfLongitude(double longitude) {
  // Infinity and NaN would make the cast to int below undefined, so they count as sign 1.
  if (!std::isfinite(longitude)) return 1;
  double l = std::fmod(longitude, 360.0);
  if (l < 0) l += 360.0;
  // A tiny negative remainder plus 360 can round to exactly 360, which belongs to sign 1. An
  // ordinary case: -15 becomes 345, 345 / 30 is 11.5, so sign 12.
  if (l >= 360.0) l = 0.0;
  const int sign = static_cast<int>(l / 30.0) + 1;
  return sign > 12 ? 12 : sign;
}

std::string PlanetInHousePhrase(int body, int house) {
  const std::string_view name = body >= 0 && body < 13 ? planetNominative[static_cast<size_t>(body)] : "";
  return std::string(name) + " im " + std::to_string(house) + ". Haus:";
}

std::string AspectHeading(int first, int second, int kind) {
  auto name = [](int body) { return body >= 0 && body < 13 ? planetNominative[static_cast<size_t>(body)] : ""; };
  const std::string_view suffix = kind >= 0 && kind < static_cast<int>(aspectNameSuffix.size())
                                      ? aspectNameSuffix[static_cast<size_t>(kind)]
                                      : "";
  return std::string(name(first)) + " und " + std::string(name(second)) + " bilden ein" + std::string(suffix);
}

// The underscore keeps pairs apart: codes 1 and 12 give "1_12", codes 11 and 2 give "112".
std::string CodePairFileName(std::string_view prefix, int firstCode, int secondCode) {
  return std::string(prefix) + std::to_string(firstCode) + (firstCode >= 0 && firstCode < 10 ? "_" : "") +
         std::to_string(secondCode) + ".txt";
}

namespace {
// Orders by file code, not by body index, so both orders of a pair lead to the same file.
std::string SortedPairFileName(std::string_view prefix, int first, int second) {
  const int a = PlanetFileCode(first);
  const int b = PlanetFileCode(second);
  return CodePairFileName(prefix, a < b ? a : b, a < b ? b : a);
}
}  // namespace

std::string AspectFileName(int first, int second) { return SortedPairFileName("a", first, second); }
std::string PartnerFileName(int first, int second) { return SortedPairFileName("p", first, second); }

void ScanSections(const std::vector<std::string>& lines, int kind, bool lastLineOpens,
                  const std::function<void()>& opened, const std::function<void(const std::string&)>& text) {
  const std::string opener = std::to_string(kind);
  bool open = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Length in characters of the stored code page, not bytes of UTF-8.
    const std::string stored = Utf8ToCp1252(line);
    // Short lines never reach `text`, so a blank line inside an open section is dropped.
    if (stored.size() <= 2) {
      // Tested before the opener, so a kind of 10 could never open a section.
      if (stored == "10") {
        open = false;
      } else if (stored == opener && (lastLineOpens || i + 1 < lines.size())) {
        open = true;
        if (opened) opened();
      }
    } else if (open) {
      text(line);
    }
  }
}

std::vector<std::string> AspectSection(const std::vector<std::string>& lines, int kind) {
  std::vector<std::string> section;
  ScanSections(lines, kind, true, nullptr, [&section](const std::string& line) { section.push_back(line); });
  return section;
}

std::string DamagedTextMessage(std::string_view file) {
  return Format("Die Textdatei \"%.*s\" ist unvollständig oder beschädigt. Die Deutung bricht hier ab.",
                static_cast<int>(file.size()), file.data());
}

int PlanetTextBase(int body) {
  if (body >= 1 && body <= 8) return 48 * body;
  if (body == 9) return 0;
  if (body == 10) return 432;
  return -1;
}

std::string ConvertLineBreaks(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t tilde = text.find('~', pos);
    if (tilde == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, tilde - pos));
    out += '\n';
    // What follows is cut to 2048 characters; a cut never splits a UTF-8 sequence.
    std::string_view rest = text.substr(tilde + 1);
    // Counts characters while `cut` advances in bytes. The cut at the first tilde bounds
    // everything after it, later tildes included; text without a tilde is not cut.
    size_t cut = 0;
    for (int count = 0; cut < rest.size() && count < 2048; ++count) DecodeUtf8(rest, cut);
    text = rest.substr(0, cut);
    pos = 0;
  }
}

WordOutput* ReadingDocument::ToWord() {
  if (!word_ || !word_->enabled) return nullptr;
  // A word processor that cannot be had turns the switch off: the text stays in the pane.
  if (!word_->Connected() && !word_->Connect()) return nullptr;
  return word_;
}

// The size is kept even while the word processor takes the text, so lines that fall back to the
// pane still get the current size.
void ReadingDocument::SetTextSize(int points) {
  size_ = points;
  if (WordOutput* word = ToWord()) word->TextSize(points);
}

void ReadingDocument::WriteParagraph(std::string_view text) {
  std::string converted = ConvertLineBreaks(text);
  if (WordOutput* word = ToWord()) return word->Paragraph(converted);
  lines_.push_back({std::move(converted), size_, 0});
}

// Unlike WriteParagraph(), this leaves a tilde in the text as it is.
void ReadingDocument::WriteHeadline(std::string_view text) {
  if (WordOutput* word = ToWord()) return word->Headline(text);
  lines_.push_back({std::string(text), size_, 0});
}

void ReadingDocument::WriteLines(std::vector<std::string>& lines) {
  for (std::string& line : lines) line = ConvertLineBreaks(line);
  if (WordOutput* word = ToWord()) return word->Lines(lines);
  for (const std::string& line : lines) lines_.push_back({line, size_, 0});
}

void ReadingDocument::WriteSignSymbol(int sign, bool glyphs) {
  if (WordOutput* word = ToWord()) return word->SignSymbol(sign, glyphs);
  // The pane has no line of its own for the glyph: it marks the line written last, so that line
  // must come first. A second call replaces the first glyph.
  if (!glyphs || sign < 1 || sign > 12 || lines_.empty()) return;
  lines_.back().glyphSign = sign;
}

std::string ZodiacSymbol(int sign) {
  std::string out;
  if (sign >= 1 && sign <= 12) AppendUtf8(out, static_cast<char32_t>(0x2647 + sign));
  return out;
}

void AppendRtfText(std::string& out, std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = DecodeUtf8(text, pos);
    if (cp == '\n') {
      out += "\\line ";
    } else if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp >= 0x20 && cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x20) {
      // other control characters carry nothing
    } else {
      std::string utf8;
      AppendUtf8(utf8, cp);
      // The NUL replacement marks a character the code page lacks; a question mark could not be
      // told from real text.
      const std::string stored = Utf8ToCp1252(utf8, '\0');
      if (stored.size() == 1 && stored[0] != '\0') {
        out += Format("\\'%02x", static_cast<unsigned char>(stored[0]));
      } else if (cp <= 0xFFFF) {
        // RTF takes a signed 16-bit number here: U+2648 gives 9800, U+FFFD gives -3. The "?" is
        // what a reader without Unicode support shows.
        out += Format("\\u%d?", static_cast<int>(static_cast<int16_t>(cp)));
      } else {
        // Outside the basic plane: a surrogate pair, as readers of rich text expect.
        const char32_t v = cp - 0x10000;
        // For U+1F600, v is 0xF600 and the halves are 0xD83D and 0xDE00, written as -10179 and
        // -8704.
        out += Format("\\u%d?\\u%d?", static_cast<int>(static_cast<int16_t>(0xD800 + (v >> 10))),
                      static_cast<int>(static_cast<int16_t>(0xDC00 + (v & 0x3FF))));
      }
    }
  }
}

std::string ReadingToRtf(const ReadingDocument& document, std::string_view fontName) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 ";
  AppendRtfText(out, fontName.empty() ? std::string_view("Arial") : fontName);
  out += ";}{\\f1\\fnil\\fcharset0 DejaVu Sans;}}\r\n";
  for (const ReadingLine& line : document.Lines()) {
    const bool title = line.size > 12;
    // \fs counts half points, so 14 points become 28. A size outside 1 to 999 falls back to 24,
    // which is 12 points.
    const int halfPoints = line.size > 0 && line.size < 1000 ? line.size * 2 : 24;
    out += Format("\\pard%s\\f0\\fs%d%s ", title ? "\\qc" : "\\qj", halfPoints, title ? "\\b" : "\\b0");
    AppendRtfText(out, line.text);
    if (line.glyphSign != 0) {
      // The braces confine the symbol font to the glyph.
      out += "{\\f1 ";
      AppendRtfText(out, ZodiacSymbol(line.glyphSign));
      out += "}";
    }
    out += "\\par\r\n";
  }
  out += "}\r\n";
  return out;
}

}  // namespace kv
