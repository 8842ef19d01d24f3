// One beam pass over the levels of a game: the positions it keeps, the
// candidates of the next level with the best game known through each, and
// the threads that judge them.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "solver/position_judge.h"
#include "solver/search_state.h"

namespace solver {

// The cut of a level that kept every candidate.
constexpr int NoCut = std::numeric_limits<int>::min() / 2;

struct Candidate {
  uint64_t Hash;
  int32_t Value;  // judgement of the best whole game known through it
  int32_t Score;  // points so far
  uint32_t Parent;
  uint32_t Line;  // start of that game's remaining moves in the pool
  uint16_t Length;
  Move At;
  uint8_t Pool;  // the thread whose pool holds that game
};

// What one thread needs to judge its share of a level's children.
struct LevelWorker {
  explicit LevelWorker(uint64_t seed) : Judge(seed) {}
  GroupFinder Finder;  // the parents' groups
  PositionJudge Judge;
  std::vector<Candidate> Candidates;
  std::vector<Move> Pool;  // the remembered games of its candidates
  uint64_t Positions = 0;  // judged and not yet counted in the search's total
};

struct Step {
  uint32_t Parent;
  Move At;
};

// A beam position: its points so far and the best game known from it.
struct Node {
  int32_t Score;
  int32_t Value;
  uint32_t Line;
  uint16_t Length;
};

// One beam search of `width` positions a level. Each position remembers the
// best game found through it, so a level never judges worse than the best
// line seen before: the search follows that line while it tries the others.
// The children of a level are judged on all threads: two beams, one a
// thread, each starting from the best game either had found, gave no more at
// 60 s than one thread did.
class Beam {
 public:
  Beam(SearchState& state, uint64_t seed, int threads) : state_(state), tuning_(state.Options.Tune) {
    for (int t = 0; t < std::max(1, threads); ++t)
      workers_.push_back(std::make_unique<LevelWorker>(seed + static_cast<uint64_t>(t)));
  }

  GroupFinder& Finder() { return workers_[0]->Finder; }

  // True when nothing was cut: the search was then exhaustive. The pass
  // starts after the first `from` moves of the best game so far.
  bool Run(size_t width, size_t from = 0);

 private:
  // Judges every child of the parents it takes from the level, one parent
  // at a time, until none is left or the budget is spent.
  void JudgeLevel(size_t t);

  // Keeps the best of each position (the same tiles left: only the points
  // so far differ, and the best line from any of them serves them all),
  // then the `width` best judged.
  bool Select(size_t width);

  // The moves that lead to node `i` of the last level, then `tail`.
  void Offer(uint32_t i, const Move* tail, int n, int total);

  SearchState& state_;
  const Tuning& tuning_;
  std::vector<std::unique_ptr<LevelWorker>> workers_;
  std::atomic<uint32_t> next_parent_{0};
  std::atomic<bool> skipped_{false};  // a child was passed over unjudged
  std::vector<Board> boards_, next_;
  std::vector<Node> nodes_, nextNodes_;
  std::vector<Move> lines_, nextLines_, prefix_;
  std::vector<Candidate> candidates_, passed_;
  std::vector<uint16_t> siblings_;
  std::vector<std::vector<Step>> steps_;
  int cut_ = NoCut;  // judgement at the width-th place when the last level was cut
};

}  // namespace solver
