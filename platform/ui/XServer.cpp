/*
 * Sends requests over the toolkit's own xcb connection and, where an answer is needed, blocks
 * until the reply arrives. The functions that take a widget first turn it into an X window id
 * through XWindowOf, and a 0 there ends them before any request is sent. Replies are malloc memory
 * owned by the caller, hence the std::free after each use.
 */
#include "platform/ui/XServer.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

namespace kv::ui {

xcb_connection_t* XConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

namespace {
// The X window of `widget`; 0 when it has none yet or there is no X server.
xcb_window_t XWindowOf(QWidget* widget) {
  // winId() would create a native window for a widget that has none, so the created attribute is
  // tested before it is called.
  return XConnection() && widget && widget->testAttribute(Qt::WA_WState_Created) ? xcb_window_t(widget->winId()) : 0;
}
}  // namespace

xcb_atom_t XAtom(std::string_view name, bool onlyIfExists) {
  xcb_connection_t* connection = XConnection();
  if (!connection) return XCB_NONE;
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, onlyIfExists, uint16_t(name.size()), name.data()), nullptr);
  // With a null error argument a failed request shows only as a null reply, which becomes
  // XCB_NONE.
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  std::free(reply);
  return atom;
}

void NameOwnerAgain(QWidget* widget) {
  const xcb_window_t window = XWindowOf(widget);
  if (!window) return;
  xcb_connection_t* connection = XConnection();
  xcb_get_property_reply_t* owner = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
  // The length is in bytes, so 4 means exactly one 32-bit window id; without such a value nothing
  // is written.
  if (owner && owner->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(owner) == 4)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        xcb_get_property_value(owner));
  std::free(owner);
}

bool HasXKeyboard(QWidget* widget) {
  const xcb_window_t window = XWindowOf(widget);
  if (!window) return false;
  xcb_connection_t* connection = XConnection();
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  const bool has = focus && focus->focus == window;
  std::free(focus);
  return has;
}

bool XWindowManagerRuns() {
  // Asking only for an existing atom avoids creating it: if nobody made the name, no property on
  // the root window can carry it.
  const xcb_atom_t check = XAtom("_NET_SUPPORTING_WM_CHECK", true);
  if (check == XCB_NONE) return false;
  xcb_connection_t* connection = XConnection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_get_property_reply_t* said =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  const bool runs = said && said->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(said) == 4;
  std::free(said);
  return runs;
}

void GiveXKeyboardTo(QWidget* widget) {
  const xcb_window_t window = XWindowOf(widget);
  if (!window) return;
  xcb_connection_t* connection = XConnection();
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  // The focus request has no reply to wait for, so without the flush it could stay in xcb's output
  // buffer.
  xcb_flush(connection);
}

}  // namespace kv::ui
