// Where the cells of a table lie and how their sizes follow the object: the turning rule,
// the turned outline, the preparation of background pictures, the rescaling of widths and
// heights and the fitting of fonts.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/GraphicsHelpers.h"
#include "foundation/TextHelpers.h"
#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Region.h"
#include "tables/CellFontFit.h"
#include "tables/DrawTable.h"

namespace {

// Adds a half and truncates, so for coordinates above zero an odd size puts the centre on the next
// unit: left 10 and width 5 give 13.
CPoint RoundedCentre(const CRect& r) {
  return CPoint(int(r.left + r.Width() / 2.0 + 0.5), int(r.top + r.Height() / 2.0 + 0.5));
}

// Sizes rescaled to `target` in proportion: none below 10 unless the target is too small
// for that, none below 1 while there are as many units as sizes, and the sum exact (the
// corrections fall on sizes the generator picks).
template <class Random>
void RescaleSizes(std::vector<int>& sizes, int target, bool rounded, Random& random) {
  if (sizes.empty() || target <= 0) return;
  int64_t total = 0;
  for (int s : sizes) total += s;
  // Sizes that already add up are left as they are, even those below the minimum, so a repeated
  // call changes nothing.
  if (total == target) return;
  const int n = int(sizes.size());
  // Fewer units than sizes cannot give each one unit: then sizes may reach 0.
  const int floor = target >= n ? 1 : 0;
  // With 20 sizes, a target of 100 gives a minimum of 5 and a target of 10 gives 0.
  const int minimum = std::max(floor, std::min(10, target / n));
  int64_t sum = 0;
  for (int& s : sizes) {
    // A zero total shares the target out evenly.
    const double share = total > 0 ? double(target) * (double(s) / double(total)) : double(target) / n;
    s = std::max(minimum, int(rounded ? share + 0.5 : share));
    sum += s;
  }
  // Truncation, rounding and the minimum leave a difference: sizes 1, 1, 1 for a target of 100
  // without rounding become 33 each, so d is -1 and one of them grows to 34.
  int64_t d = sum - target;
  std::uniform_int_distribution<int> pick(0, n - 1);
  while (d != 0) {
    int& s = sizes[size_t(pick(random))];
    if (d > 0) {
      // A size at the floor is passed over and d stays. The loop still ends, since while the sum
      // is above the target at least one size is above the floor.
      if (s <= floor) continue;
      --s;
      --d;
    } else {
      ++s;
      ++d;
    }
  }
}

}  // namespace

namespace kv {

CRect TurnCellRect(const CRect& layout, const CRect& cell, int angle) {
  // Needed for more than speed: the turn below truncates, so at angle 0 a cell centre 3 right of
  // and 3 below the layout's centre would come back only 2 and 2 away.
  if (angle == 0) return cell;
  const CPoint c0 = RoundedCentre(layout), c1 = RoundedCentre(cell);
  const CPoint c2 = TurnPointAbout(c1, c0, angle);
  CRect moved = cell;
  moved.OffsetRect(c2.x - c1.x, c2.y - c1.y);
  return moved;
}

CPoint TurnPointAbout(const CPoint& point, const CPoint& centre, int angle) {
  // Angles are in tenths of a degree and count here in whole degrees. With y growing downwards the
  // minus sign turns the point counterclockwise: (110, 50) about (100, 50) at 900 lands on (100,
  // 40).
  const double t = double(-(angle / 10)) * std::numbers::pi / 180;
  const double dx = point.x - centre.x, dy = point.y - centre.y;
  const int d = int(std::sqrt(dx * dx + dy * dy));
  const double p = std::atan2(dy, dx);
  return CPoint(centre.x + int(d * std::cos(t + p)), centre.y + int(d * std::sin(t + p)));
}

}  // namespace kv

std::unique_ptr<CRgn> CDrawTable::CreateRotatedRgn(CDC* dc, const CRect& rect, bool toDevice) const {
  return CreateRotatedRectRgn(toDevice ? dc : nullptr, rect, m_nAngle);
}

CRect CDrawTable::GetRotatedBounds(const CRect& rect) const {
  return m_nAngle == 0 ? rect : GetRotatedBoundingRect(rect, m_nAngle);
}

