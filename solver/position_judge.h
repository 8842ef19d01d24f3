// The judgement of one position for the beam: the colour its playouts keep
// together, the groups they hold whole, and the best of its playouts.
#pragma once

#include <cstdint>
#include <vector>

#include "solver/playout.h"

namespace solver {

// What a tile left at the end of a playout costs in the judgement of a
// position: at 10 s 15 to 50 alike, 0 and 100 worse; at 60 s with two
// threads 20 rather than 30 (boards 1-10, seeds 1 to 3: 89.0% of the
// records against 88.75%; with every sibling kept in wide passes, below,
// seeds 1 to 5 of a later session gave 89.5% against 88.7%; 10 lost on
// two seeds of another by 0.8 and 2.8 points); 15 rather than 20 in a later
// one (seeds 69 to 76: mean 88.5% against 87.9%, better on six seeds of
// eight, position 1 alone by 234 points on average).
constexpr int LeftTilePenalty = 15;

constexpr int PlayoutsPerChild = 2;

// A child whose first playout leaves it this far below where the last
// level's beam was cut is not played out again: the second would rarely
// lift it into the beam, and the time goes to wider passes (1.8 times the
// positions a second; at 60 s with two threads, seeds 7 to 12: mean 89.0%
// of the records against 88.6%, better on four seeds of six; 800 lost half
// a point on seeds 7 and 8, 500 even with 300 on seeds 11 and 12, 200
// no better over seeds 7 to 10 of a later session).
constexpr int CutMargin = 300;
// Keeping together the colour with the most tiles, as playouts do, pays
// while that colour is removed last in one big group; which colour that is
// is decided anew for every position judged (boards 1-10, 10 s, one thread:
// 34,656 points against 32,425 with one search per colour).
inline int MostTiles(const Board& b) {
  int colour = 0, most = 0;
  for (int c = 1; c <= MaxColours; ++c) {
    if (b.Count[c] > most) most = b.Count[c], colour = c;
  }
  return colour;
}

// Where another colour has nearly as many tiles as the kept one, which of
// the two a good game keeps together cannot be told from the counts, so the
// second playout of a child keeps that one instead (60 s, two threads,
// seeds 83 to 88: mean 88.2% of the records against 87.2% with no rival,
// better on five seeds of six, position 1 alone by 380 points on average;
// within three tiles, seeds 79 to 86: 87.0% against 86.9%). Within eight
// rather than five, seeds 89 to 97: mean 88.5% against 87.3%, better on
// eight seeds of nine; within twelve, seeds 93 to 97: 87.5% against 88.1%;
// the colour with the second-most tiles however far behind, seeds 91 and
// 92: 85.9% against 88.3% within five and 88.8% within eight.
constexpr int RivalWithin = 8;

// The colour other than `kept` with the most tiles, when it is within
// `within` tiles of it; 0 otherwise.
inline int Rival(const Board& b, int kept, int within = RivalWithin) {
  int colour = 0;
  for (int c = 1; c <= MaxColours; ++c) {
    if (c != kept && b.Count[c] + within >= b.Count[kept] && b.Count[c] > b.Count[colour]) colour = c;
  }
  return colour;
}

// What the largest group of a colour other than `kept` adds to the judgement
// of a position. The playout that judges it breaks such a group up as it
// meets its pieces, while the search can still remove it whole: the second
// large group beside the kept colour's is what the records have and
// playouts never show. Counted at twice what removing it whole scores
// (boards 1-10, 60 s, two threads, seeds 1 to 3: at its score 37,616,
// 37,286 and 37,316 points against 36,934, 36,248 and 36,768 uncounted; at
// twice 37,628, 37,456 and 37,190 against 36,504, 37,424 and 37,360 at half
// as much again and 36,972, 36,936 and 37,126 at three times, in one later
// session).
//
// Once that group has HoldFrom tiles, the first playout that judges the
// position leaves it, and any group of its colour as large, until only they
// and the kept colour have groups (60 s, two threads, seeds 1 to 4 of one
// session: 89.0%, 89.0%, 89.8% and 89.2% of the records against 88.8%,
// 88.7%, 89.6% and 88.6%; from 5 tiles, seeds 1 to 3: 88.9%, 89.5% and
// 89.1%; from 15, seed 37 of a later session: 87.6% against 88.1%). A
// smaller one, from SecondHoldFrom tiles, the second playout holds instead:
// two lines that differ in it judge a child better than two alike (60 s,
// two threads, seeds 44 to 55: mean 88.07% against 87.62% with neither
// holding it, better on seven seeds of twelve; the second holding any
// smaller group, seeds 50 to 55: 87.05%).
constexpr int HoldFrom = 10;
constexpr int SecondHoldFrom = 5;

int OtherGroupWorth(const Board& b, int kept, Rule rule, GroupFinder& f, Hold& largest);

// The group, if any, that playout `p` of a child leaves whole. A playout
// keeping the rival holds it as the first does, unless it is the rival's.
Hold HeldBy(int p, Hold largest, int rival);

}  // namespace solver
