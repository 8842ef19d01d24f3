// mqz: shows and plays Marblequake state files (saved games and settings
// files) from the command line, with the game's own rules.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/platform.h"
#include "mqz/commands.h"
#include "mqz/messages.h"
#include "mqz/read_state_file.h"
#include "mqz/review_command.h"
#include "mqz/solve.h"
#include "storage/state_file.h"

namespace {

using mqz::Failure;
using mqz::FileKind;
using mqz::Usage;

// Printed to standard error with EXIT_USAGE when no command is given, and to standard output with
// status 0 for --help, -h or help.
const char* const kUsage =
    "usage: mqz show FILE [--settings]\n"
    "       mqz play IN OUT [--settings] [--ticks N] [--date YYYY-MM-DD] ACTION...\n"
    "       mqz solve FILE [--seconds S] [--threads N] [--rule 0|1|2|standard] [--memory MIB]\n"
    "                  [--seed N] [--positions N] [--tune NAME=VALUE]... [--out BEST.mqz]\n"
    "       mqz solve --board TEXT [options as for solve]\n"
    "       mqz hint FILE [--seconds S] [options as for solve]\n"
    "       mqz review GAME [--seconds S] [--threads N] [--seed N] [--positions N] [--memory MIB]\n"
    "                   [--html REPORT.html] [--out LESSON.mqz] [--json]\n"
    "actions: C,R  undo  redo  replay  new  level=0..3  size=0..2  custom=CxR  shape=0..4\n"
    "         scoring=0..2  sound=on|off\n"
    "The version and length tell a settings file from a saved game; where they leave it\n"
    "open, a name ending in .ini or .ini.bak (any case), or --settings, makes a settings file.\n"
    "--out writes the position as a saved game with the best line as moves to redo:\n"
    "open it in the game and press Ctrl+Y.\n";

// The game's clock and calendar for mqz: each one returns the value given by --ticks or --date
// when its Fixed flag is set, and the system's value otherwise.
class MqzPlatform : public mq::Platform {
 public:
  bool FixedTicks = false;
  uint32_t Ticks = 0;
  bool FixedDate = false;
  mq::LocalDate Date{2008, 1, 1};

