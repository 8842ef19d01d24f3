// One beam pass: each level's children judged on all threads, duplicates
// merged, the best kept; the best game found is offered as it is met.
#include "solver/beam.h"

#include <algorithm>
#include <thread>

namespace solver {

bool Beam::Run(size_t width, size_t from) {
  const Rule rule = state_.Options.ScoringRule;
  steps_.clear();
  boards_.assign(1, state_.Root);
  // The pass starts from the best game found so far, by any pass: the
  // beam follows it and tries the others around it.
  int total = 0;
  {
    std::lock_guard<std::mutex> lock(state_.Lock);
    lines_ = state_.BestMoves;
    total = state_.BestScore.load();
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
    for (auto& worker : workers_) {
      worker->Candidates.clear();
      worker->Pool.clear();
    }
    const size_t helpers =
        boards_.size() >= static_cast<size_t>(tuning_.ParallelFrom) ? workers_.size() - 1 : 0;
    std::vector<std::thread> threads;
    for (size_t t = 1; t <= helpers; ++t) threads.emplace_back([this, t] { JudgeLevel(t); });
    JudgeLevel(0);
    for (std::thread& t : threads) t.join();
    for (auto& worker : workers_) {
      *state_.Counted += worker->Positions;
      worker->Positions = 0;
    }
    // A level cut short by the budget is not searched on.
    if (state_.BudgetSpent()) return false;
    // A level that passed over a child has not searched every line.
    whole = Select(width) && !skipped_.exchange(false) && whole;
  }
  return whole;
}

void Beam::JudgeLevel(size_t t) {
  const Rule rule = state_.Options.ScoringRule;
  LevelWorker& w = *workers_[t];
  const auto pool = static_cast<uint8_t>(t);
  for (;;) {
    const uint32_t i = next_parent_.fetch_add(1);
    if (i >= boards_.size() || state_.BudgetSpent(w.Positions)) return;
    const Board& parent = boards_[i];
    const Node& node = nodes_[i];
    GroupFinder& finder = w.Finder;
    const int count = finder.Find(parent);
    if (count == 0) {
      const int total = node.Score + EndScore(rule, parent.Tiles);
      if (total > state_.BestScore.load(std::memory_order_relaxed)) Offer(i, nullptr, 0, total);
      continue;
    }
    // The group that the remembered line removes next.
    int followed = -1;
    if (node.Length > 0) {
      const Move m = lines_[node.Line];
      followed = finder.Label[m.Column][parent.Rows - 1 - m.Row];
    }
    // Small groups of the colour the playouts keep together are passed over
    // while no other colour is close to it: a line that breaks off a piece
    // of it early seldom makes the beam. Where another colour is close, such
    // a move may make it the most frequent, which a good game can want.
    const int most = MostTiles(parent);
    const bool skipSmall =
        parent.Tiles > tuning_.SkipWhileTilesAbove && Rival(parent, most, tuning_.SkipUnlessRivalWithin) == 0;
    for (int k = 0; k < count; ++k) {
      // A big board's level takes long: the budget is read per few children.
      if (k % tuning_.ChildrenPerBudgetCheck == tuning_.ChildrenPerBudgetCheck - 1 &&
          state_.BudgetSpent(w.Positions))
        break;
      const Group& g = finder.Groups[k];
      if (skipSmall && g.Colour == most && g.Size < tuning_.SkipSmallBelow && g.Label != followed) {
        skipped_.store(true, std::memory_order_relaxed);
        continue;
      }
      Board child = parent;
      finder.Remove(child, g);
      const int score = node.Score + GroupScore(rule, g.Size);
      const Move at = MoveOf(parent, g);
      Candidate c{0, -1, score, i, 0, 0, at, pool};
      if (g.Label == followed) {
        c.Value = node.Value;
        c.Line = static_cast<uint32_t>(w.Pool.size());
        c.Length = static_cast<uint16_t>(node.Length - 1);
        w.Pool.insert(w.Pool.end(), lines_.begin() + node.Line + 1, lines_.begin() + node.Line + node.Length);
      }
      c.Hash = child.Hash();
      const Judgement judged = JudgePosition(child, score, c.Value, cut_, rule, tuning_, w.Judge);
      std::vector<Move>& line = w.Judge.Best;
      if (judged.Points > state_.BestScore.load(std::memory_order_relaxed)) {
        line[0] = at;
        Offer(i, line.data(), judged.Moves + 1, judged.Points);
      }
      if (judged.Value > c.Value) {
        c.Value = judged.Value;
        c.Line = static_cast<uint32_t>(w.Pool.size());
        c.Length = static_cast<uint16_t>(judged.Moves);
        w.Pool.insert(w.Pool.end(), line.begin() + 1, line.begin() + 1 + judged.Moves);
      }
      ++w.Positions;
      w.Candidates.push_back(c);
    }
  }
}

bool Beam::Select(size_t width) {
  candidates_.clear();
  for (const auto& worker : workers_)
    candidates_.insert(candidates_.end(), worker->Candidates.begin(), worker->Candidates.end());
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    return a.Score > b.Score;
  });
  size_t kept = 0;
  for (size_t i = 0; i < candidates_.size();) {
    size_t best = i, j = i + 1;
    for (; j < candidates_.size() && candidates_[j].Hash == candidates_[i].Hash; ++j) {
      if (candidates_[j].Value - candidates_[j].Score > candidates_[best].Value - candidates_[best].Score)
        best = j;
    }
    Candidate c = candidates_[i];
    c.Value = c.Score + candidates_[best].Value - candidates_[best].Score;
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
              [](const Candidate& a, const Candidate& b) { return a.Value > b.Value; });
    cut_ = candidates_[width - 1].Value;
    // Siblings beyond the first few go on only when too few positions
    // are left to fill the beam.
    const bool limited = width < static_cast<size_t>(tuning_.SiblingsUnlimitedFrom);
    siblings_.assign(boards_.size(), 0);
    passed_.clear();
    size_t n = 0;
    for (size_t i = 0; i < candidates_.size() && n < width; ++i) {
      if (!limited || siblings_[candidates_[i].Parent]++ < tuning_.MaxSiblings) {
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
    nextNodes_[i] = {c.Score, c.Value, static_cast<uint32_t>(nextLines_.size()), c.Length};
    const std::vector<Move>& pool = workers_[c.Pool]->Pool;
    nextLines_.insert(nextLines_.end(), pool.begin() + c.Line, pool.begin() + c.Line + c.Length);
    layer[i] = {c.Parent, c.At};
  }
  boards_.swap(next_);
  nodes_.swap(nextNodes_);
  lines_.swap(nextLines_);
  steps_.push_back(std::move(layer));
  return whole;
}

void Beam::Offer(uint32_t i, const Move* tail, int n, int total) {
  std::vector<Move> moves;
  for (size_t level = steps_.size() - 1; level > 0; --level) {
    moves.push_back(steps_[level][i].At);
    i = steps_[level][i].Parent;
  }
  moves.insert(moves.end(), prefix_.rbegin(), prefix_.rend());
  std::reverse(moves.begin(), moves.end());
  moves.insert(moves.end(), tail, tail + n);
  state_.Offer(total, moves);
}

}  // namespace solver
