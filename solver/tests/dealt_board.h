// A full board dealt at random, as the solver's tests start from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "solver/playout.h"

inline solver::Board DealtBoard(int columns, int rows, int colours, solver::Random& rng) {
  uint8_t grid[solver::MaxCells];
  for (int i = 0; i < columns * rows; ++i)
    grid[i] = static_cast<uint8_t>(1 + rng.Below(static_cast<uint32_t>(colours)));
  solver::Board b;
  EXPECT_TRUE(b.Load(columns, rows, grid));
  return b;
}
