// The schedule of passes over the budget, in whichever units it is counted.
#include "solver/schedule.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "solver/beam.h"

namespace solver {

namespace {

// The last share of the budget goes to passes that keep the start of the
// best game and search only its rest, which the same time searches wider
// (boards 1-10, 10 s, one thread: 35,126 points against 33,486 without;
// shares 0.3 to 0.5 and 2 to 4 slices alike, 8 slices worse).
constexpr double PrefixShare = 0.4;
constexpr int PrefixSlices = 3;

// Runs passes from the start of the game, or after its first `from` moves,
// until `end` or until one `upTo` wide has run, each sized by Pass::Follow to
// end by `fit`. When no wider one fits, the passes stop and the time goes to
// what comes after them: a pass as wide as the last would run past `fit`,
// and from the start it took up to nearly half of the budget and was cut by
// the deadline, leaving the passes on the rest of the best game no time.
// Even in strength (60 s, two threads, seeds 35 to 40: 90.00% of the records
// on average against 89.95%), but the time goes where it was set aside for.
// False when a pass was exhaustive: no wider one can find more.
bool Widen(Shared& shared, Beam& beam, size_t from, double end, double fit, size_t widest, Pass& pass,
           size_t upTo = std::numeric_limits<size_t>::max()) {
  while (pass.Width > 0 && !shared.TimeUp() && shared.Spent() < end) {
    const double t0 = shared.Spent();
    if (beam.Run(pass.Width, from)) return false;
    pass.Took = shared.Spent() - t0;
    pass.Last = pass.Width;
    if (pass.Last >= upTo) break;
    pass.Follow(fit - shared.Spent(), widest);
  }
  return true;
}

// The passes from the start up to RestartWidth positions are run again,
// each round with draws of its own and following no game found before,
// while another round ends within RestartShare of the budget; the widest
// pass from the start then follows the best game of them all. A pass that
// narrow scatters far more than the whole search (positions 1 and 5: 368 and
// 383 points a run against 85 and 18 at the end), so the best of several
// rounds gives the widest pass a better game to follow than one round does,
// for less width than that time would buy (60 s, two threads, seeds 51 to 56
// of one session: mean 90.53% of the records against 89.97% with one round;
// 2.7 rounds a board at a quarter of the budget). Four tenths give 4.8
// rounds and a narrower widest pass, and more (seeds 57 to 61 of another
// session: 90.42% against 89.96% at a quarter, better on four seeds of five).
constexpr size_t RestartWidth = 512;
constexpr double RestartShare = 0.4;

// One more round of passes from the start up to RestartWidth, with draws of
// its own and following no game found before; its best game is offered to
// `shared`, and its widest pass's time to `last`, which sizes the pass
// after the rounds. False when a pass was exhaustive.
bool Restart(Shared& shared, uint64_t round, double end, size_t widest, Pass& last) {
  Shared own(shared.Root, shared.Options);
  own.Start = shared.Start;
  own.Counted = shared.Counted;
  Beam beam(own, shared.Options.Seed * 1000003u + 7919u * round, shared.Options.Threads);
  Pass pass;
  const bool open = Widen(own, beam, 0, end, shared.Total(), widest, pass, RestartWidth);
  if (pass.Last >= RestartWidth) last.Took = pass.Took;
  // The round's threads have ended: its best game is read without its lock.
  if (own.BestScore.load() >= 0) shared.Offer(own.BestScore.load(), own.BestMoves);
  return open;
}

}  // namespace

void RunSchedule(Shared& shared) {
  auto beam = std::make_unique<Beam>(shared, shared.Options.Seed * 1000003u, shared.Options.Threads);
  // Room for the boards of two levels, the candidates of one with their
  // remembered games, and the moves of every level.
  GroupFinder& finder = beam->Finder();
  const size_t children = static_cast<size_t>(finder.Find(shared.Root));
  const size_t depth = static_cast<size_t>(shared.Root.Tiles / 2 + 1);
  const size_t perPosition = 2 * sizeof(Board) + depth * (sizeof(Step) + sizeof(Move)) +
                             children * (sizeof(Candidate) + depth * sizeof(Move));
  // A level's remembered games are found by 32-bit offsets into a pool that
  // holds up to a game a child: the widest level stays within their reach,
  // however much memory it is given.
  const size_t reach = std::numeric_limits<uint32_t>::max() / (depth * depth);
  const size_t widest = std::clamp<size_t>(shared.Options.MemoryBytes / perPosition, 1, reach);
  const double start = shared.Spent();
  const double budget = shared.Total() - start;
  const double settle = shared.Total() - budget * PrefixShare;
  const double restarts = start + budget * RestartShare;
  Pass pass;
  uint64_t rounds = 0;
  bool open = Widen(shared, *beam, 0, settle, shared.Total(), widest, pass, RestartWidth);
  // Another round only where it ends in time, by the last round's time.
  for (double round = shared.Spent() - start;
       open && !shared.TimeUp() && shared.Spent() + round < restarts;) {
    const double begun = shared.Spent();
    open = Restart(shared, ++rounds, settle, widest, pass);
    round = shared.Spent() - begun;
  }
  if (open && pass.Last >= RestartWidth) {
    pass.Follow(shared.Total() - shared.Spent(), widest);
    open = Widen(shared, *beam, 0, settle, shared.Total(), widest, pass);
  }
  // When the last slice ends before its time is up (its search exhaustive,
  // or no wider pass fitting), the time left goes to another round of slices
  // on the best game by then, unless every slice was exhaustive and found
  // nothing. An exhaustive pass from the start leaves nothing to find.
  while (open && !shared.TimeUp()) {
    open = false;
    const int before = shared.BestScore.load();
    size_t length = 0;
    {
      std::lock_guard<std::mutex> hold(shared.Lock);
      length = shared.BestMoves.size();
    }
    const double now = shared.Spent();
    const double span = shared.Total() - now;
    for (int slice = 0; slice < PrefixSlices && !shared.TimeUp(); ++slice) {
      const size_t from = length * static_cast<size_t>(2 * slice + 2) / (2 * PrefixSlices + 2);
      const double end = now + span * (slice + 1) / PrefixSlices;
      Pass sliced;
      open = Widen(shared, *beam, from, end, end, widest, sliced) || open;
    }
    open = open || shared.BestScore.load() > before;
  }
  shared.Done = true;
}

}  // namespace solver
