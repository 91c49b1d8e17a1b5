#include "SudokuCore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <random>
#include <span>

namespace sudoku_engine {
namespace {

constexpr int kMaxSide = kMaxBox * kMaxBox;
constexpr int kMaxUnits = 3 * kMaxSide;

// Rows, columns and boxes of one size: unit u holds `side` cell indexes.
struct Layout {
  int box = 0;
  int side = 0;
  int cells = 0;
  std::vector<std::array<int, kMaxSide>> units;  // rows 0..side-1, columns, boxes
  std::vector<std::array<int, 3>> unitsOfCell;   // row, column and box unit of a cell

  // The `side` cells of unit u (the arrays are sized for the largest grid).
  std::span<const int> Unit(int u) const { return {units[u].data(), static_cast<size_t>(side)}; }

  explicit Layout(int b) : box(b), side(b * b), cells(b * b * b * b) {
    units.resize(3 * side);
    unitsOfCell.resize(cells);
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        const int cell = r * side + c;
        const int bx = (r / box) * box + c / box;
        const int inBox = (r % box) * box + c % box;
        units[r][c] = cell;
        units[side + c][r] = cell;
        units[2 * side + bx][inBox] = cell;
        unitsOfCell[cell] = {r, side + c, 2 * side + bx};
      }
    }
  }
};

const Layout& LayoutFor(int box) {
  static const Layout three(3);
  static const Layout four(4);
  return box == 3 ? three : four;
}

// A grid being solved: placed values and the candidates of every empty cell.
struct Grid {
  const Layout* layout = nullptr;
  std::array<uint8_t, kMaxSide * kMaxSide> value{};
  std::array<uint32_t, kMaxSide * kMaxSide> cand{};
  std::array<uint32_t, kMaxUnits> placed{};  // values placed in each unit
  int empty = 0;
  bool broken = false;  // two equal values in a unit, or a value out of range

  void Place(int cell, int v) {
    const uint32_t bit = 1u << (v - 1);
    value[cell] = static_cast<uint8_t>(v);
    cand[cell] = 0;
    --empty;
    for (int u : layout->unitsOfCell[cell]) {
      if (placed[u] & bit) broken = true;
      placed[u] |= bit;
      for (int other : layout->Unit(u)) cand[other] &= ~bit;
    }
  }
};

Grid MakeGrid(const Layout& layout, const std::vector<uint8_t>& cells) {
  Grid g;
  g.layout = &layout;
  const uint32_t all = (1u << layout.side) - 1u;
  for (int i = 0; i < layout.cells; ++i) g.cand[i] = all;
  g.empty = layout.cells;
  for (int i = 0; i < layout.cells && i < static_cast<int>(cells.size()); ++i) {
    const int v = cells[i];
    if (v == 0) continue;
    if (v > layout.side || !(g.cand[i] & (1u << (v - 1)))) {
      g.broken = true;
      continue;
    }
    g.Place(i, v);
  }
  return g;
}

// ---- exact-cover search -------------------------------------------------------------
// The constraints are every empty cell and every value missing from a unit; the search
// always branches on the constraint with the fewest ways to be met.

struct SearchContext {
  int limit = 2;
  int found = 0;
  long budget = 0;
  bool aborted = false;
  std::mt19937_64* rng = nullptr;         // set: values tried in random order
  std::vector<uint8_t>* first = nullptr;  // receives the first solution
};

