// One beam pass: each level's children judged on all threads, duplicates
// merged, the best kept; the best game found is offered as it is met.
#include "solver/beam.h"

#include <algorithm>
#include <thread>

namespace solver {

// True when nothing was cut: the search was then exhaustive. The pass
// starts after the first `from` moves of the best game so far.
bool Beam::Run(size_t width, size_t from) {
  const Rule rule = shared_.Options.ScoringRule;
  steps_.clear();
  boards_.assign(1, shared_.Root);
  // The pass starts from the best game found so far, by any pass: the
  // beam follows it and tries the others around it.
  int total = 0;
  {
    std::lock_guard<std::mutex> hold(shared_.Lock);
    lines_ = shared_.BestMoves;
    total = shared_.BestScore.load();
  }
  from = std::min(from, lines_.size());
  prefix_.assign(lines_.begin(), lines_.begin() + static_cast<long>(from));
  lines_.erase(lines_.begin(), lines_.begin() + static_cast<long>(from));
  int done = 0;
  for (const Move& m : prefix_) done += GroupScore(rule, ApplyMove(boards_[0], m, Finder()));
  nodes_.assign(1, Node{done, total, 0, static_cast<uint16_t>(lines_.size())});
  steps_.push_back({Step{0, {0, 0}}});
  bool whole = true;
  cut_ = NoCut;
  while (!boards_.empty()) {
    next_parent_ = 0;
    for (auto& judge : judges_) {
      judge->Candidates.clear();
      judge->Pool.clear();
    }
    const size_t helpers = boards_.size() >= ParallelFrom ? judges_.size() - 1 : 0;
    std::vector<std::thread> threads;
    for (size_t t = 1; t <= helpers; ++t) threads.emplace_back([this, t] { JudgeLevel(t); });
    JudgeLevel(0);
    for (std::thread& t : threads) t.join();
    for (auto& judge : judges_) {
      *shared_.Counted += judge->Positions;
      judge->Positions = 0;
    }
    // A level cut short by the clock is not searched on.
    if (shared_.TimeUp()) return false;
    // A level that passed over a child has not searched every line.
    whole = Select(width) && !spared_.exchange(false) && whole;
  }
  return whole;
}

// Judges every child of the parents it takes from the level, one parent
// at a time, until none is left or time is up.
void Beam::JudgeLevel(size_t t) {
  const Rule rule = shared_.Options.ScoringRule;
  Judge& j = *judges_[t];
  const auto pool = static_cast<uint8_t>(t);
  for (;;) {
    const uint32_t i = next_parent_.fetch_add(1);
    if (i >= boards_.size() || shared_.TimeUp(j.Positions)) return;
    const Board& parent = boards_[i];
    const Node& node = nodes_[i];
    GroupFinder& finder = j.Finder;
    const int count = finder.Find(parent);
    if (count == 0) {
      const int total = node.Score + EndScore(rule, parent.Tiles);
      if (total > shared_.BestScore.load(std::memory_order_relaxed)) Offer(i, nullptr, 0, total);
      continue;
    }
    // The group that the remembered line removes next.
    int followed = -1;
    if (node.Length > 0) {
      const Move m = lines_[node.Line];
      followed = finder.Label[m.Column][parent.Rows - 1 - m.Row];
    }
    const int most = MostTiles(parent);
    const bool spare = parent.Tiles > SpareAbove && Rival(parent, most, SpareWithin) == 0;
    for (int k = 0; k < count; ++k) {
      // A big board's level takes long: the clock is read per child.
      if (k % 8 == 7 && shared_.TimeUp(j.Positions)) break;
      const Group& g = finder.Groups[k];
      if (spare && g.Colour == most && g.Size < HoldFrom && g.Label != followed) {
        spared_.store(true, std::memory_order_relaxed);
        continue;
      }
      Board child = parent;
      finder.Remove(child, g);
      const int score = node.Score + GroupScore(rule, g.Size);
      const Move at = MoveOf(parent, g);
      Candidate c{0, -1, score, i, 0, 0, at, pool};
      if (g.Label == followed) {
        c.Eval = node.Total;
        c.Line = static_cast<uint32_t>(j.Pool.size());
        c.Length = static_cast<uint16_t>(node.Length - 1);
        j.Pool.insert(j.Pool.end(), lines_.begin() + node.Line + 1, lines_.begin() + node.Line + node.Length);
      }
      c.Hash = child.Hash();
      const int kept = MostTiles(child);
      const int rival = Rival(child, kept);
      Hold largest;
      const int other = OtherGroupWorth(child, kept, rule, j.PlayoutFinder, largest);
      // The best of a few playouts stands for a child: one random line
      // misjudges a child often enough to drop a good one from the beam.
      // Two against one, at 60 s with two threads, seeds 1 to 7: mean
      // 88.6% against 88.1%, better on six seeds; at 10 s even (84.8%,
      // seeds 1 to 3), the narrower passes costing what the judging gains.
      // Of a large group of the other colour, only the first holds it
      // (HeldBy): the better of one line that keeps it whole and one that
      // does not serves the boards where holding it pays and those where
      // it costs (60 s, two threads, seeds 37 to 42: mean 88.95% of the
      // records against 88.26% with both holding it, better on five
      // seeds; position 5 gains most).
      int e = 0, n = 0, left = 0;
      // Tiles left count against a line beyond its points: a line that
      // nearly clears the board is the way to one that does (boards
      // 1-10, 10 s, one thread: 31,346 points against 29,567 without).
      const auto net = [](int points, int tiles) { return points - LeftTilePenalty * tiles; };
      for (int p = 0; p < PlayoutsPerChild; ++p) {
        if (p > 0 && std::max(c.Eval, net(e, left) + other) < cut_ - CutMargin) break;
        Board line = child;
        int count = 0;
        const int points =
            score + Playout(line, rule, p == 1 && rival != 0 ? rival : kept, j.Rng, j.PlayoutFinder,
                            j.OtherTail.data() + 1, &count, HeldBy(p, largest, rival));
        if (p == 0 || net(points, line.Tiles) > net(e, left)) {
          std::swap(j.Tail, j.OtherTail);
          e = points, n = count, left = line.Tiles;
        }
      }
      if (e > shared_.BestScore.load(std::memory_order_relaxed)) {
        j.Tail[0] = at;
        Offer(i, j.Tail.data(), n + 1, e);
      }
      const int judged = net(e, left) + other;
      if (judged > c.Eval) {
        c.Eval = judged;
        c.Line = static_cast<uint32_t>(j.Pool.size());
        c.Length = static_cast<uint16_t>(n);
        j.Pool.insert(j.Pool.end(), j.Tail.begin() + 1, j.Tail.begin() + 1 + n);
      }
      ++j.Positions;
      j.Candidates.push_back(c);
    }
  }
}

// Keeps the best of each position (the same tiles left: only the points
// so far differ, and the best line from any of them serves them all),
// then the `width` best judged.
bool Beam::Select(size_t width) {
  candidates_.clear();
  for (const auto& judge : judges_)
    candidates_.insert(candidates_.end(), judge->Candidates.begin(), judge->Candidates.end());
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    return a.Score > b.Score;
  });
  size_t kept = 0;
  for (size_t i = 0; i < candidates_.size();) {
    size_t best = i, j = i + 1;
    for (; j < candidates_.size() && candidates_[j].Hash == candidates_[i].Hash; ++j) {
      if (candidates_[j].Eval - candidates_[j].Score > candidates_[best].Eval - candidates_[best].Score)
        best = j;
    }
    Candidate c = candidates_[i];
    c.Eval = c.Score + candidates_[best].Eval - candidates_[best].Score;
    c.Line = candidates_[best].Line;
    c.Length = candidates_[best].Length;
    c.Pool = candidates_[best].Pool;
    candidates_[kept++] = c;
    i = j;
  }
  candidates_.resize(kept);
  const bool whole = candidates_.size() <= width;
  cut_ = NoCut;
  if (!whole) {
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Candidate& a, const Candidate& b) { return a.Eval > b.Eval; });
    cut_ = candidates_[width - 1].Eval;
    // Siblings beyond the first few go on only when too few positions
    // are left to fill the beam.
    const bool limited = width < SiblingsUnlimitedFrom;
    siblings_.assign(boards_.size(), 0);
    passed_.clear();
    size_t n = 0;
    for (size_t i = 0; i < candidates_.size() && n < width; ++i) {
      if (!limited || siblings_[candidates_[i].Parent]++ < MaxSiblings) {
        candidates_[n++] = candidates_[i];
      } else if (passed_.size() < width) {
        passed_.push_back(candidates_[i]);
      }
    }
    for (size_t i = 0; n < width; ++i) candidates_[n++] = passed_[i];
    candidates_.resize(width);
  }
  next_.resize(candidates_.size());
  nextNodes_.resize(candidates_.size());
  nextLines_.clear();
  std::vector<Step> layer(candidates_.size());
  for (size_t i = 0; i < candidates_.size(); ++i) {
    const Candidate& c = candidates_[i];
    next_[i] = boards_[c.Parent];
    ApplyMove(next_[i], c.At, Finder());
    nextNodes_[i] = {c.Score, c.Eval, static_cast<uint32_t>(nextLines_.size()), c.Length};
    const std::vector<Move>& pool = judges_[c.Pool]->Pool;
    nextLines_.insert(nextLines_.end(), pool.begin() + c.Line, pool.begin() + c.Line + c.Length);
    layer[i] = {c.Parent, c.At};
  }
  boards_.swap(next_);
  nodes_.swap(nextNodes_);
  lines_.swap(nextLines_);
  steps_.push_back(std::move(layer));
  return whole;
}

// The moves that lead to node `i` of the last level, then `tail`.
void Beam::Offer(uint32_t i, const Move* tail, int n, int total) {
  std::vector<Move> moves;
  for (size_t level = steps_.size() - 1; level > 0; --level) {
    moves.push_back(steps_[level][i].At);
    i = steps_[level][i].Parent;
  }
  moves.insert(moves.end(), prefix_.rbegin(), prefix_.rend());
  std::reverse(moves.begin(), moves.end());
  moves.insert(moves.end(), tail, tail + n);
  shared_.Offer(total, moves);
}

}  // namespace solver
