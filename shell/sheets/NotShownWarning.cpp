#include "shell/sheets/NotShownWarning.h"

#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"

namespace kv::shell {

namespace {
constexpr NotShownParts kTextLines{"Zeile", "Zeilen", "Zeilen"};
constexpr const char* kTextAdvice =
    "Ziehen Sie den Rahmen größer, wählen Sie eine kleinere Schrift oder kürzen Sie den Text.";
}  // namespace

std::string NotShownMessage(const NotShownParts& parts, int total, int hidden, const std::string& whose,
                            const std::string& where, const std::string& advice) {
  const std::string count = hidden == 1 ? std::string("passt 1 ") + parts.one
                                        : "passen " + std::to_string(hidden) + " " + parts.many;
  return "Von den " + std::to_string(total) + " " + parts.ofMany + " " + whose + " " + count + " nicht mehr " + where +
         "; sie werden nicht gezeigt und nicht gedruckt. " + advice;
}

void TellNotShown(const NotShownParts& parts, int total, int hidden, const std::string& whose,
                  const std::string& where, const std::string& advice) {
  if (hidden <= 0) return;
  kv::ShowMessage(NotShownMessage(parts, total, hidden, whose, where, advice), kv::MB_OK | kv::MB_ICONWARNING);
}

std::string TextLinesNotShownMessage(int total, int hidden) {
  return NotShownMessage(kTextLines, total, hidden, "des Textes", "in den Rahmen", kTextAdvice);
}

void TellTextLinesNotShown(CDrawText& text) {
  const kv::FrameLineCount lines = text.CountLines();
  TellNotShown(kTextLines, lines.total, lines.NotShown(), "des Textes", "in den Rahmen", kTextAdvice);
}

}  // namespace kv::shell
