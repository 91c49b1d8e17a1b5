// Face name resolution and fonts realised for a device size.
#include <fontconfig/fontconfig.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Text.h"
#include "platform/gfx/ApplicationMaker.h"
#include "platform/gfx/FontResolver.h"
#include "platform/gfx/QtBridge.h"

namespace kv {

namespace {

// Entries are compared with the lower-cased face name, so a face written here with a capital would
// never match.
struct Alias {
  const char* face;  // lower case
  const char* family;
};

// Faces of the old system that the installed metric-compatible families stand in for.
constexpr Alias kAliases[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"lucida console", "Liberation Mono"},
    {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
};

// Guards the family cache, and is held through the fontconfig lookup in ResolveFontFamily.
std::mutex g_fontMutex;

// Returns the installed family that best fits the candidates, which are given in order of
// preference. If fontconfig cannot start, the last candidate is returned: for "Arial" that is its
// alias "Liberation Sans", for a face without an alias the face itself.
std::string MatchWithFontconfig(const std::vector<std::string>& families) {
  static bool inited = FcInit();
  if (!inited) return families.empty() ? std::string() : families.back();
  FcPattern* pattern = FcPatternCreate();
  for (const auto& f : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
  // Both substitutions must run before FcFontMatch: they add the configured replacements and fill
  // in the properties that matching compares.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  if (match) {
    FcChar8* name = nullptr;
    // The name belongs to the match pattern, so it is copied into the string before the pattern is
    // destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
      family = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

}  // namespace

std::string ResolveFontFamily(std::string_view faceUtf8, uint8_t pitchAndFamily) {
  const std::string face = Trim(faceUtf8);
  // The newline keeps the two parts of the key apart: "Arial" with 0x22 gives "arial", a newline
  // and "34". Spellings that differ only in case share one entry.
  const std::string key = ToLower(face) + '\n' + std::to_string(pitchAndFamily);
  std::lock_guard<std::mutex> lock(g_fontMutex);
  static std::map<std::string, std::string> cache;
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  std::vector<std::string> families;
  if (!face.empty()) {
    families.push_back(face);
    const std::string lower = ToLower(face);
    for (const Alias& a : kAliases)
      if (lower == a.face) families.push_back(a.family);
  } else {
    // The family sits in the high four bits, the pitch in the low two. Roman is tested first, so
    // 0x11 (roman, fixed) gives serif, while 0x01 gives monospace.
    const int fam = pitchAndFamily & 0xF0;
    if (fam == FF_ROMAN)
      families.push_back("serif");
    else if (fam == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH)
      families.push_back("monospace");
    else
      families.push_back("sans-serif");
  }
  std::string family = MatchWithFontconfig(families);
  if (family.empty()) family = "Liberation Sans";
  cache.emplace(key, family);
  return family;
}

}  // namespace kv

namespace kv::gfx {

namespace {
// Read once, inside EnsureGuiApplication, so it has to be set before the first font is built.
void (*g_applicationMaker)() = nullptr;
}  // namespace

void SetApplicationMaker(void (*maker)()) { g_applicationMaker = maker; }

// Makes sure Qt has an application object before fonts are used. An existing one is kept, then the
// registered maker gets its turn, and only without either is one created here. The decision is
// made once per process.
void EnsureGuiApplication() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) return;
    if (g_applicationMaker) {
      g_applicationMaker();
      return;
    }
    // With no platform chosen and no display to connect to, QGuiApplication would end the process;
    // the offscreen platform lets text be measured without one.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps references to argc and argv, so they must outlive the application object; hence the
    // statics.
    static int argc = 1;
    static char name[] = "kolvane";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: fonts and glyph caches hang on it.
    new QGuiApplication(argc, argv);
  });
}

namespace {

// Font tables are big-endian: the bytes 07 3E read as 1854. A read past the end gives 0, which
// callers treat as a missing value.
uint16_t BigU16(const QByteArray& t, int at) {
  if (at + 2 > t.size()) return 0;
  return uint16_t((uint8_t(t[at]) << 8) | uint8_t(t[at + 1]));
}
int16_t BigS16(const QByteArray& t, int at) { return int16_t(BigU16(t, at)); }

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double v) { return int(std::floor(v + 0.5)); }

// Ordering for the map in RealizeFont. The 60 bytes of LOGFONT have no padding, so memcmp sees
// only fields; bytes behind the NUL of the face name count as well and can give equal fonts
// separate entries.
struct FontKey {
  LOGFONT lf;
  int heightPx;
  int widthPx;
  bool operator<(const FontKey& o) const {
    if (heightPx != o.heightPx) return heightPx < o.heightPx;
    if (widthPx != o.widthPx) return widthPx < o.widthPx;
    return std::memcmp(&lf, &o.lf, sizeof(LOGFONT)) < 0;
  }
};

