#pragma once
// The words of a shipped template's own texts, and whether a printed page's text (as
// pdftotext reads it) cuts one of them across two lines.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawText.h"
#include "platform/Text.h"

namespace kv::test {

// The birthday card, the book, the calendar and the newspaper, below the program folder.
inline const std::vector<std::filesystem::path> kWordTemplates = {
    "Drucksachen/karten/geburtstag/tpl0.kdt", "Buecher/buch/erinnerungen/tpl0.kbt",
    "Kalender/immerwaehrend/tpl0.kkt", "Zeitungen/zeitung/geburtstag/tpl0.kzt"};

struct TemplateWords {
  // The side with the most text: its sheet of paper and side (0 front, 1 back); -1 for
  // a project without texts.
  int sheet = -1, side = 0;
  std::set<std::string> words;  // of that side's texts, with the parts of hyphenated ones

  // `everySide`: the words of all sides of the project, not only of the one with the most text.
  explicit TemplateWords(CXmlProject& project, bool everySide = false) {
    size_t most = 0;
    for (int p = 0; p < project.GetSheetCount(); ++p)
      for (int s = 0; s < 2; ++s) {
        CXmlSheet* page = project.GetPage(p) ? project.GetPage(p)->GetSheet(s) : nullptr;
        if (!page) continue;
        if (everySide) AddWordsOf(*page);
        size_t letters = 0;
        for (const auto& object : page->GetObjectList())
          if (auto* text = dynamic_cast<CDrawText*>(object.get())) letters += text->GetTextContent()->GetText().size();
        if (letters > most) {
          most = letters;
          sheet = p;
          side = s;
        }
      }
    if (sheet >= 0 && !everySide) AddWordsOf(*project.GetPage(sheet)->GetSheet(side));
  }

  void AddWordsOf(CXmlSheet& page) {
    for (const auto& object : page.GetObjectList())
      if (auto* text = dynamic_cast<CDrawText*>(object.get()))
        for (const std::string& word : Words(text->GetTextContent()->GetText())) {
          words.insert(word);
          // A hyphen or a soft hyphen may end a line inside the word.
          std::string part;
          for (size_t i = 0; i <= word.size(); ++i) {
            const bool soft = word.compare(i, 2, "\xC2\xAD") == 0;
            if (i == word.size() || word[i] == '-' || soft) {
              if (!part.empty()) words.insert(part);
              part.clear();
              if (soft) ++i;
            } else {
              part += word[i];
            }
          }
        }
  }

  // The words of a text: its pieces between blanks and line breaks, without the
  // punctuation around them; numbers are left out.
  static std::vector<std::string> Words(std::string text) {
    kv::ReplaceAll(text, "\xEF\xAC\x81", "fi");  // ligatures as a PDF may hold them
    kv::ReplaceAll(text, "\xEF\xAC\x82", "fl");
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string token;
    static const std::vector<std::string> kMarks = {".", ",", ";", ":", "!", "?", "\"", "'", "(", ")", "-",
                                                    "\xE2\x80\x9E", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9A",
                                                    "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x93", "\xE2\x80\xA6",
                                                    "\xC2\xAB", "\xC2\xBB", "\xC2\xAD"};
    while (in >> token) {
      for (bool trimmed = true; trimmed && !token.empty();) {
        trimmed = false;
        for (const std::string& mark : kMarks) {
          if (token.size() >= mark.size() && token.compare(0, mark.size(), mark) == 0) {
            token.erase(0, mark.size());
            trimmed = true;
          }
          if (token.size() >= mark.size() && token.compare(token.size() - mark.size(), mark.size(), mark) == 0) {
            token.erase(token.size() - mark.size());
            trimmed = true;
          }
        }
      }
      if (token.empty() || std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      result.push_back(token);
    }
    return result;
  }

  // The pieces of the printed text that are no word of the template's texts but the start
  // or the end of one: the halves of a word cut across two lines.
  std::vector<std::string> CutWords(const std::string& printed) const {
    std::vector<std::string> cut;
    for (const std::string& token : Words(printed)) {
      if (words.count(token)) continue;
      for (const std::string& word : words)
        if (word.size() > token.size() &&
            (word.compare(0, token.size(), token) == 0 || word.compare(word.size() - token.size(), token.size(), token) == 0)) {
          cut.push_back(token + " (of " + word + ")");
          break;
        }
    }
    return cut;
  }

  // How many of the template's words the printed text holds whole.
  size_t FoundWords(const std::string& printed) const {
    size_t found = 0;
    const std::vector<std::string> tokens = Words(printed);
    const std::set<std::string> all(tokens.begin(), tokens.end());
    for (const std::string& word : words) found += all.count(word);
    return found;
  }
};

}  // namespace kv::test
