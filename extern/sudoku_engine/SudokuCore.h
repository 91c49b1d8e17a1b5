#pragma once
// The sudoku engine's core: complete grids from a randomised search, the exact-cover
// search that counts solutions, the logical solver that tells how hard a puzzle is, and
// puzzles made from them. Grids are side × side bytes row by row (side = box × box),
// 0 for an empty cell, else 1 to side.
#include <cstdint>
#include <vector>

namespace sudoku_engine {

inline constexpr int kMinBox = 3;
inline constexpr int kMaxBox = 4;

// What a logical solver needs for a puzzle: 1 naked and hidden singles; 2 also naked or
// hidden pairs, pointing pairs or box-line reduction; 3 more than all of these.
enum Tier : int { kTierSingles = 1, kTierPairs = 2, kTierBeyond = 3 };

struct Puzzle {
  int box = 0;
  std::vector<uint8_t> solution;
  std::vector<int32_t> givens;  // cell indexes, ascending
};

// Solutions of `cells`, counted up to `limit`. -1 when the search visits more than
// `nodeBudget` nodes before it knows.
int CountSolutions(int box, const std::vector<uint8_t>& cells, int limit, long nodeBudget);

// The tier a puzzle needs (kTierBeyond also for a puzzle that logic cannot finish).
int RateTier(int box, const std::vector<uint8_t>& cells);

// A puzzle of level 0 to 3 for box size 3 or 4, made from `seed` alone. False for a
// size or level out of range, or when no puzzle of the level turned up.
bool GeneratePuzzle(int box, int level, uint64_t seed, Puzzle& out);

}  // namespace sudoku_engine
