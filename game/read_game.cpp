#include "game/read_game.h"

#include <cstdio>
#include <cstring>

#include "game/game_check.h"
#include "game/high_scores.h"

namespace mq {

namespace {

constexpr int HIGHEST_LEVEL = 3;
constexpr int HIGHEST_SHAPE = 4;
constexpr int CUSTOM_SIZE = 3;

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The bounds the game itself relies on, whatever the history check says:
// counts within the index, an index that starts at 0, rises with
// every move and stays inside the log.
bool HistoryFitsArrays(const GameState& g) {
  if (g.MoveCount < 0 || g.MoveTotal < g.MoveCount || g.MoveTotal >= MOVE_INDEX_CAPACITY) return false;
  if (g.MoveIndex[0] != 0) return false;
  for (int m = 1; m <= g.MoveTotal; ++m) {
    if (g.MoveIndex[m] < g.MoveIndex[m - 1] + 2 || g.MoveIndex[m] > LOG_CAPACITY) return false;
  }
  return true;
}

}  // namespace

GameReadOutcome AcceptReadGame(GameState& c, bool hasHistory) {
  GameReadOutcome outcome;
  const GameSettingsRecord& s = c.GameSettings;
  if (!InRange(s.Columns, MIN_BOARD_DIM, MAX_BOARD_DIM) || !InRange(s.Rows, MIN_BOARD_DIM, MAX_BOARD_DIM)) {
    std::snprintf(outcome.Refusal, sizeof outcome.Refusal, "the board size %dx%d is out of range", s.Columns,
                  s.Rows);
    return outcome;
  }
  if (!InRange(s.Level, 0, HIGHEST_LEVEL)) {
    std::snprintf(outcome.Refusal, sizeof outcome.Refusal, "the level %d is out of range", s.Level);
    return outcome;
  }
  if (!InRange(s.Shape, 0, HIGHEST_SHAPE)) {
    std::snprintf(outcome.Refusal, sizeof outcome.Refusal, "the tile shape %d is out of range", s.Shape);
    return outcome;
  }
  if (!InRange(s.BoardSize, 0, CUSTOM_SIZE)) {
    std::snprintf(outcome.Refusal, sizeof outcome.Refusal, "the board size choice %d is out of range",
                  s.BoardSize);
    return outcome;
  }

  // The board and its history are judged on the board the file describes.
  c.ActiveColumns = s.Columns;
  c.ActiveRows = s.Rows;
  if (!IsLegalBoard(c)) {
    std::snprintf(outcome.Refusal, sizeof outcome.Refusal, "the board is not a legal position");
    return outcome;
  }

  // A finished game stays finished when its board agrees: no group of two
  // left. A file that says finished while a group is left is read as its
  // board says, still counted as handled (see InstallReadGame).
  const int grade = c.GameSettings.SavedGameOver != 0 ? EndGrade(c) : 0;
  c.GameOver = grade != 0;
  c.EndBonus = EndBonusFor(grade);

  if (!hasHistory) {
    c.MoveCount = c.MoveTotal = c.LogCursor = 0;
    return outcome;
  }
  const int32_t fileCount = c.MoveCount, fileTotal = c.MoveTotal;
  if (TrimHistory(c) > 0 && c.GameOver) {
    // Gone back before the end: the bonus was never earned there.
    AddScore(c, -c.EndBonus);
    c.GameOver = 0;
  }
  // Whatever the check said, the game itself relies on these bounds.
  if (!HistoryFitsArrays(c)) {
    c.MoveCount = c.MoveTotal = 0;
    c.MoveIndex[0] = 0;
    c.LogCursor = 0;
  }
  if (c.MoveCount != fileCount || c.MoveTotal != fileTotal) {
    std::snprintf(outcome.Note, sizeof outcome.Note,
                  "the history was cut to %d applied and %d recorded moves of %d and %d", c.MoveCount,
                  c.MoveTotal, fileCount, fileTotal);
  }
  return outcome;
}

void InstallReadGame(const GameState& c) {
  CancelPendingRemoval();
  std::memcpy(Game.Board, c.Board, sizeof Game.Board);
  std::memcpy(Game.RemovedCellLog, c.RemovedCellLog, sizeof Game.RemovedCellLog);
  std::memcpy(Game.MoveIndex, c.MoveIndex, sizeof Game.MoveIndex);
  Game.MoveCount = c.MoveCount;
  Game.MoveTotal = c.MoveTotal;
  Game.LogCursor = c.LogCursor;
  Game.Score = c.Score;
  Game.GameSettings = c.GameSettings;
  if (c.GameSettings.SavedGameOver != 0) Game.HighScoreHandled = 1;
  Game.GameOver = c.GameOver;
  if (c.GameOver) Game.EndBonus = c.EndBonus;
  std::memset(Game.MarkGrid, 0, sizeof Game.MarkGrid);
  Game.SelectedCount = 0;
  ForgetNewRecord();
}

}  // namespace mq
