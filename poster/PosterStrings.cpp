/*
 * Holds the program's German texts as one table of numbers and texts, and splits the two-part
 * texts of commands. The table is handed to the string table by a static registrar and again by a
 * call to RegisterPosterStrings. CommandCaption and CommandDescription do not search the table
 * themselves: they fetch the text by its number with LoadString and cut it at the first line
 * break. They therefore depend on the registration having taken place.
 */
#include "poster/PosterStrings.h"

#include "platform/StringTable.h"

namespace kv::poster {

namespace {

// A line break has two uses here. In a command's text it parts the description from the caption,
// so neither part may contain a break of its own. In messages such as IDS_REPLACE_FILE and
// IDS_PAGES_NEWLINES it belongs to the wording, and these have to be loaded whole. Spaces at the
// ends count too: the log labels are padded so that their colons stand in one column. The five
// texts from IDS_QUALITY_0 up run from worst to best, in the order of the grades 0 to 4 from
// QualityFromResolution. Changed wording must keep the %0.2f and %s placeholders, with width
// before height.
const StringEntry kPosterTexts[] = {
    {IDS_EDIT_PAGE, "Seite einrichten"},
    {IDS_CROP_LINK, "Bild beschneiden"},
    {IDS_RESET_CROP, "Beschneiden zurücksetzen"},
    {IDS_METHOD_NEAREST, "NearestNeighbor"},
    {IDS_METHOD_BILINEAR, "Bilinear"},
    {IDS_METHOD_HQ_BILINEAR, "HighQualityBilinear"},
    {IDS_METHOD_BICUBIC, "Bicubic"},
    {IDS_METHOD_HQ_BICUBIC, "HighQualityBicubic"},
    {IDS_UNIT_CM, "cm"},
    {IDS_UNIT_MM, "mm"},
    {IDS_UNIT_PERCENT, "percent"},
    {IDS_WAIT, "Bitte warten...."},
    {IDS_BATCH_PANE, "Bilder Stapelverarbeitung"},
    {IDS_BATCH_COL_NAME, "Dateiname"},
    {IDS_BATCH_COL_INPUT, "Eingabegröße"},
    {IDS_BATCH_COL_OUTPUT, "Ausgabegröße"},
    {IDS_BATCH_COL_METHOD, "Resize Methode"},
    {IDS_BATCH_COL_PAGES, "Anzahl Seiten"},
    {IDS_CHOOSE_FOLDER, "Ordner auswählen:"},
    {IDS_NO_BATCH_PICTURES, "Es wurden keine Bilder für die Stapelverarbeitung ausgewählt"},
    {IDS_PICTURE_TOO_LARGE, "Bild zu groß..."},
    {IDS_NO_SCANNER, "Der Scanner-Treiber kann nicht geladen werden."},
    {IDS_LEAVE_BATCH, "Soll der Stapelverarbeitungsmodus tatsächlich beendet werden?"},
    {IDS_GROUP_POSTER_SIZE, "Postergröße"},
    {IDS_GROUP_PAGE_OPTIONS, "Seitenoptionen"},
    {IDS_GROUP_GLUE_EDGES, "Klebekanten"},
    {IDS_GROUP_SCALING, "Skalierungsoptionen"},
    {IDS_CANNOT_SAVE, "Das Bild kann nicht gespeichert werden..."},
    {IDS_UNCOMPRESSED_SIZE, "Unkomprimierte Größe: "},
    {IDS_SIZE, "Größe: "},
    {IDS_COLORS, "Farben: "},
    {IDS_DO_NOT_CUT, "diesen Bereich nicht anschneiden"},
    {IDS_SHEET_LABEL, "Seite("},
    {IDS_MULTI_SELECTION, "Mehrfachauswahl"},
    {IDS_BATCH_OVERWRITE, "Diese Datei ist bereits vorhanden. Soll sie überschrieben werden?"},
    {IDS_LOG_FILE_INFO, "Dateiinformation:"},
    {IDS_LOG_INPUT_FILE, "     Eingabedatei  : "},
    {IDS_LOG_INPUT_SIZE, "     Eingabegröße  : "},
    {IDS_LOG_METHOD, "     Resize Methode: "},
    {IDS_LOG_OUTPUT_SIZE, "     Ausgabegröße  : "},
    {IDS_LOG_OUTPUT_FILE, "     Ausgabedatei  : "},
    {IDS_LOG_SAVE_ERROR, "     Dateispeicherungsfehler..."},
    {IDS_LOG_SKIPPED, "     Dateien werden übersprungen..."},
    {IDS_UNKNOWN_FORMAT, "Unbekanntes Dateiformat"},
    {IDS_READY_TO_PRINT, " fertig zum Drucken "},
    {IDS_PAGES_NEWLINES, " Seiten\n\n"},
    {IDS_CONTINUE_PRINTING, "Druck fortsetzen?"},
    {IDS_UNKNOWN_PRINTER, "Unbekannt"},
    {IDS_CROP_WIDTH, "Breite:"},
    {IDS_CROP_HEIGHT, "Höhe:"},
    {IDS_PAGES, " Seiten"},
    {IDS_CROP_PICTURE, "Bild beschneiden"},
    {IDS_UNIT_PIXEL, "pixel"},
    {IDS_OF, " of "},
    {IDS_UNIT_INCH, "inch"},
    {IDS_NO_PRINTER, "Printer is undefined..."},
    {IDS_GROUP_PICTURE, "Bild-Eigenschaften"},
    {IDS_RATIO_FREE, "Frei"},
    {IDS_QUALITY, "Qualität:"},
    {IDS_SHEETS, "Blätter"},
    {IDS_QUALITY_0, "Ungenügend "},
    {IDS_QUALITY_0 + 1, "Ausreichend "},
    {IDS_QUALITY_0 + 2, "Befriedigend "},
    {IDS_QUALITY_0 + 3, "Gut "},
    {IDS_QUALITY_0 + 4, "Sehr gut "},
    {IDS_POSTER_SIZE_LINE, "Postergröße: Breite = %0.2f cm, Höhe = %0.2f cm"},
    {IDS_REPLACE_FILE, "Die Datei \"%s\" ist bereits vorhanden.\nSoll sie ersetzt werden?"},
    {IDS_NO_ROOM_ON_SHEET, "Ränder und Klebekanten lassen auf dem Blatt keinen Platz für das Poster."},
    {IDS_CANNOT_OPEN, "Die Datei \"%s\" kann nicht geöffnet werden."},
    {IDS_CUSTOMIZE_TITLE, "Anpassen"},
    {IDS_HELP_MISSING, "Die Hilfe kann nicht geöffnet werden."},
    {IDS_DAMAGED_PICTURE, "Die Bilddatei ist beschädigt oder unvollständig."},
    {IDS_PICTURE_TOO_LARGE_TO_OPEN, "Das Bild ist zu groß, um es zu öffnen."},
    {IDS_ALL_COMMANDS, "Alle Befehle"},
    {IDS_JOB_NOT_STARTED, "Der Druckauftrag konnte nicht gestartet werden."},
    {IDS_COMMAND_FAILED, "Befehl fehlgeschlagen."},
    {ID_THEME_OFFICE2000, "Office 2000"},
    {ID_THEME_OFFICE2003, "Office 2003"},
    {ID_THEME_OFFICEXP, "Office XP"},
    {ID_THEME_OFFICE2000_PLAIN, "Office 2000 Einfach"},
    {ID_THEME_OFFICEXP_PLAIN, "Office XP Einfach"},
    {ID_THEME_OFFICE2003_PLAIN, "Office 2003 Plain"},
    {ID_THEME_WINXP_PLAIN, "WinXP Einfach"},
    {ID_THEME_SLIDER, "Slider"},
    {ID_THEME_STANDARD, "Standard"},
    {ID_FILE_OPEN, "Öffnet ein Bild, aus dem ein Poster werden soll\nÖffnen"},
    {ID_FILE_SAVE, "Speichert das Bild in Postergröße\nSpeichern"},
    {ID_SCAN, "Liest ein Bild vom Scanner ein\nScannen"},
    {ID_ROTATE_90, "Dreht das Bild um 90 Grad im Uhrzeigersinn\nDrehen 90"},
    {ID_ROTATE_180, "Dreht das Bild um 180 Grad\nDrehen 180"},
    {ID_PREVIEW, "Zeigt die Druckvorschau des Posters\nVorschau"},
    {ID_PRINT_POSTER, "Druckt alle nicht ausgelassenen Blätter des Posters\nDrucken"},
    {ID_INTERFACE, "Oberfläche\nInterface"},
    {ID_APP_ABOUT, "Zeigt Programmname und Version\nÜber"},
    {ID_HELP, "Öffnet die Hilfe zum Programm\nHilfe"},
    {ID_BATCH, "Zeigt die Stapelverarbeitung und schaltet sie ein\nStapel"},
    {ID_ADD_PICTURES, "Fügt dem Stapel Bilder hinzu\nBilder hinzufügen"},
    {ID_ADD_FOLDER, "Fügt dem Stapel die Bilder eines Ordners hinzu\nOrdner hinzufügen"},
    {ID_INCLUDE_SUBFOLDERS, "Nimmt die Bilder der Unterordner mit\nUnterordner einschließen"},
    {ID_REMOVE_PICTURES, "Entfernt die ausgewählten Bilder aus dem Stapel\nBilder entfernen"},
    {ID_PRINT_BATCH, "Druckt alle Bilder des Stapels als Poster\nStapelauftrag drucken"},
    {ID_SAVE_BATCH, "Speichert alle Bilder des Stapels in Postergröße\nStapelauftrag speichern"},
    {ID_SELECT_ALL, "Wählt alle Bilder des Stapels aus\nAlle auswählen"},
    {ID_DESELECT_ALL, "Hebt die Auswahl aller Bilder auf\nAuswahl aller aufheben"},
    {ID_CUSTOMIZE, "Blendet Schaltflächen der Symbolleiste ein und aus\nAnpassen..."},
};

// Its constructor runs during static initialization and receives the table, which is defined above
// it and so is ready by then. If this code is linked from a static library, the linker takes it in
// only when something refers to it; a call to RegisterPosterStrings provides such a reference.
const StringRegistrar kPosterTextsRegistrar(kPosterTexts);

// Cuts at the first line break and leaves the break itself out of both parts. For ID_ROTATE_180
// the break is at index 26, so the description is the first 26 characters, "Dreht das Bild um 180
// Grad", and the caption starts at index 27 with "Drehen 180".
std::string TextPart(unsigned id, bool caption) {
  const std::string text = LoadString(id);
  const size_t cut = text.find('\n');
  // A text without a break serves as both caption and description. The theme names rely on this:
  // ID_THEME_SLIDER gives "Slider" either way.
  if (cut == std::string::npos) return text;
  return caption ? text.substr(cut + 1) : text.substr(0, cut);
}

}  // namespace

// Meant for command texts. A message with its own breaks would be cut as well: IDS_PAGES_NEWLINES
// would give just its second line break as the caption.
std::string CommandCaption(unsigned id) { return TextPart(id, true); }
std::string CommandDescription(unsigned id) { return TextPart(id, false); }
void RegisterPosterStrings() { RegisterStrings(kPosterTexts); }

}  // namespace kv::poster
