// How a table puts itself on a device: the walk over its cells, the table and cell
// backgrounds, the cell painters for the screen, for scaled output and for the printer,
// and the shape mask.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/PictureInfo.h"
#include "foundation/TextHelpers.h"
#include "foundation/TransPicture.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ShapeDrawing.h"
#include "pageobjects/TargetSection.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "tables/DrawTable.h"

namespace {

// A dashed or dotted border line from `a` to `b` (logical points on one row or column,
// both drawn), its pattern laid on the grid `dashes` gives on the device: the lines of
// neighbouring cells then join into one even pattern at every zoom (a pen's pattern would
// start again at every cell), and parts of the page drawn one at a time meet. Only the
// dashes are drawn. With `solidToo` a solid line is drawn the same way, its end pixel
// included: below full size the last unit of a cell and the first of the next may land
// on neighbouring pixels, and a line that stopped short of its end left a hole there.
// False when the line is not straight across or down, or the style has no pattern; the
// caller draws it itself then.
bool DrawGridAlignedStyledLine(CDC* dc, CPoint a, CPoint b, const LOGPEN& pen, const CDrawTable::DashGrid& dashes,
                               bool solidToo = false) {
  const std::vector<int>* pattern = kv::gfx::CosmeticDashPattern(pen.lopnStyle);
  const bool solid = solidToo && pen.lopnStyle == PS_SOLID;
  if ((!pattern && !solid) || (a.x != b.x && a.y != b.y)) return false;
  POINT ends[2] = {a, b};
  dc->LPtoDP(ends, 2);
  const bool down = ends[0].x == ends[1].x;
  if (!down && ends[0].y != ends[1].y) return false;
  int from = down ? ends[0].y : ends[0].x, to = down ? ends[1].y : ends[1].x;
  if (from > to) std::swap(from, to);
  // The end pixel too: a cell's line then meets its neighbour's without a hole at the
  // corner (both lie on the same pattern, so the overlap changes nothing).
  ++to;
  int period = 0;
  if (pattern)
    for (int run : *pattern) period += run;
  if (pattern && period <= 0) return false;
  const double unit = (down ? dashes.unitY : dashes.unitX) > 0 ? (down ? dashes.unitY : dashes.unitX) : 1;
  const int origin = down ? dashes.origin.y : dashes.origin.x;
  // Whether the pattern draws the pixel: where its centre lies on the pattern.
  const auto drawn = [&](int pixel) {
    double phase = std::fmod((pixel - origin + 0.5) / unit, double(period));
    if (phase < 0) phase += period;
    size_t index = 0;
    while (index + 1 < pattern->size() && phase >= (*pattern)[index]) phase -= (*pattern)[index++];
    return index % 2 == 0;
  };
  dc->SaveDC();
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  CPen pixelPen(PS_SOLID, 1, pen.lopnColor);
  dc->SelectObject(&pixelPen);
  const int across = down ? ends[0].x : ends[0].y;
  int at = from;
  if (solid) {
    dc->MoveTo(down ? across : from, down ? from : across);
    dc->LineTo(down ? across : to, down ? to : across);
    at = to;
  }
  while (at < to) {
    const bool on = drawn(at);
    int runEnd = at + 1;
    while (runEnd < to && drawn(runEnd) == on) ++runEnd;
    if (on) {
      dc->MoveTo(down ? across : at, down ? at : across);
      dc->LineTo(down ? across : runEnd, down ? runEnd : across);
    }
    at = runEnd;
  }
  dc->RestoreDC(-1);
  return true;
}

enum class CellWalk { kDraw, kScaled, kPrint };
enum class CellPaint { kDraw, kScaled, kPrint };

// a × b / c rounded half away from zero, as the printer conversions use it.
int TableMulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t p = int64_t(a) * b;
  const int64_t q = (std::llabs(p) + std::llabs(int64_t(c)) / 2) / std::llabs(int64_t(c));
  return int((p < 0) != (c < 0) ? -q : q);
}

// A length of the layout in device pixels of the factor, rounded to the nearest (within
// the range a damaged file's sizes are held to).
int64_t ScaledLength(int64_t length, double factor) {
  return int64_t(std::floor(std::clamp(double(length) * factor + 0.5, -1e9, 1e9)));
}

