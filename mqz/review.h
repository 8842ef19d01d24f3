// A played game reviewed with the search: for every move played, the best
// total found from the position before it and the points the move lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/game_state.h"
#include "solver/search.h"

namespace mqz {

struct MoveReview {
  solver::Move Played;  // a cell of the group removed, on the board before it
  int Tiles = 0;
  int Points = 0;
  solver::Move BestMove{};  // the first move of the best line from the board before it
  int BestTotal = 0;        // of that line, end bonus included
  int Lost = 0;             // BestTotal less Points and the best total after the move
  bool Searched = false;    // false when a stop came before its position was searched
};

struct GameReview {
  bool Finished = false;  // no move is left after the moves played
  int EndBonus = 0;       // of the last position, when finished
  int Score = 0;          // points of the moves played, with the end bonus when finished
  int Rest = 0;           // best total found from the last position
  int Best = 0;           // best total found from the first position
  bool Stopped = false;   // the review was stopped before every position was searched
  std::vector<MoveReview> Moves;
  // Positions[k] is the game as it stood after k moves, history included;
  // Lines[k] the best line found from it.
  std::vector<mq::GameState> Positions;
  std::vector<std::vector<solver::Move>> Lines;
};

struct ReviewProgress {
  int Done;           // moves reviewed
  int Left;           // moves still to review
  double BudgetLeft;  // seconds, or positions when the budget counts them
};

struct ReviewOptions {
  // The budget of the whole review, in Seconds or (when not 0) Positions,
  // shared over the positions; the rest as for one search.
  solver::SearchOptions Search;
  const std::atomic<bool>* Stop = nullptr;
  std::function<void(const ReviewProgress&)> OnProgress;
};

// Reviews the moves played in the game in play, from the last back to the
// first, and leaves the game as it was. Its scoring rule must be 0..2.
GameReview ReviewGame(const ReviewOptions& options);

// The total of `line` played from `from` by the game's own move cycle, end
// bonus included; -1 when a move removes nothing. `afterMove` sees the game
// after each move with the points so far.
int JudgeLine(const mq::GameState& from, const std::vector<solver::Move>& line,
              const std::function<void(size_t moves, int points)>& afterMove = {});

// The moves that lost points, costliest first (the earlier of equal ones),
// at most `count`, as indexes into Moves.
std::vector<int> CostliestMoves(const GameReview& review, int count);

}  // namespace mqz
