#pragma once
// What the platform layer asks the X server directly, where the toolkit has no call for it.

#include <xcb/xcb.h>

#include <string_view>

class QWidget;

namespace kv::ui {

// The toolkit's connection to the X server; null on other window systems.
xcb_connection_t* XConnection();

// The X server's atom of `name`; XCB_NONE without an X server, or when `onlyIfExists` and
// nobody made it yet.
xcb_atom_t XAtom(std::string_view name, bool onlyIfExists = false);

// Writes the owner that `widget`'s window names (WM_TRANSIENT_FOR) once more, unchanged.
// A window manager reads the owner anew when the property changes; one that could not
// find the owner when the window was mapped (the owner was not mapped yet) then knows it
// and keeps the window above its owner. Nothing happens without an X server.
void NameOwnerAgain(QWidget* widget);

// Whether the X server has the keyboard on `widget`'s window (asks the server, after every
// request sent so far). False without an X server.
bool HasXKeyboard(QWidget* widget);

// Whether a window manager runs on the X server (it names itself on the root window).
bool XWindowManagerRuns();

// Gives the keyboard to `widget`'s window at the server's current time; the toolkit learns
// it from the server's answer, as after a click.
void GiveXKeyboardTo(QWidget* widget);

}  // namespace kv::ui
