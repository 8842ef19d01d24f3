// What the passes and threads of one search share: its budget, counted in
// seconds or in positions judged, and the best game found so far.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "solver/search.h"

namespace solver {

using Clock = std::chrono::steady_clock;

struct SearchState {
  const Board& Root;
  const SearchOptions& Options;
  Clock::time_point Start;
  std::atomic<bool> Done{false};
  std::atomic<int> BestScore{-1};
  std::atomic<uint64_t> Positions{0};
  // Positions judged by the whole search: a round's own state counts into
  // its search's, which the budget and the progress line read.
  std::atomic<uint64_t>* Counted = &Positions;
  // The passes run, in order; a round's own state writes to its search's.
  std::vector<PassRecord> PassLog;
  std::vector<PassRecord>* Passes = &PassLog;
  uint32_t Round = 0;  // of the passes this state's beam runs
  std::mutex Lock;
  std::vector<Move> BestMoves;

  SearchState(const SearchState&) = delete;
  SearchState(const Board& root, const SearchOptions& options) : Root(root), Options(options) {}

  // The budget and what is spent of it, in seconds or in positions judged;
  // the schedule plans alike in either.
  bool CountsPositions() const { return Options.Positions > 0; }
  double Total() const {
    return CountsPositions() ? static_cast<double>(Options.Positions) : Options.Seconds;
  }
  double Spent() const {
    if (CountsPositions()) return static_cast<double>(Counted->load(std::memory_order_relaxed));
    return std::chrono::duration<double>(Clock::now() - Start).count();
  }

  // True once the budget is spent or a stop is asked for; `pending` are
  // positions this thread has judged but not yet counted.
  bool BudgetSpent(uint64_t pending = 0) {
    if (Done.load(std::memory_order_relaxed)) return true;
    const bool spent = CountsPositions()
                           ? Counted->load(std::memory_order_relaxed) + pending >= Options.Positions
                           : Spent() >= Options.Seconds;
    if ((Options.Stop && Options.Stop->load(std::memory_order_relaxed)) || spent) {
      Done = true;
      return true;
    }
    return false;
  }

  void Offer(int score, const std::vector<Move>& moves) {
    if (score <= BestScore.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(Lock);
    if (score <= BestScore.load()) return;
    BestMoves = moves;
    BestScore = score;
  }
};

}  // namespace solver
