#pragma once
// Places on the screen of the running program for walks on a virtual X server: where the
// shipped skin puts a control, where the main window stands, and the tiles its thumbnail
// views show.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "document/CategoryKinds.h"
#include "document/PrjType.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/support/TestPaths.h"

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

// The background colour of the skin's scroll view of class `viewClass` (as "selecttype"),
// the first at or after `from` in "index.xml"; nothing without one.
inline std::optional<QRgb> SkinViewColour(const std::string& index, const std::string& viewClass, size_t from = 0) {
  std::smatch m;
  if (from > index.size() ||
      !std::regex_search(index.cbegin() + long(from), index.cend(), m,
                         std::regex("<scrollview class=\"" + viewClass + "\"><ZONES><z0><unit type=\"color\" src=\"(\\d+)\"")))
    return std::nullopt;
  const unsigned long colour = std::stoul(m[1]);
  return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The place of the type `typeId` among the main screen's types (the program lists the type
// archives in name order); -1 when it is not staged.
inline int TypeTileIndex(int typeId) {
  std::vector<std::filesystem::path> archives;
  for (const auto& entry : std::filesystem::directory_iterator(kv::test::BinDir() / "Types"))
    if (entry.path().extension() == ".zip") archives.push_back(entry.path());
  std::sort(archives.begin(), archives.end());
  for (size_t i = 0; i < archives.size(); ++i)
    if (auto type = kv::CreatePrjType(archives[i].string()); type && type->GetId() == typeId) return int(i);
  return -1;
}

// The type tiles along the first row of the type view `view` (in screen coordinates) whose
// background is `background`: runs of other pixels on a line a little below the row's top.
inline std::vector<QRect> TypeTiles(const QImage& image, QRect view, QRgb background) {
  auto differs = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF); };
  view &= image.rect();
  int border = 0;
  while (border < 8 && differs(view.left() + border, view.top() + border)) ++border;
  view.adjust(border, border, -border, -border);
  int top = -1;
  for (int y = view.top(); y <= view.bottom() && top < 0; ++y)
    for (int x = view.left(); x <= view.right() && top < 0; ++x)
      if (differs(x, y)) top = y;
  std::vector<QRect> tiles;
  if (top < 0 || top + 4 > view.bottom()) return tiles;
  for (int x = view.left(); x <= view.right(); ++x) {
    if (!differs(x, top + 4)) continue;
    const int left = x;
    while (x <= view.right() && differs(x, top + 4)) ++x;
    tiles.emplace_back(QPoint(left, top), QPoint(x - 1, top + 8));
  }
  return tiles;
}

// Every picture a thumbnail view `view` (in screen coordinates, inside its border) shows on
// its background `background` (its border left out): the boxes of the connected areas of other pixels at least
// `minSide` pixels wide and high, so that the letters of the captions stay out. In reading
// order, row by row.
inline std::vector<QRect> ViewTiles(const QImage& image, QRect view, QRgb background, int minSide = 30) {
  view &= image.rect();
  std::vector<QRect> tiles;
  // The view's border goes first: the inset where the background begins.
  int border = 0;
  while (border < 8 && border < view.width() / 2 &&
         (image.pixel(view.left() + border, view.top() + border) & 0xFFFFFF) != (background & 0xFFFFFF))
    ++border;
  view.adjust(border, border, -border, -border);
  if (view.isEmpty()) return tiles;
  const int w = view.width(), h = view.height();
  std::vector<char> seen(size_t(w) * size_t(h), 0);
  auto differs = [&](int x, int y) {
    return (image.pixel(view.left() + x, view.top() + y) & 0xFFFFFF) != (background & 0xFFFFFF);
  };
  std::vector<QPoint> stack;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[size_t(y) * size_t(w) + size_t(x)] || !differs(x, y)) continue;
      int left = x, right = x, top = y, bottom = y;
      stack.assign(1, QPoint(x, y));
      seen[size_t(y) * size_t(w) + size_t(x)] = 1;
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        for (const QPoint& n : {QPoint(p.x() + 1, p.y()), QPoint(p.x() - 1, p.y()), QPoint(p.x(), p.y() + 1),
                                QPoint(p.x(), p.y() - 1)}) {
          if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h) continue;
          char& mark = seen[size_t(n.y()) * size_t(w) + size_t(n.x())];
          if (mark || !differs(n.x(), n.y())) continue;
          mark = 1;
          stack.push_back(n);
        }
      }
      if (right - left + 1 >= minSide && bottom - top + 1 >= minSide)
        tiles.push_back(QRect(QPoint(left, top), QPoint(right, bottom)).translated(view.topLeft()));
    }
  std::sort(tiles.begin(), tiles.end(), [](const QRect& a, const QRect& b) {
    return a.top() / 20 != b.top() / 20 ? a.top() < b.top() : a.left() < b.left();
  });
  return tiles;
}

}  // namespace kv::apptest