// Realises a font in three steps: resolve the family, read the design-unit metrics from the font's
// tables, then scale them to the size that the height asks for. The size can depend on the
// metrics, which is why the raw font is opened before its final size is known.
std::shared_ptr<RealizedFont> Build(const LOGFONT& lf, int heightPx, int widthPx) {
  EnsureGuiApplication();
  auto rf = std::make_shared<RealizedFont>();
  rf->family = ResolveFontFamily(LogFontFaceName(lf), lf.lfPitchAndFamily);
  rf->antialias = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;

  QFont font(QString::fromStdString(rf->family));
  const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(int(lf.lfWeight), 1, 1000);
  font.setWeight(QFont::Weight(weight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setKerning(false);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline |
                                             (rf->antialias ? QFont::PreferAntialias : QFont::NoAntialias)));
  // A provisional size: the tables are in design units and do not depend on it. The final size is
  // set once em is known.
  font.setPixelSize(64);
  QRawFont raw = QRawFont::fromFont(font);

  // Vertical metrics as the old system took them from a TrueType face: the OS/2
  // "win" ascent and descent make the cell; external leading per the hhea rule.
  double upm = 2048, winA = 1854, winD = 434, lineGap = 0, hheaA = 0, hheaD = 0, avgW = 0;
  if (raw.isValid()) {
    upm = raw.unitsPerEm();
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray hhea = raw.fontTable("hhea");
    if (hhea.size() >= 10) {
      hheaA = BigS16(hhea, 4);
      hheaD = BigS16(hhea, 6);
      lineGap = BigS16(hhea, 8);
    }
    // The cell comes from the OS/2 win values, else from hhea, else from Qt's pixel metrics turned
    // back into units: an ascent of 58 px at size 64 with 2048 units gives 1856.
    if (os2.size() >= 78 && BigU16(os2, 74) + BigU16(os2, 76) > 0) {
      winA = BigU16(os2, 74);
      winD = BigU16(os2, 76);
      avgW = BigS16(os2, 2);
    } else if (hheaA - hheaD > 0) {
      winA = hheaA;
      winD = -hheaD;
    } else {
      winA = raw.ascent() * upm / raw.pixelSize();
      winD = raw.descent() * upm / raw.pixelSize();
    }
    // Without hhea values the win cell takes their place, so the external leading below comes down
    // to the line gap alone.
    if (hheaA == 0 && hheaD == 0) {
      hheaA = winA;
      hheaD = -winD;
    }
  }
  const double cellUnits = winA + winD;
  // Defaults as fractions of the em, replaced where the post and OS/2 tables give a thickness
  // above 0. Positions count upwards from the baseline, so the underline's is negative.
  double ulPos = -0.1 * upm, ulSize = 0.05 * upm, stPos = 0.26 * upm, stSize = 0.05 * upm;
  if (raw.isValid()) {
    const QByteArray post = raw.fontTable("post");
    if (post.size() >= 12 && BigS16(post, 10) > 0) {
      ulPos = BigS16(post, 8);
      ulSize = BigS16(post, 10);
    }
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 30 && BigS16(os2, 26) > 0) {
      stSize = BigS16(os2, 26);
      stPos = BigS16(os2, 28);
    }
  }

  // Negative heights give the em height, positive ones the cell height.
  double em;
  // With 2048 units per em and a cell of 1854 + 434 = 2288, a height of 16 gives 16 * 2048 / 2288
  // = 14.32, and -16 gives 16.
  if (heightPx < 0)
    em = -heightPx;
  else
    em = heightPx * upm / cellUnits;
  // A height of 0 ends here as well and becomes 1 px.
  if (em < 1) em = 1;
  rf->emPx = em;
  const double scale = em / upm;

  // The raw font takes the fractional size, 14.32 in the example above; QFont takes whole pixels
  // only and gets 14.
  if (raw.isValid()) raw.setPixelSize(em);
  rf->raw = raw;
  font.setPixelSize(std::max(1, RoundHalfUp(em)));
  rf->font = font;

  rf->underlineSize = std::max(1, RoundHalfUp(ulSize * scale));
  // The table position is taken as the middle of the line, so half the thickness is subtracted to
  // find its top. With the defaults and an em of 32: 3.2 - 0.8 = 2.4, so 2 px below the baseline.
  rf->underlineTop = std::max(1, RoundHalfUp(-ulPos * scale - ulSize * scale / 2));
  rf->strikeSize = std::max(1, RoundHalfUp(stSize * scale));
  // Negative because tops count downwards from the baseline and the strike lies above it.
  rf->strikeTop = -RoundHalfUp(stPos * scale);

  TEXTMETRIC& tm = rf->tm;
  tm.tmAscent = RoundHalfUp(winA * scale);
  tm.tmDescent = RoundHalfUp(winD * scale);
  if (heightPx > 0) tm.tmDescent = heightPx - tm.tmAscent;  // the asked cell height exactly
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - RoundHalfUp(em));
  // The line gap counts only as far as the win cell has not already used it up by being taller
  // than the hhea one.
  tm.tmExternalLeading = std::max(0, RoundHalfUp((lineGap - (cellUnits - (hheaA - hheaD))) * scale));
  double naturalAvg = avgW > 0 ? avgW * scale : 0;
  if (naturalAvg <= 0) {
    QFontMetricsF fm(font);
    naturalAvg = fm.horizontalAdvance(QLatin1Char('x'));
  }
  // Horizontal factor that brings the average width to the one asked: 6 px wanted of a natural 8
  // gives 0.75. Without a width the font keeps its proportions.
  rf->stretch = (widthPx > 0 && naturalAvg > 0) ? widthPx / naturalAvg : 1.0;
  tm.tmAveCharWidth = widthPx > 0 ? widthPx : std::max(1, RoundHalfUp(naturalAvg));
  tm.tmMaxCharWidth = RoundHalfUp((raw.isValid() ? raw.maxCharWidth() : naturalAvg * 2) * rf->stretch);
  tm.tmWeight = weight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // The low bit is set for variable pitch (the record's old quirk); 6 = vector, TrueType.
  const bool fixed = QFontInfo(font).fixedPitch();
  uint8_t family = lf.lfPitchAndFamily & 0xF0;
  // A family named in the request is reported back unchanged; only an unnamed one is derived from
  // the pitch, giving 0x36 for a fixed font and 0x27 for a variable one.
  if (family == 0) family = fixed ? FF_MODERN : FF_SWISS;
  tm.tmPitchAndFamily = uint8_t(family | 0x06 | (fixed ? 0 : 0x01));
  tm.tmCharSet = lf.lfCharSet;
  return rf;
}

}  // namespace

