/*
 * Splits a poster over sheets of paper and draws one sheet at a time. BuildPageMap numbers the
 * sheets that are printed, and PlaceSheet looks a page up in that map and works out two matching
 * rectangles: where the tile lies on the page, and which pixels of a picture of size copySize it
 * shows. The tile itself comes from MakePrintCopy's reduced picture or, at printer resolution,
 * from MakePrintTile, and DrawSheet paints it with its lines and labels. PartialInset and
 * TileSizes must split a side in the same proportions, or the picture would be distorted at the
 * outer sheets.
 */
#include "poster/program/PosterPrint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/StringTable.h"
#include "poster/PosterStrings.h"
#include "poster/program/PosterPicture.h"

namespace kv::poster {

namespace {

bool IsSkippedSheet(const std::vector<std::pair<int, int>>& skipped, int column, int row) {
  return std::find(skipped.begin(), skipped.end(), std::pair{column, row}) != skipped.end();
}

// Inset of the partial first and last tiles along one side: half of what the fraction
// leaves empty, split between both ends (with one sheet the tile sits centred).
int PartialInset(double sheets, int count, int size) {
  // For 2.5 sheets on 3 columns of 1000 units, covered is 500 and the inset 250: the tiles are
  // 750, 1000 and 750 wide, together 2.5 sheets. A single sheet filled by half gets (1000 - 500) /
  // 2 = 250 on both sides. With whole sheets the inset is 0.
  const double fraction = sheets - std::floor(sheets);
  const int covered = int(fraction * size);
  if (fraction == 0) return covered;
  if (count == 1) return (size - covered) / 2;
  return size - (size + covered) / 2;
}

// Full tile and first/last tile sizes along one side of the print copy.
std::pair<int, int> TileSizes(double sheets, int count, int copySize) {
  if (count == 1) return {copySize, copySize};
  // A copy 1000 pixels wide over 2.5 sheets gives tiles of 400 and outer tiles of (400 + 200) / 2
  // = 300, so 300 + 400 + 300 covers it.
  const int tile = int(copySize / std::max(1.0, sheets));
  const double fraction = sheets - std::floor(sheets);
  int first = fraction == 0 ? tile : (tile + int(fraction * tile)) / 2;
  // Truncation can bring the outer tile down to 0, as with a full tile of 1 pixel; the full size
  // is used then.
  if (first == 0) first = tile;
  return {tile, first};
}

}  // namespace

// Sheets run row by row, so sheet i is column i % columns of row i / columns. Skipped sheets use
// up no number: 2 x 2 sheets without column 1 of row 0 give 1, -1, 2, 3.
std::vector<int> BuildPageMap(int columns, int rows, const std::vector<std::pair<int, int>>& skipped) {
  std::vector<int> map;
  int next = 1;
  for (int i = 0; i < columns * rows; ++i)
    map.push_back(IsSkippedSheet(skipped, i % columns, i / columns) ? -1 : next++);
  return map;
}

int PrintedPageCount(int columns, int rows, const std::vector<std::pair<int, int>>& skipped) {
  int count = 0;
  for (int page : BuildPageMap(columns, rows, skipped)) count += page > 0;
  return count;
}

QImage MakePrintCopy(const PosterPicture& picture, double pictureRatio, int resizeMethod) {
  // Written as a negated comparison so that a NaN ratio is refused along with zero and negative
  // ones.
  if (picture.IsNull() || !(pictureRatio > 0)) return {};
  // A ratio of 2 gives 512 rows; an extremely wide picture still gets one.
  const int height = std::max(1, int(kPrintCopyWidth / pictureRatio));
  return picture.Scaled(QRect(), kPrintCopyWidth, height, resizeMethod);
}

SheetPlacement PlaceSheet(const QRect& area, int page, const std::vector<int>& pageMap, const SheetGrid& grid,
                          const PosterPageSettings& s, QSize copySize) {
  SheetPlacement out;
  // The position in the map is the sheet's number, from which row and column follow: in the map 1,
  // -1, 2, 3 page 3 is sheet 3, column 1 of row 1 in a grid two columns wide.
  const auto it = std::find(pageMap.begin(), pageMap.end(), page);
  const int cols = grid.columns, rows = grid.rows;
  if (it == pageMap.end() || cols <= 0 || rows <= 0 || !(s.printableWidth > 0)) return out;
  out.sheet = int(it - pageMap.begin());
  out.row = out.sheet / cols;
  out.column = out.sheet % cols;
  out.lastColumn = out.column == cols - 1;
  out.lastRow = out.row == rows - 1;
  const bool firstColumn = out.column == 0;

  // Logical units per centimetre, whole units.
  const int m = int(area.width() / s.printableWidth);
  // The glue strip takes room at the right and bottom only, and none when glue edges are off.
  const double gR = s.glueEdges ? s.glueRight : 0, gB = s.glueEdges ? s.glueBottom : 0;
  int left = area.left() + int(m * s.marginLeft), top = area.top() + int(m * s.marginTop);
  int right = area.left() + area.width() - int(m * (gR + s.marginRight));
  int bottom = area.top() + area.height() - int(m * (gB + s.marginBottom));
  // A QRect made from two points includes both, hence the - 1; right and bottom themselves lie one
  // past the content.
  out.content = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  const int cw = right - left, ch = bottom - top;

  const int insX = PartialInset(grid.sheetsAcross, cols, cw);
  const int insY = PartialInset(grid.sheetsDown, rows, ch);
  const auto [tileW, firstW] = TileSizes(grid.sheetsAcross, cols, copySize.width());
  const auto [tileH, firstH] = TileSizes(grid.sheetsDown, rows, copySize.height());

  // A sheet starts as a full tile over the whole content, and the outer edges are then drawn in.
  // With a single column the sheet is both first and last, so it is inset on both sides.
  int dl = left, dt = top, dr = right, db = bottom, sw = tileW, sh = tileH;
  if (out.row == 0) dt += insY, sh = firstH;
  if (firstColumn) dl += insX, sw = firstW;
  if (out.lastRow) db -= insY, sh = firstH;
  if (out.lastColumn) dr -= insX, sw = firstW;
  out.target = QRect(QPoint(dl, dt), QPoint(dr - 1, db - 1));

  // The first tile may be narrower than the rest, so column 2 starts at firstW + tileW. For 1024
  // pixels over 2.5 sheets the tiles are 306 and 409, column 2 starts at 715, and the last tile
  // takes the remaining 309 pixels instead of 306.
  int sx = 0;
  if (!firstColumn) sx = std::max(out.column - 1, 0) * tileW + firstW;
  const int sy = out.row == 0 ? 0 : (out.row - 1) * tileH + firstH;
  // The tile sizes are truncated: the last column and row take what is left of the
  // picture, so that no pixel at its right or bottom edge falls off the poster.
  if (out.lastColumn && cols > 1 && copySize.width() - sx > 0) sw = copySize.width() - sx;
  if (out.lastRow && rows > 1 && copySize.height() - sy > 0) sh = copySize.height() - sy;
  out.source = QRect(sx, sy, sw, sh);
  out.valid = true;
  return out;
}

QImage MakePrintTile(const PosterPicture& picture, const QRect& source, QSize devicePixels, int resizeMethod) {
  const QRect part = source.intersected(QRect(0, 0, picture.Width(), picture.Height()));
  if (part.isEmpty() || devicePixels.isEmpty()) return {};
  // Each side is limited by itself: 3000 picture pixels on 2000 printer pixels shrink to 2000,
  // while 500 stay 500 and are stretched only when drawImage fills the target.
  const int width = std::min(part.width(), devicePixels.width());
  const int height = std::min(part.height(), devicePixels.height());
  if (width == part.width() && height == part.height()) return picture.Copy(part);
  return picture.Scaled(part, width, height, resizeMethod);
}

void DrawSheet(QPainter& painter, const SheetPlacement& place, const QImage& tile, const PosterPageSettings& s) {
  if (!place.valid) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, s.resizeMethod != 5);
  if (!tile.isNull() && !place.target.isEmpty()) painter.drawImage(place.target, tile);

