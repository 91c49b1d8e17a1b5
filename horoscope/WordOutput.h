#pragma once
// The word-processor side of the reading output: the readings' routines become the command
// sequence of a word processor ("Font", "Insert", "FormatFont", "Bold", "CenterPara", ...),
// sent to a document object made on first use. RtfWordDocument carries the commands out into
// a rich-text document that the desktop's program for rich text shows.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A word processor's document as the output routines drive it.
class WordProcessor {
 public:
  virtual ~WordProcessor() = default;
  virtual void Send(std::string_view command, const std::vector<std::string>& arguments) = 0;
};

// The routines' word-processor target. Connects on first output through `connect`, which
// answers null when no word processor can be had.
class WordOutput {
 public:
  using Connector = std::function<std::unique_ptr<WordProcessor>()>;
  explicit WordOutput(Connector connect) : connect_(std::move(connect)) {}

  // The switch: output goes here while it is on.
  bool enabled = false;
  std::string fontName = "Arial";
  // Told when a connection fails (the switch is off by then).
  std::function<void()> connectFailed;

  // Makes the document and sends its opening commands; false (switch off) when no word
  // processor answers. Called by the routines below while there is no document.
  bool Connect();
  bool Connected() const { return processor_ != nullptr; }
  WordProcessor* Processor() { return processor_.get(); }
  // Forgets the document: the next output connects anew.
  void Disconnect() { processor_.reset(); }

  void Paragraph(std::string_view convertedText);
  void Headline(std::string_view text);
  void Lines(const std::vector<std::string>& convertedLines);
  void TextSize(int points);
  void SignSymbol(int sign, bool glyphs);

 private:
  void Send(std::string_view command, const std::vector<std::string>& arguments = {});
  Connector connect_;
  std::unique_ptr<WordProcessor> processor_;
};

// The first character upper-cased, at most 5000 characters after it.
std::string CapitaliseForWord(std::string_view text);

// A document built from the commands, as rich text: "Font" picks the font ("WINGDINGS" sets
// the zodiac glyphs "^" .. "i" as the signs' Unicode symbols in DejaVu Sans), "FormatFont" the
// size, "Bold" toggles bold, "CenterPara" and "JustifyPara" align the paragraph, "Insert"
// adds text whose LF ends a paragraph. The application commands change nothing here.
class RtfWordDocument : public WordProcessor {
 public:
  void Send(std::string_view command, const std::vector<std::string>& arguments) override;
  std::string Rtf() const;

 private:
  int FontIndex(const std::string& name);
  std::vector<std::string> fonts_;
  std::string body_;       // finished paragraphs
  std::string paragraph_;  // the open paragraph's runs
  bool centred_ = false;
  bool bold_ = false;
  bool glyphFont_ = false;
  int halfPoints_ = 24;
  int font_ = 0;
};

}  // namespace kv
