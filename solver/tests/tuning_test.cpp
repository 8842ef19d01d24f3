// --tune NAME=VALUE: every tuning value takes its range from bound to bound
// and sets its own field; a value outside the range, or a fraction where the
// field is whole, is refused and leaves the record as it was.
#include "solver/tuning.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

struct Range {
  const char* Name;
  int solver::Tuning::*Whole;  // one of these two is set
  double solver::Tuning::*Share;
  double Low, High;
};

using T = solver::Tuning;
constexpr Range Ranges[] = {
    {"LeftTilePenalty", &T::LeftTilePenalty, nullptr, 0, 1000},
    {"PlayoutsPerChild", &T::PlayoutsPerChild, nullptr, 1, 16},
    {"CutMargin", &T::CutMargin, nullptr, 0, 100000},
    {"RivalWithin", &T::RivalWithin, nullptr, 0, 1000},
    {"OtherGroupWeight", &T::OtherGroupWeight, nullptr, 0, 100},
    {"HoldFrom", &T::HoldFrom, nullptr, 2, 1000},
    {"SecondHoldFrom", &T::SecondHoldFrom, nullptr, 2, 1000},
    {"MaxSiblings", &T::MaxSiblings, nullptr, 1, 1000},
    {"SiblingsUnlimitedFrom", &T::SiblingsUnlimitedFrom, nullptr, 1, 1 << 30},
    {"SkipSmallBelow", &T::SkipSmallBelow, nullptr, 0, 1000},
    {"SkipWhileTilesAbove", &T::SkipWhileTilesAbove, nullptr, 0, 1000},
    {"SkipUnlessRivalWithin", &T::SkipUnlessRivalWithin, nullptr, 0, 1000},
    {"ParallelFrom", &T::ParallelFrom, nullptr, 1, 1 << 30},
    {"ChildrenPerBudgetCheck", &T::ChildrenPerBudgetCheck, nullptr, 1, 1000},
    {"WidthGrowth", &T::WidthGrowth, nullptr, 2, 1024},
    {"FitShare", nullptr, &T::FitShare, 0.1, 1},
    {"RestartWidth", &T::RestartWidth, nullptr, 1, 1 << 30},
    {"RestartShare", nullptr, &T::RestartShare, 0, 1},
    {"PrefixShare", nullptr, &T::PrefixShare, 0, 1},
    {"PrefixSlices", &T::PrefixSlices, nullptr, 1, 64},
    {"GroupsCompared", &T::GroupsCompared, nullptr, 1, 24},
    {"ProbesPerMove", &T::ProbesPerMove, nullptr, 0, 1024},
    {"StrandedTileCost", &T::StrandedTileCost, nullptr, 0, 1000},
    {"ChoiceNoiseBits", &T::ChoiceNoiseBits, nullptr, 0, 16},
    {"TieBreakBits", &T::TieBreakBits, nullptr, 0, 16},
    {"MissedBatchesBeforeCheck", &T::MissedBatchesBeforeCheck, nullptr, 1, 256},
};

double Read(const solver::Tuning& tuning, const Range& r) {
  return r.Whole ? tuning.*r.Whole : tuning.*r.Share;
}

std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

TEST(SolverTuning, EveryNameTakesItsBoundsAndRefusesWhatIsOutside) {
  for (const Range& r : Ranges) {
    // Just outside: a whole step for a whole field, a hundredth for a share.
    const double step = r.Whole ? 1 : 0.01;
    const auto set = [&](double value) {
      solver::Tuning tuning;
      std::string error;
      const bool taken = solver::SetTuning(tuning, std::string(r.Name) + "=" + Text(value), error);
      return std::pair<bool, double>{taken, Read(tuning, r)};
    };
    const double unset = Read(solver::Tuning{}, r);
    for (const double bound : {r.Low, r.High}) {
      EXPECT_EQ(set(bound), std::make_pair(true, bound)) << r.Name << "=" << bound;
    }
    for (const double outside : {r.Low - step, r.High + step}) {
      EXPECT_EQ(set(outside), std::make_pair(false, unset)) << r.Name << "=" << outside;
    }
    if (r.Whole) {
      EXPECT_EQ(set(r.Low + 0.5), std::make_pair(false, unset)) << r.Name << " takes a fraction";
    }
  }
  // Neither a name unknown nor a value missing sets anything.
  for (const char* wrong : {"Holdfrom=10", "HoldFrom", "HoldFrom=", "HoldFrom=10x", "=10"}) {
    solver::Tuning tuning;
    std::string error;
    EXPECT_FALSE(solver::SetTuning(tuning, wrong, error)) << wrong;
    EXPECT_FALSE(error.empty()) << wrong;
    for (const Range& r : Ranges) EXPECT_EQ(Read(tuning, r), Read(solver::Tuning{}, r)) << wrong << r.Name;
  }
}

}  // namespace
