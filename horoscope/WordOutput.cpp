/*
 * Two halves of one command language: WordOutput turns a reading's text into word-processor
 * commands, and RtfWordDocument carries such commands out into rich text. The paragraph, headline,
 * lines and size routines connect on demand and send the font ahead of their own command. In the
 * document, the font, size, bold and alignment commands only change state, which a later "Insert"
 * reads for its runs and paragraph ends. Rtf() then wraps the collected paragraphs in a header
 * with the font table.
 */
#include "horoscope/WordOutput.h"

#include <algorithm>

#include "horoscope/ReadingText.h"
#include "platform/Text.h"

namespace kv {

std::string CapitaliseForWord(std::string_view text) {
  size_t pos = 0;
  if (text.empty()) return {};
  // The inner comma expression first lets DecodeUtf8 move `pos` past the first character, then
  // uses `pos` as that character's length in bytes. The rest is copied from `pos` in the original
  // text, so an upper-case form of another length does no harm.
  const std::string first = ToUpper(text.substr(0, (DecodeUtf8(text, pos), pos)));
  std::string out = first;
  size_t end = pos;
  // Counts characters, not bytes, so the cut cannot fall inside a multi-byte character.
  for (int count = 0; end < text.size() && count < 5000; ++count) DecodeUtf8(text, end);
  out.append(text.substr(pos, end - pos));
  return out;
}

bool WordOutput::Connect() {
  processor_ = connect_ ? connect_() : nullptr;
  if (!processor_) {
    enabled = false;
    if (connectFailed) connectFailed();
    return false;
  }
  Send("AppRestore", {"Feldmoor"});
  Send("AppShow");
  Send("FileNew");
  Send("Bold");
  Send("Font", {fontName});
  return true;
}

void WordOutput::Send(std::string_view command, const std::vector<std::string>& arguments) {
  // Without a document the command is dropped; SignSymbol relies on this, as it does not connect
  // by itself.
  if (processor_) processor_->Send(command, arguments);
}

void WordOutput::Paragraph(std::string_view convertedText) {
  if (!processor_ && !Connect()) return;
  // The LF ends the paragraph. Headline adds none, so the next insert continues on its line.
  const std::string text = CapitaliseForWord(std::string(convertedText) + "\n");
  Send("Font", {fontName});
  Send("Insert", {text});
}

void WordOutput::Headline(std::string_view text) {
  if (!processor_ && !Connect()) return;
  Send("Font", {fontName});
  Send("Insert", {CapitaliseForWord(text)});
}

void WordOutput::Lines(const std::vector<std::string>& convertedLines) {
  if (!processor_ && !Connect()) return;
  std::string text;
  for (const std::string& line : convertedLines) text += line + "\r\n";
  Send("Font", {fontName});
  // The extra LF leaves an empty paragraph after the block: two lines give three paragraph ends.
  Send("Insert", {text + "\n"});
}

void WordOutput::TextSize(int points) {
  if (!processor_ && !Connect()) return;
  Send("Font", {fontName});
  Send("FormatFont", {std::to_string(points)});
  if (points > 12) {
    Send("Bold");
    Send("CenterPara");
  } else {
    Send("JustifyPara");
  }
}

void WordOutput::SignSymbol(int sign, bool glyphs) {
  if (!glyphs || sign < 1 || sign > 12) {
    Send("Insert", {"\n"});
    return;
  }
  Send("Font", {"WINGDINGS"});
  // Signs 1 to 12 become the characters 94 to 105, which RtfWordDocument maps back by subtracting
  // 93. The text font must return afterwards, or later text would pass through that mapping too.
  Send("Insert", {std::string(1, static_cast<char>(93 + sign))});
  Send("Font", {fontName});
  Send("Insert", {"\n"});
}

// Fonts are only appended, so the \f numbers in runs already written stay valid for the table
// Rtf() writes in the same order.
int RtfWordDocument::FontIndex(const std::string& name) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == name) return static_cast<int>(i);
  fonts_.push_back(name);
  return static_cast<int>(fonts_.size() - 1);
}

void RtfWordDocument::Send(std::string_view command, const std::vector<std::string>& arguments) {
  const std::string argument = arguments.empty() ? std::string() : arguments[0];
  if (command == "Font") {
    glyphFont_ = EqualsNoCase(argument, "WINGDINGS");
    font_ = FontIndex(glyphFont_ ? std::string("DejaVu Sans") : argument);
  } else if (command == "FormatFont") {
    int points = 0;
    for (char c : argument) {
      // Testing `points` before the multiplication keeps the number small: it never exceeds 10009,
      // however many digits come.
      if (c < '0' || c > '9' || points > 1000) return;  // refused, as a word processor would
      points = points * 10 + (c - '0');
    }
    if (points >= 1 && points <= 1000) halfPoints_ = 2 * points;
  } else if (command == "Bold") {
    bold_ = !bold_;
  } else if (command == "CenterPara") {
    centred_ = true;
  } else if (command == "JustifyPara") {
    centred_ = false;
  } else if (command == "Insert") {
    size_t start = 0;
    // With "a\n" the second pass finds an empty run at the end and stops, leaving no open
    // paragraph.
    while (start <= argument.size()) {
      const size_t end = std::min(argument.find('\n', start), argument.size());
      std::string run = argument.substr(start, end - start);
      if (glyphFont_) {
        std::string symbols;
        for (char c : run) symbols += c >= 94 && c <= 105 ? ZodiacSymbol(c - 93) : std::string(1, c);
        run = symbols;
      }
      if (!run.empty()) {
        // Each run is a group with its own font, size and weight, so later commands do not alter
        // it. Alignment is read only when the paragraph ends and holds for all its runs.
        paragraph_ += Format("{\\f%d\\fs%d%s ", font_, halfPoints_, bold_ ? "\\b" : "\\b0");
        AppendRtfText(paragraph_, run);
        paragraph_ += "}";
      }
      if (end == argument.size()) break;
      body_ += std::string("\\pard") + (centred_ ? "\\qc" : "\\qj") + paragraph_ + "\\par\r\n";
      paragraph_.clear();
      start = end + 1;
    }
  }
}

std::string RtfWordDocument::Rtf() const {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  // \deff0 needs an entry 0 even when no font was ever chosen.
  const std::vector<std::string> fonts = fonts_.empty() ? std::vector<std::string>{"Arial"} : fonts_;
  for (size_t i = 0; i < fonts.size(); ++i) {
    out += Format("{\\f%d\\fnil\\fcharset0 ", static_cast<int>(i));
    AppendRtfText(out, fonts[i]);
    out += ";}";
  }
  out += "}\r\n" + body_;
  // The open paragraph is closed only in the output, so commands can go on after a call.
  if (!paragraph_.empty()) out += std::string("\\pard") + (centred_ ? "\\qc" : "\\qj") + paragraph_ + "\\par\r\n";
  out += "}\r\n";
  return out;
}

}  // namespace kv
