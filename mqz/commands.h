// The actions of `mqz play`: parsed from their command-line words and
// carried out through the game's own operations, as the window's mouse and
// menu would.
#pragma once

#include <cstdint>
#include <string>

#include "game/platform.h"

namespace mqz {

enum class ActionKind { Move, Undo, Redo, Replay, New, Level, Size, Custom, Shape, Scoring, Sound };

struct Action {
  ActionKind Kind = ActionKind::Move;
  int First = 0;   // column, or the value of a setting
  int Second = 0;  // row, or the rows of a custom size
};

// Parses one action word; false with a one-line message when it is none.
bool ParseAction(const char* word, Action& out, std::string& error);

// YYYY-MM-DD, a real calendar date.
bool ParseDate(const char* text, mq::LocalDate& out);

// A tick count from 0 to 4294967295.
bool ParseTicks(const char* text, uint32_t& out);

// What the window does after a size change: the board in play takes the
// configured size.
void ResizeBoardInPlay();

// Carries out one action. False, with the reason, when the menu would have
// it greyed or a move removes nothing; the game then changes no more than
// the same click in the window changes it.
bool ApplyAction(const Action& a, std::string& refusal);

}  // namespace mqz