// One rectangle per visible cell, row by row; a cell spanning columns covers the grid
// columns after it. Drawing counts rows by the layout, the other walks by the content.
// The printing walk rounds where each edge lies on the page, not each size: sizes rounded
// one by one added up their errors, and the last lines of a large grid lay pixels away
// from where the page (and every other rendering of it) has them.
template <class Visit>
void WalkCells(const CTableContent& content, const CDrawTableObjectInfo& info, const CRect& layout, int angle,
               CellWalk kind, double fx, double fy, Visit visit) {
  const int rows = kind == CellWalk::kDraw ? int(info.GetRows().size()) : content.GetRowCount();
  const int columns = content.GetColumnCount();
  int64_t y = layout.top;
  int64_t down = 0;  // the layout's length above this row
  for (int r = 0; r < rows; ++r) {
    int h = 0;
    info.GetRowHeight(r, h);
    if (kind == CellWalk::kScaled) h = kv::ClampCoordinate(int64_t(std::clamp(h * fy + 0.5, -1e9, 1e9)));
    if (kind == CellWalk::kPrint) {
      y = layout.top + ScaledLength(down, fy);
      down += h;
      h = kv::ClampCoordinate(layout.top + ScaledLength(down, fy) - y);
    }
    int64_t x = layout.left;
    int64_t across = 0;  // the layout's length left of this cell
    int covered = 0, k = 0;
    for (int j = 0; j < columns; ++j) {
      if (covered > 0) {
        --covered;
        continue;
      }
      CTableCellContent* cell = content.GetCell(r, k);
      CDrawTableCellInfo* format = info.GetCellInfo(r, k);
      if (!cell || !format) break;
      covered = format->GetColSpan();
      int w = 0;
      info.GetCellWidth(r, kind == CellWalk::kPrint ? j : k, w);
      if (kind == CellWalk::kScaled) w = kv::ClampCoordinate(int64_t(std::clamp(w * fx + 0.5, -1e9, 1e9)));
      if (kind == CellWalk::kPrint) {
        x = layout.left + ScaledLength(across, fx);
        across += w;
        w = kv::ClampCoordinate(layout.left + ScaledLength(across, fx) - x);
      }
      // Sizes of a damaged file may add up beyond the coordinate range.
      const int left = kv::ClampCoordinate(x), top = kv::ClampCoordinate(y);
      visit(kv::TurnCellRect(layout, CRect(left, top, kv::ClampCoordinate(x + w), kv::ClampCoordinate(y + h)), angle),
            cell, format);
      x += w;
      ++k;
      --covered;
    }
    y += h;
  }
}

// Widths and heights of a layout, kept across a drawing into another rectangle.
struct SavedSizes {
  std::vector<int> widths;
  std::vector<int> heights;
  explicit SavedSizes(const CDrawTableObjectInfo& info) {
    for (int c = 0; c < info.GetColumnCount(); ++c) {
      int w = 0;
      info.GetColumnWidth(c, w);
      widths.push_back(w);
    }
    for (const auto& row : info.GetRows()) heights.push_back(row ? row->GetHeight() : 0);
  }
  void RestoreTo(CDrawTableObjectInfo& info) const {
    for (size_t c = 0; c < widths.size(); ++c) info.SetColumnWidth(int(c), widths[c]);
    for (size_t r = 0; r < heights.size() && r < info.GetRows().size(); ++r)
      if (info.GetRows()[r]) info.GetRows()[r]->SetHeight(heights[r]);
  }
};

void DrawMat(CDC* dc, kv::MatItem& mat, const CRect& rect) {
  CTransPicture& turned = mat.GetRotatedPicture();
  CTransPicture& picture = turned.IsValid() ? turned : mat.GetPicture();
  picture.Draw(dc, rect, false);
}

}  // namespace

// ---- the table ------------------------------------------------------------------------

