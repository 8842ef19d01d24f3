#include "mqz/best_line_game.h"

#include <cstdio>
#include <cstring>

#include "game/game_state.h"
#include "mqz/commands.h"
#include "mqz/messages.h"
#include "mqz/read_state_file.h"
#include "storage/state_file.h"

namespace mqz {

namespace {

constexpr int FEWEST_COLOURS = 3;  // level 0
constexpr int MOST_COLOURS = 6;    // level 3
constexpr int CUSTOM_SIZE = 3;

}  // namespace

bool StartTextBoardGame(const solver::TextGrid& grid, int rule, std::string& error) {
  if (grid.Columns < mq::MIN_BOARD_DIM || grid.Columns > mq::MAX_BOARD_DIM || grid.Rows < mq::MIN_BOARD_DIM ||
      grid.Rows > mq::MAX_BOARD_DIM) {
    error = "the board is " + std::to_string(grid.Columns) + "x" + std::to_string(grid.Rows) +
            "; a game has 6 to 29 columns and 6 to 29 rows";
    return false;
  }
  bool used[MOST_COLOURS + 1] = {};
  for (int i = 0; i < grid.Columns * grid.Rows; ++i) used[grid.Colour[i]] = true;
  uint8_t renumbered[MOST_COLOURS + 1] = {};
  int colours = 0;
  for (int c = 1; c <= MOST_COLOURS; ++c) {
    if (used[c]) renumbered[c] = static_cast<uint8_t>(++colours);
  }

  mq::Game = mq::GameState{};
  mq::GameSettingsRecord& s = mq::Game.GameSettings;
  s.Level = (colours < FEWEST_COLOURS ? FEWEST_COLOURS : colours) - FEWEST_COLOURS;
  s.Columns = grid.Columns;
  s.Rows = grid.Rows;
  s.BoardSize = CUSTOM_SIZE;
  s.ScoringRule = rule;
  for (int c = 0; c < grid.Columns; ++c) {
    for (int r = 0; r < grid.Rows; ++r) mq::BoardAt(c, r) = renumbered[grid.Colour[c * grid.Rows + r]];
  }
  ResizeBoardInPlay();
  return true;
}

bool RecordLine(const std::vector<solver::Move>& line, size_t count, std::string& error) {
  mq::GameState& g = mq::Game;
  const int start = g.MoveCount;
  g.MoveTotal = g.MoveCount;
  for (size_t i = 0; i < count && i < line.size(); ++i) {
    std::string refusal;
    if (!ApplyAction({ActionKind::Move, line[i].Column, line[i].Row}, refusal)) {
      error = "the line does not play in the game: " + refusal;
      return false;
    }
  }
  // Back to the position; the undone moves stay recorded for redo.
  while (g.MoveCount > start) mq::UndoMove();
  std::memset(g.MarkGrid, 0, sizeof g.MarkGrid);
  g.SelectedCount = 0;
  return true;
}

namespace {

// How many of the moves `written` records to redo the game in play, as the
// reader gave it back, holds: the same applied moves, then the same
// boundaries as far as they go.
size_t MovesReadBack(const mq::GameState& written) {
  const mq::GameState& read = mq::Game;
  if (read.MoveCount != written.MoveCount) return 0;
  int move = written.MoveCount;
  while (move < read.MoveTotal && move < written.MoveTotal &&
         read.MoveIndex[move + 1] == written.MoveIndex[move + 1]) {
    ++move;
  }
  return static_cast<size_t>(move - written.MoveCount);
}

}  // namespace

int WriteBestLineGame(const char* out, const std::vector<solver::Move>& line) {
  if (!SetFilePath(out)) return Failure(out, "the path is too long");
  const mq::GameState position = mq::Game;
  size_t recorded = line.size();
  for (;;) {
    mq::Game = position;
    std::string error;
    if (!RecordLine(line, recorded, error)) return Failure(out, error);
    const mq::GameState written = mq::Game;
    if (mq::TransferStateFile(mq::TS_WRITE) != mq::TS_DONE) return Failure(out, mq::TransferFailureReason());
    if (mq::TransferStateFile(0) != mq::TS_DONE) {
      return Failure(out,
                     std::string("the file written cannot be read back: ") + mq::TransferFailureReason());
    }
    const size_t kept = MovesReadBack(written);
    if (kept >= recorded) break;
    recorded = kept;
  }
  if (recorded < line.size()) {
    std::fprintf(
        stderr,
        "mqz: %s: the game reads the line back only up to move %zu of %zu; it is recorded up to there\n",
        Printable(out).c_str(), recorded, line.size());
  }
  return 0;
}

}  // namespace mqz
