// The schedule of passes, driven by a budget in positions: the passes widen
// as their sizing says, the budget is kept, a search stopped anywhere ends
// with a whole legal game, and one thread repeats itself exactly: the games
// of two seeds are pinned.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "solver/search.h"
#include "solver/tests/dealt_board.h"

namespace {

solver::Board Dealt(int columns, int rows, int colours, uint64_t seed) {
  solver::Random rng(seed);
  return DealtBoard(columns, rows, colours, rng);
}

// The moves replay to the score claimed and leave no move.
void ExpectWholeGame(const solver::Board& board, const solver::SearchResult& result,
                     const std::string& where) {
  EXPECT_EQ(solver::ScoreOf(board, solver::Rule::Standard, result.Moves), result.Score) << where;
  solver::Board end = board;
  solver::GroupFinder finder;
  for (const solver::Move& m : result.Moves) solver::ApplyMove(end, m, finder);
  EXPECT_FALSE(solver::HasMove(end)) << where;
}

TEST(SolverSchedule, PassesWidenWithinTheBudgetAndRepeat) {
  struct Case {
    int Columns, Rows, Colours;
    uint64_t Positions;
    int RestartWidth;
  };
  const Case cases[] = {
      {15, 15, 5, 2000, 512},  // the first passes from the start, then the rest of the best game
      {8, 8, 3, 2500, 1},      // narrow rounds of their own before the wider pass
      {9, 9, 4, 2000, 8},      // the rounds go up to a wider pass
      {29, 29, 6, 800, 512},   // stopped inside the first pass
  };
  for (const Case& k : cases) {
    const std::string where = std::to_string(k.Columns) + "x" + std::to_string(k.Rows);
    const solver::Board board = Dealt(k.Columns, k.Rows, k.Colours, k.Positions);
    solver::SearchOptions options;
    options.Threads = 1;
    options.Positions = k.Positions;
    options.Tune.RestartWidth = k.RestartWidth;
    const solver::SearchResult result = solver::Solve(board, options);
    const solver::Tuning& tuning = options.Tune;

    // The budget is read every few children, so it is passed by fewer.
    EXPECT_GE(result.Positions, k.Positions) << where;
    EXPECT_LT(result.Positions, k.Positions + static_cast<uint64_t>(tuning.ChildrenPerBudgetCheck)) << where;
    ExpectWholeGame(board, result, where);

    // Each sequence of passes (a round from the start, or from one point of
    // the best game) starts 1 wide and grows by WidthGrowth at most; rounds
    // of their own stop at RestartWidth; passes over the rest of the game
    // come after every pass from the start.
    ASSERT_FALSE(result.Passes.empty()) << where;
    std::map<std::pair<uint64_t, uint32_t>, uint64_t> last;
    bool prefixes = false;
    int rounds = 0;
    for (const solver::PassRecord& p : result.Passes) {
      uint64_t& before = last[{p.From, p.Round}];
      if (p.Width == 1) {
        before = 1;
        rounds += p.Round > 0;
      } else {
        EXPECT_GT(p.Width, before) << where;
        EXPECT_LE(p.Width, before * static_cast<uint64_t>(tuning.WidthGrowth)) << where;
        before = p.Width;
      }
      EXPECT_TRUE(p.Round == 0 || p.Width <= static_cast<uint64_t>(k.RestartWidth)) << where;
      prefixes = prefixes || p.From > 0;
      EXPECT_TRUE(!prefixes || p.From > 0) << where;
    }
    EXPECT_TRUE(k.RestartWidth != 1 || rounds > 2) << where;

    const solver::SearchResult again = solver::Solve(board, options);
    EXPECT_EQ(again.Score, result.Score) << where;
    EXPECT_EQ(again.Positions, result.Positions) << where;
    EXPECT_EQ(again.Passes.size(), result.Passes.size()) << where;
    ASSERT_EQ(again.Moves.size(), result.Moves.size()) << where;
    for (size_t i = 0; i < again.Moves.size(); ++i) {
      EXPECT_EQ(again.Moves[i].Column, result.Moves[i].Column) << where << " move " << i;
      EXPECT_EQ(again.Moves[i].Row, result.Moves[i].Row) << where << " move " << i;
    }
  }
}

// Whatever the budget, and on two threads too, the search ends with a whole
// game that scores what it claims.
TEST(SolverSchedule, AStopAnywhereEndsWithAWholeGame) {
  const solver::Board board = Dealt(12, 12, 5, 9);
  for (uint64_t positions = 1; positions < 3000; positions = positions * 3 + 1) {
    for (int threads = 1; threads <= 2; ++threads) {
      solver::SearchOptions options;
      options.Threads = threads;
      options.Positions = positions;
      ExpectWholeGame(board, solver::Solve(board, options),
                      std::to_string(positions) + " positions, " + std::to_string(threads) + " threads");
    }
  }
}

// The moves of a game folded into one number.
uint64_t MovesChecksum(const std::vector<solver::Move>& moves) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const solver::Move& m : moves)
    h = (h ^ static_cast<uint64_t>(m.Column << 8 | m.Row)) * 0x100000001B3ull;
  return h;
}

// One thread with a budget in positions gives the same game on every run and
// machine, as the benchmark's signature does; the games of seeds 1 and 2 are
// pinned here, the second of each with narrow rounds of their own. A change
// meant to change the search's games updates them.
TEST(SolverSchedule, OneThreadPlaysTheGamesPinnedForEachSeed) {
  struct Case {
    uint64_t Seed;
    int RestartWidth;
    uint64_t Budget;  // in positions; 0 stops the search before it starts
    int Score;
    uint64_t Positions;
    uint64_t Moves;
  };
  const Case cases[] = {
      {1, 512, 1200, 1210, 1204, 0xc3c22b0fee776b1aull},
      {1, 1, 1200, 1188, 1203, 0xde279d0002bf8fb3ull},  // three rounds of their own
      {2, 512, 1200, 1174, 1200, 0x7d1427e97fd9cc13ull},
      {2, 1, 1200, 1210, 1201, 0x5a824aed8f6dc392ull},
      {1, 512, 0, 121, 0, 0xd9c7e9552951d278ull},  // the whole game played before the search
      {2, 512, 0, 133, 0, 0x37416724323598d4ull},
  };
  const solver::Board board = Dealt(8, 8, 4, 15);
  for (const Case& k : cases) {
    solver::SearchOptions options;
    options.Threads = 1;
    options.Seed = k.Seed;
    options.Positions = std::max<uint64_t>(k.Budget, 1);
    std::atomic<bool> stop{k.Budget == 0};
    options.Stop = &stop;
    options.Tune.RestartWidth = k.RestartWidth;
    const solver::SearchResult result = solver::Solve(board, options);
    const std::string where = "seed " + std::to_string(k.Seed) + ", rounds to " +
                              std::to_string(k.RestartWidth) + ", " + std::to_string(k.Budget) + " positions";
    EXPECT_EQ(result.Score, k.Score) << where;
    EXPECT_EQ(result.Positions, k.Positions) << where;
    EXPECT_EQ(MovesChecksum(result.Moves), k.Moves) << where;
  }
}

}  // namespace
