#include "platform/ui/XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

namespace kv::ui {

xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

void NameOwnerAgain(QWidget* widget) {
  xcb_connection_t* connection = XConnection();
  if (!connection || !widget || !widget->testAttribute(Qt::WA_WState_Created)) return;
  const xcb_window_t window = static_cast<xcb_window_t>(widget->winId());
  xcb_get_property_reply_t* owner = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
  if (owner && owner->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(owner) == 4)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        xcb_get_property_value(owner));
  std::free(owner);
}

}  // namespace kv::ui
