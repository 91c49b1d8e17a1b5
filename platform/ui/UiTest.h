#pragma once
// Driving windows from tests: real Qt input events delivered as the window system
// would (to the capture window, else to the window under the point), keys to the focus
// window, event processing until a condition holds, and pictures of windows.
// Works on the offscreen platform; nothing here waits on a clock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

namespace kv::uitest {

enum Mods : unsigned { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };
enum Button : int { kLeft = 1, kRight = 2, kMiddle = 4 };

// Mouse input at a screen point.
void MouseMove(CPoint screen, unsigned buttonsHeld = 0, unsigned mods = kNone);
void MouseDown(CPoint screen, Button button = kLeft, unsigned mods = kNone);
void MouseUp(CPoint screen, Button button = kLeft, unsigned mods = kNone);
void DoubleClick(CPoint screen, Button button = kLeft, unsigned mods = kNone);
void Wheel(CPoint screen, int delta, unsigned mods = kNone);
// The same at a point in a window's client coordinates.
CPoint ToScreen(CWnd* wnd, CPoint client);
void Click(CWnd* wnd, CPoint client, Button button = kLeft, unsigned mods = kNone);

// Keys, to the window with the focus (or the active window).
void KeyDown(UINT vk, unsigned mods = kNone, bool autoRepeat = false);
void KeyUp(UINT vk, unsigned mods = kNone);
void Key(UINT vk, unsigned mods = kNone);  // down and up
// Types UTF-8 text character by character.
void Type(const std::string& text);

// Runs events until `done` holds (at most `timeoutMs`); answers whether it holds.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the events waiting now.
void Pump();
// Whether the window has a timer of that id running (set and not killed since).
bool TimerRunning(CWnd* wnd, UINT_PTR id);
// Runs `action` from inside the next modal loop (a dialog's DoModal, a menu).
void WhenModal(std::function<void()> action);
// Forgets the actions no modal loop took (a test whose dialog never came); answers how
// many there were. Left over, they would run in a later test's first modal loop instead
// of that test's own.
size_t DropModalActions();

// Picks the item of the pop-up menu shown now whose text (without '&') is `text`;
// false when no menu is shown or it has no such enabled item.
bool ChooseMenuItem(const std::string& text);
// The items of the pop-up menu shown now ("-" for separators), '&' removed.
std::vector<std::string> ShownMenuItems();
// The checked items of the pop-up menu shown now.
std::vector<std::string> CheckedMenuItems();
void CloseMenus();
// Clicks a button that opens a menu, lets `whileOpen` act on the open menu, closes it and
// answers the items that it showed (owner-drawn items show no text, separators "-").
std::vector<std::string> OpenMenuOfButton(CWnd* button, const std::function<void()>& whileOpen);
// Drops text (as from another program or window) at a client point of a window.
void DropText(CWnd* wnd, CPoint client, const std::string& text);
// Drops files (as from a file manager) at a client point of a window; true when the
// window took them.
bool DropFiles(CWnd* wnd, CPoint client, const std::vector<std::string>& files);
void SetClipboardText(const std::string& text);
std::string GetClipboardText();

// Answers the common dialog shown now (colour, file, font): OK with the given value,
// or cancel. False when no such dialog is shown.
bool AnswerColorDialog(bool accept, COLORREF color = 0);
bool AnswerFileDialog(bool accept, const std::string& path = {});
bool AnswerFontDialog(bool accept);
// The file dialog shown now: chooses its file type (1-based) as the user would.
bool ChooseFileDialogType(int index);
// The file dialog shown now as the user reads it: the texts of its labels and buttons
// ('&' removed), the folder it shows and the name in its name field. False without one.
struct ShownFileDialog {
  std::vector<std::string> texts;
  std::string folder;
  std::string name;
  // The file type chosen, as its line in the type list reads.
  std::string type;
  bool Shows(const std::string& text) const;
};
bool ReadFileDialog(ShownFileDialog& shown);
// Types `name` into the name field of the file dialog shown now, as the user does; false
// without one.
bool TypeFileDialogName(const std::string& name);
// Runs `action` as soon as a file dialog shows, also one that Qt code runs in a loop of
// its own (checked every 10 ms for at most `timeoutMs`).
void WhenFileDialogShown(std::function<void()> action, int timeoutMs = 10000);
// A check box or push button of the common dialog shown now, by its text ('&' removed):
// click it (false when it is not shown), or its state (-1 not shown, else checked 1/0).
bool ClickShownDialogButton(const std::string& text);
int ShownDialogButtonState(const std::string& text);
// The page-setup dialog of a printer: OK with the paper and orientation it shows, or cancel.
bool AnswerPageSetupDialog(bool accept);

// The primary screen reports a change of its geometry (keeping the one it has), as the
// window system does when the screen is resized.
void ReportScreenGeometryChange();

// A picture of a window and its children as they look now.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // rows top-down
  // CLR_INVALID outside the picture.
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
  }
  bool Valid() const { return width > 0 && height > 0; }
};
// `clientOnly`: the client area; otherwise the whole window with its border.
Picture Grab(CWnd* wnd, bool clientOnly = true);
// The window's client area as its own paint code left it (no child windows).
Picture GrabPixels(CWnd* wnd);
// The popup menu shown now, as it looks (empty when none).
Picture GrabShownMenu();
bool SavePng(const Picture& picture, const std::filesystem::path& path);
// Where tests leave pictures for people to look at (inside the build folder).
std::filesystem::path ArtefactFolder();

// What the tooltip of the program shows now (empty when none is shown).
std::string ShownToolTipText();
HCURSOR ShownCursor();
// The largest picture of the icon a top-level window shows, laid over `backdrop` (empty
// when it shows none of its own or of its class).
Picture ShownWindowIcon(CWnd* wnd, COLORREF backdrop = RGB(255, 0, 255));

}  // namespace kv::uitest
