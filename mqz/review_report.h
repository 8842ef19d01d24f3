// What a review tells: the text on standard output, the same as JSON for
// other programs, and a page to look at.
#pragma once

#include <string>

#include "mqz/review.h"

namespace mqz {

// A cell in the notation of `mqz play`: "C,R".
std::string CellText(solver::Move cell);

// The share of the best total that the score reached, as "77.0%".
std::string ReachedText(const GameReview& review);

// The table of every move, the summary and the better line of each of the
// three costliest moves.
std::string ReviewText(const GameReview& review);

// {"score", "rest", "best", "moves": [{"number", "played", "tiles",
// "points", "best_move", "best_total", "lost"}, ...]}: tools rely on these keys.
std::string ReviewJson(const GameReview& review);

// One page with no scripts and nothing beside it: the chart of the best
// score within reach after each move, the boards before the three costliest
// moves, and the table of every move. `title` names the game.
std::string ReviewHtml(const GameReview& review, const std::string& title);

}  // namespace mqz
