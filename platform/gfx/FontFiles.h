#pragma once
// Font files of installed faces, for writers that embed a font program.
#include <string>
#include <string_view>

namespace kv {

// The regular TrueType file (glyf outlines) of a face: the face itself or one of the
// families fontconfig binds to it as its stand-in ("Arial" gives Liberation Sans), never
// a general fallback family. `fullName` receives the file's face name, `filePath` its
// absolute path. False when no such file is installed.
bool FindTrueTypeFontFile(std::string_view faceUtf8, std::string& fullName, std::string& filePath);

// The absolute path of an installed font file given by its path or its file name alone;
// empty when fontconfig knows no such file.
std::string InstalledFontFilePath(std::string_view fileName);

// The font files of a family of that exact name: whether it has any (generic names like
// "Sans Serif" have none of their own) and whether one is a TrueType or OpenType file.
struct FamilyFiles {
  bool installed = false;
  bool trueType = false;
};
FamilyFiles FamilyFontFiles(std::string_view familyUtf8);

// Starts reading the font configuration on a thread of its own, so that a program's first
// text does not wait for it while the program builds its window.
void ReadFontConfigurationAhead();

}  // namespace kv
