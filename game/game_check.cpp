#include "game/game_check.h"

#include <cstring>

namespace mq {

namespace {

constexpr int MAX_TILES = MAX_BOARD_DIM * MAX_BOARD_DIM;
constexpr int MAX_MOVES = MAX_TILES / 2;

// The candidate's game, played back and forth. Too big for the stack.
GameState Replay;

// The log entries of move `move` (from 1) are well formed: inside the
// board, of a colour of the level, in ascending (Column, Row), and flagged
// closed only on the bottom row.
bool MoveEntriesWellFormed(const GameState& g, int move) {
  const int columns = g.GameSettings.Columns;
  const int rows = g.GameSettings.Rows;
  const int colours = g.GameSettings.Level + 3;
  int previous = -1;
  for (int e = g.MoveIndex[move - 1]; e < g.MoveIndex[move]; ++e) {
    const RemovedCell& cell = g.RemovedCellLog[e];
    if (cell.Column >= columns || cell.Row >= rows) return false;
    const int colour = cell.Colour & 0x0F;
    if (colour < 1 || colour > colours) return false;
    if ((cell.Colour & ~(0x0F | ColumnClosedBit)) != 0) return false;
    if ((cell.Colour & ColumnClosedBit) && cell.Row != rows - 1) return false;
    const int position = CellIndex(cell.Column, cell.Row);
    if (position <= previous) return false;
    previous = position;
  }
  return true;
}

int CountTiles(const GameState& g) {
  int tiles = 0;
  for (uint8_t cell : g.Board) tiles += cell != 0;
  return tiles;
}

// Takes back move g.MoveCount and checks that it led from a legal board
// with exactly its logged cells in place and no other tile lost.
bool UndoChecked(GameState& g) {
  const int move = g.MoveCount;
  const int first = g.MoveIndex[move - 1];
  const int entries = g.MoveIndex[move] - first;
  const int tilesAfter = CountTiles(g);
  std::memset(g.MarkGrid, 0, sizeof g.MarkGrid);
  PutBackLastMove(g);
  g.MoveCount = move - 1;
  if (g.LogCursor != first || !IsLegalBoard(g)) return false;
  if (CountTiles(g) != tilesAfter + entries) return false;
  for (int e = first; e < first + entries; ++e) {
    const RemovedCell& cell = g.RemovedCellLog[e];
    if (g.Board[CellIndex(cell.Column, cell.Row)] != (cell.Colour & 0x0F)) return false;
  }
  return true;
}

// After an undo: the cells put back are exactly one whole group, as the
// move must have removed.
bool RestoredOneWholeGroup(GameState& g, int first, int end) {
  const RemovedCell& pressed = g.RemovedCellLog[first];
  SelectGroup(g, pressed.Column, pressed.Row);
  if (g.SelectedCount != end - first) return false;
  for (int e = first; e < end; ++e) {
    const RemovedCell& cell = g.RemovedCellLog[e];
    if (g.MarkGrid[CellIndex(cell.Column, cell.Row)] == 0) return false;
  }
  return true;
}

// The board before each move the search takes back. Outside the search's
// record, which a GameState fills with non-zero defaults: zeros take no
// room in the program file, initialised data does.
uint8_t SearchBoards[MOVE_INDEX_CAPACITY][GRID_CELLS];

// The search back from the stored board for the boundaries of the moves
// the file has no index for: every reading of the log that takes all those
// moves back, one whole group at a time, to the last boundary it holds.
struct BoundarySearch {
  GameState Work;
  int KnownMove = 0;  // MoveIndex[KnownMove] and all before it are known
  int Budget = 0;
  int Readings = 0;
  uint16_t Found[MOVE_INDEX_CAPACITY] = {};

