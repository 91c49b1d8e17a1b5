#pragma once
// The warning of an object whose frame or page is too small for all it holds: what does
// not fit is neither shown nor printed, and the user is told so at once, not on paper.
#include <string>

class CDrawText;

namespace kv::shell {

// "Von den <total> Zeilen des Textes passen <hidden> Zeilen nicht mehr in den Rahmen; sie
// werden nicht gezeigt ...", or "passt 1 Zeile ...; sie wird nicht gezeigt ...".
std::string TextLinesNotShownMessage(int total, int hidden);
// Warns when lines of the text are left out; nothing when all show.
void TellTextLinesNotShown(CDrawText& text);

// "Von den <total> Einträgen der Ordner-Liste passen <hidden> Einträge nicht mehr auf die
// Seite; sie werden ...", or "passt 1 Eintrag ...; er wird ...".
std::string FolderEntriesNotShownMessage(int total, int hidden);
// Warns when `hidden` is positive.
void TellFolderEntriesNotShown(int total, int hidden);

}  // namespace kv::shell