void CDrawTable::DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) {
  CDrawObj::DrawContent(dc, option, rect, clip, output);
  if (!dc || !m_pContent || !m_pObjectInfo) return;
  CRect layout = kv::Normalized(rect);
  CRect common;
  if (!common.IntersectRect(GetContentBoundingRectOf(rect), clip)) return;
  layout = GetLayoutRect(layout);
  if (layout.IsRectEmpty()) return;

  std::unique_ptr<SavedSizes> saved;
  if (layout != m_rect) {
    saved = std::make_unique<SavedSizes>(*m_pObjectInfo);
    ScaleCellsToRect(layout);
  }
  {
    kv::SavedClip keep(dc);
    if (std::unique_ptr<CRgn> outline = CreateRotatedRgn(dc, layout, true)) keep.SelectWithin(*outline);
    DrawBackground(dc, layout);
    const auto visible = [&](const CRect& cell) {
      CRect hit;
      return hit.IntersectRect(GetRotatedBounds(cell), clip) != 0;
    };
    WalkCells(*m_pContent, *m_pObjectInfo, layout, m_nAngle, CellWalk::kDraw, 1, 1,
              [&](const CRect& cell, CTableCellContent* content, CDrawTableCellInfo*) {
                if (visible(cell)) FillCellBackground(dc, cell, content);
              });
    WalkCells(*m_pContent, *m_pObjectInfo, layout, m_nAngle, CellWalk::kDraw, 1, 1,
              [&](const CRect& cell, CTableCellContent* content, CDrawTableCellInfo* format) {
                if (visible(cell)) DrawCell(dc, option, cell, content, format, false);
              });
  }
  if (saved) saved->RestoreTo(*m_pObjectInfo);
  if (MatLoaded()) DrawMat(dc, *m_pMat, kv::Normalized(GetRotatedRect()));
}

void CDrawTable::DrawBackground(CDC* dc, const CRect& rect) {
  if (dc && m_pBackground) FillBackgroundTiles(dc, rect, *m_pBackground, 1, 1);
}

void CDrawTable::Scale(CDC* dc, float sx, float sy) {
  if (!dc || !m_pContent || !m_pObjectInfo) return;
  const auto scaled = [&](const CRect& r) {
    const CRect n = kv::Normalized(r);
    return CRect(int(n.left * sx + 0.5), int(n.top * sy + 0.5), int(n.right * sx + 0.5), int(n.bottom * sy + 0.5));
  };
  const CRect layout = GetLayoutRect(scaled(m_rect));
  if (layout.IsRectEmpty()) return;
  WalkCells(*m_pContent, *m_pObjectInfo, layout, m_nAngle, CellWalk::kScaled, sx, sy,
            [&](const CRect& cell, CTableCellContent* content, CDrawTableCellInfo* format) {
              DrawCellScaled(dc, cell, content, format, sx, sy);
            });
  if (MatLoaded()) DrawMat(dc, *m_pMat, scaled(GetRotatedRect()));
}

void CDrawTable::PrintContent(CDC* dc, const CRect* target, int pageLeft, int pageTop, double sx, double sy,
                              CRect pageClip, int overfillPercent) {
  const CRect frame = kv::Normalized(m_rect);
  if (!dc || !target || target->IsRectEmpty() || frame.IsRectEmpty() || !m_pContent || !m_pObjectInfo) return;
  const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  m_printDashes = DashGrid{CPoint(pageLeft, pageTop), dpiX * sx / 254, dpiY * sy / 254};
  CRect print = *target;
  print.top = int(frame.top * double(dpiY) / 254 + 0.5 + pageTop);
  print.bottom = int(print.top + dpiY * (frame.Height() * sy) / 254 + 0.5);
  std::unique_ptr<CRgn> outline = CreateRotatedRgn(dc, *target, false);
  std::unique_ptr<CRgn> page;
  if (!pageClip.IsRectEmpty()) {
    page = std::make_unique<CRgn>();
    if (!page->CreateRectRgnIndirect(&pageClip)) page.reset();
  }
  kv::SavedClip keep(dc);
  CRgn combined;
  if (page && outline) {
    combined.CombineRgn(page.get(), outline.get(), RGN_AND);
    keep.SelectWithin(combined);
  } else if (outline) {
    keep.SelectWithin(*outline);
  }
  WalkCells(*m_pContent, *m_pObjectInfo, print, m_nAngle, CellWalk::kPrint, dpiX / 254.0, dpiY / 254.0,
            [&](const CRect& cell, CTableCellContent* content, CDrawTableCellInfo* format) {
              PrintCell(dc, cell, content, format, outline.get(), overfillPercent);
            });
}

