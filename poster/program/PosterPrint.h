#pragma once
// One printed sheet of a poster: which sheet a page shows, where the picture tile goes on
// the page and which part of the picture it is, and the drawing of the page with its cut
// lines, warnings and labels. Page coordinates are in screen pixels. The paper gets each
// tile cut from the whole picture; the print copy serves the screen and the preview.
#include <QImage>
#include <QRect>

#include <utility>
#include <vector>

#include "poster/PosterPageSettings.h"
#include "poster/SheetGrid.h"

class QPainter;

namespace kv::poster {

class PosterPicture;

// The print copy (preview and progress window) is this many pixels wide whatever the poster size.
inline constexpr int kPrintCopyWidth = 1024;

// Page number (1, 2, ...) per sheet in sheet order, -1 for a skipped sheet.
std::vector<int> BuildPageMap(int columns, int rows, const std::vector<std::pair<int, int>>& skipped);
// Pages of a job: all sheets less the skipped ones.
int PrintedPageCount(int columns, int rows, const std::vector<std::pair<int, int>>& skipped);

// The picture as shown reduced to the print copy's width, 24-bit, with the scaling method.
QImage MakePrintCopy(const PosterPicture& picture, double pictureRatio, int resizeMethod);

struct SheetPlacement {
  bool valid = false;  // false for a page that is in no sheet
  int sheet = 0, column = 0, row = 0;
  QRect content;      // inside the margins and glue strip; its right and bottom are the cut lines
  QRect target;       // where the tile is drawn
  QRect source;       // the tile in pixels of the picture it was placed for
  bool lastColumn = false, lastRow = false;
};

// Places page `page` (1-based) on a page whose drawing area is `area`.
SheetPlacement PlaceSheet(const QRect& area, int page, const std::vector<int>& pageMap, const SheetGrid& grid,
                          const PosterPageSettings& settings, QSize copySize);

// The tile `source` of the picture as shown, as it goes to paper where it covers
// `devicePixels` of the printer: scaled to them with the scaling method, but never beyond
// the picture's own pixels. Only the tile is copied, whatever the size of the picture.
QImage MakePrintTile(const PosterPicture& picture, const QRect& source, QSize devicePixels, int resizeMethod);

// Draws the tile (filling the target) and, as the settings ask, guide lines, cut lines,
// warnings and labels.
void DrawSheet(QPainter& painter, const SheetPlacement& place, const QImage& tile,
               const PosterPageSettings& settings);

}  // namespace kv::poster
