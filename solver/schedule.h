// The schedule of passes over the budget: narrow rounds from the start of
// the game, the widest pass that fits, then passes over the rest of the best
// game. The budget is in seconds or in positions; the plan is the same.
#pragma once

#include <algorithm>
#include <cstddef>

#include "solver/search_state.h"
#include "solver/tuning.h"

namespace solver {

// The next pass of a sequence of passes, and the last one run.
struct Pass {
  size_t Width = 1;
  size_t LastWidth = 0;
  double Spent = 0;  // of the budget, by the last pass

  // Sizes the next pass to follow the last with `left` of the budget to end
  // in: WidthGrowth times as wide, or as wide as that allows once it would
  // not fit, and none (0) when that is no wider than the last.
  void Follow(double left, size_t widest, const Tuning& tuning) {
    const auto growth = static_cast<size_t>(tuning.WidthGrowth);
    Width = std::min(widest, LastWidth * growth);
    if (Spent > 0 && static_cast<double>(growth) * Spent > left) {
      const double fits = static_cast<double>(LastWidth) * left * tuning.FitShare / Spent;
      Width = fits < static_cast<double>(LastWidth + 1) ? 0 : std::min(widest, static_cast<size_t>(fits));
    }
  }
};

// Runs the whole schedule on `state` until its budget is spent or the
// search is exhaustive, and marks it done.
void RunSchedule(SearchState& state);

}  // namespace solver