std::unique_ptr<CPictureInfo> CDrawTable::CreateMaskForRect(bool option, const CRect& rect) {
  const CRect box = GetContentBoundingRectOf(rect);
  if (box.IsRectEmpty() || !kv::CacheSizeAllowed(box.Width(), box.Height())) return nullptr;
  const auto render = [&](COLORREF ground) -> std::unique_ptr<CPictureInfo> {
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr)) return nullptr;
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&memory, box.Width(), box.Height())) return nullptr;
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, box.Width(), box.Height(), ground);
    memory.SetWindowOrg(box.left, box.top);
    DrawContent(&memory, option, rect, box, false);
    memory.Flush();
    memory.SelectObject(old);
    return kv::PictureFromBitmap(bitmap);
  };
  std::unique_ptr<CPictureInfo> black = render(0), white = render(0xFFFFFF);
  if (!black || !white || black->GetSize() != white->GetSize()) return nullptr;
  // A pixel the table painted is the same on both grounds: it becomes white, the rest black.
  uint8_t* b = black->GetBits();
  const uint8_t* w = white->GetBits();
  const int stride = black->GetBytesPerLine();
  for (int y = 0; y < black->GetHeight(); ++y) {
    for (int x = 0; x < black->GetWidth(); ++x) {
      uint8_t* p = b + size_t(y) * size_t(stride) + size_t(x) * 3;
      const uint8_t* q = w + size_t(y) * size_t(stride) + size_t(x) * 3;
      const bool painted = p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
      p[0] = p[1] = p[2] = painted ? 0xFF : 0;
    }
  }
  std::unique_ptr<CPictureInfo> mask = black->Scale(CSize(black->GetWidth(), black->GetHeight()), 1, 0);
  if (mask) mask->NormalizeGrayPalette();
  return mask;
}

// ---- backgrounds ----------------------------------------------------------------------

void CDrawTable::FillCellBackground(CDC* dc, CRect rect, CTableCellContent* content) {
  if (dc && content && content->GetBackground()) FillBackgroundTiles(dc, rect, *content->GetBackground(), 1, 1);
}

void CDrawTable::FillCellBackgroundScaled(CDC* dc, CRect rect, CTableCellContent* content, double sx, double sy) {
  if (dc && content && content->GetBackground()) FillBackgroundTiles(dc, rect, *content->GetBackground(), sx, sy);
}

void CDrawTable::FillBackgroundTiles(CDC* dc, const CRect& rect, const CTableBackground& background, double sx,
                                     double sy) {
  if (background.GetType() == 0) {
    if ((background.GetColor() & 0xFF000000u) != 0) return;
    kv::SavedClip keep(dc);
    if (std::unique_ptr<CRgn> region = CreateRotatedRgn(dc, rect, true)) keep.SelectWithin(*region);
    CBrush brush(background.GetColor());
    const CRect bounds = GetRotatedBounds(rect);
    dc->FillRect(&bounds, &brush);
    return;
  }
  if (background.GetType() != 1 || !background.HasDrawablePicture()) return;
  const CPictureInfo* picture = background.GetPicture();
  const CPictureInfo* source = m_nAngle == 0 ? picture : background.GetScaledPicture();
  if (!source || !source->IsValid()) return;
  const CSize tile(int(picture->GetWidth() * sx + 0.5), int(picture->GetHeight() * sy + 0.5));
  const bool flat = m_nAngle == 0;
  const bool hTile = flat && background.GetHTile(), vTile = flat && background.GetVTile();
  // A tile that rounds to nothing cannot be drawn: such a picture counts as none.
  if ((hTile && tile.cx <= 0) || (vTile && tile.cy <= 0)) return;
  const int W = rect.Width(), H = rect.Height();
  const kv::TileGrid grid = kv::ComputeTileGrid(CSize(W, H), tile, hTile, vTile);
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  const CRect whole(0, 0, source->GetWidth(), source->GetHeight());
  for (int i = 0; i < grid.rows; ++i) {
    for (int j = 0; j < grid.columns; ++j) {
      const int x = rect.left + j * grid.tileWidth, y = rect.top + i * grid.tileHeight;
      const int vw = std::min(W - j * grid.tileWidth, grid.tileWidth), vh = std::min(H - i * grid.tileHeight, grid.tileHeight);
      if (vw <= 0 || vh <= 0) continue;
      const CRect full(x, y, x + grid.tileWidth, y + grid.tileHeight), visible(x, y, x + vw, y + vh);
      kv::SavedClip keep(dc);
      if (std::unique_ptr<CRgn> region = CreateRotatedRgn(dc, visible, true)) keep.SelectWithin(*region);
      source->DrawPart(dc, GetRotatedBounds(full), whole, SRCCOPY);
    }
  }
  dc->SetStretchBltMode(oldMode);
}

