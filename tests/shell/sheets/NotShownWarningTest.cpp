// The warning of a text or a folder list that does not fit: its sentence follows the number
// of lines or entries left out.
#include <gtest/gtest.h>

#include <string>

#include "shell/sheets/NotShownWarning.h"

namespace {

// German grammar follows the hidden number, not the total: of 7 lines with 1 hidden it is "passt 1
// Zeile" and "sie wird", with 2 hidden "passen 2 Zeilen" and "sie werden". An entry takes "er
// wird" in the singular.
TEST(NotShownWarning, TheSentenceFollowsTheNumberLeftOut) {
  const std::string textAdvice =
      " nicht gezeigt und nicht gedruckt. Ziehen Sie den Rahmen größer, wählen Sie eine kleinere Schrift oder "
      "kürzen Sie den Text.";
  const std::string folderAdvice =
      " nicht gezeigt und nicht gedruckt. Wählen Sie unter \"Ebenen\" weniger Ebenen oder \"nur Ordner\", oder "
      "beginnen Sie die Liste weiter oben auf der Seite.";
  // `text` chooses between the two messages, and `said` is the complete sentence with its advice.
  // The totals start at 2, and some lines or entries still fit in each case.
  const struct {
    bool text;
    int total, hidden;
    std::string said;
  } cases[] = {
      {true, 2, 1, "Von den 2 Zeilen des Textes passt 1 Zeile nicht mehr in den Rahmen; sie wird" + textAdvice},
      {true, 7, 1, "Von den 7 Zeilen des Textes passt 1 Zeile nicht mehr in den Rahmen; sie wird" + textAdvice},
      {true, 4, 2, "Von den 4 Zeilen des Textes passen 2 Zeilen nicht mehr in den Rahmen; sie werden" + textAdvice},
      {true, 40, 17, "Von den 40 Zeilen des Textes passen 17 Zeilen nicht mehr in den Rahmen; sie werden" + textAdvice},
      {false, 2, 1,
       "Von den 2 Einträgen der Ordner-Liste passt 1 Eintrag nicht mehr auf die Seite; er wird" + folderAdvice},
      {false, 201, 150,
       "Von den 201 Einträgen der Ordner-Liste passen 150 Einträge nicht mehr auf die Seite; sie werden" +
           folderAdvice},
  };
  // Compares whole sentences, so a changed space or full stop fails as well.
  for (const auto& c : cases)
    EXPECT_EQ(c.text ? kv::shell::TextLinesNotShownMessage(c.total, c.hidden)
                     : kv::shell::FolderEntriesNotShownMessage(c.total, c.hidden),
              c.said);
}

}  // namespace
