#pragma once
// The button images drawn for the poster program, beside it in res/: "<name>.png" with
// "<name>_hot.png" under the mouse and "<name>_disabled.png". Missing files leave the
// icon empty, and the button shows its text only. Each picture shows at the size of its file.
#include <QIcon>

#include <string>

namespace kv::poster {

QIcon ButtonIcon(const std::string& name);
inline QIcon ButtonIcon(unsigned id) { return ButtonIcon(std::to_string(id)); }

}  // namespace kv::poster
