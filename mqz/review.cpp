// The review itself: the positions of the game from its own undo, searched
// from the last back to the first, each search starting from the best line
// known after the move, and every line judged by the game's own move cycle.
#include "mqz/review.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "mqz/commands.h"

namespace mqz {

namespace {

using Clock = std::chrono::steady_clock;

// A search handed less than this of a spent budget still plays its one game.
constexpr double SHORTEST_SLICE_SECONDS = 0.001;

int TilesOf(const mq::GameState& g) {
  int tiles = 0;
  for (int c = 0; c < g.GameSettings.Columns; ++c) {
    for (int r = 0; r < g.GameSettings.Rows; ++r) tiles += g.Board[mq::CellIndex(c, r)] != 0;
  }
  return tiles;
}

bool SolverBoardOf(const mq::GameState& g, solver::Board& board) {
  const int columns = g.GameSettings.Columns, rows = g.GameSettings.Rows;
  uint8_t grid[solver::MaxCells] = {};
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) grid[c * rows + r] = g.Board[mq::CellIndex(c, r)];
  }
  return board.Load(columns, rows, grid);
}

class Reviewer {
 public:
  Reviewer(const ReviewOptions& options, GameReview& review) : options_(options), r_(review) {}

  void CollectPositions();
  void Run();
  void Summarise();

 private:
  int MoveCount() const { return static_cast<int>(r_.Moves.size()); }
  void Chain(int j);
  void Search(int j);
  void PassOn(int j);
  void Relax(int from);
  // The share of what is left of the budget that position j gets, by its
  // tiles squared: a search from a full board has far more to look through.
  double Slice(int j) const;
  double BudgetLeft(double spentNow) const;
  void Report(int j, double spentNow) const;

  const ReviewOptions& options_;
  GameReview& r_;
  std::vector<int> total_;          // best total found from each position
  std::vector<int> positionOf_;     // the position with so many tiles, or -1
  std::vector<double> weightUpTo_;  // of the positions 0..j still to search
  Clock::time_point start_;
  uint64_t positionsSpent_ = 0;
  bool stopped_ = false;
};

void Reviewer::CollectPositions() {
  const mq::GameState played = mq::Game;
  const int n = played.MoveCount;
  r_.Moves.resize(static_cast<size_t>(n));
  r_.Positions.resize(static_cast<size_t>(n) + 1);
  r_.Positions[static_cast<size_t>(n)] = played;
  for (int k = n; k >= 1; --k) {
    // The game's undo selects the group it puts back: its size and points.
    mq::UndoMove();
    MoveReview& m = r_.Moves[static_cast<size_t>(k) - 1];
    const mq::RemovedCell& first = mq::Game.RemovedCellLog[mq::Game.LogCursor];
    m.Played = {first.Column, first.Row};
    m.Tiles = mq::Game.SelectedCount;
    m.Points = mq::GroupPoints();
    std::memset(mq::Game.MarkGrid, 0, sizeof mq::Game.MarkGrid);
    mq::Game.SelectedCount = 0;
    r_.Positions[static_cast<size_t>(k) - 1] = mq::Game;
  }
  mq::Game = played;
  const int grade = mq::EndGrade(played);
  r_.Finished = grade != 0;
  r_.EndBonus = mq::EndBonusFor(grade);
}

void Reviewer::Chain(int j) {
  const MoveReview& m = r_.Moves[static_cast<size_t>(j)];
  total_[static_cast<size_t>(j)] = m.Points + total_[static_cast<size_t>(j) + 1];
  std::vector<solver::Move>& line = r_.Lines[static_cast<size_t>(j)];
  line.assign(1, m.Played);
  const std::vector<solver::Move>& after = r_.Lines[static_cast<size_t>(j) + 1];
  line.insert(line.end(), after.begin(), after.end());
}

double Reviewer::BudgetLeft(double spentNow) const {
  return std::max(0.0, options_.Search.Positions > 0 ? static_cast<double>(options_.Search.Positions) -
                                                           static_cast<double>(positionsSpent_)
                                                     : options_.Search.Seconds - spentNow);
}

double Reviewer::Slice(int j) const {
  const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
  const double weight = static_cast<double>(TilesOf(r_.Positions[static_cast<size_t>(j)]));
  return BudgetLeft(elapsed) * weight * weight / weightUpTo_[static_cast<size_t>(j)];
}

void Reviewer::Report(int j, double spentNow) const {
  if (!options_.OnProgress) return;
  // Searching position j reviews move j + 1; the last position is no move's.
  const int done = std::clamp(MoveCount() - j, 0, MoveCount());
  options_.OnProgress({done, MoveCount() - done, BudgetLeft(spentNow)});
}

void Reviewer::Search(int j) {
  const mq::GameState& position = r_.Positions[static_cast<size_t>(j)];
  solver::Board board;
  if (!SolverBoardOf(position, board)) return;
  solver::SearchOptions search = options_.Search;
  search.ScoringRule = static_cast<solver::Rule>(position.GameSettings.ScoringRule);
  search.Known = r_.Lines[static_cast<size_t>(j)];
  search.Stop = options_.Stop;
  const double slice = Slice(j);
  if (search.Positions > 0) {
    search.Positions = std::max<uint64_t>(1, static_cast<uint64_t>(slice));
  } else {
    search.Seconds = std::max(SHORTEST_SLICE_SECONDS, slice);
  }
  const double before = std::chrono::duration<double>(Clock::now() - start_).count();
  search.OnProgress = [&](const solver::Progress& p) {
    if (options_.Search.Positions == 0) Report(j + 1, before + p.Elapsed);
  };
  const solver::SearchResult found = solver::Solve(board, search);
  positionsSpent_ += found.Positions;
  stopped_ = options_.Stop != nullptr && options_.Stop->load();
  const int judged = JudgeLine(position, found.Moves);
  if (judged > total_[static_cast<size_t>(j)]) {
    total_[static_cast<size_t>(j)] = judged;
    r_.Lines[static_cast<size_t>(j)] = found.Moves;
    PassOn(j);
    Relax(j);
  }
}

