// The schedule of passes over the budget, in whichever units it is counted.
#include "solver/schedule.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "solver/beam.h"

namespace solver {

namespace {

// Seeds of the search's own beam and of each narrow round: far apart, so
// that no two share a thread's stream.
constexpr uint64_t SeedSpacing = 1000003u;
constexpr uint64_t RoundSeedStep = 7919u;

// Runs passes from the start of the game, or after its first `from` moves,
// until `end` or until one `upTo` wide has run, each sized by Pass::Follow to
// end by `fit`. When no wider one fits, the passes stop and the budget goes
// to what comes after them: a pass as wide as the last would run past `fit`,
// and from the start it could take nearly half of the budget and be cut,
// leaving the passes on the rest of the best game nothing.
// False when a pass was exhaustive: no wider one can find more.
bool Widen(SearchState& state, Beam& beam, size_t from, double end, double fit, size_t widest, Pass& pass,
           size_t upTo = std::numeric_limits<size_t>::max()) {
  const Tuning& tuning = state.Options.Tune;
  while (pass.Width > 0 && !state.BudgetSpent() && state.Spent() < end) {
    const double begun = state.Spent();
    state.Passes->push_back({pass.Width, from, state.Round});
    if (beam.Run(pass.Width, from)) return false;
    pass.Spent = state.Spent() - begun;
    pass.LastWidth = pass.Width;
    if (pass.LastWidth >= upTo) break;
    pass.Follow(fit - state.Spent(), widest, tuning);
  }
  return true;
}

// One more round of passes from the start up to RestartWidth, with draws of
// its own and following no game found before: a pass that narrow scatters
// far more than the whole search, so the best of several rounds gives the
// widest pass a better game to follow than one round does. Its best game is
// offered to `state`, and its widest pass's share of the budget to `last`,
// which sizes the pass after the rounds. False when a pass was exhaustive.
bool Restart(SearchState& state, uint32_t round, double end, size_t widest, Pass& last) {
  const Tuning& tuning = state.Options.Tune;
  const auto restartWidth = static_cast<size_t>(tuning.RestartWidth);
  SearchState own(state.Root, state.Options);
  own.Start = state.Start;
  own.Counted = state.Counted;
  own.Passes = state.Passes;
  own.Round = round;
  Beam beam(own, state.Options.Seed * SeedSpacing + RoundSeedStep * round, state.Options.Threads);
  Pass pass;
  const bool moreToFind = Widen(own, beam, 0, end, state.Total(), widest, pass, restartWidth);
  if (pass.LastWidth >= restartWidth) last.Spent = pass.Spent;
  // The round's threads have ended: its best game is read without its lock.
  if (own.BestScore.load() >= 0) state.Offer(own.BestScore.load(), own.BestMoves);
  return moreToFind;
}

// The widest level that fits in the memory given: room for the boards of
// two levels, the candidates of one with their remembered games, and the
// moves of every level. A level's remembered games are found by 32-bit
// offsets into a pool that holds up to a game a child, so the widest level
// also stays within their reach, however much memory it is given.
size_t WidestLevel(const SearchState& state, GroupFinder& finder) {
  const size_t children = static_cast<size_t>(finder.Find(state.Root));
  const size_t depth = static_cast<size_t>(state.Root.Tiles / 2 + 1);
  const size_t perPosition = 2 * sizeof(Board) + depth * (sizeof(Step) + sizeof(Move)) +
                             children * (sizeof(Candidate) + depth * sizeof(Move));
  const size_t reach = std::numeric_limits<uint32_t>::max() / (depth * depth);
  return std::clamp<size_t>(state.Options.MemoryBytes / perPosition, 1, reach);
}

}  // namespace

// Narrow rounds from the start until RestartShare of the budget, the widest
// pass from the start that fits before the last PrefixShare, then that share
// in PrefixSlices passes over the rest of the best game, each from further
// into it, since the same budget searches the rest of a game wider.
void RunSchedule(SearchState& state) {
  const Tuning& tuning = state.Options.Tune;
  const auto restartWidth = static_cast<size_t>(tuning.RestartWidth);
  auto beam = std::make_unique<Beam>(state, state.Options.Seed * SeedSpacing, state.Options.Threads);
  const size_t widest = WidestLevel(state, beam->Finder());
  const double start = state.Spent();
  const double budget = state.Total() - start;
  const double settle = state.Total() - budget * tuning.PrefixShare;
  const double restarts = start + budget * tuning.RestartShare;
  Pass pass;
  uint32_t rounds = 0;
  bool moreToFind = Widen(state, *beam, 0, settle, state.Total(), widest, pass, restartWidth);
  // Another round only where it ends in time, by the last round's share.
  for (double round = state.Spent() - start;
       moreToFind && !state.BudgetSpent() && state.Spent() + round < restarts;) {
    const double begun = state.Spent();
    moreToFind = Restart(state, ++rounds, settle, widest, pass);
    round = state.Spent() - begun;
  }
  if (moreToFind && pass.LastWidth >= restartWidth) {
    pass.Follow(state.Total() - state.Spent(), widest, tuning);
    moreToFind = Widen(state, *beam, 0, settle, state.Total(), widest, pass);
  }
  // When the last slice ends before its share is spent (its search
  // exhaustive, or no wider pass fitting), the rest goes to another round of
  // slices on the best game by then, unless every slice was exhaustive and
  // found nothing. An exhaustive pass from the start leaves nothing to find.
  while (moreToFind && !state.BudgetSpent()) {
    moreToFind = false;
    const int before = state.BestScore.load();
    size_t length = 0;
    {
      std::lock_guard<std::mutex> lock(state.Lock);
      length = state.BestMoves.size();
    }
    const double now = state.Spent();
    const double span = state.Total() - now;
    const int slices = tuning.PrefixSlices;
    for (int slice = 0; slice < slices && !state.BudgetSpent(); ++slice) {
      const size_t from = length * static_cast<size_t>(2 * slice + 2) / static_cast<size_t>(2 * slices + 2);
      const double end = now + span * (slice + 1) / slices;
      Pass sliced;
      moreToFind = Widen(state, *beam, from, end, end, widest, sliced) || moreToFind;
    }
    moreToFind = moreToFind || state.BestScore.load() > before;
  }
  state.Done = true;
}

}  // namespace solver
