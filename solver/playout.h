// The playout that judges a position for the search, and the random numbers
// it draws.
#pragma once

#include <cstdint>

#include "solver/board.h"
#include "solver/tuning.h"

namespace solver {

// Small fast generator for playouts: a counter mixed by two
// multiplications, so that one draw does not wait on the mixing of the one
// before, and every bit of a draw is good enough to be shared among several
// small numbers.
struct Random {
  uint64_t State;
  explicit Random(uint64_t seed) : State(Mix(seed)) {}
  uint64_t Next() { return Mix(State += 0x9E3779B97F4A7C15ull); }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) * n >> 32); }
  static uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

// Groups of a second colour that a playout keeps whole as well: those of
// `Colour` with `Size` tiles or more. They go before the kept colour's.
struct Hold {
  int Colour = 0;
  int Size = 0;
  bool Holds(const Group& g) const { return g.Colour == Colour && g.Size >= Size; }
};

// Plays to the end at random, keeping groups of `kept` (0 for none) and those
// `hold` names on the board while any other move is left, and of the groups
// met preferring the one that strands fewer tiles. Returns the points
// scored, end score included; the moves go to `moves` (room for MaxCells /
// 2) when not null.
int Playout(Board& b, Rule rule, int kept, Random& rng, GroupFinder& f, Move* moves, int* moveCount,
            Hold hold = {}, const Tuning& tuning = Tuning{});

}  // namespace solver
