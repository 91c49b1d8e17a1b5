#pragma once
// The panes of the selection modes 2 to 5 join the main window (skin groups 1 to 4), and
// the thumbnail views of modes 2 to 4 the interface manager's views by name ("selecttype",
// "selecttpl", "selectfamily", "selectwizard"), over the main window and interface manager of the program.
#include "platform/ui/Wnd.h"

class CMainWnd;
class CSelectionHost;
class CXmlProject;

namespace kv::shell {
// The main window's commands that go to the pane of the current mode: print, e-mail,
// properties, search, the selection kind and the wizard's variant.
enum : UINT { kCmdPrint = 2015, kCmdMail = 784, kCmdProperties = 904, kCmdSearch = 906, kCmdApplyVariant = 3252 };
// The print and e-mail buttons of the main toolbar, as "Drucken..." and "E-Mail senden...".
enum : UINT { kCmdPrintButton = 3007, kCmdMailButton = 3006 };

void RegisterSelectionScreens();
// The pane of the mode just entered fills its view anew.
void OnSelectionModeEntered(CMainWnd& main, int mode);
// A command of the main window for the pane of the current mode; true when taken (with
// `probe` nothing runs).
bool RouteSelectionCommand(CMainWnd& main, UINT id, bool probe);
// The unit list of the template or family pane chose the entry `index`.
void OnUnitListSelected(CMainWnd& main, int index, HWND list);
// The family view shows the family pane's current item for the category's current unit
// and the back-side option.
void ShowCurrentFamily(CMainWnd& main);
// The send-mail sheet for `project`, modally; an empty project asks first whether to
// mail it all the same. False when the user said no.
bool MailProjectWithSheet(CXmlProject& project, CWnd* parent);
// What the panes and views know of the program.
CSelectionHost& GetSelectionHost();
}  // namespace kv::shell
