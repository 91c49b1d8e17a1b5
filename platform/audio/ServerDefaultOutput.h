#pragma once
// The output the sound server plays to when a program names none, asked of the server
// itself. The toolkit's list of outputs learns of a new default only when it lists the
// outputs again, so after the user chose another output it may still name the old one.
#include <string>

namespace kv {

// The name of the server's default output now (a PulseAudio sink name, which is also the
// toolkit's id of that output); empty when no server answers within `timeoutMs` or it has
// no output. Asks over a connection of its own, opened and closed here (a few
// milliseconds); never starts a server. Safe to call from any thread.
std::string ServerDefaultOutputName(int timeoutMs = 1000);

}  // namespace kv
