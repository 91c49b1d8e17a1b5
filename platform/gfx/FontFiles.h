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

// Whether a family of that exact name has a TrueType or OpenType font file.
bool FamilyHasTrueTypeFile(std::string_view familyUtf8);

}  // namespace kv
