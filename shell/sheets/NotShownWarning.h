#pragma once
// The warning of an object whose frame or page is too small for all it holds: what does
// not fit is neither shown nor printed, and the user is told so at once, not on paper.
#include <string>

class CDrawText;

namespace kv::shell {

// The parts of an object, named for the warning: one part, several, and several after
// "Von den" ("Eintrag", "Einträge", "Einträgen").
struct NotShownParts {
  const char* one;
  const char* many;
  const char* ofMany;
};

// "Von den <total> <parts> <whose> passen <hidden> <parts> nicht mehr <where>; sie werden
// nicht gezeigt und nicht gedruckt. <advice>"
std::string NotShownMessage(const NotShownParts& parts, int total, int hidden, const std::string& whose,
                            const std::string& where, const std::string& advice);
// Shows that message as a warning; nothing when `hidden` is not positive.
void TellNotShown(const NotShownParts& parts, int total, int hidden, const std::string& whose,
                  const std::string& where, const std::string& advice);

// The warning of a text whose frame is too low for all its lines.
std::string TextLinesNotShownMessage(int total, int hidden);
void TellTextLinesNotShown(CDrawText& text);

}  // namespace kv::shell
