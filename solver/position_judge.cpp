// The judgement of one position: its playouts and what is counted beside them.
#include "solver/position_judge.h"

namespace solver {

int OtherGroupWorth(const Board& b, int kept, Rule rule, GroupFinder& f, Hold& largest) {
  const int count = f.Find(b);
  largest = {};
  for (int k = 0; k < count; ++k) {
    const Group& g = f.Groups[k];
    if (g.Colour != kept && g.Size > largest.Size) largest = {g.Colour, g.Size};
  }
  return largest.Size >= 2 ? 2 * GroupScore(rule, largest.Size) : 0;
}

Hold HeldBy(int p, Hold largest, int rival) {
  if (p == 1 && rival != 0) return largest.Colour != rival ? HeldBy(0, largest, 0) : Hold{};
  const bool first = largest.Size >= HoldFrom;
  return (p == 0 ? first : !first && largest.Size >= SecondHoldFrom) ? largest : Hold{};
}

}  // namespace solver
