#include "shell/sheets/NotShownWarning.h"

#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"

namespace kv::shell {

namespace {

// The parts of an object, named for the warning: one part, several, several after "Von
// den", and the pronoun of one part.
struct NotShownParts {
  const char* one;
  const char* many;
  const char* ofMany;
  const char* pronounOfOne;
};

constexpr NotShownParts kTextLines{"Zeile", "Zeilen", "Zeilen", "sie"};
constexpr const char* kTextAdvice =
    "Ziehen Sie den Rahmen größer, wählen Sie eine kleinere Schrift oder kürzen Sie den Text.";
constexpr NotShownParts kFolderEntries{"Eintrag", "Einträge", "Einträgen", "er"};
constexpr const char* kFolderAdvice =
    "Wählen Sie unter \"Ebenen\" weniger Ebenen oder \"nur Ordner\", oder beginnen Sie die Liste weiter oben auf "
    "der Seite.";

// Shows the message as a warning; nothing when `hidden` is not positive.
void TellNotShown(const std::string& message, int hidden) {
  if (hidden <= 0) return;
  kv::ShowMessage(message, kv::MB_OK | kv::MB_ICONWARNING);
}

// "Von den <total> <parts> <whose> passen <hidden> <parts> nicht mehr <where>; sie werden
// nicht gezeigt und nicht gedruckt. <advice>", the verbs in the singular for one part.
std::string NotShownMessage(const NotShownParts& parts, int total, int hidden, const std::string& whose,
                            const std::string& where, const std::string& advice) {
  const bool one = hidden == 1;
  const std::string count =
      one ? std::string("passt 1 ") + parts.one : "passen " + std::to_string(hidden) + " " + parts.many;
  const std::string leftOut = one ? std::string(parts.pronounOfOne) + " wird" : std::string("sie werden");
  return "Von den " + std::to_string(total) + " " + parts.ofMany + " " + whose + " " + count + " nicht mehr " + where +
         "; " + leftOut + " nicht gezeigt und nicht gedruckt. " + advice;
}

}  // namespace

std::string TextLinesNotShownMessage(int total, int hidden) {
  return NotShownMessage(kTextLines, total, hidden, "des Textes", "in den Rahmen", kTextAdvice);
}

void TellTextLinesNotShown(CDrawText& text) {
  const kv::FrameLineCount lines = text.CountLines();
  TellNotShown(TextLinesNotShownMessage(lines.total, lines.NotShown()), lines.NotShown());
}

std::string FolderEntriesNotShownMessage(int total, int hidden) {
  return NotShownMessage(kFolderEntries, total, hidden, "der Ordner-Liste", "auf die Seite", kFolderAdvice);
}

void TellFolderEntriesNotShown(int total, int hidden) {
  TellNotShown(FolderEntriesNotShownMessage(total, hidden), hidden);
}

}  // namespace kv::shell
