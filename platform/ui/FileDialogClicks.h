#pragma once
// The toolkit's own file and folder dialogs, for the platform layer and for the programs
// that show such dialogs themselves (Tessaly). Their name field completes paths in a
// pop-up list. A click outside that list closes it; the toolkit's completer would keep the
// click for itself, so that the button or entry the user aimed at never got it. The click
// goes on to where it was aimed.
class QFileDialog;
class QString;
class QWidget;

namespace kv::ui {

void PassOnClicksThatCloseTheCompleter(QFileDialog& dialog);
// Makes `dialog` the toolkit's own dialog for choosing an existing folder, its clicks
// passed on as above.
void MakeFolderDialog(QFileDialog& dialog);
// The folder the user chooses in such a dialog below `parent`, run modally; empty when
// the user cancels.
QString PickExistingFolder(QWidget* parent, const QString& title, const QString& startFolder);

}  // namespace kv::ui
