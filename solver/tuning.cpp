// The names by which an experiment sets a tuning value, with the range each
// may be set in.
#include "solver/tuning.h"

#include <cstdio>
#include <cstdlib>

namespace solver {

namespace {

// Exactly one of the two member pointers is non-null and picks an int or a double field. Low and
// High are inclusive bounds, kept as doubles even for whole fields.
struct Tunable {
  const char* Name;
  int Tuning::*Whole;  // one of these two is set
  double Tuning::*Share;
  double Low, High;
};

// Names are matched exactly and case-sensitively, so "Holdfrom" finds nothing.
constexpr Tunable Tunables[] = {
    {"LeftTilePenalty", &Tuning::LeftTilePenalty, nullptr, 0, 1000},
    {"PlayoutsPerChild", &Tuning::PlayoutsPerChild, nullptr, 1, 16},
    {"CutMargin", &Tuning::CutMargin, nullptr, 0, 100000},
    {"RivalWithin", &Tuning::RivalWithin, nullptr, 0, 1000},
    {"OtherGroupWeight", &Tuning::OtherGroupWeight, nullptr, 0, 100},
    {"HoldFrom", &Tuning::HoldFrom, nullptr, 2, 1000},
    {"SecondHoldFrom", &Tuning::SecondHoldFrom, nullptr, 2, 1000},
    {"MaxSiblings", &Tuning::MaxSiblings, nullptr, 1, 1000},
    {"SiblingsUnlimitedFrom", &Tuning::SiblingsUnlimitedFrom, nullptr, 1, 1 << 30},
    {"SkipSmallBelow", &Tuning::SkipSmallBelow, nullptr, 0, 1000},
    {"SkipWhileTilesAbove", &Tuning::SkipWhileTilesAbove, nullptr, 0, 1000},
    {"SkipUnlessRivalWithin", &Tuning::SkipUnlessRivalWithin, nullptr, 0, 1000},
    {"ParallelFrom", &Tuning::ParallelFrom, nullptr, 1, 1 << 30},
    {"ChildrenPerBudgetCheck", &Tuning::ChildrenPerBudgetCheck, nullptr, 1, 1000},
    {"WidthGrowth", &Tuning::WidthGrowth, nullptr, 2, 1024},
    {"FitShare", nullptr, &Tuning::FitShare, 0.1, 1},
    {"RestartWidth", &Tuning::RestartWidth, nullptr, 1, 1 << 30},
    {"RestartShare", nullptr, &Tuning::RestartShare, 0, 1},
    {"PrefixShare", nullptr, &Tuning::PrefixShare, 0, 1},
    {"PrefixSlices", &Tuning::PrefixSlices, nullptr, 1, 64},
    {"GroupsCompared", &Tuning::GroupsCompared, nullptr, 1, 24},
    {"ProbesPerMove", &Tuning::ProbesPerMove, nullptr, 0, 1024},
    {"StrandedTileCost", &Tuning::StrandedTileCost, nullptr, 0, 1000},
    {"ChoiceNoiseBits", &Tuning::ChoiceNoiseBits, nullptr, 0, 16},
    {"TieBreakBits", &Tuning::TieBreakBits, nullptr, 0, 16},
    {"MissedBatchesBeforeCheck", &Tuning::MissedBatchesBeforeCheck, nullptr, 1, 256},
};

}  // namespace

// The name is everything before the first '=', or the whole assignment if there is none. On any
// failure `tuning` is left untouched and `error` says why.
bool SetTuning(Tuning& tuning, const std::string& assignment, std::string& error) {
  const size_t equals = assignment.find('=');
  const std::string name = assignment.substr(0, equals);
  for (const Tunable& t : Tunables) {
    if (name != t.Name) continue;
    // With no '=' the text is empty, so strtod reads nothing and the value is refused with the
    // range message.
    const char* text = equals == std::string::npos ? "" : assignment.c_str() + equals + 1;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // strtod must use up the whole text, so "10x" stops at 'x' and is refused. The negated range
    // test also refuses NaN, because both of its comparisons are false. For whole fields 2.5 casts
    // to 2, differs, and is refused. The range test runs first, so the cast only sees values that
    // fit an int.
    if (end == text || *end != '\0' || !(value >= t.Low && value <= t.High) ||
        (t.Whole && value != static_cast<int>(value))) {
      char range[64];
      std::snprintf(range, sizeof range, " from %g to %g", t.Low, t.High);
      // For example: "HoldFrom takes a whole number from 2 to 1000".
      error = name + " takes " + (t.Whole ? "a whole number" : "a number") + range;
      return false;
    }
    if (t.Whole) {
      // Exact here, because the value was already checked to be whole and in range.
      tuning.*t.Whole = static_cast<int>(value);
    } else {
      tuning.*t.Share = value;
    }
    return true;
  }
  // For "=10" the name is empty and no entry matches it.
  error = "no tuning value is called " + name;
  return false;
}

}  // namespace solver
