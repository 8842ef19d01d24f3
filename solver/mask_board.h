// The bit-mask board a playout plays on: each column's tiles as one bit a
// height in a lane per colour, with what is known of their neighbours.
#pragma once

#include <cstdint>

#include "solver/board_limits.h"

namespace solver {

// Each colour's tiles in one column, a bit a height, colour k in lane k.
// Aligned as a pair of 16-byte halves: a 32-byte alignment is more than a
// heap block promises on every target.
typedef uint32_t ColourBits __attribute__((vector_size(32), aligned(16)));

// A playout's board as bit masks, so that a group spreads, falls and is
// judged a column of bits at a time rather than a tile at a time.
struct MaskBoard {
  // Column c at c + 1: the sides of the board, and closed columns, hold no
  // tiles.
  ColourBits Col[MaxDim + 2];
  // Tiles not of the kept colour with a neighbour of their colour, and
  // without one, a bit a height.
  uint32_t Paired[MaxDim];
  uint32_t Alone[MaxDim];
  ColourBits NotKept;  // all ones but in the kept colour's lane
  // The last flood's cells, a bit a height in each column from its first to
  // its last; three words spare, so that four can be copied from any
  // column's on.
  uint32_t Bits[MaxDim + 3];
  uint8_t Pending[MaxCells];  // columns whose new cells a flood has still to spread from
};

}  // namespace solver