  // Milliseconds of the monotonic clock, cut to 32 bits, so the count wraps around after about
  // 49.7 days (2^32 ms).
  uint32_t TickCount() override {
    if (FixedTicks) return Ticks;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
  }
  // The local calendar date; tm_year counts from 1900 and tm_mon from 0, so both are shifted to a
  // plain year and a month from 1 to 12.
  mq::LocalDate Today() override {
    if (FixedDate) return Date;
    const time_t now = time(nullptr);
    tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
};

// A value read from a file may lie outside the table, for example a level of 7 or -1; it is then
// shown as "unknown" instead of being used as an index.
const char* Pick(const char* const* names, int count, int value) {
  return value >= 0 && value < count ? names[value] : "unknown";
}

// Walks the high score records ten at a time, from table 0 up to and including SHARED_TABLE, and
// prints only tables holding a record that is not all zero bytes.
void PrintTables() {
  static const char* const levels[] = {"Easy", "Standard", "Difficult", "Hard"};
  static const char* const sizes[] = {"Small", "Medium", "Big"};
  for (int t = 0; t <= mq::SHARED_TABLE; t += 10) {
    bool any = false;
    for (int i = 0; i < 10; ++i) {
      static const mq::HighScoreRecord empty{};
      if (std::memcmp(&mq::HighScoreTables[t + i], &empty, sizeof empty) != 0) any = true;
    }
    if (!any) continue;
    if (t == mq::SHARED_TABLE) {
      std::printf("table %d (custom size, or scoring rule 1 or 2):\n", t);
    } else {
      // Example: t = 40 gives levels[40 / 30] = Standard and sizes[40 % 30 / 10] = Medium.
      std::printf("table %d (%s, %s):\n", t, levels[t / 30], sizes[t % 30 / 10]);
    }
    for (int i = 0; i < 10; ++i) {
      const mq::HighScoreRecord& r = mq::HighScoreTables[t + i];
      static const mq::HighScoreRecord empty{};
      if (std::memcmp(&r, &empty, sizeof empty) == 0) continue;
      // Cleared first, so a record whose date lacks the 0x8000 bit prints an empty date column and
      // not text left over from an earlier record.
      mq::TextBuffer[0] = '\0';
      if (r.Date & 0x8000) mq::DateStamp(r.Date);
      // Names come from the file: their control bytes are shown, not sent to the terminal.
      const std::string name = mqz::Printable(std::string(r.Name, strnlen(r.Name, sizeof r.Name)));
      std::printf("  %2d. %-13s %10d  %s\n", i + 1, name.c_str(), r.Points, mq::TextBuffer);
    }
  }
}

// Loads the file into mq::Game and prints its settings, score, moves and board from there; the
// player name and the high score tables are printed only for a settings file.
int Show(const char* path, bool settingsFlag) {
  FileKind kind;
  if (const int status = mqz::ReadStateFile(path, settingsFlag, kind)) return status;
  const bool settings = kind.Settings;
  static const char* const levels[] = {"Easy", "Standard", "Difficult", "Hard"};
  // Has one more entry than the level names, for a board of custom size (index 3).
  static const char* const sizes[] = {"Small", "Medium", "Big", "Custom"};
  static const char* const shapes[] = {"Rectangle", "Small Rectangle", "Ellipse", "Small Ellipse", "Custom"};
  static const char* const rules[] = {"n*(n-1)", "(n-1)^2", "n*(n-3)+4"};
  const mq::GameSettingsRecord& s = mq::Game.GameSettings;
  std::printf("file: %s\n", path);
  std::printf("kind: %s (%s)\n", settings ? "settings file" : "saved game", kind.Why.c_str());
  std::printf("version: %d\n", kind.Version);
  std::printf("level: %d (%s)\n", s.Level, Pick(levels, 4, s.Level));
  std::printf("size: %dx%d (%s)\n", s.Columns, s.Rows, Pick(sizes, 4, s.BoardSize));
  std::printf("shape: %d (%s)\n", s.Shape, Pick(shapes, 5, s.Shape));
  std::printf("scoring: %d (%s)\n", s.ScoringRule, Pick(rules, 3, s.ScoringRule));
  std::printf("sound: %s\n", s.SoundOff ? "off" : "on");
  std::printf("score: %d\n", mq::Game.Score);
  std::printf("moves: %d applied, %d recorded\n", mq::Game.MoveCount, mq::Game.MoveTotal);
  std::printf("finished: %s\n", mq::Game.GameOver ? "yes" : "no");
  std::printf("board:\n");
  for (int r = 0; r < s.Rows; ++r) {
    // Zero-filled with room for the widest row and its terminator, so the row ends right after
    // Columns characters.
    char line[mq::MAX_BOARD_DIM + 1] = {};
    for (int c = 0; c < s.Columns; ++c) {
      const uint8_t tile = mq::BoardAt(c, r);
      // An empty cell prints as '.', and tile n prints as the character '0' + n.
      line[c] = tile == 0 ? '.' : static_cast<char>('0' + tile);
    }
    std::printf("%s\n", line);
  }
  if (settings) {
    std::printf("player: %s\n", mqz::Printable(mq::PlayerName).c_str());
    PrintTables();
  }
  return 0;
}

// Filled by ParseOptions; Words keeps the order of the arguments, which Play relies on to find IN,
// OUT and the actions.
struct Options {
  bool Settings = false;
  bool HasTicks = false;
  uint32_t Ticks = 0;
  bool HasDate = false;
  mq::LocalDate Date{};
  std::vector<const char*> Words;  // everything that is not an option
};

// Options may stand anywhere after the command.
int ParseOptions(int argc, char** argv, bool allowPlayOptions, Options& o) {
  // Starts at 2, past the program name and the command. A lone "-" and any word that does not
  // begin with "--" go into Words.
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--settings") == 0) {
      o.Settings = true;
    } else if (allowPlayOptions && std::strcmp(arg, "--ticks") == 0) {
      if (i + 1 >= argc || !mqz::ParseTicks(argv[i + 1], o.Ticks)) {
        return Usage("--ticks needs a tick count from 0 to 4294967295");
      }
      o.HasTicks = true;
      // Skips the value that was just read, so that it is not taken as a word.
      ++i;
    } else if (allowPlayOptions && std::strcmp(arg, "--date") == 0) {
      if (i + 1 >= argc || !mqz::ParseDate(argv[i + 1], o.Date)) {
        return Usage("--date needs a date as YYYY-MM-DD");
      }
      o.HasDate = true;
      ++i;
    } else if (std::strncmp(arg, "--", 2) == 0) {
      return Usage(std::string("unknown option ") + arg);
    } else {
      o.Words.push_back(arg);
    }
  }
  return 0;
}

