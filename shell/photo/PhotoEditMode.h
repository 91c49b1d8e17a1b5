#pragma once
// Picture editing as the main window drives it: entering it for a photo or the side's
// background, the effect chosen in the effect list, the strength slider, the commands of
// its pane, and leaving it with the retouched photo put back into the page object as one
// undo step.
#include "platform/ui/WindowDefs.h"

class CCmdUI;
class CEffect;
class CMainWnd;

namespace kv::shell {

// Lets the photo editor reach the application's photo project and the pane.
void InstallPhotoEditHost();
// The commands of picture editing: 2031 and 805 in every mode, the pane's buttons in
// picture editing. True when taken; with `probe` nothing runs.
bool RoutePhotoEditCommand(CMainWnd& main, UINT id, bool probe);
// The picture view's switches in picture editing (the draw-tool window, grid and
// rulers), their commands and their check marks; false in every other mode.
bool RoutePictureViewCommand(CMainWnd& main, UINT id, int code, CCmdUI* cmdUI, bool probe);
// The edit menu's commands of project editing (undo, redo, cut, copy, paste, delete),
// which picture editing keeps off.
bool IsProjectEditCommand(UINT id);
// A change of the effect list's selection; `effect` the newly chosen one, else null.
void OnEffectListChanged(CMainWnd& main, CEffect* effect);
// The strength slider moved (WM_HSCROLL in picture editing).
void OnStrengthSliderMoved(CMainWnd& main, int position);
// Before leaving picture editing: when something was committed, asks whether the photo
// of the template is to be replaced and, on Yes, puts it back. False when the user
// cancels and picture editing stays.
bool FinishPictureEditing(CMainWnd& main);

}  // namespace kv::shell
