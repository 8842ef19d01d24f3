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

namespace {

// The caller's thread checks the budget this often, and reports every few checks.
constexpr std::chrono::milliseconds PollInterval{20};
constexpr int PollsPerReport = 5;

}  // namespace

SearchResult Solve(const Board& root, const SearchOptions& options) {
  const auto start = Clock::now();
  SearchResult result;
  if (!HasMove(root)) return result;
  SearchState state(root, options);
  state.Start = start;
  {
    // A whole game before anything else, so that even the shortest budget
    // ends with a sequence.
    Board b = root;
    Random rng(options.Seed);
    auto finder = std::make_unique<GroupFinder>();
    std::vector<Move> moves(MaxCells / 2);
    int n = 0;
    const int score =
        Playout(b, options.ScoringRule, MostTiles(root), rng, *finder, moves.data(), &n, {}, options.Tune);
    moves.resize(static_cast<size_t>(n));
    state.Offer(score, moves);
  }
  if (!options.Known.empty()) {
    const int known = ScoreOf(root, options.ScoringRule, options.Known);
    if (known >= 0) state.Offer(known, options.Known);
  }
  std::thread worker(RunSchedule, std::ref(state));
  const auto report = [&] {
    if (!options.OnProgress) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    options.OnProgress({elapsed, state.BestScore.load(), state.Positions.load()});
  };
  for (int tick = 1; !state.BudgetSpent(); ++tick) {
    std::this_thread::sleep_for(PollInterval);
    if (tick % PollsPerReport == 0) report();
  }
  worker.join();
  report();
  result.Score = state.BestScore.load();
  result.Moves = state.BestMoves;
  result.Positions = state.Positions.load();
  result.Passes = state.PassLog;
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