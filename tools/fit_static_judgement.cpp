// Fits the static judgement's table: along the games the search finds on
// boards dealt at random (not the benchmark's), every child of every
// position is judged by the playouts as the beam judges it, and the counts
// of the static judgement are weighed by least squares to match. Prints a
// row of the table a rule, for solver/static_judgement.cpp.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "solver/position_judge.h"
#include "solver/search.h"
#include "solver/static_judgement.h"

namespace {

using namespace solver;

constexpr int Params = FeatureCount + 1;
constexpr int BoardsPerRule = 16;
constexpr uint64_t PositionsPerGame = 20000;
// The game's three sizes; the research boards are 15x15 in five colours.
constexpr int GameSizes[3][2] = {{11, 12}, {16, 17}, {21, 22}};
constexpr int ResearchSide = 15, ResearchColours = 5;
constexpr int CutAbsent = -(1 << 29);

Board Deal(Rule rule, int i, Random& rng) {
  int columns = ResearchSide, rows = ResearchSide, colours = ResearchColours;
  if (rule != Rule::Standard) {
    columns = GameSizes[i % 3][0], rows = GameSizes[i % 3][1];
    colours = 3 + i / 3 % 4;
  }
  uint8_t grid[MaxCells];
  for (int k = 0; k < columns * rows; ++k) grid[k] = static_cast<uint8_t>(1 + rng.Below(colours));
  Board b;
  b.Load(columns, rows, grid);
  return b;
}

// Solves the normal equations a x = v by elimination with partial pivoting.
std::vector<double> SolveLinear(std::vector<std::vector<double>> a, std::vector<double> v) {
  const int n = static_cast<int>(v.size());
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    std::swap(a[c], a[pivot]);
    std::swap(v[c], v[pivot]);
    for (int r = 0; r < n; ++r) {
      if (r == c || a[c][c] == 0) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      v[r] -= f * v[c];
    }
  }
  std::vector<double> x(n);
  for (int c = 0; c < n; ++c) x[c] = a[c][c] != 0 ? v[c] / a[c][c] : 0;
  return x;
}

}  // namespace

int main() {
  auto finder = std::make_unique<GroupFinder>();
  auto counter = std::make_unique<GroupFinder>();
  for (int r = 0; r < 4; ++r) {
    const auto rule = static_cast<Rule>(r);
    Random rng(1000 + static_cast<uint64_t>(r));
    PositionJudge judge(77);
    const Tuning tuning;
    // Standardised counts, so that the sums stay well conditioned.
    std::vector<std::vector<double>> samples;
    std::vector<double> targets;
    for (int i = 0; i < BoardsPerRule; ++i) {
      const Board root = Deal(rule, i, rng);
      SearchOptions options;
      options.ScoringRule = rule;
      options.Threads = 1;
      options.Positions = PositionsPerGame;
      options.Seed = static_cast<uint64_t>(i + 1);
      const SearchResult game = Solve(root, options);
      Board b = root;
      for (const Move& m : game.Moves) {
        const int count = finder->Find(b);
        for (int k = 0; k < count; ++k) {
          Board child = b;
          finder->Remove(child, finder->Groups[k]);
          std::vector<double> x(Params, 1);
          CountFeatures(child, *counter, counter->Find(child), rule, x.data() + 1);
          samples.push_back(x);
          targets.push_back(JudgePosition(child, 0, CutAbsent, CutAbsent, rule, tuning, judge).Value);
        }
        ApplyMove(b, m, *finder);
      }
    }
    std::vector<double> mean(Params, 0), scale(Params, 1);
    for (int p = 1; p < Params; ++p) {
      double s = 0, q = 0;
      for (const auto& x : samples) s += x[p], q += x[p] * x[p];
      mean[p] = s / samples.size();
      const double var = q / samples.size() - mean[p] * mean[p];
      scale[p] = var > 0 ? std::sqrt(var) : 1;
    }
    std::vector<std::vector<double>> a(Params, std::vector<double>(Params, 0));
    std::vector<double> v(Params, 0);
    for (size_t n = 0; n < samples.size(); ++n) {
      std::vector<double> z(Params, 1);
      for (int p = 1; p < Params; ++p) z[p] = (samples[n][p] - mean[p]) / scale[p];
      for (int i = 0; i < Params; ++i) {
        v[i] += z[i] * targets[n];
        for (int j = 0; j < Params; ++j) a[i][j] += z[i] * z[j];
      }
    }
    const std::vector<double> w = SolveLinear(a, v);
    // Back to the counts as they are.
    std::vector<double> row(Params, 0);
    row[0] = w[0];
    for (int p = 1; p < Params; ++p) {
      row[p] = w[p] / scale[p];
      row[0] -= row[p] * mean[p];
    }
    double err = 0, tot = 0, avg = 0;
    for (double t : targets) avg += t / targets.size();
    for (size_t n = 0; n < samples.size(); ++n) {
      double y = 0;
      for (int p = 0; p < Params; ++p) y += row[p] * samples[n][p];
      err += (y - targets[n]) * (y - targets[n]);
      tot += (targets[n] - avg) * (targets[n] - avg);
    }
    std::printf("    {");
    for (int p = 0; p < Params; ++p) std::printf("%s%.6g", p ? ", " : "", row[p]);
    std::printf("},  // rule %d: %zu positions, R^2 %.3f\n", r, samples.size(), 1 - err / tot);
  }
  return 0;
}
