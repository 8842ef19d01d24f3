// A position judged without playing it: a few counts of its tiles and groups
// weighed by a small table fitted on the search's own positions
// (tools/fit_static_judgement.cpp), some ten times cheaper than the playouts
// it stands in for. The beam uses it to choose which children of a position
// are worth playouts.
#pragma once

#include "solver/board.h"

namespace solver {

// What the static judgement counts on a position.
enum Feature {
  TilesLeft,
  LoneTiles,  // tiles in no group
  Groups,
  GroupsWorth,   // the points of every group, each removed alone
  MostWorth,     // the points of the most frequent colour removed in one group
  ColoursWorth,  // the same for every colour
  KeptLargest,   // the points of the most frequent colour's largest group
  OtherLargest,  // and of the largest group of any other colour
  ColoursLeft,
  FeatureCount
};

// The counts of `b`, whose groups `f` has just found (`count` of them).
void CountFeatures(const Board& b, const GroupFinder& f, int count, Rule rule, double* features);

// The points still to come from `b` under `rule`, as the table weighs its
// counts; `f` finds its groups.
int StaticWorth(const Board& b, Rule rule, GroupFinder& f);

}  // namespace solver