// Looks up glyph and advance once per character and remembers them: low code points in a directly
// indexed table, the rest in a map. The method is const yet fills both, so the mutex is held
// throughout.
RealizedFont::CharMetrics RealizedFont::MetricsOf(char32_t cp) const {
  std::lock_guard lock(charsMutex_);
  if (cp < ascii_.size() && ascii_[cp]) return *ascii_[cp];
  if (cp >= ascii_.size())
    if (auto it = chars_.find(cp); it != chars_.end()) return it->second;
  CharMetrics metrics;
  const QString one = QString::fromUcs4(&cp, 1);
  if (raw.isValid() && raw.supportsCharacter(uint(cp))) {
    const QList<quint32> idx = raw.glyphIndexesForString(one);
    if (!idx.isEmpty()) {
      metrics.glyphIndex = int(idx.front());
      const QList<QPointF> adv = raw.advancesForGlyphIndexes(idx);
      metrics.advance = adv.isEmpty() ? 0 : adv.front().x();
    }
  } else if (cp >= 0x20) {
    // The raw font lacks the character, so QFont measures it, possibly with a fallback font;
    // glyphIndex keeps its default. Control characters the font lacks keep both defaults.
    metrics.advance = QFontMetricsF(font).horizontalAdvance(one);
  }
  if (cp < ascii_.size())
    ascii_[cp] = metrics;
  else
    chars_.emplace(cp, metrics);
  return metrics;
}

std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONT& lf, int heightPx, int widthPx) {
  // One cache per thread: Qt's font engines are not shared between threads.
  thread_local std::map<FontKey, std::shared_ptr<const RealizedFont>> cache;
  FontKey key{lf, heightPx, widthPx};
  // Terminated before the lookup so that the key and the record passed to Build are the same.
  key.lf.lfFaceName[LF_FACESIZE - 1] = 0;
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto built = Build(key.lf, heightPx, widthPx);
  // Emptying the cache does not invalidate fonts in use, since their holders share ownership; they
  // are merely built again on the next request.
  if (cache.size() > 256) cache.clear();
  cache.emplace(key, built);
  return built;
}

}  // namespace kv::gfx