  const QRect& d = place.target;
  // QRect's own right() and bottom() would be one less than these edges.
  const int dRight = d.left() + d.width(), dBottom = d.top() + d.height();
  if (s.guideLines) {
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine));
    // Each sheet draws its left and top edge; only the last column and row add the closing right
    // and bottom ones.
    painter.drawLine(d.left(), d.top(), d.left(), dBottom);
    if (place.lastColumn) painter.drawLine(dRight, d.top(), dRight, dBottom);
    painter.drawLine(d.left(), d.top(), dRight, d.top());
    if (place.lastRow) painter.drawLine(d.left(), dBottom, dRight, dBottom);
  }
  if (!s.glueEdges) return;

  QFont font("Arial");
  font.setPixelSize(16);
  font.setStyleHint(QFont::SansSerif);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QString warning = QString::fromStdString(LoadString(IDS_DO_NOT_CUT));
  // Taken after setFont, since the metrics describe the font the painter has at this moment.
  const QFontMetrics metrics = painter.fontMetrics();
  const int cutX = place.content.left() + place.content.width();
  const int cutY = place.content.top() + place.content.height();
  // Text placed by its top-left corner; vertical text runs downwards, turned clockwise,
  // and lies to the right of its point.
  const auto drawVertical = [&](int x, int y, const QString& text) {
    painter.save();
    painter.translate(x, y);
    painter.rotate(90);
    // After the turn, up in the text points right on the page; raising the baseline by the descent
    // keeps the descenders from reaching left of x.
    painter.drawText(0, -metrics.descent(), text);
    painter.restore();
  };
  const auto drawHorizontal = [&](int x, int y, const QString& text) {
    painter.drawText(x, y + metrics.ascent(), text);
  };
  const QPen dashed(Qt::black, 1.0, Qt::DashLine);

  // No sheet joins on to the right of the last column, so it gets neither cut line nor warning
  // there; the same holds below for the last row.
  if (!place.lastColumn) {
    painter.setPen(dashed);
    painter.drawLine(cutX, 0, cutX, cutY);
    painter.setPen(Qt::black);
    if (s.cornerNotes) drawVertical(cutX, cutY / 2, warning);
  }
  if (!place.lastRow) {
    painter.setPen(dashed);
    painter.drawLine(0, cutY, cutX, cutY);
    painter.setPen(Qt::black);
    if (s.cornerNotes) drawHorizontal(cutX / 2, cutY, warning);
  }
  if (s.cornerNotes) {
    const QString label = QString::fromStdString(LoadString(IDS_SHEET_LABEL)) + QString::number(place.column) + ":" +
                          QString::number(place.row) + ")";
    drawHorizontal(cutX - 100, cutY, label);
    drawVertical(cutX, cutY - 100, label);
  }
}

}  // namespace kv::poster
