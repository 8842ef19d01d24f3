// mqz solve and mqz hint: the best sequence the search finds from a saved
// game, a settings file or a plain text board.
#include "mqz/solve.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "game/game_state.h"
#include "mqz/best_line_game.h"
#include "mqz/console.h"
#include "mqz/input_file.h"
#include "mqz/messages.h"
#include "mqz/read_state_file.h"
#include "mqz/whole_number.h"
#include "solver/search.h"
#include "solver/text_board.h"
#include "storage/state_file.h"

namespace mqz {

namespace {

// The longest search mqz runs: over eleven days.
constexpr double MOST_SECONDS = 1e6;

// The time, or a message that says what is wrong with it.
bool ParseSeconds(const char* text, double& out, std::string& error) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || value != value) {
    error = "--seconds needs a number of seconds";
  } else if (!(value > 0)) {
    error = "--seconds needs a time above 0";
  } else if (value > MOST_SECONDS) {
    error = "--seconds is at most 1000000 (eleven days)";
  } else {
    out = value;
    return true;
  }
  return false;
}

constexpr uint64_t FEWEST_MEBIBYTES = 16;
// A 32-bit program has 2 GiB to place the search, itself and its libraries in.
constexpr bool IS_32_BIT = sizeof(void*) == 4;
constexpr uint64_t MOST_MEBIBYTES = IS_32_BIT ? 1536 : uint64_t{1} << 20;
constexpr uint64_t MOST_THREADS = 256;

// UTF-16 text, with its byte-order mark or without: a board's first
// character is ASCII, which UTF-16 writes with a zero byte in one order or
// the other.
bool IsUtf16(const std::string& text) {
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) return true;
  return text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0');
}

// The text of a board file: a UTF-8 byte-order mark, as Windows editors
// write, is skipped; UTF-16 is not read. False with the reason.
bool ReadBoardText(const char* path, std::string& text, std::string& reason) {
  if (!ReadInputFile(path, text, reason)) return false;
  static const char utf8Mark[] = "\xEF\xBB\xBF";
  if (text.compare(0, 3, utf8Mark) == 0) text.erase(0, 3);
  if (IsUtf16(text)) {
    reason = "the text is UTF-16, which mqz does not read; save the board as UTF-8 or ANSI text";
    return false;
  }
  return true;
}

struct Request {
  const char* Path = nullptr;
  const char* Out = nullptr;  // the saved game to write the best line into
  bool TextBoard = false;
  bool HasRule = false;
  solver::Rule ScoringRule = solver::Rule::Standard;
  solver::SearchOptions Search;
};

bool IsGameRule(solver::Rule rule) { return rule != solver::Rule::Standard; }

// The position and its rule; 0, or the exit status after the message. With
// --out the position is also set up as the game in play, ready to be written.
int LoadPosition(Request& q, solver::Board& board) {
  if (q.TextBoard) {
    std::string text, error;
    if (!ReadBoardText(q.Path, text, error)) return Failure(q.Path, error);
    auto grid = std::make_unique<solver::TextGrid>();
    if (!solver::ReadTextBoard(text, *grid, error)) return Failure(q.Path, error);
    board.Load(grid->Columns, grid->Rows, grid->Colour);
    if (!q.HasRule) q.ScoringRule = solver::Rule::Standard;
    if (q.Out && !StartTextBoardGame(*grid, static_cast<int>(q.ScoringRule), error))
      return Failure(q.Path, error);
    return 0;
  }
  FileKind kind;
  if (const int status = ReadStateFile(q.Path, false, kind)) return status;
  const int columns = mq::Game.GameSettings.Columns, rows = mq::Game.GameSettings.Rows;
  uint8_t grid[solver::MaxCells] = {};
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) grid[c * rows + r] = mq::BoardAt(c, r);
  }
  if (!board.Load(columns, rows, grid))
    return Failure(q.Path, "the board in the file is no position of the game");
  if (mq::Game.GameOver) board = solver::Board{};  // the game takes no more moves
  const int rule = mq::Game.GameSettings.ScoringRule;
  const bool fileRuleValid = rule >= 0 && rule <= 2;
  if (!q.HasRule) {
    if (!fileRuleValid) return Failure(q.Path, "the scoring rule in the file is none of 0..2; give --rule");
    q.ScoringRule = static_cast<solver::Rule>(rule);
  } else if (q.Out && static_cast<int>(q.ScoringRule) != rule) {
    // The game lets the rule change only before the first move, as its menu does.
    if (mq::Game.MoveCount != 0) {
      return Failure(q.Path, "the game scores its moves by rule " + std::to_string(rule) +
                                 " once one is made; --out takes no other --rule");
    }
    mq::Game.GameSettings.ScoringRule = static_cast<int>(q.ScoringRule);
  }
  return 0;
}

