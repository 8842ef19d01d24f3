// Moves in the game in play for the tests of mqz: the cells that hold a
// group, and a move played as the window plays it.
#pragma once

#include <vector>

#include "game/game_state.h"
#include "solver/board.h"

namespace mq::testing {

// One cell of every group of two or more (some groups more than once).
inline std::vector<solver::Move> Groups() {
  std::vector<solver::Move> moves;
  for (int c = 0; c < Game.ActiveColumns; ++c) {
    for (int r = 0; r < Game.ActiveRows; ++r) {
      const uint8_t t = BoardAt(c, r);
      if (t != 0 && (BoardAt(c + 1, r) == t || BoardAt(c, r + 1) == t))
        moves.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(r)});
    }
  }
  return moves;
}

// Press, release and the removal's timer, at the default geometry.
inline void Play(solver::Move m) {
  const auto at = static_cast<uint32_t>((3 + m.Row * 30 + 15) << 16 | (3 + m.Column * 30 + 15));
  PressTile(at);
  ReleaseTile(at);
  CompleteMove(IDT_REMOVE);
}

}  // namespace mq::testing
