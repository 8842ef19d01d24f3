// The review as text: a table of every move, then the summary.
#include <algorithm>
#include <cstdio>

#include "mqz/review_report.h"

namespace mqz {

namespace {

// The costliest moves the summary names, each with its better line.
constexpr int NAMED_MOVES = 3;
constexpr double PERCENT = 100.0;

// Unused arguments default to 0, and formats with fewer conversions ignore them; any output longer
// than 127 characters is cut short.
std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Each cell comes with a space in front, so the line follows "better" directly, as in " 3,4 0,1".
std::string LineText(const std::vector<solver::Move>& line) {
  std::string text;
  for (const solver::Move m : line) {
    text += ' ';
    text += CellText(m);
  }
  return text;
}

}  // namespace

std::string CellText(solver::Move cell) { return Format("%d,%d", cell.Column, cell.Row); }

std::string ReachedText(const GameReview& review) {
  char text[32];
  // With a Best of 0 or less the share is shown as 100% rather than dividing by it; a Score of 385
  // against a Best of 500 gives "77.0%".
  const double share = review.Best > 0 ? PERCENT * review.Score / review.Best : PERCENT;
  std::snprintf(text, sizeof text, "%.1f%%", share);
  return text;
}

std::string ReviewText(const GameReview& review) {
  std::string text = "move  played  tiles  points  best move  best total  lost\n";
  for (size_t k = 0; k < review.Moves.size(); ++k) {
    const MoveReview& m = review.Moves[k];
    char row[128];
    std::snprintf(row, sizeof row, "%4zu  %-6s  %5d  %6d  %-9s  %10d  %4d\n", k + 1,
                  CellText(m.Played).c_str(), m.Tiles, m.Points, CellText(m.BestMove).c_str(), m.BestTotal,
                  m.Lost);
    text += row;
  }
  if (review.Stopped) {
    // The count of unsearched moves gives the end of the range "moves 1 to n", because a stopped
    // review leaves the earliest moves unsearched.
    const auto unsearched = std::count_if(review.Moves.begin(), review.Moves.end(),
                                          [](const MoveReview& m) { return !m.Searched; });
    text +=
        Format("stopped: moves 1 to %d were not searched and show no loss\n", static_cast<int>(unsearched));
  }
  text += "score: " + std::to_string(review.Score);
  text += review.Finished ? " (finished, end bonus " + std::to_string(review.EndBonus) + " included)\n"
                          : " (not finished)\n";
  text += "rest: " + std::to_string(review.Rest) + "\n";
  text += "best: " + std::to_string(review.Best) + "\n";
  text += "reached: " + ReachedText(review) + "\n";
  const std::vector<int> costly = CostliestMoves(review, NAMED_MOVES);
  if (costly.empty()) text += "costliest: none, no move lost points\n";
  // Each of the costliest moves is shown with the whole best line found from its position,
  // Lines[k], and that line's total.
  for (const int k : costly) {
    const MoveReview& m = review.Moves[static_cast<size_t>(k)];
    text += Format("costliest: move %d lost %d; ", k + 1, m.Lost) + "played " + CellText(m.Played) +
            ", better" + LineText(review.Lines[static_cast<size_t>(k)]) +
            Format(" (%d points)\n", m.BestTotal);
  }
  return text;
}

}  // namespace mqz
