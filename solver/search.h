// The best-play search's public face: its options (a budget in seconds or in
// positions, the seed, threads, tuning), its result, Solve and ScoreOf.
// docs/search.md describes how it searches.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "solver/playout.h"
#include "solver/tuning.h"

namespace solver {

struct Progress {
  double Elapsed;      // seconds
  int Best;            // best total so far, -1 before the first
  uint64_t Positions;  // positions judged so far
};

struct SearchOptions {
  Rule ScoringRule = Rule::Standard;
  double Seconds = 10;
  // A budget in positions judged instead of seconds when not 0: with one
  // thread, the same seed, board and budget give the same game on every run.
  uint64_t Positions = 0;
  int Threads = 1;
  size_t MemoryBytes = size_t{768} << 20;
  uint64_t Seed = 1;
  // Set from outside (a signal) to stop early with the best found so far.
  const std::atomic<bool>* Stop = nullptr;
  Tuning Tune;
  // Called on the calling thread about ten times a second.
  std::function<void(const Progress&)> OnProgress;
  // A line from the position known before the search, such as the rest of a
  // game already reviewed: the search starts from it as from a game of its
  // own, so it never ends below it.
  std::vector<Move> Known;
};

// A beam pass that ran: its width, how many moves of the best game it kept
// as they were, and the round it belongs to (0 the search's own, 1 on the
// narrow rounds that restart from the start).
struct PassRecord {
  uint64_t Width;
  uint64_t From;
  uint32_t Round;
};

struct SearchResult {
  int Score = 0;            // points of the moves from the position, end score included
  std::vector<Move> Moves;  // empty when the position has no move
  uint64_t Positions = 0;
  double Elapsed = 0;
  std::vector<PassRecord> Passes;
};

SearchResult Solve(const Board& root, const SearchOptions& options);

// Points of a sequence replayed on the engine's own board; -1 when a move is
// not legal there.
int ScoreOf(const Board& root, Rule rule, const std::vector<Move>& moves);

}  // namespace solver