void Search(const Grid& g, SearchContext& ctx) {
  if (ctx.found >= ctx.limit || ctx.aborted) return;
  if (--ctx.budget < 0) {
    ctx.aborted = true;
    return;
  }
  if (g.empty == 0) {
    if (ctx.found++ == 0 && ctx.first) ctx.first->assign(g.value.begin(), g.value.begin() + g.layout->cells);
    return;
  }
  const Layout& L = *g.layout;
  int bestCount = 1 << 30;
  int bestCell = -1;
  int bestUnit = -1;
  uint32_t bestBit = 0;
  for (int i = 0; i < L.cells; ++i) {
    if (g.value[i]) continue;
    const int n = std::popcount(g.cand[i]);
    if (n < bestCount) {
      bestCount = n;
      bestCell = i;
      if (n == 0) return;
    }
  }
  // Hidden constraints matter for a fast proof of uniqueness; a random fill does better
  // with cells only.
  if (!ctx.rng && bestCount > 1) {
    const uint32_t all = (1u << L.side) - 1u;
    for (int u = 0; u < 3 * L.side; ++u) {
      uint32_t missing = all & ~g.placed[u];
      while (missing) {
        const uint32_t bit = missing & (~missing + 1);
        missing &= missing - 1;
        int n = 0;
        for (int cell : L.Unit(u)) n += (g.cand[cell] & bit) ? 1 : 0;
        if (n == 0) return;
        if (n < bestCount) {
          bestCount = n;
          bestUnit = u;
          bestBit = bit;
        }
      }
    }
  }
  if (bestUnit >= 0) {
    const int v = std::countr_zero(bestBit) + 1;
    for (int cell : L.Unit(bestUnit)) {
      if (!(g.cand[cell] & bestBit)) continue;
      Grid next = g;
      next.Place(cell, v);
      Search(next, ctx);
      if (ctx.found >= ctx.limit || ctx.aborted) return;
    }
    return;
  }
  std::array<int, kMaxSide> values{};
  int count = 0;
  for (uint32_t m = g.cand[bestCell]; m; m &= m - 1) values[count++] = std::countr_zero(m) + 1;
  if (ctx.rng) std::shuffle(values.begin(), values.begin() + count, *ctx.rng);
  for (int k = 0; k < count; ++k) {
    Grid next = g;
    next.Place(bestCell, values[k]);
    Search(next, ctx);
    if (ctx.found >= ctx.limit || ctx.aborted) return;
  }
}

// ---- logical solver ---------------------------------------------------------------------

// Positions (bits over the unit's cells) where value bit `bit` is still possible.
uint32_t Positions(const Grid& g, int u, uint32_t bit) {
  uint32_t pos = 0;
  const auto& unit = g.layout->units[u];
  for (int k = 0; k < g.layout->side; ++k) pos |= (g.cand[unit[k]] & bit) ? (1u << k) : 0u;
  return pos;
}

bool NakedSingles(Grid& g) {
  bool any = false;
  for (int i = 0; i < g.layout->cells; ++i) {
    if (!g.value[i] && std::popcount(g.cand[i]) == 1) {
      g.Place(i, std::countr_zero(g.cand[i]) + 1);
      any = true;
    }
  }
  return any;
}

bool HiddenSingles(Grid& g) {
  const Layout& L = *g.layout;
  bool any = false;
  for (int u = 0; u < 3 * L.side; ++u) {
    for (int v = 1; v <= L.side; ++v) {
      const uint32_t bit = 1u << (v - 1);
      if (g.placed[u] & bit) continue;
      const uint32_t pos = Positions(g, u, bit);
      if (std::popcount(pos) == 1) {
        g.Place(L.units[u][std::countr_zero(pos)], v);
        any = true;
      }
    }
  }
  return any;
}

bool Remove(Grid& g, int cell, uint32_t bits) {
  if (g.value[cell] || !(g.cand[cell] & bits)) return false;
  g.cand[cell] &= ~bits;
  return true;
}

bool NakedPairs(Grid& g) {
  const Layout& L = *g.layout;
  bool any = false;
  for (int u = 0; u < 3 * L.side; ++u) {
    const auto& unit = L.units[u];
    for (int a = 0; a < L.side; ++a) {
      const uint32_t pair = g.cand[unit[a]];
      if (g.value[unit[a]] || std::popcount(pair) != 2) continue;
      for (int b = a + 1; b < L.side; ++b) {
        if (g.value[unit[b]] || g.cand[unit[b]] != pair) continue;
        for (int k = 0; k < L.side; ++k) {
          if (k != a && k != b) any |= Remove(g, unit[k], pair);
        }
      }
    }
  }
  return any;
}

