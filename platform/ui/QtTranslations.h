#pragma once
// Qt's own German texts for its standard dialogs (file, colour, font and print dialogs:
// "Abbrechen", "Dateiname", ...), taken from the system's Qt translation files.

namespace kv {

// Loads the German Qt translations into the running application once; later calls do
// nothing. Needs the QApplication; false when no translation file was found (the
// dialogs then stay in Qt's built-in English).
bool InstallQtTranslations();

}  // namespace kv