CRect CDrawTable::GetLayoutRect(const CRect& frame) const {
  CRect layout = kv::Normalized(frame);
  if (MatLoaded()) {
    const CRect outer = layout;
    m_pMat->MapWindowRect(layout, outer);
  }
  return layout;
}

// Keeps no cell positions: it walks the rows and columns only to hand each background picture the
// rectangle it is scaled for. Without force, only modified backgrounds are prepared.
void CDrawTable::RecalcLayout(bool force) {
  if (!m_pContent || !m_pObjectInfo) return;
  const CRect layout = GetLayoutRect(m_rect);
  if (layout.IsRectEmpty()) return;
  const auto prepare = [&](CTableBackground* background, const CRect& rect) {
    if (!background || background->GetType() != 1 || !(force || background->IsModified())) return;
    if (background->LoadPicture()) background->BuildScaledPicture(rect, m_nAngle);
  };
  prepare(m_pBackground.get(), layout);
  // Positions add up in 64 bits and are clamped only when a rectangle is made, so many large sizes
  // cannot overflow.
  int64_t y = layout.top;
  for (int r = 0; r < m_pContent->GetRowCount(); ++r) {
    int h = 0;
    if (!m_pObjectInfo->GetRowHeight(r, h)) continue;
    int64_t x = layout.left;
    for (int c = 0; c < m_pContent->GetColumnCount(); ++c) {
      int w = 0;
      if (!m_pObjectInfo->GetColumnWidth(c, w)) continue;
      const CRect frame(kv::ClampCoordinate(x), kv::ClampCoordinate(y), kv::ClampCoordinate(x + w),
                        kv::ClampCoordinate(y + h));
      const CRect cell = kv::TurnCellRect(layout, frame, m_nAngle);
      if (CTableCellContent* content = m_pContent->GetCell(r, c)) prepare(content->GetBackground(), cell);
      x += w;
    }
    y += h;
  }
}

void CDrawTable::ScaleCellsToRect(const CRect& rect) {
  if (!m_pObjectInfo) return;
  const CRect r = kv::Normalized(rect);
  std::vector<int> widths, heights;
  for (int c = 0; c < m_pObjectInfo->GetColumnCount(); ++c) {
    int w = 0;
    if (m_pObjectInfo->GetColumnWidth(c, w)) widths.push_back(w);
  }
  RescaleSizes(widths, r.Width(), false, m_scaleRandom);
  for (size_t c = 0; c < widths.size(); ++c) m_pObjectInfo->SetColumnWidth(int(c), widths[c]);
  // A null row still enters as 0, which keeps heights[i] matched to row i when the results are
  // written back.
  for (const auto& row : m_pObjectInfo->GetRows()) heights.push_back(row ? row->GetHeight() : 0);
  RescaleSizes(heights, r.Height(), true, m_scaleRandom);
  for (size_t i = 0; i < heights.size(); ++i)
    if (m_pObjectInfo->GetRows()[i]) m_pObjectInfo->GetRows()[i]->SetHeight(heights[i]);
}

void CDrawTable::FitFontsToCells() {
  if (!m_pContent || !m_pObjectInfo) return;
  kv::CCellFontFitter fitter;
  if (!fitter.IsReady()) return;
  for (int i = 0; i < m_pContent->GetRowCount(); ++i) {
    for (int j = 0; j < m_pContent->GetColumnCount(); ++j) {
      CTableCellContent* content = m_pContent->GetCell(i, j);
      CDrawTableCellInfo* format = m_pObjectInfo->GetCellInfo(i, j);
      int w = 0, h = 0;
      if (!content || !format || !m_pObjectInfo->GetCellHeight(i, j, h) || !m_pObjectInfo->GetCellWidth(i, j, w))
        continue;
      LOGFONT font = *format->GetLogFont();
      // A height of 0 never shrinks: nothing to fit.
      if (font.lfHeight == 0) continue;
      // The alignments hold DrawText flag values, so they combine by OR; DT_WORDBREAK makes the
      // fit count with wrapped text.
      const unsigned flags = unsigned(format->GetVAlign() | format->GetHAlign()) | DT_WORDBREAK;
      font.lfHeight = fitter.Fit(font, content->GetText(), w, h, flags);
      format->SetLogFont(font);
    }
  }
}
