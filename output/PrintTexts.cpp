/*
 * Supplies the mostly German texts for printing as a table of id and string, and hands it to the
 * string table through a static object. Other code then asks for a text by its id, for example
 * with kv::LoadString or kv::ShowMessage.
 */
#include "output/PrintTexts.h"

#include "platform/StringTable.h"

namespace {

// Some texts are format strings: a new wording must keep their %d or %s, since the caller passes a
// matching argument. The blank at the end of "PDF-Erzeugung " is part of the printer name that
// CPrinterPDF loads.
const kv::StringEntry kPrintTargetTexts[] = {
    {kIdsPaperNotSupported,
     "Das ausgewählte Papierformat wird von dem eingestellten \nDrucker nicht unterstützt. Der Druckvorgang wird "
     "abgebrochen!"},
    {kIdsReadResolutionFailed, "Fehler beim Lesen der Drucker-Auflösung.\nFehler Code: %d"},
    {kIdsReadPapersFailed, "Fehler beim Lesen der Liste der vom Drucker unterstützten Papiere.\nFehler Code: %d"},
    {kIdsPdfPrinterName, "PDF-Erzeugung "},
    {kIdsPdfDriverName, "Printer PDF Driver"},
    {kIdsPdfFileFilter, "PDF-Datei"},
    {kIdsImageFilePrinterName, "Imagefile printer"},
    {kIdsWriteJpgFailedPrint, "Fehler beim Schreiben der JPG-Datei!"},
    {kIdsFileNotFound, "Datei nicht gefunden!"},
    {kIdsNoPdfReader,
     "Es wurde kein Programm zum Anzeigen von PDF-Dateien gefunden.\nBitte installieren Sie einen PDF-Betrachter."},
    {kIdsPortrait, "Hoch"},
    {kIdsRenderingSide, "Es wird gedruckt..."},
    {kIdsPrintingCards, "Es wird gedruckt..."},
    {kIdsPrintListOtherFormat,
     "Druckfehler!\n\nIn ein und demselben Druckauftrag können nur gleiche Formate gemischt\nwerden.\nSie haben jedoch "
     "ein anderes Format ausgewählt.\nSoll die bereits bestehende Druckliste gelöscht werden?\n"},
    {kIdsPrintJobFailed,
     "Der Druckauftrag konnte nicht vollständig ausgeführt werden.\nBitte prüfen Sie den Drucker und versuchen Sie "
     "es erneut."},
    {kIdsObjectsInUnprintableMargin,
     "Der Drucker kann nicht bis an den Rand des Papiers drucken. Diese Objekte liegen ganz oder teilweise "
     "in seinem Rand und werden dort abgeschnitten:\n\n%s\nTrotzdem drucken?"},
    {kIdsFrontSide, "Vorderseite"},
    {kIdsBackSide, "Rückseite"},
};
// Nothing uses this object by name; it exists for its constructor, which runs during static
// initialisation.
const kv::StringRegistrar kPrintTargetRegistrar(kPrintTargetTexts);

}  // namespace
