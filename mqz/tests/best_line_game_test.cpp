// The saved game that `mqz solve --out` writes: read back by the game's own
// reader with the whole history kept, the position as it stood, and the line
// redone move by move to the board and score of playing it.
#include "mqz/best_line_game.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mqz/tests/game_moves.h"
#include "storage/tests/storage_test_support.h"

namespace mq {
namespace {

constexpr const char* OUT = "best.mqz";

using testing::Groups;
using testing::Play;

// Random moves to the end of the game: the line, the board it leaves and the
// score without the end bonus, which redo does not add.
struct Line {
  std::vector<solver::Move> Moves;
  std::vector<uint8_t> Board;
  int32_t Score = 0;
};

Line PlayRandomLine(std::mt19937& random) {
  const GameState start = Game;
  Line line;
  for (std::vector<solver::Move> moves = Groups(); !moves.empty() && !Game.GameOver; moves = Groups()) {
    line.Moves.push_back(moves[random() % moves.size()]);
    Play(line.Moves.back());
  }
  line.Board.assign(Game.Board, Game.Board + GRID_CELLS);
  line.Score = Game.Score - (Game.GameOver ? Game.EndBonus : 0);
  Game = start;
  return line;
}

class BestLineGameTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetStorageState(); }
  void TearDown() override { testing::ResetStorageState(); }

  // Reads OUT through the game's reader into a fresh program.
  void ReadBack() {
    testing::ResetStorageState();
    std::strcpy(FilePath, OUT);
    ASSERT_EQ(TransferStateFile(0), TS_DONE) << TransferFailureReason();
    Game.ActiveColumns = Game.GameSettings.Columns;
    Game.ActiveRows = Game.GameSettings.Rows;
  }

  // The deal draws its colours modulo the tick count: 0 deals one colour.
  class TickingMemory : public testing::MemoryPlatform {
    uint32_t TickCount() override { return 4321; }
  } platform_;
  testing::ScopedPlatform scoped_{&platform_};
};

TEST_F(BestLineGameTest, RandomPositionsUnderEachRuleReadBackAndRedoTheLine) {
  std::mt19937 random(73);
  int withLine = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    testing::ResetStorageState();
    RandomState = random();
    Game.GameSettings.Level = static_cast<int>(random() % 4);
    Game.GameSettings.ScoringRule = round % 3;
    Game.GameSettings.BoardSize = 3;
    Game.GameSettings.Columns = Game.ActiveColumns = 6 + static_cast<int>(random() % 10);
    Game.GameSettings.Rows = Game.ActiveRows = 6 + static_cast<int>(random() % 10);
    NewGame();
    // A few moves already played, some taken back: those stay out of the file.
    for (int m = static_cast<int>(random() % 6); m > 0 && !Groups().empty(); --m) {
      Play(Groups()[random() % Groups().size()]);
    }
    for (int u = static_cast<int>(random() % 3); u > 0 && Game.MoveCount > 0; --u) UndoMove();
    const GameState before = Game;
    const Line line = PlayRandomLine(random);
    withLine += !line.Moves.empty();

    ASSERT_EQ(mqz::WriteBestLineGame(OUT, line.Moves), 0);
    ASSERT_EQ(platform_.Files[OUT].size(), static_cast<size_t>(SAVED_GAME_SIZE));
    ReadBack();
    EXPECT_EQ(Game.MoveCount, before.MoveCount);
    EXPECT_EQ(Game.MoveTotal, before.MoveCount + static_cast<int>(line.Moves.size()));
    EXPECT_EQ(Game.Score, before.Score);
    EXPECT_EQ(std::memcmp(Game.Board, before.Board, GRID_CELLS), 0);
    GameSettingsRecord settings = before.GameSettings;
    settings.SavedScore = before.Score;
    settings.SavedGameOver = before.GameOver;
    EXPECT_EQ(std::memcmp(&Game.GameSettings, &settings, sizeof settings), 0);
    EXPECT_EQ(std::memcmp(Game.RemovedCellLog, before.RemovedCellLog, before.LogCursor * 3), 0)
        << "the moves played before stay undoable";

    while (Game.MoveCount < Game.MoveTotal) RedoMove();
    EXPECT_EQ(std::vector<uint8_t>(Game.Board, Game.Board + GRID_CELLS), line.Board);
    EXPECT_EQ(Game.Score, line.Score);
  }
  EXPECT_GT(withLine, 50);
}

