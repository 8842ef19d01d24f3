// A game read from a file: judged as one the program can go on playing, then
// put in place of the game in play.
#pragma once

#include "game/game_state.h"

namespace mq {

constexpr int READ_TEXT_SIZE = 160;

struct GameReadOutcome {
  char Refusal[READ_TEXT_SIZE] = {};  // why the game cannot be played; empty when it can
  char Note[READ_TEXT_SIZE] = {};     // what was accepted but not kept whole; empty when nothing
};

// Checks the candidate's settings, board and history, cutting the history to
// the part that replays and settling whether a finished game stays finished.
GameReadOutcome AcceptReadGame(GameState& candidate, bool hasHistory);

// Replaces the game in play by an accepted candidate: only what a file
// carries, plus the resets every read makes. Fields of the window and the
// move cycle stay with the running program.
void InstallReadGame(const GameState& candidate);

}  // namespace mq
