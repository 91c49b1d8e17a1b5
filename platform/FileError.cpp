/*
 * Maps a system error number to one German sentence naming the file, and shows that sentence in a
 * message box with an error icon. Related numbers share a case, so the user learns the kind of
 * failure rather than its exact cause.
 */
#include "platform/FileError.h"

#include <cerrno>

#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace kv {

std::string FileErrorText(const std::string& path, int errorNumber) {
  const char* name = path.c_str();
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return Format("%s wurde nicht gefunden.", name);
    case EACCES:
    case EPERM:
    case EROFS:
      return Format("Der Zugriff auf %s wurde verweigert.", name);
    case EISDIR:
      return Format("%s ist ein Ordner und keine Datei.", name);
    case ENODEV:
      return Format("%s ist keine gewöhnliche Datei und kann nicht gelesen werden.", name);
    case ENOSPC:
    case EDQUOT:
      return Format("Der Datenträger ist voll; %s konnte nicht geschrieben werden.", name);
    case EMFILE:
    case ENFILE:
      return Format("Zu viele geöffnete Dateien; %s konnte nicht geöffnet werden.", name);
    case ENAMETOOLONG:
      return Format("Der Dateiname %s ist ungültig.", name);
    case EIO:
      return Format("Beim Lesen oder Schreiben von %s ist ein Gerätefehler aufgetreten.", name);
    // Takes every number not listed above, 0 included, so the caller gets a sentence in any case.
    default:
      return Format("Beim Zugriff auf %s ist ein unbekannter Fehler aufgetreten.", name);
  }
}

void ReportFileError(const std::string& path, int errorNumber) {
  // The box offers OK alone, so its answer tells nothing and is dropped.
  ShowMessage(FileErrorText(path, errorNumber), MB_OK | MB_ICONERROR);
}

}  // namespace kv
