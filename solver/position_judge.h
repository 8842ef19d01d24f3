// The judgement of one position for the beam: the colour its playouts keep
// together, the group of another colour they hold whole, and the best of its
// playouts, in one small record.
#pragma once

#include <cstdint>
#include <vector>

#include "solver/playout.h"
#include "solver/tuning.h"

namespace solver {

// The colour with the most tiles: the one playouts keep together, decided
// anew for every position, since that colour pays while it is removed last
// in one big group.
inline int MostTiles(const Board& b) {
  int colour = 0, most = 0;
  for (int c = 1; c <= MaxColours; ++c) {
    if (b.Count[c] > most) most = b.Count[c], colour = c;
  }
  return colour;
}

// The colour other than `kept` with the most tiles, when it is within
// `within` tiles of it; 0 otherwise. Which of two such colours a good game
// keeps together cannot be told from the counts.
inline int Rival(const Board& b, int kept, int within) {
  int colour = 0;
  for (int c = 1; c <= MaxColours; ++c) {
    if (c != kept && b.Count[c] + within >= b.Count[kept] && b.Count[c] > b.Count[colour]) colour = c;
  }
  return colour;
}

// What one thread needs to judge positions.
struct PositionJudge {
  explicit PositionJudge(uint64_t seed) : Rng(seed), Best(MaxCells / 2 + 1), Latest(MaxCells / 2 + 1) {}
  Random Rng;
  GroupFinder Finder;
  // The moves of the best playout so far and of the latest, from index 1;
  // index 0 is left for the move that led to the position.
  std::vector<Move> Best;
  std::vector<Move> Latest;
};

// A position's best playout, as the beam ranks it.
struct Judgement {
  int Points;     // the whole game's points, end score included
  int Moves;      // moves of that playout, in the judge's Best from index 1
  int TilesLeft;  // tiles it left on the board
  int Value;      // what the beam ranks the position by
};

// Judges `position`, reached with `score` points, by up to PlayoutsPerChild
// playouts. A further playout runs only while the best judgement known,
// the first's or `known`, is within CutMargin of `cut`, where the last
// level's beam was cut.
Judgement JudgePosition(const Board& position, int score, int known, int cut, Rule rule, const Tuning& tuning,
                        PositionJudge& judge);

// What the largest group of a colour other than `kept` adds to a judgement,
// and that group in `largest`.
int OtherGroupWorth(const Board& b, int kept, Rule rule, const Tuning& tuning, GroupFinder& f, Hold& largest);

// The group, if any, that playout `p` of a position leaves whole. A playout
// keeping the rival holds it as the first does, unless it is the rival's.
Hold HeldBy(int p, Hold largest, int rival, const Tuning& tuning);

}  // namespace solver
