// The static judgement: the counts and the table that weighs them.
#include "solver/static_judgement.h"

#include <algorithm>

namespace solver {

namespace {

// A constant and a weight a count, for each rule, fitted by least squares on
// the playouts' judgement of the children of positions along the search's
// own games (tools/fit_static_judgement.cpp prints the rows).
constexpr double Weights[4][FeatureCount + 1] = {
    {1936.11, 6.71182, -47.9107, -14.3002, 1.50733, 0.714592, 0.0753289, -1.29934, 0.861755,
     -193.232},  // rule 0: 30665 positions, R^2 0.969
    {-977.81, 27.4456, -69.2687, -57.8349, -0.5338, 0.784089, 0.0586646, 0.559456, 3.02712,
     401.21},  // rule 1: 28116 positions, R^2 0.977
    {1348.7, 7.027, -58.4377, 2.99735, 1.71171, 0.74029, 0.0670187, -1.51498, 1.25284,
     -34.4776},  // rule 2: 28452 positions, R^2 0.980
    {970.566, -9.92689, -5.83896, 16.2485, 2.14639, 0.840711, -0.0159179, -1.71859, 1.7328,
     -93.7311},  // rule 3: 20970 positions, R^2 0.538
};

}  // namespace

void CountFeatures(const Board& b, const GroupFinder& f, int count, Rule rule, double* features) {
  int kept = 0;
  for (int c = 1; c <= MaxColours; ++c) {
    if (b.Count[c] > b.Count[kept]) kept = c;
  }
  int grouped = 0, keptLargest = 0, otherLargest = 0;
  double groupsWorth = 0;
  for (int k = 0; k < count; ++k) {
    const Group& g = f.Groups[k];
    grouped += g.Size;
    groupsWorth += GroupScore(rule, g.Size);
    int& largest = g.Colour == kept ? keptLargest : otherLargest;
    largest = std::max<int>(largest, g.Size);
  }
  double coloursWorth = 0;
  int colours = 0;
  for (int c = 1; c <= MaxColours; ++c) {
    if (b.Count[c] == 0) continue;
    ++colours;
    if (b.Count[c] >= 2) coloursWorth += GroupScore(rule, b.Count[c]);
  }
  const auto worth = [&](int size) { return size >= 2 ? GroupScore(rule, size) : 0; };
  features[TilesLeft] = b.Tiles;
  features[LoneTiles] = b.Tiles - grouped;
  features[Groups] = count;
  features[GroupsWorth] = groupsWorth;
  features[MostWorth] = worth(b.Count[kept]);
  features[ColoursWorth] = coloursWorth;
  features[KeptLargest] = worth(keptLargest);
  features[OtherLargest] = worth(otherLargest);
  features[ColoursLeft] = colours;
}

int StaticWorth(const Board& b, Rule rule, GroupFinder& f) {
  double features[FeatureCount];
  CountFeatures(b, f, f.Find(b), rule, features);
  const double* w = Weights[static_cast<int>(rule)];
  double worth = w[0];
  for (int k = 0; k < FeatureCount; ++k) worth += w[k + 1] * features[k];
  return static_cast<int>(worth);
}

}  // namespace solver