// Two colours in pairs down 28 rows of 29 columns, a game of 406 moves of
// two tiles, from the top of the first column down: some played already,
// then a line, many of them past the 224 moves the file indexes.
TEST_F(BestLineGameTest, LinesPastTheFilesIndexAreWrittenWholeWhenTheyReadBackWhole) {
  struct Case {
    int Played;
    int Line;
    // A log entry of a played move past the index made impossible: the
    // reader gives back no history, so the file records none of the line.
    bool Damaged;
  };
  const Case cases[] = {
      {0, 406, false}, {10, 300, false}, {240, 1, false}, {240, 166, false}, {240, 166, true}};
  std::string text;
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 29; ++c) text += (c + r / 2) % 2 ? "2 " : "1 ";
    text += "\n";
  }
  solver::TextGrid grid;
  std::string error;
  ASSERT_TRUE(solver::ReadTextBoard(text, grid, error)) << error;
  std::vector<solver::Move> game;
  for (int c = 0; c < 29; ++c) {
    for (int k = 0; k < 14; ++k) game.push_back({0, static_cast<uint8_t>(2 * k)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Played);
    testing::ResetStorageState();
    ASSERT_TRUE(mqz::StartTextBoardGame(grid, 1, error)) << error;
    for (int m = 0; m < c.Played; ++m) Play(game[static_cast<size_t>(m)]);
    const std::vector<solver::Move> line(game.begin() + c.Played, game.begin() + c.Played + c.Line);
    const GameState position = Game;
    for (const solver::Move& m : line) Play(m);
    const std::vector<uint8_t> end(Game.Board, Game.Board + GRID_CELLS);
    Game = position;
    if (c.Damaged) Game.RemovedCellLog[Game.MoveIndex[230]].Row = 28;

    ASSERT_EQ(mqz::WriteBestLineGame(OUT, line), 0);
    const std::vector<unsigned char>& file = platform_.Files[OUT];
    const int recorded = file[972] | file[973] << 8;  // MoveTotal
    if (c.Damaged) {
      EXPECT_EQ(recorded, c.Played);
      continue;
    }
    EXPECT_EQ(recorded, c.Played + c.Line);
    ReadBack();
    EXPECT_EQ(Game.MoveCount, c.Played);
    EXPECT_EQ(Game.MoveTotal, c.Played + c.Line);
    while (Game.MoveCount < Game.MoveTotal) RedoMove();
    EXPECT_EQ(std::vector<uint8_t>(Game.Board, Game.Board + GRID_CELLS), end);
    EXPECT_EQ(Game.Score, c.Played + c.Line) << "rule 1 scores (n-1)^2 = 1 a pair";
  }
}

TEST_F(BestLineGameTest, TextBoardsTakeTheLevelOfTheirColours) {
  struct Case {
    const char* row;  // repeated on six rows
    int level;        // -1: refused
    const char* renumbered;
  };
  const Case cases[] = {
      {"1 2 3 4 5 6", 3, "123456"}, {"2 3 4 6 2 3", 1, "123412"}, {"1 5 1 5 1 5", 0, "121212"},
      {"4 4 4 4 4 4", 0, "111111"}, {"1 2 3 1 2", -1, ""},        {"3 . . . . .", 0, "1....."},
  };
  for (const Case& c : cases) {
    std::string text;
    for (int r = 0; r < 6; ++r) text += std::string(c.row) + "\n";
    solver::TextGrid grid;
    std::string error;
    ASSERT_TRUE(solver::ReadTextBoard(text, grid, error)) << c.row << error;
    testing::ResetStorageState();
    ASSERT_EQ(mqz::StartTextBoardGame(grid, 2, error), c.level >= 0) << c.row;
    if (c.level < 0) {
      EXPECT_NE(error.find("6 to 29 columns"), std::string::npos) << error;
      continue;
    }
    ASSERT_EQ(mqz::WriteBestLineGame(OUT, {}), 0);
    ReadBack();
    const GameSettingsRecord& s = Game.GameSettings;
    EXPECT_EQ(s.Level, c.level) << c.row;
    EXPECT_EQ(s.ScoringRule, 2);
    EXPECT_EQ(s.BoardSize, 3);
    EXPECT_EQ(s.Columns, static_cast<int>(std::strlen(c.renumbered)));
    EXPECT_EQ(s.Rows, 6);
    for (int col = 0; col < s.Columns; ++col) {
      const char want = c.renumbered[col];
      EXPECT_EQ(BoardAt(col, 5), want == '.' ? 0 : want - '0') << c.row << " column " << col;
    }
    EXPECT_EQ(Game.Score, 0);
    EXPECT_EQ(Game.MoveTotal, 0);
  }
}

}  // namespace
}  // namespace mq
