// mqz review: where a played game lost its points, move by move, as text or
// JSON, a page and a lesson to replay in the game.
#include "mqz/review_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "mqz/best_line_game.h"
#include "mqz/console.h"
#include "mqz/messages.h"
#include "mqz/output_file.h"
#include "mqz/read_state_file.h"
#include "mqz/review_report.h"
#include "mqz/solve.h"
#include "storage/state_file.h"

namespace mqz {

namespace {

// The default budget: a little for the game and a little for each move, so
// that a Small game of 40 moves takes 20 s and a Big one of 150 moves 48 s.
constexpr double BASE_SECONDS = 10;
constexpr double SECONDS_PER_MOVE = 0.25;

struct ReviewRequest {
  const char* Path = nullptr;
  const char* Html = nullptr;
  const char* Out = nullptr;
  bool Json = false;
  solver::SearchOptions Search;
};

int ParseReviewOptions(int argc, char** argv, ReviewRequest& q) {
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    int status = 0;
    if (ParseSearchOption(argc, argv, i, q.Search, status)) {
      if (status != 0) return status;
    } else if (arg == "--html") {
      if (!hasValue || q.Html) return Usage("--html needs one file name for the page");
      q.Html = argv[++i];
    } else if (arg == "--out") {
      if (!hasValue || q.Out) return Usage("--out needs one file name for the saved game");
      q.Out = argv[++i];
    } else if (arg == "--json") {
      q.Json = true;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage("unknown option " + arg);
    } else {
      if (q.Path) return Usage("review takes one file");
      q.Path = argv[i];
    }
  }
  if (!q.Path) return Usage("review needs a saved game or a settings file");
  return 0;
}

// 0 when the output can go where it is asked to, before the review spends
// its budget; otherwise the exit status after the message.
int CheckOutputs(const ReviewRequest& q) {
  std::string reason;
  if (q.Out) {
    if (NameSaysSettings(q.Out))
      return Failure(q.Out, "the name says a settings file, but --out writes a saved game");
    if (std::strlen(q.Out) >= mq::FILE_PATH_SIZE) return Failure(q.Out, "the path is too long");
    if (!CanWriteOutput(q.Out, reason)) return Failure(q.Out, reason);
  }
  if (q.Html && !CanWriteOutput(q.Html, reason)) return Failure(q.Html, reason);
  return 0;
}

// The game in play as a review needs it: every move played read back, and
// scored by a rule of the game. A saved game indexes its first 224 moves;
// the reader finds later ones in the log where only one reading fits.
int CheckGame(const char* path, const std::string& note) {
  const int applied = mq::TransferReadAppliedMoves();
  if (mq::Game.MoveCount != applied && applied > mq::RECORDED_MOVES) {
    return Failure(path, "the game has " + std::to_string(applied) + " moves played, more than the " +
                             std::to_string(mq::RECORDED_MOVES) +
                             " a saved game indexes, and the rest cannot be told apart");
  }
  if (mq::Game.MoveCount != applied)
    return Failure(path, "the history of the moves played is damaged: " + note);
  if (mq::Game.MoveCount == 0) return Failure(path, "no move has been played: there is nothing to review");
  const int rule = mq::Game.GameSettings.ScoringRule;
  if (rule < 0 || rule > 2) return Failure(path, "the scoring rule in the file is none of 0..2");
  return 0;
}

class ProgressLine {
 public:
  explicit ProgressLine(bool positions) : positions_(positions), terminal_(ErrorsGoToTerminal()) {}
  ~ProgressLine() {
    if (terminal_ && shown_) std::fputc('\n', stderr);
  }

  void Show(const ReviewProgress& p) {
    const auto now = std::chrono::steady_clock::now();
    // Every change on a terminal, where the line is rewritten; about once a
    // second elsewhere, and always the last.
    if (!terminal_ && shown_ && p.Left > 0 && now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    shown_ = true;
    char left[48];
    if (positions_) {
      std::snprintf(left, sizeof left, "%.0f positions", p.BudgetLeft);
    } else {
      std::snprintf(left, sizeof left, "%.1f s", p.BudgetLeft);
    }
    std::fprintf(stderr, "%sreview: %d moves done, %d left, %s left%s", terminal_ ? "\r" : "", p.Done, p.Left,
                 left, terminal_ ? "   " : "\n");
    std::fflush(stderr);
  }

 private:
  bool positions_;
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

std::string BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

int WriteLesson(const ReviewRequest& q, const GameReview& review) {
  const std::vector<int> costliest = CostliestMoves(review, 1);
  std::FILE* said = q.Json ? stderr : stdout;
  if (costliest.empty()) {
    std::fprintf(said, "lesson: none written, no move lost points\n");
    return 0;
  }
  const auto k = static_cast<size_t>(costliest[0]);
  mq::Game = review.Positions[k];
  if (const int status = WriteBestLineGame(q.Out, review.Lines[k])) return status;
  std::fprintf(said, "lesson: %s (before move %zu; moves to redo: %d)\n", Printable(q.Out).c_str(), k + 1,
               mq::Game.MoveTotal - mq::Game.MoveCount);
  return 0;
}

}  // namespace

int RunReview(int argc, char** argv) {
  ReviewRequest q;
  q.Search.Seconds = 0;  // until --seconds, the default for the game's length
  q.Search.Threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (const int status = ParseReviewOptions(argc, argv, q)) return status;
  if (const int status = CheckOutputs(q)) return status;
  FileKind kind;
  std::string note;
  if (const int status = ReadStateFileKeepingNote(q.Path, false, kind, note)) return status;
  if (const int status = CheckGame(q.Path, note)) return status;
  if (q.Search.Seconds == 0) q.Search.Seconds = BASE_SECONDS + SECONDS_PER_MOVE * mq::Game.MoveCount;

  ReviewOptions options;
  options.Search = q.Search;
  GameReview review;
  {
    ProgressLine progress(q.Search.Positions > 0);
    options.OnProgress = [&](const ReviewProgress& p) { progress.Show(p); };
    options.Stop = CatchInterrupt();
    review = ReviewGame(options);
    ReleaseInterrupt();
  }
  if (review.Stopped)
    std::fprintf(stderr, "mqz: review stopped by Ctrl+C: it reports what it has searched\n");
  std::fputs((q.Json ? ReviewJson(review) : ReviewText(review)).c_str(), stdout);
  std::fflush(stdout);
  std::string reason;
  if (q.Html && !WriteOutputFile(q.Html, ReviewHtml(review, BaseName(q.Path)), reason))
    return Failure(q.Html, reason);
  if (q.Out) return WriteLesson(q, review);
  return 0;
}

}  // namespace mqz
