// The search's public face: Solve runs the schedule on a worker thread
// while the caller's thread reports progress; ScoreOf replays a game.
#include "solver/search.h"

#include <chrono>
#include <memory>
#include <thread>

#include "solver/position_judge.h"
#include "solver/schedule.h"
#include "solver/search_state.h"

namespace solver {

SearchResult Solve(const Board& root, const SearchOptions& options) {
  const auto start = Clock::now();
  SearchResult result;
  if (!HasMove(root)) return result;
  Shared shared(root, options);
  shared.Start = start;
  {
    // A whole game before anything else, so that even the shortest budget
    // ends with a sequence.
    Board b = root;
    Random rng(options.Seed);
    auto finder = std::make_unique<GroupFinder>();
    std::vector<Move> moves(MaxCells / 2);
    int n = 0;
    const int score = Playout(b, options.ScoringRule, MostTiles(root), rng, *finder, moves.data(), &n);
    moves.resize(static_cast<size_t>(n));
    shared.Offer(score, moves);
  }
  std::thread worker(RunSchedule, std::ref(shared));
  const auto report = [&] {
    if (!options.OnProgress) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    options.OnProgress({elapsed, shared.BestScore.load(), shared.Positions.load()});
  };
  for (int tick = 1; !shared.TimeUp(); ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (tick % 5 == 0) report();
  }
  worker.join();
  report();
  result.Score = shared.BestScore.load();
  result.Moves = shared.BestMoves;
  result.Positions = shared.Positions.load();
  result.Elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

int ScoreOf(const Board& root, Rule rule, const std::vector<Move>& moves) {
  Board b = root;
  auto finder = std::make_unique<GroupFinder>();
  int score = 0;
  for (const Move& m : moves) {
    const int n = ApplyMove(b, m, *finder);
    if (n < 2) return -1;
    score += GroupScore(rule, n);
  }
  if (!moves.empty() && !HasMove(b)) score += EndScore(rule, b.Tiles);
  return score;
}

}  // namespace solver