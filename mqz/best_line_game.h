// The best line as a game the player can step through: the position as a
// saved game, with the line recorded after it as moves to redo (Ctrl+Y in
// the game, Ctrl+Z to step back).
#pragma once

#include <string>
#include <vector>

#include "solver/search.h"
#include "solver/text_board.h"

namespace mqz {

// Makes the text board the game in play: a new game at the custom size of
// its columns and rows under `rule`. Its colours keep their order but are
// numbered from 1 without gaps, so that the level of their count holds them;
// fewer than three colours take the lowest level. False with the reason for
// a size the game cannot hold.
bool StartTextBoardGame(const solver::TextGrid& grid, int rule, std::string& error);

// Plays the first `count` moves of `line` from the position in play through
// the game's own move cycle, then takes them back, so that the game stands
// where it stood with them as its moves to redo; moves recorded after the
// position before are dropped. False with the reason when a move removes
// nothing.
bool RecordLine(const std::vector<solver::Move>& line, size_t count, std::string& error);

// Records the line and writes the game as a saved game named `out` through
// the game's own writer, then reads it back through the game's own reader,
// which is left as the game in play. A saved game indexes 224 moves and the
// reader recovers the rest; where it would not recover the whole line, the
// line is recorded as far as it does, with a note. 0, or the exit status
// after the message.
int WriteBestLineGame(const char* out, const std::vector<solver::Move>& line);

}  // namespace mqz
