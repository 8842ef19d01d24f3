// Carries out the actions of `mqz play` through the game's own operations,
// as the window's mouse and menu would.
#include "game/game_state.h"
#include "game/platform.h"
#include "mqz/commands.h"

namespace mqz {

void ResizeBoardInPlay() {
  mq::Game.ActiveColumns = mq::Game.GameSettings.Columns;
  mq::Game.ActiveRows = mq::Game.GameSettings.Rows;
}

namespace {

// The centre of a cell's tile at the default geometry, packed as a mouse
// message packs it.
uint32_t CellCentre(int column, int row) {
  const auto x = static_cast<uint32_t>(3 + column * 30 + 14);
  const auto y = static_cast<uint32_t>(3 + row * 30 + 14);
  return (y << 16) | x;
}

bool Refuse(std::string& refusal, const char* why) {
  refusal = why;
  return false;
}

// Why a click on (column, row) removed nothing, judged after the click.
const char* WhyNothingWent(int column, int row, bool wasOver) {
  if (wasOver) return "the game is over";
  if (column >= mq::Game.ActiveColumns || row >= mq::Game.ActiveRows) return "the cell is outside the board";
  if (mq::BoardAt(column, row) == 0) return "the cell is empty";
  return "the tile stands alone";
}

}  // namespace

bool ApplyAction(const Action& a, std::string& refusal) {
  using mq::Game;
  mq::GameSettingsRecord& s = Game.GameSettings;
  switch (a.Kind) {
    case ActionKind::Move: {
      Game.CellPitch = 30;
      Game.TileSize = 28;
      const bool wasOver = Game.GameOver != 0;
      const int moves = Game.MoveCount;
      const uint32_t at = CellCentre(a.First, a.Second);
      mq::PressTile(at);
      mq::ReleaseTile(at);
      mq::CompleteMove(mq::IDT_REMOVE);
      // No dialog holds the end-of-game sound: its timer runs out at once.
      const int timer = Game.CurrentTimerId;
      if (timer == mq::IDT_HIGH_SCORE || timer == mq::IDT_NO_HIGH_SCORE) mq::CompleteMove(timer);
      if (Game.MoveCount != moves) return true;
      refusal = "move " + std::to_string(a.First) + "," + std::to_string(a.Second) +
                ": nothing is removed, " + WhyNothingWent(a.First, a.Second, wasOver);
      return false;
    }
    case ActionKind::Undo:
      if (Game.MoveCount <= 0) return Refuse(refusal, "undo: there is no move to take back");
      mq::UndoMove();
      return true;
    case ActionKind::Redo:
      if (Game.MoveCount >= Game.MoveTotal) return Refuse(refusal, "redo: there is no move to apply again");
      mq::RedoMove();
      return true;
    case ActionKind::Replay:
      if (Game.MoveCount <= 0) return Refuse(refusal, "replay: the game is at its start");
      mq::ReplayGame();
      return true;
    case ActionKind::New:
      mq::NewGame();
      return true;
    case ActionKind::Level:
      s.Level = a.First;
      mq::NewGame();
      return true;
    case ActionKind::Size:
      s.BoardSize = a.First;
      s.Columns = a.First * 5 + 11;
      s.Rows = a.First * 5 + 12;
      ResizeBoardInPlay();
      mq::NewGame();
      return true;
    case ActionKind::Custom:
      s.Columns = a.First;
      s.Rows = a.Second;
      s.BoardSize = 3;
      ResizeBoardInPlay();
      mq::NewGame();
      return true;
    case ActionKind::Shape:
      s.Shape = a.First;
      ResizeBoardInPlay();
      return true;
    case ActionKind::Scoring:
      if (Game.MoveCount != 0)
        return Refuse(refusal, "scoring: the rule can change only before the first move");
      s.ScoringRule = a.First;
      return true;
    case ActionKind::Sound:
      s.SoundOff = a.First ? 0 : 1;
      return true;
  }
  return true;
}

}  // namespace mqz
