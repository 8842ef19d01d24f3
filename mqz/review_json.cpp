// The review as one JSON object, one move a line.
#include "mqz/review_report.h"

namespace mqz {

// Every value is a number or a "C,R" cell, so nothing needs escaping; a comma is written before
// the newline of each move but the first, so the list has no trailing comma.
std::string ReviewJson(const GameReview& review) {
  std::string json = "{\"score\": " + std::to_string(review.Score) +
                     ", \"rest\": " + std::to_string(review.Rest) +
                     ", \"best\": " + std::to_string(review.Best) + ", \"moves\": [";
  for (size_t k = 0; k < review.Moves.size(); ++k) {
    const MoveReview& m = review.Moves[k];
    json += k == 0 ? "\n" : ",\n";
    json += "{\"number\": " + std::to_string(k + 1) + ", \"played\": \"" + CellText(m.Played) +
            "\", \"tiles\": " + std::to_string(m.Tiles) + ", \"points\": " + std::to_string(m.Points) +
            ", \"best_move\": \"" + CellText(m.BestMove) +
            "\", \"best_total\": " + std::to_string(m.BestTotal) + ", \"lost\": " + std::to_string(m.Lost) +
            "}";
  }
  return json + "\n]}\n";
}

}  // namespace mqz
