// The largest board the engine holds: the sizes its fixed arrays are made
// for, shared by the byte board and the bit-mask board.
#pragma once

namespace solver {

constexpr int MaxDim = 29;
// A column's room: more than MaxDim, so that above every top there is an
// empty cell to read.
constexpr int ColumnRoom = 32;
constexpr int MaxColours = 6;
constexpr int MaxCells = MaxDim * MaxDim;

}  // namespace solver
