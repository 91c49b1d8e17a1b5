/*
 * Answers questions about fonts and key repeat from what Qt knows of the desktop. The functions
 * that ask Qt call EnsureUiApplication first, because fonts and style hints need an application
 * object. Family names come from QFontDatabase, and ScreenFontFamilies then lets the font files
 * behind a name decide whether it is listed.
 */
#include "platform/ui/SystemFonts.h"

#include <QApplication>
#include <QCollator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyleHints>
#include <algorithm>
#include <cstring>

#include "platform/gfx/FontFiles.h"
#include "platform/ui/Wnd.h"

namespace kv {

LOGFONT MenuLogFont() {
  EnsureUiApplication();
  const QFont font = QApplication::font("QMenu");
  const QFontInfo info(font);
  LOGFONT lf{};
  // QFontInfo gives pixels even when the font was set in points. The minimum of 1 keeps the height
  // from being 0, which in a LOGFONT means a default size.
  lf.lfHeight = -std::max(1, info.pixelSize());
  lf.lfWeight = font.weight() >= QFont::Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::string face = info.family().toStdString();
  // Copies one byte less than the field holds; the zeroed structure supplies the terminator.
  std::memcpy(lf.lfFaceName, face.data(), std::min(face.size(), size_t(LF_FACESIZE - 1)));
  return lf;
}

bool FontFamilyInstalled(std::string_view family) {
  EnsureUiApplication();
  const QString wanted = QString::fromUtf8(family.data(), qsizetype(family.size()));
  const QStringList families = QFontDatabase::families();
  return std::any_of(families.begin(), families.end(),
                     [&](const QString& f) { return f.compare(wanted, Qt::CaseInsensitive) == 0; });
}

std::vector<ScreenFontFamily> ScreenFontFamilies() {
  EnsureUiApplication();
  QStringList names;
  for (QString family : QFontDatabase::families()) {
    if (!QFontDatabase::isSmoothlyScalable(family) || QFontDatabase::isPrivateFamily(family)) continue;
    // A family several foundries make is listed once per foundry as "Name [foundry]".
    if (const qsizetype foundry = family.indexOf(QLatin1String(" [")); foundry > 0 && family.endsWith(QLatin1Char(']')))
      family.truncate(foundry);
    // Cutting off the foundry can give the same name twice: "Name [a]" and "Name [b]" both become
    // "Name".
    if (!names.contains(family)) names.push_back(family);
  }
  QCollator collator;
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  std::vector<ScreenFontFamily> out;
  for (const QString& name : names) {
    // Qt's database tells outline fonts from bitmap ones, not TrueType from Type 1, and
    // lists generic names too: the font files fontconfig holds for the family decide.
    const FamilyFiles files = FamilyFontFiles(name.toStdString());
    if (files.installed) out.push_back({name.toStdString(), files.trueType});
  }
  return out;
}

int KeyboardRepeatDelayMs() { return 0; }
int KeyboardRepeatIntervalMs() {
  EnsureUiApplication();
  const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();  // per second
  // Whole milliseconds, rounded down: 30 repeats per second give 33.
  return rate > 0 ? 1000 / rate : 0;
}

}  // namespace kv
