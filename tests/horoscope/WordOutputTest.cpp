/*
 * Follows one sample reading through the switch between the reading pane and a word processor. The
 * document passes its routines to the attached WordOutput while that is enabled, and WordOutput
 * obtains its processor from the factory it was given. Three factories are tried: one that records
 * the commands, one that yields nothing, and one that builds a rich text document.
 */
#include <gtest/gtest.h>

#include "horoscope/ReadingText.h"
#include "horoscope/WordOutput.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

namespace {

using Command = std::pair<std::string, std::vector<std::string>>;

// Keeps every command it is sent.
class RecordingWordProcessor : public kv::WordProcessor {
 public:
  explicit RecordingWordProcessor(std::vector<Command>& log) : log_(log) {}
  void Send(std::string_view command, const std::vector<std::string>& arguments) override {
    // The command arrives as a view, so it is copied to outlast the call.
    log_.emplace_back(std::string(command), arguments);
  }

 private:
  // Refers to the test's own log, which must outlive the processor; the test therefore declares it
  // before the WordOutput.
  std::vector<Command>& log_;
};

// The routines of a title with its glyph, a paragraph, a text block and a heading without glyph.
void WriteSampleReading(kv::ReadingDocument& document) {
  document.SetTextSize(14);
  document.WriteHeadline("über Zwillinge ");
  document.WriteSignSymbol(3, true);
  document.SetTextSize(12);
  document.WriteParagraph("ärger~zwei");
  std::vector<std::string> lines = {"a~b", "c"};
  document.WriteLines(lines);
  document.WriteHeadline("ohne");
  document.WriteSignSymbol(3, false);
}

TEST(WordOutput, TheRoutinesSendTheWordProcessorsCommandsInOrder) {
  std::vector<Command> log;
  int connections = 0;
  kv::WordOutput word([&] {
    ++connections;
    return std::make_unique<RecordingWordProcessor>(log);
  });
  word.enabled = true;
  word.fontName = "Dosis";
  kv::ReadingDocument document;
  document.SetWordOutput(&word);
  WriteSampleReading(document);
  const Command font{"Font", {"Dosis"}};
  // The first row is sent once on connecting, then each row follows one or two routines. Size 14
  // brings centring and size 12 justified text. "~" turns into a newline, block lines end in
  // "\r\n", and the text font is named again after the symbol font so that later text is not set
  // in symbols.
  const std::vector<Command> expected = {
      {"AppRestore", {"Feldmoor"}}, {"AppShow", {}}, {"FileNew", {}}, {"Bold", {}}, font,
      font, {"FormatFont", {"14"}}, {"Bold", {}}, {"CenterPara", {}},
      font, {"Insert", {"Über Zwillinge "}},
      {"Font", {"WINGDINGS"}}, {"Insert", {"`"}}, font, {"Insert", {"\n"}},
      font, {"FormatFont", {"12"}}, {"JustifyPara", {}},
      font, {"Insert", {"Ärger\nzwei\n"}},
      font, {"Insert", {"a\nb\r\nc\r\n\n"}},
      font, {"Insert", {"Ohne"}}, {"Insert", {"\n"}},
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(connections, 1);
  EXPECT_TRUE(document.Lines().empty());
  // Switched off: the pane again, the document kept.
  word.enabled = false;
  document.WriteParagraph("Bereich");
  EXPECT_EQ(document.Lines().size(), 1u);
  // Switching off keeps the connection open.
  EXPECT_TRUE(word.Connected());
}

TEST(WordOutput, NoWordProcessorTurnsTheSwitchOffOnceAndTheTextStaysInThePane) {
  int told = 0;
  kv::WordOutput word([] { return std::unique_ptr<kv::WordProcessor>(); });
  word.connectFailed = [&] { ++told; };
  word.enabled = true;
  kv::ReadingDocument document;
  document.SetWordOutput(&word);
  WriteSampleReading(document);
  // The second reading goes straight to the pane: the first failure cleared the switch, so no
  // further attempt or message follows.
  WriteSampleReading(document);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(word.enabled);
  ASSERT_FALSE(document.Lines().empty());
  // The headline that met the failure is not lost, and it keeps its small initial, since
  // capitalising belongs to the word processor's path.
  EXPECT_EQ(document.Lines()[0].text, "über Zwillinge ");
  EXPECT_EQ(kv::CapitaliseForWord(std::string(6000, 'x')).size(), 5001u);
}

TEST(WordOutput, TheRichTextDocumentCarriesTheCommandsOut) {
  kv::WordOutput word([] { return std::make_unique<kv::RtfWordDocument>(); });
  word.enabled = true;
  kv::ReadingDocument document;
  document.SetWordOutput(&word);
  WriteSampleReading(document);
  word.Processor()->Send("FormatFont", {"gross"});  // refused: the size stays
  word.Processor()->Send("Insert", {"Ende"});
  // The cast holds because this test's factory makes nothing but RtfWordDocument.
  const std::string rtf = static_cast<kv::RtfWordDocument*>(word.Processor())->Rtf();
  // The title centred and bold at 14 points with the Zwillinge symbol, the text justified.
  EXPECT_NE(rtf.find("\\pard\\qc{\\f0\\fs28\\b0 \\'dcber Zwillinge }{\\f1\\fs28\\b0 \\u9802?}\\par"),
            std::string::npos)
      << rtf;
  EXPECT_NE(rtf.find("\\pard\\qj{\\f0\\fs24\\b0 \\'c4rger}\\par"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\f0\\fs24\\b0 Ende}\\par"), std::string::npos) << rtf;
  // The checks above need no outside program, so they still run where unrtf is not installed.
  if (!kv::test::HaveCommand("unrtf")) GTEST_SKIP() << "unrtf missing";
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "text.rtf", rtf);
  const std::string text =
      kv::Cp1252ToUtf8(kv::test::RunCommand("unrtf --text " + (dir / "text.rtf").string() + " 2>/dev/null"));
  for (const char* part : {"Über Zwillinge", "Ärger", "zwei", "Ohne", "Ende"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

}  // namespace