  // Takes back move `move`, whose entries end at Work.MoveIndex[move], from
  // every start the log allows. Stops at a second reading.
  void TakeBack(int move) {
    GameState& g = Work;
    const int end = g.MoveIndex[move];
    if (move == KnownMove) {
      if (end == Found[KnownMove]) {
        if (++Readings == 1) std::memcpy(Found, g.MoveIndex, sizeof Found);
      }
      return;
    }
    // Two entries at least for each move still to take back.
    const int lowest = Found[KnownMove] + 2 * (move - 1 - KnownMove);
    const uint8_t colour = end > 0 ? g.RemovedCellLog[end - 1].Colour & 0x0F : 0;
    for (int first = end - 1; first >= lowest && first >= 0; --first) {
      // One move's entries share a colour and ascend: the run decides.
      const RemovedCell& cell = g.RemovedCellLog[first];
      if ((cell.Colour & 0x0F) != colour) break;
      if (first < end - 1) {
        const RemovedCell& next = g.RemovedCellLog[first + 1];
        if (CellIndex(cell.Column, cell.Row) >= CellIndex(next.Column, next.Row)) break;
      }
      if (end - first < 2) continue;
      if (--Budget < 0 || Readings > 1) return;
      std::memcpy(SearchBoards[move], g.Board, GRID_CELLS);
      const int32_t score = g.Score;
      g.MoveIndex[move - 1] = static_cast<uint16_t>(first);
      g.MoveCount = move;
      g.LogCursor = end;
      if (MoveEntriesWellFormed(g, move) && UndoChecked(g) && RestoredOneWholeGroup(g, first, end)) {
        TakeBack(move - 1);
      }
      std::memcpy(g.Board, SearchBoards[move], GRID_CELLS);
      g.Score = score;
    }
  }
};

BoundarySearch Search;

// Applies move g.MoveCount + 1 again and checks that it is a whole group of
// one colour on the board and that the removal logs it byte for byte.
bool RedoChecked(GameState& g, const GameState& candidate) {
  const int move = g.MoveCount + 1;
  const int first = g.MoveIndex[move - 1];
  const int end = g.MoveIndex[move];
  const RemovedCell& pressed = g.RemovedCellLog[first];
  if (g.Board[CellIndex(pressed.Column, pressed.Row)] == 0) return false;
  SelectGroup(g, pressed.Column, pressed.Row);
  if (g.SelectedCount != end - first) return false;
  for (int e = first; e < end; ++e) {
    const RemovedCell& cell = g.RemovedCellLog[e];
    if (g.MarkGrid[CellIndex(cell.Column, cell.Row)] == 0) return false;
  }
  AddScore(g, GroupPoints(g));
  RemoveMarkedGroup(g);
  ++g.MoveCount;
  if (g.LogCursor != end) return false;
  return std::memcmp(&g.RemovedCellLog[first], &candidate.RemovedCellLog[first],
                     static_cast<size_t>(end - first) * sizeof(RemovedCell)) == 0;
}

void Keep(GameState& c, int count, int total) {
  c.MoveCount = count;
  c.MoveTotal = total;
  if (total == 0) c.MoveIndex[0] = 0;
  c.LogCursor = c.MoveIndex[count];
}

// The file holds the index up to move RECORDED_MOVES only. Where the applied moves'
// entries end is known all the same: every board starts full, so they are
// the cells of the board less its tiles. Fills MoveIndex up to the applied
// move when exactly one reading of the log leads there within the budget.
bool RecoverAppliedBoundaries(GameState& c, int searchBudget) {
  const int applied = c.MoveCount;
  const int end = c.GameSettings.Columns * c.GameSettings.Rows - CountTiles(c);
  if (end < 0 || end > LOG_CAPACITY) return false;
  c.MoveIndex[applied] = static_cast<uint16_t>(end);
  Search.Work = c;
  Search.Work.ActiveColumns = c.GameSettings.Columns;
  Search.Work.ActiveRows = c.GameSettings.Rows;
  Search.KnownMove = RECORDED_MOVES;
  Search.Budget = searchBudget;
  Search.Readings = 0;
  Search.Found[RECORDED_MOVES] = c.MoveIndex[RECORDED_MOVES];
  Search.TakeBack(applied);
  if (Search.Readings != 1 || Search.Budget < 0) return false;
  for (int m = RECORDED_MOVES + 1; m < applied; ++m) c.MoveIndex[m] = Search.Found[m];
  return true;
}

// A move to redo beyond the stored index is the whole group of its first
// entry on the board it is redone on: its size places the next boundary.
bool PlaceRedoBoundary(GameState& replay, GameState& c, int move) {
  const int first = replay.MoveIndex[move - 1];
  if (first >= LOG_CAPACITY) return false;
  const RemovedCell& pressed = replay.RemovedCellLog[first];
  if (pressed.Column >= GRID_STRIDE || pressed.Row >= GRID_STRIDE) return false;
  if (replay.Board[CellIndex(pressed.Column, pressed.Row)] == 0) return false;
  SelectGroup(replay, pressed.Column, pressed.Row);
  const int end = first + replay.SelectedCount;
  if (replay.SelectedCount < 2 || end > LOG_CAPACITY) return false;
  replay.MoveIndex[move] = c.MoveIndex[move] = static_cast<uint16_t>(end);
  return MoveEntriesWellFormed(c, move);
}

}  // namespace

bool IsLegalBoard(const GameState& state) {
  const GameSettingsRecord& settings = state.GameSettings;
  if (settings.Level < 0 || settings.Level > 3) return false;
  const int columns = settings.Columns;
  const int rows = settings.Rows;
  if (columns < MIN_BOARD_DIM || columns > MAX_BOARD_DIM) return false;
  if (rows < MIN_BOARD_DIM || rows > MAX_BOARD_DIM) return false;
  const int colours = settings.Level + 3;
  bool emptyColumnSeen = false;
  for (int c = 0; c < GRID_STRIDE; ++c) {
    bool tileAbove = false;
    for (int r = 0; r < GRID_STRIDE; ++r) {
      const uint8_t cell = state.Board[CellIndex(c, r)];
      if (c >= columns || r >= rows) {
        if (cell != 0) return false;
        continue;
      }
      if (cell > colours) return false;
      if (cell != 0) {
        tileAbove = true;
      } else if (tileAbove) {
        return false;  // a gap under a tile
      }
    }
    if (c >= columns) continue;
    // With gravity holding, a column is empty exactly when its bottom is.
    const bool empty = state.Board[CellIndex(c, rows - 1)] == 0;
    if (!empty && emptyColumnSeen) return false;
    emptyColumnSeen = emptyColumnSeen || empty;
  }
  return true;
}

int TrimHistory(GameState& c, int searchBudget) {
  const int applied = c.MoveCount;
  int recorded = c.MoveTotal;
  if (!IsLegalBoard(c) || applied < 0 || applied > MAX_MOVES || recorded < applied || c.MoveIndex[0] != 0) {
    Keep(c, 0, 0);
    return 0;
  }
  if (recorded > MAX_MOVES) recorded = MAX_MOVES;
  // Moves past the stored index: the applied ones are found by the search
  // back, the ones to redo one by one as they are redone.
  if (applied > RECORDED_MOVES && !RecoverAppliedBoundaries(c, searchBudget)) {
    Keep(c, 0, 0);
    return 0;
  }
  const int indexed = applied > RECORDED_MOVES ? applied : RECORDED_MOVES;

  // The first move that is malformed in itself; later ones cannot be
  // reached. The first move of fewer than two tiles: the history ends
  // before it, but the applied moves after it still have to undo soundly.
  int trusted = recorded;
  int lastWhole = recorded;
  for (int move = 1; move <= recorded && move <= indexed; ++move) {
    const int start = c.MoveIndex[move - 1];
    const int end = c.MoveIndex[move];
    if (end < start || end > MAX_TILES || !MoveEntriesWellFormed(c, move)) {
      trusted = move - 1;
      break;
    }
    if (end - start < 2 && lastWhole == recorded) lastWhole = move - 1;
  }
  if (lastWhole > trusted) lastWhole = trusted;
  if (trusted < applied) {
    Keep(c, 0, 0);
    return 0;
  }

  Replay = c;
  Replay.ActiveColumns = c.GameSettings.Columns;
  Replay.ActiveRows = c.GameSettings.Rows;
  Replay.Score = 0;
  Replay.LogCursor = c.MoveIndex[applied];
  while (Replay.MoveCount > 0) {
    if (!UndoChecked(Replay)) {
      Keep(c, 0, 0);
      return 0;
    }
  }
  while (Replay.MoveCount < lastWhole) {
    const int move = Replay.MoveCount + 1;
    const bool placed = move <= indexed || PlaceRedoBoundary(Replay, c, move);
    if (!placed || !RedoChecked(Replay, c)) {
      if (move <= applied) {
        Keep(c, 0, 0);
      } else {
        Keep(c, applied, move - 1);
      }
      return 0;
    }
    if (move == applied && std::memcmp(Replay.Board, c.Board, sizeof c.Board) != 0) {
      Keep(c, 0, 0);
      return 0;
    }
  }
  if (lastWhole >= applied) {
    Keep(c, applied, lastWhole);
    return 0;
  }
  // Replay.Score is minus the points of the moves taken back.
  std::memcpy(c.Board, Replay.Board, sizeof c.Board);
  AddScore(c, Replay.Score);
  Keep(c, lastWhole, lastWhole);
  return applied - lastWhole;
}

TrustedHistory CheckHistory(const GameState& candidate, int searchBudget) {
  static GameState copy;
  copy = candidate;
  TrimHistory(copy, searchBudget);
  return {copy.MoveCount, copy.MoveTotal};
}

}  // namespace mq
