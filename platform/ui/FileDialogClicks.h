#pragma once
// Private to platform/ui: the file and folder dialogs' name field completes paths in a
// pop-up list. A click outside that list closes it; the toolkit's completer would keep the
// click for itself, so that the button or entry the user aimed at never got it. The click
// goes on to where it was aimed.
class QFileDialog;

namespace kv::ui {

void PassOnClicksThatCloseTheCompleter(QFileDialog& dialog);

}  // namespace kv::ui
