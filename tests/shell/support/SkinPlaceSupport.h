#pragma once
// Places on the screen of the running program for walks on a virtual X server: where the
// shipped skin puts a control, and where the main window stands.
#include <optional>
#include <regex>
#include <string>

#include <QRect>

#include "tests/shell/support/AppProcessSupport.h"

namespace kv::apptest {

// The rectangle (in its parent's skin coordinates) of the first tag beginning with `start`
// at or after `from` in the skin's "index.xml"; nothing without one. A window's own
// element has a size only: its place is then 0,0.
inline std::optional<QRect> SkinTagRect(const std::string& index, const std::string& start, size_t from = 0) {
  const size_t at = index.find(start, from);
  if (at == std::string::npos) return std::nullopt;
  const std::string tag = index.substr(at, index.find('>', at) - at);
  int values[4] = {0, 0, 0, 0};
  const char* names[4] = {"left", "top", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    std::smatch m;
    if (std::regex_search(tag, m, std::regex(std::string("\\s") + names[i] + "=\"(-?\\d+)\"")))
      values[i] = std::stoi(m[1]);
    else if (i >= 2)
      return std::nullopt;
  }
  return QRect(values[0], values[1], values[2], values[3]);
}

// The place of the shown window `id` on the screen; empty when the X server does not say.
inline QRect ShownWindowRect(const std::string& display, const std::string& id) {
  const std::string said = OutputOf("DISPLAY=" + display + " xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
  std::smatch m;
  if (!std::regex_search(said, m, std::regex(R"(X=(-?\d+)\s+Y=(-?\d+)\s+WIDTH=(\d+)\s+HEIGHT=(\d+))"))) return {};
  return QRect(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]));
}

}  // namespace kv::apptest