// ---- cells ----------------------------------------------------------------------------

void CDrawTable::DrawCell(CDC* dc, bool, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                          bool fillBackground) {
  if (!dc || !content || !format) return;
  if (fillBackground) FillCellBackground(dc, rect, content);
  PaintCell(dc, rect, content, format, int(CellPaint::kDraw), 1, 1, nullptr, 0);
}

void CDrawTable::DrawCellScaled(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                                double sx, double sy) {
  if (!dc || !content || !format) return;
  FillCellBackgroundScaled(dc, rect, content, sx, sy);
  PaintCell(dc, rect, content, format, int(CellPaint::kScaled), sx, sy, nullptr, 0);
}

void CDrawTable::PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                           const CRgn* tableClip, int overfillPercent) {
  if (!dc || !content || !format) return;
  PaintCell(dc, rect, content, format, int(CellPaint::kPrint), 1, 1, tableClip, overfillPercent);
}

void CDrawTable::PaintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format, int variant,
                           double sx, double sy, const CRgn* tableClip, int overfillPercent) {
  const CellPaint kind = CellPaint(variant);
  const int angle = m_nAngle;
  const LOGFONT stored = *format->GetLogFont();
  const std::string text = content->GetText();
  const bool overlap = format->GetOverlap();
  // The text is set in page units with the cell's own font, whatever device draws it, so
  // that screen, previews and paper break it alike; a text that does not fit its cell is
  // set smaller for this drawing.
  BoxTextSetting setting;
  LOGFONT sized = stored;
  if (!overlap && !text.empty()) {
    int pageWidth = rect.Width(), pageHeight = rect.Height();
    if (kind == CellPaint::kPrint) {
      pageWidth = TableMulDiv(rect.Width(), 254, dc->GetDeviceCaps(LOGPIXELSX));
      pageHeight = TableMulDiv(rect.Height(), 254, dc->GetDeviceCaps(LOGPIXELSY));
    }
    if (kind == CellPaint::kScaled && sx > 0) pageWidth = int(rect.Width() / sx + 0.5);
    if (kind == CellPaint::kScaled && sy > 0) pageHeight = int(rect.Height() / sy + 0.5);
    if (SetTextInBox(text, stored, pageWidth, pageHeight, kMinCellFontHeight, setting))
      sized.lfHeight = setting.fontHeight;
  }
  LOGFONT turned = sized;
  turned.lfWidth = 0;
  if (kind == CellPaint::kScaled) {
    CFont probe;
    if (probe.CreateFontIndirect(&turned)) {
      CFont* old = dc->SelectObject(&probe);
      TEXTMETRIC tm{};
      dc->GetTextMetrics(&tm);
      dc->SelectObject(old);
      turned.lfHeight = int(sized.lfHeight * sy);
      turned.lfWidth = int(tm.tmAveCharWidth * sx);
    }
  } else if (kind == CellPaint::kPrint) {
    // Through whole points measured on the screen, as the printed texts of the program.
    CDC desktop;
    CFont probe;
    if (!desktop.CreateCompatibleDC(nullptr) || !probe.CreateFontIndirect(&turned)) return;
    CFont* old = desktop.SelectObject(&probe);
    TEXTMETRIC tm{};
    desktop.GetTextMetrics(&tm);
    desktop.SelectObject(old);
    const int points = TableMulDiv(tm.tmHeight - tm.tmInternalLeading, 72, 254);
    turned.lfHeight = -TableMulDiv(points, dc->GetDeviceCaps(LOGPIXELSY), 72);
  }
  turned.lfEscapement = angle;
  LOGFONT upright = turned;
  upright.lfEscapement = 0;
  upright.lfOrientation = 0;
  const int effect = format->GetTextEffect();
  const bool halved = (effect & kTextPositionMask) != 0;
  if (halved) {
    turned.lfHeight /= 2;
    upright.lfHeight /= 2;
  }
  CFont fontA, fontB;
  const bool haveB = fontB.CreateFontIndirect(&upright);
  const bool haveA = fontA.CreateFontIndirect(&turned);
  const bool fontsReady = haveB && (kind == CellPaint::kPrint || haveA);

  if (fontsReady && !text.empty()) {
    const COLORREF fill = format->GetFillColor();
    const int hAlign = format->GetHAlign(), vAlign = format->GetVAlign();
    // Line height and breaks come from the full-size font, the drawing from the halved one.
    LOGFONT measuring = upright;
    if (halved) measuring.lfHeight *= 2;
    CFont fontM;
    fontM.CreateFontIndirect(&measuring);
    CFont* oldFont = dc->SelectObject(&fontM);
    dc->SetTextColor(fill);
    const int oldBk = dc->SetBkMode(TRANSPARENT);
    const int off = angle != 0 ? 2 : 1;
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    const int lineHeight = tm.tmHeight;
    StringList lines;
    int voff = 0;
    // Lines that are higher together than the cell start at its top (and are cut at its
    // bottom), whatever the alignment: none is drawn over the cell above.
    int placeAlign = vAlign;
    if (overlap) {
      lines.push_back(text);
    } else {
      lines = std::move(setting.lines);
      voff = (rect.Height() - int(lines.size()) * lineHeight) / 2;
      if (int64_t(lines.size()) * lineHeight > rect.Height()) {
        placeAlign = 0;
        voff = 0;
      }
    }
    // In the drawing form unturned broken lines keep the widths their breaking measured (in
    // the halved font for super- and subscript), as the lines of text frames do: at a
    // reduced zoom the font's own advances would run a line over its cell, where the cell's
    // clip cuts it. The scaled and printed forms draw with fonts made for their device.
    const FrameLineMeasures measures(lines, upright, kind == CellPaint::kDraw && angle == 0 && !overlap);
    {
      kv::SavedClip keep(dc);
      std::unique_ptr<CRgn> cellRegion;
      if (!overlap) {
        cellRegion = CreateRotatedRgn(dc, rect, kind != CellPaint::kPrint);
        if (cellRegion) {
          if (kind == CellPaint::kPrint && tableClip) {
            CRgn both;
            both.CombineRgn(tableClip, cellRegion.get(), RGN_AND);
            dc->SelectClipRgn(&both);
          } else {
            keep.SelectWithin(*cellRegion);
          }
        }
      }
      dc->SelectObject(&fontB);
      OUTLINETEXTMETRIC otm{};
      const bool haveOutline = dc->GetOutlineTextMetrics(&otm);
      TEXTMETRIC tmB{};
      dc->GetTextMetrics(&tmB);
      const int pointsY = std::abs(int(0.5 - std::abs(stored.lfHeight) * 72.0 / dc->GetDeviceCaps(LOGPIXELSY)));
      const int shadow = int(1 + 0.0555 * pointsY);
      const int n = int(lines.size());
      for (int i = 0; i < n; ++i) {
        const int k = placeAlign == 8 ? n - 1 - i : i;
        const std::string& line = lines[size_t(k)];
        const MeasuredLine* measured = measures.Line(size_t(k));
        CRect r = rect;
        if (!overlap) {
          if (placeAlign == 4) {
            r.top = rect.top + k * lineHeight + voff;
            r.bottom = r.top + lineHeight;
            CRect meet;
            if (!meet.IntersectRect(r, rect)) continue;
          } else if (placeAlign == 8) {
            r.bottom = rect.bottom - i * lineHeight;
            r.top = r.bottom - lineHeight;
          } else {
            r.top = rect.top + k * lineHeight;
            r.bottom = r.top + lineHeight;
          }
        }
        if (kind == CellPaint::kPrint && overfillPercent != 0) {
          const int gx = int(r.Width() * overfillPercent / 200.0 + 0.5), gy = int(r.Height() * overfillPercent / 200.0 + 0.5);
          r.InflateRect(gx, gy);
        }
        if ((effect & kTextPositionMask) == kTextSuperscript) r.bottom -= int(r.Height() / 2.0 + 0.5);
        if ((effect & kTextPositionMask) == kTextSubscript) r.top += int(r.Height() / 2.0 + 0.5);
        const auto drawAt = [&](CRect q, int dx, int dy, COLORREF colour) {
          q.OffsetRect(dx, dy);
          dc->SetTextColor(colour);
          if (angle == 0 && measured) {
            DrawMeasuredLine(dc, q, line, unsigned(hAlign | vAlign), *measured);
          } else if (angle == 0) {
            dc->DrawText(line, &q, unsigned(hAlign | vAlign) | 0x960);
          } else {
            DrawRotatedText(dc, q, rect, angle, line, unsigned(hAlign | vAlign), &fontA);
            dc->SelectObject(&fontB);
          }
        };
        switch (effect & kTextEffectMask) {
          case kTextEffectShadow:
            drawAt(r, shadow, shadow, 0xC0C0C0);
            drawAt(r, 0, 0, fill);
            break;
          case kTextEffectContour:
            drawAt(r, -off, -off, fill);
            drawAt(r, off, off, fill);
            drawAt(r, 0, 0, 0xFFFFFF);
            dc->SetTextColor(fill);
            break;
          case kTextEffectRelief:
            drawAt(r, -off, -off, 0xFFFFFF);
            drawAt(r, off, off, 0x9A9C9A);
            drawAt(r, 0, 0, fill);
            break;
          case kTextEffectEngraved:
            drawAt(r, -off, -off, 0x9A9C9A);
            drawAt(r, off, off, 0xFFFFFF);
            drawAt(r, 0, 0, fill);
            break;
          default:
            drawAt(r, 0, 0, fill);
            break;
        }
        const int strike = effect & kTextStrikeMask;
        if (strike == kTextStrikeOut || strike == kTextStrikeOutDouble) {
          // Without outline metrics the line goes through the middle of the ascent.
          const int size = haveOutline ? otm.otmsUnderscoreSize : std::max(1, tmB.tmHeight / 14);
          const int position = haveOutline ? otm.otmsStrikeoutPosition : tmB.tmAscent / 2;
          const int t = std::max(1, int(size / 2.0 + 0.5));
          const int w = measured ? measured->width : dc->GetTextExtent(line).cx;
          int left = r.left;
          if (hAlign == 1) left += int((r.Width() - w) / 2.0 + 0.5);
          if (hAlign == 2) left += r.Width() - w;
          int y0 = r.top + tmB.tmAscent - position;
          if (strike == kTextStrikeOutDouble) y0 -= 2 * t;
          for (int band = 0; band < (strike == kTextStrikeOutDouble ? 2 : 1); ++band) {
            const int y = y0 + band * 2 * t;
            if (angle == 0) {
              dc->FillSolidRect(left, y, w, t, fill);
            } else {
              const CPoint centre(int(rect.left + rect.Width() / 2.0 + 0.5), int(rect.top + rect.Height() / 2.0 + 0.5));
              CPen pen(PS_SOLID, t, fill);
              CPen* oldPen = dc->SelectObject(&pen);
              dc->MoveTo(kv::TurnPointAbout(CPoint(left, y), centre, angle));
              dc->LineTo(kv::TurnPointAbout(CPoint(left + w, y), centre, angle));
              dc->SelectObject(oldPen);
            }
          }
        }
      }
      dc->SelectObject(oldFont);
      if (kind == CellPaint::kPrint && tableClip && cellRegion) {
        // The printer form leaves the table outline selected.
        keep.SelectWithin(*tableClip);
      }
    }
    dc->SetBkMode(oldBk);
  } else if (!fontsReady && kind == CellPaint::kPrint) {
    return;
  }
  if (!fontsReady) return;

  // Borders: n lines one unit apart, growing into the cell; right and bottom one unit in.
  CPoint tl(rect.left, rect.top), tr(rect.right - 1, rect.top), bl(rect.left, rect.bottom - 1),
      br(rect.right - 1, rect.bottom - 1);
  if (angle != 0) {
    const CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    tl = kv::TurnPointAbout(CPoint(rect.left, rect.top), centre, angle);
    tr = kv::TurnPointAbout(CPoint(rect.right, rect.top), centre, angle);
    bl = kv::TurnPointAbout(CPoint(rect.left, rect.bottom), centre, angle);
    br = kv::TurnPointAbout(CPoint(rect.right, rect.bottom), centre, angle);
  }
  const int dpiX = dc->GetDeviceCaps(LOGPIXELSX), dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  // On the screen and in scaled drawings a pattern pixel is a device pixel, laid from the
  // page's corner; on paper it is the printed page's tenth of a millimetre.
  DashGrid dashes = m_printDashes;
  if (kind != CellPaint::kPrint) {
    POINT corner{0, 0};
    dc->LPtoDP(&corner, 1);
    dashes = DashGrid{CPoint(corner.x, corner.y), 1, 1};
  }
  for (int side = CDrawTableCellInfo::kLeft; side <= CDrawTableCellInfo::kBottom; ++side) {
    LOGPEN pen = format->GetBorder(side);
    if (pen.lopnStyle == PS_NULL) continue;
    const bool across = side == CDrawTableCellInfo::kLeft || side == CDrawTableCellInfo::kRight;
    int n = pen.lopnWidth.x;
    if (kind == CellPaint::kScaled) n = int(n * (across ? sx : sy) + 0.5);
    if (kind == CellPaint::kPrint) n = TableMulDiv(n, across ? dpiX : dpiY, 254);
    // A damaged width draws no more lines than the cell is wide.
    n = std::min(n, across ? std::abs(rect.Width()) : std::abs(rect.Height()));
    if (n <= 0) continue;
    pen.lopnWidth.x = 1;
    CPen made;
    if (!made.CreatePenIndirect(&pen)) continue;
    CPen* old = dc->SelectObject(&made);
    // On the screen solid lines too lie on the pixel grid, their ends included.
    const bool screen = kind == CellPaint::kDraw;
    for (int j = 0; j < n; ++j) {
      if (angle == 0) {
        const bool drawn = [&] {
          switch (side) {
            case CDrawTableCellInfo::kLeft:
              return DrawGridAlignedStyledLine(dc, {tl.x + j, tl.y}, {bl.x + j, bl.y}, pen, dashes, screen);
            case CDrawTableCellInfo::kTop:
              return DrawGridAlignedStyledLine(dc, {tl.x, tl.y + j}, {tr.x, tr.y + j}, pen, dashes, screen);
            case CDrawTableCellInfo::kRight:
              return DrawGridAlignedStyledLine(dc, {tr.x - j, tr.y}, {br.x - j, br.y}, pen, dashes, screen);
            default:
              return DrawGridAlignedStyledLine(dc, {bl.x, bl.y - j}, {br.x, br.y - j}, pen, dashes, screen);
          }
        }();
        if (drawn) continue;
      }
      switch (side) {
        case CDrawTableCellInfo::kLeft:
          dc->MoveTo(tl.x + j, tl.y);
          dc->LineTo(bl.x + j, bl.y);
          break;
        case CDrawTableCellInfo::kTop:
          dc->MoveTo(tl.x, tl.y + j);
          dc->LineTo(tr.x, tr.y + j);
          break;
        case CDrawTableCellInfo::kRight:
          dc->MoveTo(tr.x - j, tr.y);
          dc->LineTo(br.x - j, br.y);
          break;
        default:
          dc->MoveTo(bl.x, bl.y - j);
          dc->LineTo(br.x, br.y - j);
          break;
      }
    }
    dc->SelectObject(old);
  }
}