void ShowProgress(const solver::Progress& p, double budget, bool terminal) {
  static int lastSecond = -1;
  const double rate = p.Elapsed > 0 ? static_cast<double>(p.Positions) / p.Elapsed : 0;
  if (terminal) {
    std::fprintf(stderr, "\r%5.1f of %.1f s  best %d  %.0f positions/s   ", p.Elapsed, budget,
                 p.Best < 0 ? 0 : p.Best, rate);
  } else if (static_cast<int>(p.Elapsed) != lastSecond) {
    lastSecond = static_cast<int>(p.Elapsed);
    std::fprintf(stderr, "%.1f of %.1f s  best %d  %.0f positions/s\n", p.Elapsed, budget,
                 p.Best < 0 ? 0 : p.Best, rate);
  }
  std::fflush(stderr);
}

}  // namespace

bool ParseSearchOption(int argc, char** argv, int& i, solver::SearchOptions& search, int& status) {
  const std::string arg = argv[i];
  const bool hasValue = i + 1 < argc;
  uint64_t value = 0;
  std::string error;
  status = 0;
  // A wrong value is still this option's: true, with the status of the message.
  const auto usage = [&status](const std::string& message) {
    status = Usage(message);
    return true;
  };
  if (arg == "--seconds") {
    if (!hasValue) return usage("--seconds needs a number of seconds");
    if (!ParseSeconds(argv[i + 1], search.Seconds, error)) return usage(error);
    ++i;
  } else if (arg == "--seed") {
    if (!hasValue || !ParseWholeNumber(argv[i + 1], 0, UINT64_MAX, search.Seed))
      return usage("--seed needs a whole number from 0");
    ++i;
  } else if (arg == "--positions") {
    if (!hasValue || !ParseWholeNumber(argv[i + 1], 1, UINT64_MAX, search.Positions))
      return usage("--positions needs a count of 1 or more");
    ++i;
  } else if (arg == "--tune") {
    error = "--tune needs NAME=VALUE";
    if (!hasValue || !solver::SetTuning(search.Tune, argv[i + 1], error)) return usage(error);
    ++i;
  } else if (arg == "--threads") {
    if (!hasValue || !ParseWholeNumber(argv[i + 1], 1, MOST_THREADS, value))
      return usage("--threads needs a count from 1 to 256");
    search.Threads = static_cast<int>(value);
    ++i;
  } else if (arg == "--memory") {
    if (!hasValue || !ParseWholeNumber(argv[i + 1], 0, UINT64_MAX, value))
      return usage("--memory needs a size in MiB");
    if (value < FEWEST_MEBIBYTES) return usage("--memory needs 16 MiB or more");
    if (value > MOST_MEBIBYTES) {
      return usage("--memory is at most " + std::to_string(MOST_MEBIBYTES) + " MiB" +
                   (IS_32_BIT ? " in a 32-bit program, whose address space is 2 GiB" : ""));
    }
    // A quarter goes to what the search needs besides its levels.
    search.MemoryBytes = static_cast<size_t>(value) * 3 / 4 << 20;
    ++i;
  } else {
    return false;
  }
  return true;
}