bool HiddenPairs(Grid& g) {
  const Layout& L = *g.layout;
  bool any = false;
  std::array<uint32_t, kMaxSide> pos{};
  for (int u = 0; u < 3 * L.side; ++u) {
    const auto& unit = L.units[u];
    for (int v = 0; v < L.side; ++v) pos[v] = (g.placed[u] >> v & 1u) ? 0u : Positions(g, u, 1u << v);
    for (int a = 0; a < L.side; ++a) {
      if (std::popcount(pos[a]) != 2) continue;
      for (int b = a + 1; b < L.side; ++b) {
        if (pos[b] != pos[a]) continue;
        const uint32_t keep = (1u << a) | (1u << b);
        for (uint32_t m = pos[a]; m; m &= m - 1) any |= Remove(g, unit[std::countr_zero(m)], ~keep);
        if (any) return true;  // the positions of this unit are stale now
      }
    }
  }
  return any;
}

// A value confined to one line inside a box leaves the rest of that line (pointing), and a
// value confined to one box inside a line leaves the rest of that box (box-line reduction).
bool Intersections(Grid& g) {
  const Layout& L = *g.layout;
  bool any = false;
  for (int u = 0; u < 2 * L.side; ++u) {  // rows and columns
    for (int bx = 0; bx < L.side; ++bx) {
      const int boxUnit = 2 * L.side + bx;
      for (int v = 0; v < L.side; ++v) {
        const uint32_t bit = 1u << v;
        if (g.placed[u] & bit) continue;
        bool inLineInBox = false;
        bool inLineOutside = false;
        bool inBoxOutside = false;
        for (int cell : L.Unit(u)) {
          if (!(g.cand[cell] & bit)) continue;
          (L.unitsOfCell[cell][2] == boxUnit ? inLineInBox : inLineOutside) = true;
        }
        if (!inLineInBox) continue;
        for (int cell : L.Unit(boxUnit)) {
          if ((g.cand[cell] & bit) && L.unitsOfCell[cell][u < L.side ? 0 : 1] != u) inBoxOutside = true;
        }
        if (!inBoxOutside && inLineOutside) {  // pointing
          for (int cell : L.Unit(u)) {
            if (L.unitsOfCell[cell][2] != boxUnit) any |= Remove(g, cell, bit);
          }
        } else if (!inLineOutside && inBoxOutside) {  // box-line reduction
          for (int cell : L.Unit(boxUnit)) {
            if (L.unitsOfCell[cell][u < L.side ? 0 : 1] != u) any |= Remove(g, cell, bit);
          }
        }
      }
    }
  }
  return any;
}

// Solves as far as the techniques up to `maxTier` reach; the tier used, or kTierBeyond when
// the grid is not finished.
int SolveLogically(Grid& g, int maxTier) {
  int used = kTierSingles;
  while (g.empty > 0 && !g.broken) {
    if (NakedSingles(g) || HiddenSingles(g)) continue;
    if (maxTier >= kTierPairs && (NakedPairs(g) || HiddenPairs(g) || Intersections(g))) {
      used = kTierPairs;
      continue;
    }
    return kTierBeyond;
  }
  return g.broken ? kTierBeyond : used;
}

// True when the grid has no solution left: a conflict, an empty cell without candidates
// or a value with no place in a unit that lacks it.
bool Dead(const Grid& g) {
  if (g.broken) return true;
  const Layout& L = *g.layout;
  for (int i = 0; i < L.cells; ++i) {
    if (!g.value[i] && !g.cand[i]) return true;
  }
  const uint32_t all = (1u << L.side) - 1u;
  for (int u = 0; u < 3 * L.side; ++u) {
    uint32_t reachable = g.placed[u];
    for (int cell : L.Unit(u)) reachable |= g.cand[cell];
    if (reachable != all) return true;
  }
  return false;
}

