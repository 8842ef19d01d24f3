// The schedule of passes over the budget: narrow rounds from the start,
// the widest pass that fits, then passes over the rest of the best game.
#pragma once

#include <cstddef>

#include "solver/search_state.h"

namespace solver {

// Each pass of a round is this many times as wide as the one before. The
// narrower passes only find the game the widest follows. The widest is as
// wide as the time left allows, so at eight the narrower ones take between
// an eighth and a half of the time from the start (position 1, 60 s: 15.4 s
// against 36.0 s for the widest, 1551 positions). At eight, 60 s, two
// threads, seeds 18 to 22 of one session: 88.6%, 89.0%, 90.3%, 88.5% and
// 89.7% of the records against 88.6%, 88.4%, 88.4%, 88.3% and 88.7% at
// four; sixteen gave 87.6% and 87.3% on seeds 21 and 22. At four, seeds 15
// to 17 of an earlier session had given 89.9%, 89.7% and 89.8% against
// 88.0%, 88.3% and 89.1% at two.
constexpr size_t WidthGrowth = 8;

// The next pass of a round, and the last one run.
struct Pass {
  size_t Width = 1;
  size_t Last = 0;
  double Took = 0;  // seconds

  // Sizes the next pass to follow the last with `left` seconds to end in:
  // WidthGrowth times as wide, or as wide as that time allows once it would
  // not fit, and none (0) when that is no wider than the last.
  void Follow(double left, size_t widest) {
    Width = std::min(widest, Last * WidthGrowth);
    if (Took > 0 && static_cast<double>(WidthGrowth) * Took > left) {
      const double fits = static_cast<double>(Last) * left * 0.9 / Took;
      Width = fits < static_cast<double>(Last + 1) ? 0 : std::min(widest, static_cast<size_t>(fits));
    }
  }
};

// Runs the whole schedule on `shared` until its budget is spent or the
// search is exhaustive, and marks it done.
void RunSchedule(Shared& shared);

}  // namespace solver