int RunSolver(int argc, char** argv) {
  const bool hint = std::strcmp(argv[1], "hint") == 0;
  Request q;
  q.Search.Seconds = hint ? 1 : 10;
  q.Search.Threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    int status = 0;
    if (ParseSearchOption(argc, argv, i, q.Search, status)) {
      if (status != 0) return status;
    } else if (arg == "--rule") {
      const std::string rule = hasValue ? argv[i + 1] : "";
      if (rule == "standard") {
        q.ScoringRule = solver::Rule::Standard;
      } else if (rule == "0" || rule == "1" || rule == "2") {
        q.ScoringRule = static_cast<solver::Rule>(rule[0] - '0');
      } else {
        return Usage("--rule is 0, 1, 2 or standard");
      }
      q.HasRule = true;
      ++i;
    } else if (arg == "--board") {
      if (!hasValue || q.Path) return Usage("--board needs one text file instead of a state file");
      q.Path = argv[++i];
      q.TextBoard = true;
    } else if (arg == "--out") {
      if (!hasValue || q.Out) return Usage("--out needs one file name for the saved game");
      q.Out = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return Usage("unknown option " + arg);
    } else {
      if (q.Path) return Usage(std::string(argv[1]) + " takes one file");
      q.Path = argv[i];
    }
  }
  if (!q.Path) return Usage(std::string(argv[1]) + " needs a file");
  if (q.Out) {
    if (hint) return Usage("--out goes with solve, which finds the whole line");
    if (q.HasRule && !IsGameRule(q.ScoringRule))
      return Usage("--out writes a game, and the game has no rule \"standard\"; give --rule 0, 1 or 2");
    if (q.TextBoard && !q.HasRule) return Usage("--out with --board needs the game's --rule 0, 1 or 2");
    if (NameSaysSettings(q.Out))
      return Failure(q.Out, "the name says a settings file, but --out writes a saved game");
    if (std::strlen(q.Out) >= mq::FILE_PATH_SIZE) return Failure(q.Out, "the path is too long");
  }

  solver::Board board;
  if (const int status = LoadPosition(q, board)) return status;
  q.Search.ScoringRule = q.ScoringRule;
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
  // The budget is in seconds, so a slow build finds weaker games, and its
  // scores say little of what the search can do.
  std::fprintf(stderr,
               "mqz: this build is unoptimised or checked for memory faults; its search is many "
               "times slower than an optimised build's\n");
#endif
  const bool terminal = ErrorsGoToTerminal();
  const double budget = q.Search.Seconds;
  // A budget in positions is for repeatable runs: their count, not the
  // clock, is what the closing line shows.
  if (q.Search.Positions == 0)
    q.Search.OnProgress = [&](const solver::Progress& p) { ShowProgress(p, budget, terminal); };
  q.Search.Stop = CatchInterrupt();
  const solver::SearchResult result = solver::Solve(board, q.Search);
  ReleaseInterrupt();
  if (terminal && result.Positions > 0 && q.Search.Positions == 0) std::fputc('\n', stderr);
  if (q.Search.Positions > 0)
    std::fprintf(stderr, "positions judged: %llu in %.2f s\n",
                 static_cast<unsigned long long>(result.Positions), result.Elapsed);

  if (hint) {
    if (result.Moves.empty()) {
      std::printf("hint: none, no move is left\n");
    } else {
      const solver::Move m = result.Moves[0];
      solver::Board after = board;
      auto finder = std::make_unique<solver::GroupFinder>();
      const int size = solver::ApplyMove(after, m, *finder);
      std::printf("hint: %d,%d (%d tiles, %d points)\n", m.Column, m.Row, size,
                  solver::GroupScore(q.ScoringRule, size));
    }
    std::printf("expected score: %d\n", result.Score);
    return 0;
  }
  std::printf("score: %d\nmoves:", result.Score);
  for (const solver::Move& m : result.Moves) std::printf(" %d,%d", m.Column, m.Row);
  std::printf("\n");
  if (!q.Out) return 0;
  std::fflush(stdout);
  if (const int status = WriteBestLineGame(q.Out, result.Moves)) return status;
  std::printf("saved: %s (moves to redo: %d)\n", q.Out, mq::Game.MoveTotal - mq::Game.MoveCount);
  return 0;
}

}  // namespace mqz
