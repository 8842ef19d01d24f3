// The judgement of one position: its playouts and what is counted beside
// them. docs/search.md says what each part gained.
#include "solver/position_judge.h"

#include <algorithm>
#include <utility>

namespace solver {

// The playout that judges a position breaks a large group of another colour
// up as it meets its pieces, while the search can still remove it whole:
// the second large group beside the kept colour's is what the best games
// have and playouts never show, so it is counted beside them.
int OtherGroupWorth(const Board& b, int kept, Rule rule, const Tuning& tuning, GroupFinder& f,
                    Hold& largest) {
  const int count = f.Find(b);
  largest = {};
  for (int k = 0; k < count; ++k) {
    const Group& g = f.Groups[k];
    if (g.Colour != kept && g.Size > largest.Size) largest = {g.Colour, g.Size};
  }
  return largest.Size >= 2 ? tuning.OtherGroupWeight * GroupScore(rule, largest.Size) : 0;
}

// A large group is held by the first playout only: the better of one line
// that keeps it whole and one that does not serves the boards where holding
// it pays and those where it costs; a smaller one by the second only, so
// that two lines that differ in it judge the position.
Hold HeldBy(int p, Hold largest, int rival, const Tuning& tuning) {
  if (p == 1 && rival != 0) return largest.Colour != rival ? HeldBy(0, largest, 0, tuning) : Hold{};
  const bool first = largest.Size >= tuning.HoldFrom;
  return (p == 0 ? first : !first && largest.Size >= tuning.SecondHoldFrom) ? largest : Hold{};
}

// The best of a few playouts stands for a position: one random line
// misjudges a position often enough to drop a good one from the beam. The
// second keeps the rival colour, where there is one, instead. Tiles left
// count against a line beyond its points: a line that nearly clears the
// board is the way to one that does.
Judgement JudgePosition(const Board& position, int score, int known, int cut, Rule rule, const Tuning& tuning,
                        PositionJudge& judge) {
  const int kept = MostTiles(position);
  const int rival = Rival(position, kept, tuning.RivalWithin);
  Hold largest;
  const int other = OtherGroupWorth(position, kept, rule, tuning, judge.Finder, largest);
  const auto net = [&](int points, int tiles) { return points - tuning.LeftTilePenalty * tiles; };
  Judgement best{0, 0, 0, 0};
  for (int p = 0; p < tuning.PlayoutsPerChild; ++p) {
    if (p > 0 && std::max(known, net(best.Points, best.TilesLeft) + other) < cut - tuning.CutMargin) break;
    Board line = position;
    int moves = 0;
    const int points =
        score + Playout(line, rule, p == 1 && rival != 0 ? rival : kept, judge.Rng, judge.Finder,
                        judge.Latest.data() + 1, &moves, HeldBy(p, largest, rival, tuning), tuning);
    if (p == 0 || net(points, line.Tiles) > net(best.Points, best.TilesLeft)) {
      std::swap(judge.Best, judge.Latest);
      best = {points, moves, line.Tiles, 0};
    }
  }
  best.Value = net(best.Points, best.TilesLeft) + other;
  return best;
}

}  // namespace solver
