/*
 * Answers questions about installed font files through fontconfig: which TrueType file draws a
 * face, where a named file lies, and what kinds of files a family has. Each query takes the one
 * mutex, makes sure fontconfig is initialised, builds a pattern, walks the resulting font set and
 * frees what it made. Strings are copied out of the patterns before these are destroyed.
 * Initialisation can be started early on a separate thread, and queries then wait for it if it is
 * still running.
 */
#include "platform/gfx/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Text.h"

namespace kv {

namespace {

std::mutex g_fontFileMutex;

// The function-local static makes FcInit run once even when threads arrive together, so the
// read-ahead thread can call this without the mutex. A failure is remembered and not retried.
bool FontFilesInit() {
  static const bool inited = FcInit();
  return inited;
}

// First value of a property, copied; empty when the pattern lacks it or it is not a string.
std::string PatternString(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

// The families fontconfig binds strongly to the face: the face and the metric-compatible
// families its configuration names for it. Weakly bound families are general fallbacks.
std::vector<std::string> StronglyBoundFamilies(FcPattern* pattern) {
  std::vector<std::string> families;
  FcPatternIter it;
  FcPatternIterStart(pattern, &it);
  if (!FcPatternFindIter(pattern, &it, FC_FAMILY)) return families;
  const int count = FcPatternIterValueCount(pattern, &it);
  for (int i = 0; i < count; ++i) {
    FcValue value;
    FcValueBinding binding;
    if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch) continue;
    if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
    families.emplace_back(reinterpret_cast<const char*>(value.u.s));
  }
  return families;
}

// A font can carry several family names, for instance in different languages, so each is compared,
// ignoring case.
bool FamilyListed(FcPattern* font, const std::vector<std::string>& families) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    for (const auto& f : families)
      if (EqualsNoCase(reinterpret_cast<const char*>(value), f)) return true;
  return false;
}

}  // namespace

// Walks the fonts from the closest match outwards and takes the first that passes every test. Both
// output strings stay untouched when nothing is found.
bool FindTrueTypeFontFile(std::string_view faceUtf8, std::string& fullName, std::string& filePath) {
  const std::string face = Trim(faceUtf8);
  if (face.empty()) return false;
  std::lock_guard<std::mutex> lock(g_fontFileMutex);
  if (!FontFilesInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // Has to follow the substitution, which is what adds the configured families and their bindings
  // to the pattern.
  const std::vector<std::string> families = StronglyBoundFamilies(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off: it would drop fonts whose characters are covered by earlier ones,
  // and the wanted file could be among them.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcBool outline = FcFalse;
    if (PatternString(font, FC_FONTFORMAT) != "TrueType") continue;
    // Only a font that states it has no outlines is skipped; one without the property passes.
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
    if (!FamilyListed(font, families)) continue;
    const std::string file = PatternString(font, FC_FILE);
    if (file.empty()) continue;
    fullName = PatternString(font, FC_FULLNAME);
    if (fullName.empty()) fullName = PatternString(font, FC_FAMILY);
    filePath = file;
    found = true;
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return found;
}

void ReadFontConfigurationAhead() {
  try {
    std::thread([] { FontFilesInit(); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the first text reads it, as it would without this.
  }
}

// An absolute path must match as a whole. Otherwise only the last component counts, so
// "fonts/a.ttf" finds an a.ttf in whatever directory, and the first one listed wins.
std::string InstalledFontFilePath(std::string_view fileName) {
  if (fileName.empty()) return {};
  const std::filesystem::path wanted(fileName);
  std::lock_guard<std::mutex> lock(g_fontFileMutex);
  if (!FontFilesInit()) return {};
  // An empty pattern matches every installed font.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string path;
  for (int i = 0; fonts && i < fonts->nfont && path.empty(); ++i) {
    const std::string file = PatternString(fonts->fonts[i], FC_FILE);
    const std::filesystem::path candidate(file);
    if (wanted.is_absolute() ? candidate == wanted : candidate.filename() == wanted.filename()) path = file;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return path;
}

FamilyFiles FamilyFontFiles(std::string_view familyUtf8) {
  FamilyFiles result;
  if (familyUtf8.empty()) return result;
  std::lock_guard<std::mutex> lock(g_fontFileMutex);
  if (!FontFilesInit()) return result;
  const std::string family(familyUtf8);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FONTFORMAT, nullptr);
  // FcFontList applies no substitution, so a family that is not installed gives an empty set
  // rather than a fallback.
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    result.installed = true;
    const std::string format = PatternString(fonts->fonts[i], FC_FONTFORMAT);
    if (format == "TrueType" || format == "CFF") result.trueType = true;  // CFF: OpenType with PostScript outlines
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return result;
}

}  // namespace kv
