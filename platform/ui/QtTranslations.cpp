/*
 * Loads Qt's German catalogue through a translator owned by the application and keeps the outcome
 * in two static flags.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kv {

bool InstallQtTranslations() {
  static bool installed = false;
  static bool found = false;
  QCoreApplication* app = QCoreApplication::instance();
  if (installed || !app) return found;
  // Set before loading, so a failed attempt is not repeated; a call without an application object
  // leaves it unset.
  installed = true;
  // The user interface is German whatever the system's language is.
  const QLocale german(QLocale::German, QLocale::Germany);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(app);
  if (translator->load(german, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
      QCoreApplication::installTranslator(translator)) {
    found = true;
  } else {
    delete translator;
  }
  return found;
}

}  // namespace kv
