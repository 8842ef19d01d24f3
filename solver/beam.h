// One beam pass over the levels of a game: the positions it keeps, the
// candidates of the next level, and the threads that judge them.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "solver/position_judge.h"
#include "solver/search_state.h"

namespace solver {

constexpr int NoCut = std::numeric_limits<int>::min() / 2;

struct Candidate {
  uint64_t Hash;
  int32_t Eval;  // total of the best whole game known through it
  int32_t Score;
  uint32_t Parent;
  uint32_t Line;  // start of that game's remaining moves in the pool
  uint16_t Length;
  Move At;
  uint8_t Pool;  // the thread whose pool holds that game
};

// What one thread needs to judge its share of a level's children.
struct Judge {
  explicit Judge(uint64_t seed) : Rng(seed), Tail(MaxCells / 2 + 1), OtherTail(MaxCells / 2 + 1) {}
  Random Rng;
  GroupFinder Finder;
  GroupFinder PlayoutFinder;
  std::vector<Candidate> Candidates;
  std::vector<Move> Pool;  // the remembered games of its candidates
  std::vector<Move> Tail;
  std::vector<Move> OtherTail;  // the latest playout's, swapped in when it is better
  uint64_t Positions = 0;
};

struct Step {
  uint32_t Parent;
  Move At;
};

// A beam position: its points so far and the best game known from it.
struct Node {
  int32_t Score;
  int32_t Total;
  uint32_t Line;
  uint16_t Length;
};

// How many children of one position a level keeps while others can fill
// the beam. Siblings' playouts are much alike, and a beam filled with the
// best of a few positions' children searches around those few positions
// only (boards 1-10, two threads, seeds 1 to 3, one session: at 10 s
// 85.7%, 87.3% and 86.5% of the records against 85.4%, 84.6% and 85.2%
// with no limit, and 2, 4 or 16 no better than 8; at 60 s 88.0%, 89.7% and
// 89.9% against 88.3%, 89.3% and 89.5%, position 5 alone losing). Passes
// of 1024 positions or wider keep every child: at 60 s 89.0% against
// 88.75% over seeds 1 to 3 with the limit in every pass; from 512 lost on
// two seeds of a later session by 0.3 and 1.5 points.
constexpr uint16_t MaxSiblings = 8;
constexpr size_t SiblingsUnlimitedFrom = 1024;

// While more than SpareAbove tiles are left and no other colour is within
// SpareWithin tiles of the most frequent, a group of fewer than HoldFrom
// tiles of that colour is not judged: the playouts keep that colour
// together, and a line that breaks off a piece of it early seldom makes the
// beam, so the time goes to wider passes (60 s, two threads, seeds 1 to 7:
// mean 89.52% of the records against 89.01% over ten runs, better than
// that mean on six seeds of seven). Where another colour is closer, such a
// move may make it the most frequent, which a good game can want: within
// eight tiles rather than sixteen gave 89.03% over four seeds, position 2,
// nine tiles apart at the start, losing on each. Passing them over where a
// colour is close as well, while more than 150 tiles are left, was even
// over five seeds (89.18% against 89.09%): position 8 gained, position 2
// lost.
constexpr int SpareAbove = 100;
constexpr int SpareWithin = 16;

// Below this many positions a level is judged on one thread: starting
// threads would cost more than it saves.
constexpr size_t ParallelFrom = 8;

// One beam search of `width` positions a level. Each
// position remembers the best game found through it, so a level never
// judges worse than the best line seen before: the search follows that line
// while it tries the others. The children of a level are judged on all
// threads: two beams, one a thread, each starting from the best game either
// had found, gave no more at 60 s than one thread did.
class Beam {
 public:
  Beam(Shared& shared, uint64_t seed, int threads) : shared_(shared) {
    for (int t = 0; t < std::max(1, threads); ++t)
      judges_.push_back(std::make_unique<Judge>(seed + static_cast<uint64_t>(t)));
  }

  GroupFinder& Finder() { return judges_[0]->Finder; }

  // True when nothing was cut: the search was then exhaustive. The pass
  // starts after the first `from` moves of the best game so far.
  bool Run(size_t width, size_t from = 0);

 private:
  // Judges every child of the parents it takes from the level, one parent
  // at a time, until none is left or time is up.
  void JudgeLevel(size_t t);

  // Keeps the best of each position (the same tiles left: only the points
  // so far differ, and the best line from any of them serves them all),
  // then the `width` best judged.
  bool Select(size_t width);

  // The moves that lead to node `i` of the last level, then `tail`.
  void Offer(uint32_t i, const Move* tail, int n, int total);

  Shared& shared_;
  std::vector<std::unique_ptr<Judge>> judges_;
  std::atomic<uint32_t> next_parent_{0};
  std::atomic<bool> spared_{false};
  std::vector<Board> boards_, next_;
  std::vector<Node> nodes_, nextNodes_;
  std::vector<Move> lines_, nextLines_, prefix_;
  std::vector<Candidate> candidates_, passed_;
  std::vector<uint16_t> siblings_;
  std::vector<std::vector<Step>> steps_;
  int cut_ = NoCut;  // judgement at the width-th place when the last level was cut
};

}  // namespace solver
