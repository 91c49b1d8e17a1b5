#pragma once
// What the platform layer asks the X server directly, where the toolkit has no call for it.

#include <xcb/xcb.h>

class QWidget;

namespace kv::ui {

// The toolkit's connection to the X server; null on other window systems.
xcb_connection_t* XConnection();

// Writes the owner that `widget`'s window names (WM_TRANSIENT_FOR) once more, unchanged.
// A window manager reads the owner anew when the property changes; one that could not
// find the owner when the window was mapped (the owner was not mapped yet) then knows it
// and keeps the window above its owner. Nothing happens without an X server.
void NameOwnerAgain(QWidget* widget);

}  // namespace kv::ui
