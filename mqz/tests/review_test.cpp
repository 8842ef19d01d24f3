// The review of a played game: its numbers add up, every loss is backed by
// a line the game itself plays to that total, and a move that breaks up the
// largest group is the one it names.
#include "mqz/review.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "mqz/tests/game_moves.h"
#include "storage/tests/storage_test_support.h"

namespace mq {
namespace {

using testing::Groups;
using testing::Play;

void NewCustomGame(int columns, int rows, int level, int rule, uint64_t seed) {
  testing::ResetStorageState();
  RandomState = seed;
  Game.GameSettings.Level = level;
  Game.GameSettings.ScoringRule = rule;
  Game.GameSettings.BoardSize = 3;
  Game.GameSettings.Columns = Game.ActiveColumns = columns;
  Game.GameSettings.Rows = Game.ActiveRows = rows;
  NewGame();
}

mqz::GameReview Review(uint64_t positions) {
  mqz::ReviewOptions options;
  options.Search.Positions = positions;
  options.Search.Threads = 1;
  return mqz::ReviewGame(options);
}

int LargestGroup() {
  int largest = 0;
  for (const solver::Move m : Groups()) {
    GameState g = Game;
    SelectGroup(g, m.Column, m.Row);
    largest = std::max(largest, g.SelectedCount);
  }
  return largest;
}

class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetStorageState(); }
  void TearDown() override { testing::ResetStorageState(); }

  // The deal draws its colours modulo the tick count: 0 deals one colour.
  class TickingMemory : public testing::MemoryPlatform {
    uint32_t TickCount() override { return 4321; }
  } platform_;
  testing::ScopedPlatform scoped_{&platform_};
};

TEST_F(ReviewTest, RandomGamesUnderEachRuleAddUpAndEveryLossIsALineTheGamePlays) {
  std::mt19937 random(78);
  for (int round = 0; round < 9; ++round) {
    SCOPED_TRACE(round);
    NewCustomGame(6 + static_cast<int>(random() % 4), 6 + static_cast<int>(random() % 4),
                  static_cast<int>(random() % 3), round % 3, random());
    // Every third game is left before its end.
    const size_t stop = round % 3 == 2 ? 4 : 1000;
    for (std::vector<solver::Move> moves = Groups();
         !moves.empty() && Game.MoveCount < static_cast<int>(stop); moves = Groups()) {
      Play(moves[random() % moves.size()]);
    }
    const GameState played = Game;
    const mqz::GameReview review = Review(200);
    EXPECT_EQ(std::memcmp(&Game, &played, sizeof Game), 0) << "the game is left as it was";
    ASSERT_EQ(review.Moves.size(), static_cast<size_t>(played.MoveCount));
    EXPECT_EQ(review.Finished, Groups().empty());
    EXPECT_EQ(review.Score, played.Score) << "the game's own score, end bonus included";
    int lost = 0;
    for (size_t k = 0; k < review.Moves.size(); ++k) {
      const mqz::MoveReview& m = review.Moves[k];
      SCOPED_TRACE(k);
      EXPECT_GE(m.Lost, 0);
      lost += m.Lost;
      ASSERT_FALSE(review.Lines[k].empty());
      EXPECT_EQ(mqz::JudgeLine(review.Positions[k], review.Lines[k]), m.BestTotal);
      EXPECT_EQ(review.Lines[k][0].Column, m.BestMove.Column);
      EXPECT_EQ(review.Lines[k][0].Row, m.BestMove.Row);
      // What the move kept within reach: its points and the best line after it.
      const int after = k + 1 < review.Moves.size() ? review.Moves[k + 1].BestTotal
                                                    : review.Rest + (review.Finished ? review.EndBonus : 0);
      EXPECT_EQ(m.BestTotal - m.Points - after, m.Lost);
    }
    EXPECT_EQ(review.Score + review.Rest + lost, review.Best);
    EXPECT_EQ(review.Best, review.Moves[0].BestTotal);
    // The costliest moves named are the largest losses, largest first.
    std::vector<int> losses;
    for (const mqz::MoveReview& m : review.Moves) {
      if (m.Lost > 0) losses.push_back(m.Lost);
    }
    std::sort(losses.rbegin(), losses.rend());
    const std::vector<int> costliest = mqz::CostliestMoves(review, 3);
    ASSERT_EQ(costliest.size(), std::min<size_t>(3, losses.size()));
    for (size_t i = 0; i < costliest.size(); ++i) {
      EXPECT_EQ(review.Moves[static_cast<size_t>(costliest[i])].Lost, losses[i]);
    }
    if (!review.Finished) {
      EXPECT_EQ(mqz::JudgeLine(review.Positions.back(), review.Lines.back()), review.Rest);
    }
  }
}

// The search's own line, but for one of its first moves, which breaks up
// the largest group instead: the review names that move the costliest.
TEST_F(ReviewTest, AMoveThatBreaksUpTheLargestGroupIsTheCostliest) {
  constexpr uint64_t LINE_POSITIONS = 4000;
  constexpr uint64_t JUDGE_POSITIONS = 300;
  constexpr int BOARD_SIDE = 10;
  NewCustomGame(BOARD_SIDE, BOARD_SIDE, 1, 0, 2024);
  solver::SearchOptions search;
  search.ScoringRule = solver::Rule::Game0;
  const auto line = [&](uint64_t positions) {
    search.Positions = positions;
    std::vector<uint8_t> grid(solver::MaxCells);
    for (int c = 0; c < BOARD_SIDE; ++c) {
      for (int r = 0; r < BOARD_SIDE; ++r) grid[static_cast<size_t>(c * BOARD_SIDE + r)] = BoardAt(c, r);
    }
    solver::Board board;
    board.Load(BOARD_SIDE, BOARD_SIDE, grid.data());
    return solver::Solve(board, search);
  };
  // At the first position of the line where moves beside the largest group
  // break it up, the one of them after which the search finds least.
  const std::vector<solver::Move> start = line(LINE_POSITIONS).Moves;
  solver::Move bad{};
  size_t badMove = 0;
  for (; badMove < start.size(); Play(start[badMove++])) {
    const int largest = LargestGroup();
    int least = 1 << 30;
    for (const solver::Move m : Groups()) {
      GameState g = Game;
      SelectGroup(g, m.Column, m.Row);
      if (g.SelectedCount == largest) continue;
      const GameState before = Game;
      Play(m);
      const int total = Game.Score - before.Score + line(JUDGE_POSITIONS).Score;
      if (LargestGroup() < largest && total < least) {
        least = total;
        bad = m;
      }
      Game = before;
    }
    if (least < 1 << 30) break;
  }
  ASSERT_LT(badMove, start.size() / 3) << "early in the game";
  Play(bad);
  for (const solver::Move m : line(LINE_POSITIONS).Moves) Play(m);
  ASSERT_TRUE(Groups().empty());

  const mqz::GameReview review = Review(LINE_POSITIONS * 4);
  const std::vector<int> costliest = mqz::CostliestMoves(review, 1);
  ASSERT_EQ(costliest.size(), 1u);
  EXPECT_EQ(costliest[0], static_cast<int>(badMove)) << "lost " << review.Moves[badMove].Lost;
}

}  // namespace
}  // namespace mq
