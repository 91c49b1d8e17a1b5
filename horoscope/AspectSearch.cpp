#include "horoscope/AspectSearch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An aspect holds when the whole-degree separation d or the complementary separation d2
// lies strictly inside its window. Kinds are tried in this order; windows do not overlap.
struct AspectWindow {
  int kind;
  double lo;
  double hi;
};

constexpr double kBelowAll = -1e300;

constexpr AspectWindow kTransitWindows[] = {
    {1, kBelowAll, 5}, {2, 175, 185}, {3, 115, 125}, {4, 85, 95}, {5, 55, 65}, {6, 40, 50},
};

// Orbs 7° for the conjunction, 11° for opposition, trine and square, 4° for sextile and
// semi-square.
constexpr AspectWindow kChartWindows[] = {
    {1, kBelowAll, 7}, {2, 169, 191}, {3, 109, 131}, {4, 79, 101}, {5, 56, 64}, {6, 41, 49},
};

template <size_t N>
int MatchWindow(const AspectWindow (&windows)[N], double d, double d2) {
  for (const AspectWindow& w : windows)
    if ((w.lo < d && d < w.hi) || (w.lo < d2 && d2 < w.hi)) return w.kind;
  return 0;
}

// Longitude arrays always hold angles below 360; anything else is kept out of the integer key.
int32_t SortKey(int kind, double d) { return static_cast<int32_t>((kind <= 4 ? 10 : 20) * std::min(d, 1e6)); }

}  // namespace

void FindTransitAspects(const LongitudeArray& natal, const LongitudeArray& transit, TransitAspectList& list) {
  int n = 0;  // integers used after the count
  const int capacity = static_cast<int>(list.entries.size()) * 4;
  for (int i = 1; i <= 10 && n <= 980; ++i) {
    for (int k = 1; k <= 10; ++k) {
      if (n > 980 || n >= capacity) break;
      const double a = natal[i], b = transit[k];
      if (!std::isfinite(a) || !std::isfinite(b)) continue;
      const double d = std::fabs(std::trunc(b - a));
      const double d2 = a > b ? 360.0 - a + b : 360.0 - b + a;
      const int kind = MatchWindow(kTransitWindows, d, d2);
      if (kind == 0) continue;
      list.entries[n / 4] = TransitAspectEntry{SortKey(kind, d), kind, i, k};
      n += 4;
    }
  }

  // Exchange sort; equal keys keep the order this procedure leaves them in.
  const int count = n / 4;
  for (int p = 0; p + 1 < count; ++p)
    for (int q = p + 1; q < count; ++q)
      if (list.entries[q].sortKey < list.entries[p].sortKey) std::swap(list.entries[p], list.entries[q]);
  list.intCount = n;
}

bool FindChartAspects(ChartState& state, const LongitudeArray& compared) {
  state.hintTexts.clear();
  state.natalPositions[0] = state.houseCusps[0];

  const bool withinChart = &compared == &state.natalPositions;
  const bool partner = &compared == &state.partnerPositions;
  for (int r = 0; r <= 10; ++r) {
    for (int i = withinChart ? r + 1 : 1; i <= 10; ++i) {
      // A list that was never reset may already be full.
      if (state.aspectCount < 0 || state.aspectCount >= kChartAspectCapacity) return false;
      double a = state.natalPositions[r];
      const double b = compared[i];
      if (std::isfinite(a) && std::isfinite(b)) {
        if (a < b) a += 360.0;
        const double d = std::fabs(std::trunc(a - b));
        const double d2 = b > a ? 360.0 - b + a : 360.0 - a + b;
        if (const int kind = MatchWindow(kChartWindows, d, d2)) {
          const int slot = state.aspectCount;
          state.aspectKind[slot] = partner ? -10 - kind : withinChart ? kind : -kind;
          state.aspectFirst[slot] = r;
          state.aspectSecond[slot] = i;
          ++state.aspectCount;
        }
      }
      if (state.aspectCount > 95) return false;
    }
  }
  return true;
}
