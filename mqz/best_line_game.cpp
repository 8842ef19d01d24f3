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

bool RecordLine(const std::vector<solver::Move>& line, int& recorded, std::string& error) {
  mq::GameState& g = mq::Game;
  const int start = g.MoveCount;
  const int room = MOST_RECORDED_MOVES - start;
  recorded = static_cast<int>(line.size()) < room ? static_cast<int>(line.size()) : room;
  g.MoveTotal = g.MoveCount;
  for (int i = 0; i < recorded; ++i) {
    const solver::Move m = line[static_cast<size_t>(i)];
    std::string refusal;
    if (!ApplyAction({ActionKind::Move, m.Column, m.Row}, refusal)) {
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

int WriteBestLineGame(const char* out, const std::vector<solver::Move>& line) {
  int recorded = 0;
  std::string error;
  if (!RecordLine(line, recorded, error)) return Failure(out, error);
  if (recorded < static_cast<int>(line.size())) {
    std::fprintf(stderr, "mqz: %s: a saved game holds %d moves; the line is recorded up to move %d of %zu\n",
                 Printable(out).c_str(), MOST_RECORDED_MOVES, recorded, line.size());
  }
  if (!SetFilePath(out)) return Failure(out, "the path is too long");
  if (mq::TransferStateFile(mq::TS_WRITE) != mq::TS_DONE) return Failure(out, mq::TransferFailureReason());
  return 0;
}

}  // namespace mqz
