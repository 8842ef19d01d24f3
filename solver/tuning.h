// Every number the search and its playouts are tuned by, in one record that
// travels in SearchOptions, so that an experiment sets any of them without a
// rebuild. Gains are of boards 1-10 against the value or part before; the
// runs behind them are in docs/search.md and the history.
#pragma once

#include <string>

namespace solver {

struct Tuning {
  // The judgement of one position.
  // Points a tile left at the end of a playout costs the line (60 s: 88.5% against 87.9% at 20).
  int LeftTilePenalty = 15;
  // Playouts that judge a child, the best standing for it (60 s: 88.6% against 88.1% with one).
  int PlayoutsPerChild = 2;
  // A child this far below the last level's cut gets no further playout (1.8x positions/s, +0.4 point).
  int CutMargin = 300;
  // A colour this close in tiles to the kept one is kept by the second playout (+1.2 points against 5).
  int RivalWithin = 8;
  // Times its own score the largest group of another colour adds to a judgement (+2% of points against none).
  int OtherGroupWeight = 2;
  // From this size the first playout leaves the largest group of another colour whole (+0.3 point).
  int HoldFrom = 10;
  // From this size the second playout holds it when the first does not (+0.45 point).
  int SecondHoldFrom = 5;

  // One beam pass.
  // Children of one position a level keeps while others can fill the beam (+1.4 points at 10 s).
  int MaxSiblings = 8;
  // Passes this wide keep every child (+0.25 point against limiting every pass).
  int SiblingsUnlimitedFrom = 1024;
  // Groups of the most frequent colour smaller than this are not judged while the two bounds
  // below hold, the time going to wider passes (+0.5 point).
  int SkipSmallBelow = 10;
  // ... while more than this many tiles are left,
  int SkipWhileTilesAbove = 100;
  // ... and no other colour is within this many tiles of the most frequent.
  int SkipUnlessRivalWithin = 16;
  // Levels of fewer positions are judged on one thread: starting threads costs more.
  int ParallelFrom = 8;
  // The budget is read once every this many children of a position.
  int ChildrenPerBudgetCheck = 8;

  // The schedule of passes over the budget.
  // Each pass of a round is this many times as wide as the one before (+0.7 point against 4).
  int WidthGrowth = 8;
  // Share of the budget left that a pass sized to fit it is planned to take.
  double FitShare = 0.9;
  // Narrow rounds from the start go up to this width, each with draws of its own (+0.55 point against one
  // round).
  int RestartWidth = 512;
  // Narrow rounds start while one more ends within this share of the budget (+0.45 against 0.25).
  double RestartShare = 0.4;
  // The last share of the budget searches the rest of the best game (+5% of points at 10 s).
  double PrefixShare = 0.4;
  // ... in this many passes, each from further into that game.
  int PrefixSlices = 3;

  // The playout.
  // Groups met that a playout compares before removing one (85.5% against 84.6% for two, 84.0% for four).
  int GroupsCompared = 3;
  // Random cells tried for a move before the full labelling takes over.
  int ProbesPerMove = 24;
  // What a tile stranded by a move costs in the choice among groups met (+2.4 points over smallest first).
  int StrandedTileCost = 8;
  // Random bits of noise added to that choice.
  int ChoiceNoiseBits = 2;
  // Random bits that break ties among groups of one size in the full labelling's choice.
  int TieBreakBits = 6;
  // Batches of probes that all miss before the board is checked for any move left (speed only).
  int MissedBatchesBeforeCheck = 2;
};

// Sets one value from "NAME=VALUE"; false, with the reason in `error`, for an
// unknown name or a value out of its range.
bool SetTuning(Tuning& tuning, const std::string& assignment, std::string& error);

}  // namespace solver
