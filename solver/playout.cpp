// The playout that judges a position: a whole game played at random on the
// bit-mask board, keeping one colour together and preferring moves that
// strand few tiles; with the flooding, judging and removal it is built from.
#include "solver/playout.h"

#include <algorithm>

#include "solver/cell_lanes.h"

namespace solver {

namespace {

// Set bits of a column's word. The baseline x86-64 set has no popcount
// instruction and the builtin would be a library call; where the clone
// below has one, the compiler turns this into it.
int CountBits(uint32_t v) {
  v -= v >> 1 & 0x55555555u;
  v = (v & 0x33333333u) + (v >> 2 & 0x33333333u);
  return static_cast<int>(((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u >> 24);
}

// The tiles of every colour of a column, folded a half and then a quarter
// at a time: lane by lane, each lane would be moved out on its own.
typedef uint32_t Quad __attribute__((vector_size(16)));
uint32_t AnyLane(const ColourBits& v) {
  Quad lo, hi;
  std::memcpy(&lo, &v, sizeof lo);
  std::memcpy(&hi, reinterpret_cast<const char*>(&v) + sizeof lo, sizeof hi);
  Quad q = lo | hi;
  q |= __builtin_shuffle(q, Quad{2, 3, 0, 1});
  q |= __builtin_shuffle(q, Quad{1, 0, 3, 2});
  return q[0];
}

// Takes the cells `gone` names out of every colour of a column, those
// above falling into their place, a run at a time.
void DropBits(ColourBits& col, uint32_t gone) {
  while (gone != 0) {
    const int at = __builtin_ctz(gone);
    const uint32_t rest = gone >> at;
    // A column is lower than its word, so every run ends below its top.
    const int run = __builtin_ctz(~rest);
    const uint32_t keep = (1u << at) - 1;
    col = (col & keep) | ((col >> run) & ~keep);
    gone = rest >> run << at;
  }
}

// The runs of set bits of `m` that hold any of `seeds`.
uint32_t Runs(uint32_t m, uint32_t seeds) {
  uint32_t runs = 0;
  while (seeds != 0) {
    const uint32_t s = seeds & (0u - seeds);
    // The run's lowest bit is just above the highest gap below the seed,
    // and adding it carries through the run and clears it.
    const uint32_t start = 1u << (31 - __builtin_clz((~m & (s - 1)) << 1 | 1));
    const uint32_t run = m & ~(m + start);
    runs |= run;
    seeds &= ~run;
  }
  return runs;
}

// Tiles of a column not of the kept colour and with no neighbour of their
// colour. Counted where it is called: a vector returned by value changes
// the calling convention on targets without vector registers that wide.
uint32_t AloneIn(const ColourBits& left, const ColourBits& m, const ColourBits& right,
                 const ColourBits& notKept) {
  return AnyLane(m & ~((m << 1) | (m >> 1) | left | right) & notKept);
}

void JudgeColumn(MaskBoard& mb, int c) {
  const ColourBits& m = mb.Col[c + 1];
  const ColourBits near = (m << 1) | (m >> 1) | mb.Col[c] | mb.Col[c + 2];
  mb.Paired[c] = AnyLane(m & near & mb.NotKept);
  mb.Alone[c] = AnyLane(m & ~near & mb.NotKept);
}

// The playout's steps, inlined into it so that its clone for processors
// with a popcount instruction uses it throughout.
#define MQ_INLINE __attribute__((always_inline)) inline

MQ_INLINE int FloodIn(MaskBoard& mb, int column, int height, Group& g) {
  const ColourBits* col = mb.Col + 1;
  int colour = 0;
  for (int k = 1; k <= MaxColours; ++k) colour |= k * static_cast<int>(col[column][k] >> height & 1);
  const auto c = static_cast<uint8_t>(column);
  g = {c, static_cast<uint8_t>(height), static_cast<uint8_t>(colour), c, c, 0, 0};
  // A group's columns are one span, so the words from its first column to
  // its last are all its own and none outside needs clearing.
  int first = column, last = column;
  mb.Bits[column] = Runs(col[column][colour], 1u << height);
  int top = 0;
  mb.Pending[top++] = c;
  while (top > 0) {
    const int x = mb.Pending[--top];
    const uint32_t run = mb.Bits[x];
    for (int nx = x - 1; nx <= x + 1; nx += 2) {
      const uint32_t m = col[nx][colour];
      uint32_t touch = m & run;
      if (touch == 0) continue;
      if (nx < first || nx > last) {
        first = std::min(first, nx), last = std::max(last, nx);
        mb.Bits[nx] = Runs(m, touch);
      } else {
        touch &= ~mb.Bits[nx];
        if (touch == 0) continue;
        mb.Bits[nx] |= Runs(m, touch);
      }
      mb.Pending[top++] = static_cast<uint8_t>(nx);
    }
  }
  int size = 0;
  for (int x = first; x <= last; ++x) size += CountBits(mb.Bits[x]);
  g.First = static_cast<uint8_t>(first), g.Last = static_cast<uint8_t>(last);
  g.Size = static_cast<uint16_t>(size);
  return size;
}

MQ_INLINE int SinglesMadeIn(const MaskBoard& mb, const Board& b, const Group& g) {
  const int lo = g.First > 0 ? g.First - 1 : 0;
  const int hi = g.Last + 1 < b.Columns ? g.Last + 1 : b.Columns - 1;
  const int n = hi - lo + 1;
  const ColourBits* col = mb.Col + 1;
  // The columns lo - 1 .. hi + 1 after the move; only those the group
  // spans change.
  const ColourBits* after[MaxDim + 2];
  ColourBits fallen[MaxDim];
  // The tiles that fall and those beside where they fall: from the lowest
  // removed tile of a column or of its neighbours up. The tile that a fall
  // lands on is left out: counting it as well lost about a point.
  uint32_t low[MaxDim + 2];
  bool closes = false;
  for (int i = 0; i <= n + 1; ++i) {
    const int c = lo - 1 + i;
    after[i] = &col[c];
    low[i] = ColumnRoom;
    if (c < g.First || c > g.Last) continue;
    // A group's columns each hold at least one of its cells.
    const uint32_t gone = mb.Bits[c];
    low[i] = static_cast<uint32_t>(__builtin_ctz(gone));
    ColourBits& to = fallen[c - g.First];
    to = col[c];
    DropBits(to, gone);
    after[i] = &to;
    closes = closes || CountBits(gone) == b.Height[c];
  }
  int made = 0;
  if (closes) {
    // The columns right of hi move left as one block and keep their own
    // neighbours, so only lo .. hi change: all their tiles are counted, and
    // the closed columns are left out of the columns after the move.
    int m = 0;
    for (int i = 1; i <= n + 1; ++i) {
      if (i <= n) made -= CountBits(mb.Alone[lo - 1 + i]);
      if (i <= n && AnyLane(*after[i]) == 0) continue;
      after[++m] = after[i];
    }
    // The last one taken is the right neighbour.
    for (int i = 1; i < m; ++i)
      made += CountBits(AloneIn(*after[i - 1], *after[i], *after[i + 1], mb.NotKept));
    return made;
  }
  for (int i = 1; i <= n; ++i) {
    const uint32_t floor = std::min({low[i - 1], low[i], low[i + 1]});
    const auto from = static_cast<uint32_t>(~0ull << floor);
    made += CountBits(AloneIn(*after[i - 1], *after[i], *after[i + 1], mb.NotKept) & from) -
            CountBits(mb.Alone[lo - 1 + i] & from);
  }
  return made;
}

MQ_INLINE void RemoveCellsIn(MaskBoard& mb, Board& b, const Group& g, const uint32_t* bits) {
  ColourBits* col = mb.Col + 1;
  int closedAt = -1;
  for (int c = g.First; c <= g.Last; ++c) {
    DropBits(col[c], bits[c]);
    const int h = b.Height[c] - CountBits(bits[c]);
    b.Height[c] = static_cast<uint8_t>(h);
    if (h == 0 && closedAt < 0) closedAt = c;
  }
  b.Count[g.Colour] = static_cast<uint16_t>(b.Count[g.Colour] - g.Size);
  b.Tiles = static_cast<int16_t>(b.Tiles - g.Size);
  // The columns whose neighbours changed are judged anew; when a column
  // closes, every column right of it moves.
  int to = g.Last + 1;
  if (closedAt >= 0) {
    int w = closedAt;
    for (int c = closedAt; c < b.Columns; ++c) {
      if (b.Height[c] == 0) continue;
      if (w != c) col[w] = col[c], b.Height[w] = b.Height[c];
      ++w;
    }
    for (int c = w; c < b.Columns; ++c) col[c] = ColourBits{}, b.Height[c] = 0;
    b.Columns = static_cast<uint8_t>(w);
    to = w - 1;
  }
  for (int c = std::max(g.First - 1, 0); c <= std::min(to, b.Columns - 1); ++c) JudgeColumn(mb, c);
}

// Lists the groups a playout can choose among, in the order Find lists
// them, with no labels: while any colour but the kept one has a group, only
// those, so that the kept colour's large groups are not spread for nothing
// (the same games, about 1.03 times as fast); otherwise every group.
MQ_INLINE int FindIn(GroupFinder& f, const Board& b) {
  MaskBoard& mb = f.Masks;
  const ColourBits* col = mb.Col + 1;
  f.Count = 0;
  uint32_t grouped[MaxDim], taken[MaxDim] = {};
  uint32_t anyPaired = 0;
  for (int c = 0; c < b.Columns; ++c) anyPaired |= grouped[c] = mb.Paired[c];
  if (anyPaired == 0) {
    for (int c = 0; c < b.Columns; ++c) {
      const ColourBits& m = col[c];
      grouped[c] = AnyLane(m & ((m << 1) | (m >> 1) | col[c - 1] | col[c + 1]));
    }
  }
  for (int c = 0; c < b.Columns; ++c) {
    for (uint32_t todo = grouped[c]; (todo &= ~taken[c]) != 0;) {
      Group& g = f.Groups[f.Count++];
      FloodIn(mb, c, __builtin_ctz(todo), g);
      for (int x = g.First; x <= g.Last; ++x) taken[x] |= mb.Bits[x];
    }
  }
  return f.Count;
}

// Probes are drawn and tested Batch at a time, without a branch a probe:
// most of them miss, and a miss is as good as random. A batch's columns come
// from one draw and its heights from another, 16 bits each.
constexpr int Batch = 4;
constexpr int BitsPerProbe = 16;

}  // namespace

void GroupFinder::LoadMasks(const Board& b, int kept) {
  Masks.NotKept = ~ColourBits{};
  if (kept > 0 && kept <= MaxColours) Masks.NotKept[kept] = 0;
  for (auto& col : Masks.Col) col = ColourBits{};
  for (int c = 0; c < b.Columns; ++c) {
    Cells lo, hi;
    Load(lo, b.Cell[c]);
    Load(hi, b.Cell[c] + Lanes);
    ColourBits& col = Masks.Col[c + 1];
    for (int k = 1; k <= MaxColours; ++k) {
      const auto colour = static_cast<uint8_t>(k);
      col[k] = LaneBits(lo == colour) | (b.Height[c] > Lanes ? LaneBits(hi == colour) << Lanes : 0);
    }
  }
  for (int c = 0; c < b.Columns; ++c) JudgeColumn(Masks, c);
}

void GroupFinder::StoreMasks(Board& b, int width) const {
  for (int c = 0; c < width; ++c) {
    uint8_t* cell = b.Cell[c];
    std::memset(cell, 0, ColumnRoom);
    const ColourBits& col = Masks.Col[c + 1];
    for (int k = 1; k <= MaxColours; ++k) {
      for (uint32_t m = col[k]; m != 0; m &= m - 1) cell[__builtin_ctz(m)] = static_cast<uint8_t>(k);
    }
  }
}

int GroupFinder::Flood(int column, int height, Group& g) { return FloodIn(Masks, column, height, g); }

int GroupFinder::SinglesMade(const Board& b, const Group& g) const { return SinglesMadeIn(Masks, b, g); }

void GroupFinder::RemoveCells(Board& b, const Group& g, const uint32_t* bits) {
  RemoveCellsIn(Masks, b, g, bits);
}

// Small random numbers, a few bits at a time from one draw.
struct DrawnBits {
  uint64_t Word = 0;
  int Left = 0;
  MQ_INLINE uint32_t Take(Random& rng, int bits) {
    if (Left < bits) Word = rng.Next(), Left = 64;
    const auto v = static_cast<uint32_t>(Word & ((1u << bits) - 1));
    Word >>= bits, Left -= bits;
    return v;
  }
};

// Built three times where the loader can choose between them as the
// program starts: for any x86-64, for processors with a popcount
// instruction, which the counting of tiles leans on, and for those with
// 32-byte vector registers as well, which hold a column's masks whole
// (1.08 to 1.13 times the playouts a second on 15x15 and 29x29 boards).
#if defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("arch=x86-64-v3", "popcnt", "default")))
#endif
int Playout(Board& b, Rule rule, int kept, Random& rng, GroupFinder& f, Move* moves, int* moveCount,
            Hold hold, const Tuning& tuning) {
  // Read once: the compiler cannot tell that the stores below leave them be.
  const int groupsCompared = tuning.GroupsCompared, probesPerMove = tuning.ProbesPerMove;
  const int strandedTileCost = tuning.StrandedTileCost, noiseBits = tuning.ChoiceNoiseBits;
  const int tieBreakBits = tuning.TieBreakBits, checkAfter = tuning.MissedBatchesBeforeCheck * Batch;
  int score = 0, n = 0;
  const int width = b.Columns;
  f.LoadMasks(b, kept);
  MaskBoard& mb = f.Masks;
  // Once only the kept colour has groups, probing finds nothing.
  bool probing = true;
  DrawnBits drawn;
  for (;;) {
    Group g{};
    Group chosen{};
    uint32_t chosenBits[MaxDim + 3];
    int bestKey = 0, met = 0;
    // A held group is large, so probes land on it often: once flooded, its
    // cells are known and passed over without flooding it again.
    bool held = false;
    uint32_t heldBits[MaxDim];
    for (int tries = 0; probing && tries < probesPerMove && met < groupsCompared && b.Columns > 0;
         tries += Batch) {
      uint8_t cs[Batch], hs[Batch];
      unsigned paired = 0;  // the probes that landed on a tile with a partner
      const uint64_t rc = rng.Next(), rh = rng.Next();
      // Each probe's column and height: a 16-bit fraction of the range.
      constexpr uint64_t probeMask = (1u << BitsPerProbe) - 1;
      for (int k = 0; k < Batch; ++k) {
        const int c = static_cast<int>((rc >> (BitsPerProbe * k) & probeMask) * b.Columns >> BitsPerProbe);
        const int h = static_cast<int>((rh >> (BitsPerProbe * k) & probeMask) * b.Height[c] >> BitsPerProbe);
        cs[k] = static_cast<uint8_t>(c), hs[k] = static_cast<uint8_t>(h);
        paired |= (mb.Paired[c] >> h & 1) << k;
      }
      // After a few batches that all miss, the board is checked for any tile
      // left to meet, which costs less than the probes still to go when there
      // is none.
      if (paired == 0 && tries + Batch == checkAfter && met == 0 && !held) {
        uint32_t any = 0;
        for (int c = 0; c < b.Columns; ++c) any |= mb.Paired[c];
        if (any == 0) break;
      }
      for (; paired != 0 && met < groupsCompared; paired &= paired - 1) {
        const int k = __builtin_ctz(paired);
        const int c = cs[k], h = hs[k];
        if (held && (heldBits[c] >> h & 1)) continue;
        const int size = FloodIn(mb, c, h, g);
        if (hold.Holds(g)) {
          held = true;
          std::memset(heldBits, 0, sizeof heldBits);
          std::memcpy(heldBits + g.First, mb.Bits + g.First, (g.Last - g.First + 1) * sizeof(uint32_t));
          continue;
        }
        // Of the groups met, the one that strands fewest tiles, then the
        // smaller: a tile left without a partner of its colour is what later
        // forces the kept colour to be broken up.
        const int key =
            -strandedTileCost * SinglesMadeIn(mb, b, g) - size + static_cast<int>(drawn.Take(rng, noiseBits));
        if (met++ == 0 || key > bestKey) {
          bestKey = key, chosen = g;
          // Most groups span four columns or fewer, and four words
          // copied cost less than a call that copies the span.
          if (g.Last - g.First < 4) {
            std::memcpy(chosenBits + g.First, mb.Bits + g.First, 4 * sizeof(uint32_t));
          } else {
            std::memcpy(chosenBits + g.First, mb.Bits + g.First, (g.Last - g.First + 1) * sizeof(uint32_t));
          }
        }
      }
    }
    if (met > 0) {
      if (moves) moves[n] = MoveOf(b, chosen);
      ++n;
      score += GroupScore(rule, chosen.Size);
      RemoveCellsIn(mb, b, chosen, chosenBits);
      continue;
    }
    // The full labelling is the fallback that also tells when the game has
    // ended; there the smallest group goes first, so that larger ones can
    // still grow.
    const int count = FindIn(f, b);
    if (count == 0) break;
    int best = -1, bestSize = 1 << 30;
    for (int pass = 0; pass < 3 && best < 0; ++pass) {
      for (int i = 0; i < count; ++i) {
        if (pass < 2 && f.Groups[i].Colour == kept) continue;
        if (pass == 0 && hold.Holds(f.Groups[i])) continue;
        const int key = f.Groups[i].Size << tieBreakBits | static_cast<int>(drawn.Take(rng, tieBreakBits));
        if (key < bestSize) bestSize = key, best = i;
      }
    }
    g = f.Groups[best];
    // Once only kept and held groups are left, the rest of the game goes
    // smallest group first, without probes.
    probing = g.Colour != kept && !hold.Holds(g);
    if (moves) moves[n] = MoveOf(b, g);
    ++n;
    score += GroupScore(rule, g.Size);
    // The list keeps no cells: the group is flooded again for them.
    FloodIn(mb, g.Column, g.Height, g);
    RemoveCellsIn(mb, b, g, mb.Bits);
  }
  f.StoreMasks(b, width);
  if (moveCount) *moveCount = n;
  return score + EndScore(rule, b.Tiles);
}

}  // namespace solver