// Every action word is parsed before any file is touched, so a bad word ends the run with a usage
// message while nothing has been read or written yet.
int Play(const Options& o, MqzPlatform& platform) {
  const char* in = o.Words[0];
  const char* out = o.Words[1];
  std::vector<mqz::Action> actions;
  for (size_t i = 2; i < o.Words.size(); ++i) {
    mqz::Action action;
    std::string error;
    if (!mqz::ParseAction(o.Words[i], action, error)) return Usage(error);
    actions.push_back(action);
  }
  // Set before the file is read and the actions are applied, so both already see the fixed clock
  // and date.
  platform.FixedTicks = o.HasTicks;
  platform.Ticks = o.Ticks;
  platform.FixedDate = o.HasDate;
  platform.Date = o.Date;

  FileKind kind;
  if (const int status = mqz::ReadStateFile(in, o.Settings, kind)) return status;
  const bool settings = kind.Settings;
  // OUT takes IN's kind; a saved game under a settings name would only be
  // misread later.
  if (!settings && mqz::NameSaysSettings(out)) {
    return Failure(out,
                   (std::string("the name says a settings file, but ") + in + " is a saved game").c_str());
  }
  // A refused action is reported and the following ones still run; the file is written and the
  // exit status stays 0 unless the write fails.
  for (const mqz::Action& action : actions) {
    std::string refusal;
    if (!mqz::ApplyAction(action, refusal)) {
      std::fprintf(stderr, "mqz: %s: %s\n", mqz::Printable(in).c_str(), refusal.c_str());
    }
  }
  if (!mqz::SetFilePath(out)) return Failure(out, "the path is too long");
  // The write goes to mq::FilePath, which SetFilePath has just pointed at OUT; TS_SETTINGS is
  // added only for a settings file, so OUT keeps the layout IN had.
  if (mq::TransferStateFile(settings ? mq::TS_SETTINGS | mq::TS_WRITE : mq::TS_WRITE) != mq::TS_DONE) {
    return Failure(out, mq::TransferFailureReason());
  }
  return 0;
}

int RunCommand(int argc, char** argv, MqzPlatform& platform) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return mqz::EXIT_USAGE;
  }
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options options;
  if (command == "show") {
    if (const int status = ParseOptions(argc, argv, false, options)) return status;
    if (options.Words.size() != 1) return Usage("show takes one file");
    return Show(options.Words[0], options.Settings);
  }
  if (command == "play") {
    if (const int status = ParseOptions(argc, argv, true, options)) return status;
    if (options.Words.size() < 2) return Usage("play needs an input and an output file");
    return Play(options, platform);
  }
  // These commands read their own options, so they are given the whole command line.
  if (command == "solve" || command == "hint") return mqz::RunSolver(argc, argv);
  if (command == "review") return mqz::RunReview(argc, argv);
  return Usage("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // Past a file size limit a write then fails and is undone, instead of the
  // program being killed in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Installed before any command runs, so every read of the clock or the date goes through
  // MqzPlatform.
  MqzPlatform platform;
  mq::SetPlatform(&platform);
  // Returns EXIT_FILE instead of the command's status when what was printed could not be written
  // to standard output.
  return mqz::FinishOutput(RunCommand(argc, argv, platform));
}