// Whether `puzzle`, which had exactly one solution while `cell` was given as `v`, still has
// one without it: any other solution must put another value there. False also when the
// proof takes more than `budget` search nodes.
bool StillUnique(const Layout& L, const std::vector<uint8_t>& puzzle, int cell, int v, long budget) {
  Grid g = MakeGrid(L, puzzle);
  g.cand[cell] &= ~(1u << (v - 1));
  SolveLogically(g, kTierPairs);
  if (Dead(g)) return true;
  if (g.empty == 0) return false;
  SearchContext ctx;
  ctx.limit = 1;
  ctx.budget = budget;
  Search(g, ctx);
  return !ctx.aborted && ctx.found == 0;
}

}  // namespace

int CountSolutions(int box, const std::vector<uint8_t>& cells, int limit, long nodeBudget) {
  if (box < kMinBox || box > kMaxBox) return 0;
  const Grid g = MakeGrid(LayoutFor(box), cells);
  if (g.broken) return 0;
  SearchContext ctx;
  ctx.limit = limit;
  ctx.budget = nodeBudget;
  Search(g, ctx);
  return ctx.aborted ? -1 : ctx.found;
}

int RateTier(int box, const std::vector<uint8_t>& cells) {
  if (box < kMinBox || box > kMaxBox) return kTierBeyond;
  Grid g = MakeGrid(LayoutFor(box), cells);
  return SolveLogically(g, kTierPairs);
}

bool GeneratePuzzle(int box, int level, uint64_t seed, Puzzle& out) {
  if (box < kMinBox || box > kMaxBox || level < 0 || level > 3) return false;
  const Layout& L = LayoutFor(box);
  std::mt19937_64 rng(seed);
  const int wantedTier = level <= 1 ? kTierSingles : level == 2 ? kTierPairs : kTierBeyond;
  // Fewest givens per level, so that the easier levels keep more of them; the hardest
  // takes away what the search allows.
  static constexpr int kFloor[2][4] = {{38, 30, 26, 0}, {150, 125, 105, 0}};
  const int floor = kFloor[box - kMinBox][level];
  // A proof of uniqueness that takes longer than this counts as none.
  const long budget = box == 3 ? 100000 : 3000;
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::vector<uint8_t> full;
    SearchContext fill;
    fill.limit = 1;
    fill.budget = 1000000;
    fill.rng = &rng;
    fill.first = &full;
    Search(MakeGrid(L, {}), fill);
    if (fill.found != 1) continue;

    std::vector<int> order(L.cells);
    for (int i = 0; i < L.cells; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<uint8_t> puzzle = full;
    int givens = L.cells;
    // Logic alone first: a puzzle that sound deductions finish has one solution.
    const int logicTier = std::min(wantedTier, int(kTierPairs));
    for (int cell : order) {
      if (givens <= floor) break;
      const uint8_t v = puzzle[cell];
      puzzle[cell] = 0;
      Grid g = MakeGrid(L, puzzle);
      if (SolveLogically(g, logicTier) <= logicTier) {
        --givens;
      } else {
        puzzle[cell] = v;
      }
    }
    if (wantedTier == kTierBeyond) {
      // Then past logic, while the search still proves one solution. The larger grid
      // stops at the first such cell to keep the time the user waits short.
      bool beyond = false;
      std::shuffle(order.begin(), order.end(), rng);
      for (int cell : order) {
        if (!puzzle[cell]) continue;
        const uint8_t v = puzzle[cell];
        puzzle[cell] = 0;
        if (StillUnique(L, puzzle, cell, v, budget)) {
          --givens;
          beyond = beyond || RateTier(box, puzzle) == kTierBeyond;
          if (beyond && box == kMaxBox) break;
        } else {
          puzzle[cell] = v;
        }
      }
    }
    if (RateTier(box, puzzle) != wantedTier) continue;
    out.box = box;
    out.solution = full;
    out.givens.clear();
    for (int i = 0; i < L.cells; ++i) {
      if (puzzle[i]) out.givens.push_back(i);
    }
    return true;
  }
  return false;
}

}  // namespace sudoku_engine