// A line that passes through a later position of the game carries a line
// from there: where that is better than the one known, it takes its place.
void Reviewer::PassOn(int j) {
  const std::vector<solver::Move>& line = r_.Lines[static_cast<size_t>(j)];
  const int whole = total_[static_cast<size_t>(j)];
  std::vector<std::pair<size_t, int>> better;  // moves of the line into it, its position
  JudgeLine(r_.Positions[static_cast<size_t>(j)], line, [&](size_t moves, int points) {
    const int at = positionOf_[static_cast<size_t>(TilesOf(mq::Game))];
    if (at <= j || (at == MoveCount() && r_.Finished)) return;
    if (std::memcmp(mq::Game.Board, r_.Positions[static_cast<size_t>(at)].Board, sizeof mq::Game.Board) != 0)
      return;
    if (whole - points > total_[static_cast<size_t>(at)]) {
      total_[static_cast<size_t>(at)] = whole - points;
      better.emplace_back(moves, at);
    }
  });
  for (const auto& [moves, at] : better) {
    r_.Lines[static_cast<size_t>(at)].assign(line.begin() + static_cast<long>(moves), line.end());
  }
}

// The move played in front of the best line after it is a line from the
// position before it: no move loses less than nothing.
void Reviewer::Relax(int from) {
  for (int i = MoveCount() - 1; i >= from; --i) {
    const MoveReview& m = r_.Moves[static_cast<size_t>(i)];
    if (m.Points + total_[static_cast<size_t>(i) + 1] > total_[static_cast<size_t>(i)]) Chain(i);
  }
}

void Reviewer::Run() {
  const int n = MoveCount();
  total_.assign(static_cast<size_t>(n) + 1, 0);
  r_.Lines.assign(static_cast<size_t>(n) + 1, {});
  positionOf_.assign(mq::GRID_CELLS + 1, -1);
  weightUpTo_.assign(static_cast<size_t>(n) + 1, 0);
  double weight = 0;
  for (int j = 0; j <= n; ++j) {
    const int tiles = TilesOf(r_.Positions[static_cast<size_t>(j)]);
    positionOf_[static_cast<size_t>(tiles)] = j;
    // A finished game's last position has nothing to search.
    if (j < n || !r_.Finished) weight += static_cast<double>(tiles) * tiles;
    weightUpTo_[static_cast<size_t>(j)] = std::max(weight, 1.0);
  }
  start_ = Clock::now();
  // The end bonus is what the last position of a finished game adds.
  total_[static_cast<size_t>(n)] = r_.Finished ? r_.EndBonus : 0;
  if (!r_.Finished) Search(n);
  for (int j = n - 1; j >= 0; --j) {
    Chain(j);
    const bool searched = !stopped_;
    if (searched) Search(j);
    r_.Moves[static_cast<size_t>(j)].Searched = searched;
    Report(j, std::chrono::duration<double>(Clock::now() - start_).count());
  }
  r_.Stopped = stopped_ && n > 0 && !r_.Moves[0].Searched;
}

void Reviewer::Summarise() {
  const int n = MoveCount();
  int points = 0;
  for (int k = 0; k < n; ++k) {
    MoveReview& m = r_.Moves[static_cast<size_t>(k)];
    m.BestTotal = total_[static_cast<size_t>(k)];
    m.BestMove = r_.Lines[static_cast<size_t>(k)].front();
    m.Lost = m.BestTotal - m.Points - total_[static_cast<size_t>(k) + 1];
    points += m.Points;
  }
  r_.Score = points + (r_.Finished ? r_.EndBonus : 0);
  r_.Rest = r_.Finished ? 0 : total_[static_cast<size_t>(n)];
  r_.Best = total_[0];
}

}  // namespace

int JudgeLine(const mq::GameState& from, const std::vector<solver::Move>& line,
              const std::function<void(size_t moves, int points)>& afterMove) {
  const mq::GameState kept = mq::Game;
  mq::Game = from;
  mq::Game.HighScoreHandled = 1;  // a line judged enters no table
  const int32_t start = mq::Game.Score;
  int total = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    std::string refusal;
    if (!ApplyAction({ActionKind::Move, line[i].Column, line[i].Row}, refusal)) {
      total = -1;
      break;
    }
    total = mq::Game.Score - start;
    if (afterMove) afterMove(i + 1, total);
  }
  mq::Game = kept;
  return total;
}

GameReview ReviewGame(const ReviewOptions& options) {
  GameReview review;
  Reviewer reviewer(options, review);
  reviewer.CollectPositions();
  reviewer.Run();
  reviewer.Summarise();
  return review;
}

std::vector<int> CostliestMoves(const GameReview& review, int count) {
  std::vector<int> costly;
  for (size_t k = 0; k < review.Moves.size(); ++k) {
    if (review.Moves[k].Lost > 0) costly.push_back(static_cast<int>(k));
  }
  std::stable_sort(costly.begin(), costly.end(), [&](int a, int b) {
    return review.Moves[static_cast<size_t>(a)].Lost > review.Moves[static_cast<size_t>(b)].Lost;
  });
  if (static_cast<int>(costly.size()) > count) costly.resize(static_cast<size_t>(count));
  return costly;
}

}  // namespace mqz
