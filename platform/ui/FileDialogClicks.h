#pragma once
// The toolkit's own file and folder dialogs, for the platform layer and for the programs
// that show such dialogs themselves (Tessaly, Rorevuve). Their name field completes paths
// in a pop-up list, which would keep input aimed elsewhere: a click outside the list that
// closes it goes on to the button or entry the user aimed at, and keys typed while the list
// closes reach the name field as typed.
class QFileDialog;
class QString;
class QWidget;

namespace kv::ui {

void PassOnInputAroundTheCompleter(QFileDialog& dialog);
// Makes `dialog` the toolkit's own dialog for choosing an existing folder, its clicks
// passed on as above.
void MakeFolderDialog(QFileDialog& dialog);
// The folder the user chooses in such a dialog below `parent`, run modally; empty when
// the user cancels.
QString PickExistingFolder(QWidget* parent, const QString& title, const QString& startFolder);

}  // namespace kv::ui
