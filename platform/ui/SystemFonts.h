#pragma once
// What the desktop says about fonts: the menu font, the installed families and the
// keyboard's auto-repeat timing.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GdiDefs.h"

namespace kv {

// The menu font of the desktop as a font description (height in pixels, negative: the
// em height; character set DEFAULT_CHARSET).
LOGFONT MenuLogFont();

// Whether a family of that name is installed (letter case ignored).
bool FontFamilyInstalled(std::string_view family);

// The scalable families that draw on the screen, each once, sorted as the user's locale
// collates; `trueType` for TrueType and OpenType font files.
struct ScreenFontFamily {
  std::string name;
  bool trueType = false;
};
std::vector<ScreenFontFamily> ScreenFontFamilies();

// The keyboard's auto-repeat: the delay before the first repeat and the interval between
// repeats, in milliseconds; 0 where the desktop does not say.
int KeyboardRepeatDelayMs();
int KeyboardRepeatIntervalMs();

}  // namespace kv
