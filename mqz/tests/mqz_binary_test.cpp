// Runs the built mqz beside this test program, when there is one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mqz/tests/mqz_runner.h"
#include "storage/tests/storage_test_support.h"

namespace mq {
namespace {

// Starts from the directory that __FILE__ names for this source, goes two levels up and then into
// the storage corpus, so the result does not depend on where the binary was built.
std::string Corpus(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/../../storage/tests/corpus/" + name;
}

using mqz::testing::Mqz;
using mqz::testing::MqzBinary;
using mqz::testing::MqzRun;

// Reads the whole file one byte at a time. A file that cannot be opened gives an empty vector, so
// a comparison against it fails instead of crashing.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return bytes;
}

// Each test skips when no executable mqz sits beside the test program. Otherwise it works in its
// own scratch directory, which TearDown removes.
class MqzBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(MqzBinary().c_str(), X_OK) != 0) GTEST_SKIP() << "mqz is not built beside the tests";
    // The process id keeps two test runs at the same moment in separate directories. The trailing
    // '/' lets file names be appended directly.
    dir_ = ::testing::TempDir() + "mqz_binary_test_" + std::to_string(getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
  }
  void TearDown() override {
    // dir_ stays empty when SetUp skipped, so a skipped test removes nothing.
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }
  std::string dir_;
};

TEST_F(MqzBinaryTest, ShowsASettingsFileWithItsTables) {
  const MqzRun run = Mqz(Corpus("settings_105.ini"));
  // A file given without a command word is a usage error, which exits with status 2.
  EXPECT_EQ(run.status, 2) << "no command is a usage error";
  const MqzRun show = Mqz("show " + Corpus("settings_105.ini"));
  ASSERT_EQ(show.status, 0) << show.output;
  // Each entry is matched as a substring of the output. The date is matched without its line
  // label.
  for (const char* line : {"version: 105\n", "level: 2 (Difficult)\n", "size: 11x12 (Small)\n", "sound: on\n",
                           "player: Marble Fan\n", "table 30 (Standard, Small):\n", "2026-03-05"}) {
    EXPECT_NE(show.output.find(line), std::string::npos) << line << "\n" << show.output;
  }
}

// The binary deals with --ticks 5000 and writes a new file. The same deal is then made here with
// the tick count and generator state set to match, and the board that show prints must contain
// this one row for row.
TEST_F(MqzBinaryTest, NewGameMatchesTheRulesInProcess) {
  const std::string out = dir_ + "dealt.mqz";
  const MqzRun play = Mqz("play " + Corpus("saved_101.mqz") + " " + out + " new --ticks 5000");
  ASSERT_EQ(play.status, 0) << play.output;
  const MqzRun show = Mqz("show " + out);
  ASSERT_EQ(show.status, 0) << show.output;

  // The same deal here: level 0, 8 by 7, from the generator's first state.
  testing::ResetStorageState();
  // The deal draws from the tick count, so it must equal the --ticks value given to the binary.
  class FixedTicks : public Platform {
    uint32_t TickCount() override { return 5000; }
  } ticks;
  testing::ScopedPlatform scoped(&ticks);
  Game.GameSettings.Level = 0;
  Game.ActiveColumns = 8;
  Game.ActiveRows = 7;
  RandomState = 1;
  NewGame();
  std::string board = "board:\n";
  for (int r = 0; r < 7; ++r) {
    // One digit per cell, '0' plus the tile number, with eight cells to a line, as show prints the
    // board.
    for (int c = 0; c < 8; ++c) board += static_cast<char>('0' + BoardAt(c, r));
    board += '\n';
  }
  EXPECT_NE(show.output.find(board), std::string::npos) << board << "\n" << show.output;
  // The input was a version-101 file, yet the file written reports 107.
  EXPECT_NE(show.output.find("version: 107\n"), std::string::npos);
  // Resets here so the game state dealt above does not carry into later tests.
  testing::ResetStorageState();
}

// Status 1 is for files that cannot be opened, written or read as asked, and status 2 is for usage
// errors. A refused action still exits with 0 but prints why. Every case must print its message as
// exactly one line on the error stream.
TEST_F(MqzBinaryTest, ErrorsNameTheFileAndSetTheStatus) {
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  const std::string out = dir_ + "out.mqz";
  // A saved game whose scoring rule (bytes 28 to 31) is 3, which no game has.
  std::vector<unsigned char> bytes = Bytes(Corpus("saved_107.mqz"));
  // Sets only the low byte of the rule field.
  bytes.at(28) = 3;
  const std::string rule3 = dir_ + "rule3.mqz";
  std::FILE* f = std::fopen(rule3.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const Case cases[] = {
      {"play " + dir_ + "missing.mqz " + out, 1, "missing.mqz: the file cannot be opened"},
      {"play " + Corpus("saved_107.mqz") + " " + out + " level=9", 2, "level=9"},
      {"play " + Corpus("saved_107.mqz") + " " + out + " --date 2026-02-30", 2, "--date"},
      {"frobnicate", 2, "unknown command"},
      {"show", 2, "show takes one file"},
      {"play " + Corpus("saved_101.mqz") + " " + out + " undo", 0, "undo: there is no move to take back"},
      {"play " + Corpus("saved_107.mqz") + " " + dir_ + "no/such/dir/out.mqz", 1,
       "out.mqz: the file cannot be written"},
      {"play " + Corpus("saved_107.mqz") + " " + out + " --ticks", 2, "--ticks needs"},
      {"play " + Corpus("saved_107.mqz") + " " + out + " 28,28", 0, "28,28: nothing is removed"},
      {"show --settings " + Corpus("saved_107.mqz"), 1, "a saved game, but --settings says a settings file"},
      {"play " + Corpus("saved_107.mqz") + " " + dir_ + "UP.INI", 1, "UP.INI: the name says a settings file"},
      {"solve " + rule3, 1, "the scoring rule in the file is none of 0..2; give --rule"},
  };
  for (const Case& c : cases) {
    const MqzRun run = Mqz(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << "\n" << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << "one line: " << run.errors;
  }
}

// A version-101 settings file changed by play is written at 6742 bytes, the settings length the
// binary writes. The fixed --date keeps the output the same on every run.
TEST_F(MqzBinaryTest, PlayKeepsTheSettingsLayout) {
  const std::string out = dir_ + "copy.ini";
  const MqzRun play = Mqz("play " + Corpus("settings_101.ini") + " " + out + " sound=off --date 2026-03-05");
  ASSERT_EQ(play.status, 0) << play.output;
  std::FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 6742);
  std::fclose(f);
  const MqzRun show = Mqz("show " + out);
  EXPECT_NE(show.output.find("sound: off\n"), std::string::npos) << show.output;
  EXPECT_NE(show.output.find("player: Marble Fan\n"), std::string::npos) << show.output;
}

// Random games played to their end here, written to real files, then run
// through mqz: no move gives the same bytes, an undo gives the score before
// the final move, and the final move made again gives the same bytes (the
// tables of a settings file included: no second entry).
TEST_F(MqzBinaryTest, FinishedGamesStayFinished) {
  // The deal draws from the tick count, so a fixed count makes each round repeat.
  class Ticks : public Platform {
    uint32_t TickCount() override { return 4321; }
  } ticks;
  testing::ScopedPlatform scoped(&ticks);
  std::mt19937 random(7);
  int finished = 0;
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    testing::ResetStorageState();
    std::strcpy(PlayerName, "Runner");
    RandomState = random();
    const testing::FinishedGame end = testing::PlayToTheEnd(random, 6 + static_cast<int>(random() % 6), 6);
    // Random play may stop before the game is over. Such rounds are skipped, and the count below
    // makes sure most rounds still test something.
    if (!Game.GameOver) continue;
    ++finished;
    // Even rounds write a settings file named .ini, and odd rounds write a saved game named .mqz.
    // The settings file carries the high-score tables that must not gain a second entry.
    const bool settings = round % 2 == 0;
    const std::string a = dir_ + "a" + std::to_string(round) + (settings ? ".ini" : ".mqz");
    std::strcpy(FilePath, a.c_str());
    ASSERT_EQ(TransferStateFile(settings ? TS_SETTINGS | TS_WRITE : TS_WRITE), TS_DONE);
    const std::vector<unsigned char> first = Bytes(a);
    // The final move, written as "column,row" in the form the action parser reads.
    const std::string move = std::to_string(end.Column) + "," + std::to_string(end.Row);

    const std::string b = dir_ + "b" + (settings ? ".ini" : ".mqz");
    ASSERT_EQ(Mqz("play " + a + " " + b).status, 0);
    EXPECT_EQ(Bytes(b), first) << "no move";
    // Reads b and writes it back in place with the final move taken back.
    ASSERT_EQ(Mqz("play " + b + " " + b + " undo").status, 0);
    const MqzRun show = Mqz("show " + b);
    EXPECT_NE(show.output.find("score: " + std::to_string(end.ScoreBefore) + "\n"), std::string::npos)
        << show.output;
    EXPECT_NE(show.output.find("finished: no\n"), std::string::npos) << show.output;
    for (int again = 0; again < 2; ++again) {
      // The first pass starts from a, and the second starts from b, which the first pass left
      // finished. In both cases, undoing and replaying the final move must give back the first
      // file's bytes.
      ASSERT_EQ(Mqz("play " + (again ? b : a) + " " + b + " undo " + move).status, 0);
      EXPECT_EQ(Bytes(b), first) << "finished again, " << again;
    }
  }
  EXPECT_GT(finished, 16);
  testing::ResetStorageState();
}

// The kind is decided by the file's length, not by its name. A length that fits neither layout is
// taken as a saved game. Saved-game bytes under a settings-like name, or with --settings, are
// refused, and nothing is written. An older or padded input is written at the length of its kind's
// layout.
TEST_F(MqzBinaryTest, KindComesFromTheBytesAndIsNeverConverted) {
  struct Case {
    const char* corpus;
    const char* name;
    const char* flag;
    const char* kind;  // as `show` prints it; null: refused
    long size;         // of what `play` writes
    // Zero bytes appended to the copy. This is used only to push a settings file to a length that
    // fits neither layout: 6742 + 10 = 6752.
    int padding = 0;   // bytes added to the copy
  };
  const Case cases[] = {
      {"settings_107.ini", "marblequake.ini.bak", "", "kind: settings file (version 107, 6742 bytes", 6742},
      {"settings_107.ini", "UP.INI", "", "kind: settings file", 6742},
      {"settings_105.ini", "no_extension", "", "kind: settings file (version 105, 6142 bytes", 6742},
      {"saved_103.mqz", "game.mqz", "", "kind: saved game (version 103, 4130 bytes", 4126},
      {"saved_107.mqz", "game.ini", "", nullptr, 0},
      {"saved_107.mqz", "game.ini.bak", "", nullptr, 0},
      {"saved_107.mqz", "flagged.mqz", "--settings", nullptr, 0},
      {"settings_107.ini", "longer", "",
       "kind: saved game (version 107, 6752 bytes: neither layout's length, so taken as a saved game", 4126,
       10},
  };
  for (const Case& c : cases) {
    const std::string in = dir_ + c.name;
    ASSERT_EQ(std::system(("cp " + Corpus(c.corpus) + " " + in).c_str()), 0);
    if (c.padding > 0) {
      ASSERT_EQ(std::system(("head -c " + std::to_string(c.padding) + " /dev/zero >> " + in).c_str()), 0);
    }
    // An empty flag leaves only a trailing space in the command.
    const MqzRun show = Mqz("show " + in + " " + c.flag);
    const std::string out = dir_ + "out_" + c.name;
    const MqzRun play = Mqz("play " + in + " " + out + " " + c.flag);
    if (c.kind == nullptr) {
      EXPECT_EQ(show.status, 1) << c.name << "\n" << show.output;
      EXPECT_EQ(play.status, 1) << c.name << "\n" << play.output;
      EXPECT_NE(play.errors.find("a saved game, but"), std::string::npos) << play.errors;
      // A refused play must not create its output file.
      EXPECT_NE(access(out.c_str(), F_OK), 0) << "nothing written for " << c.name;
      continue;
    }
    EXPECT_NE(show.output.find(c.kind), std::string::npos) << c.name << "\n" << show.output;
    ASSERT_EQ(play.status, 0) << c.name << "\n" << play.output;
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr) << c.name;
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(std::ftell(f), c.size) << c.name;
    std::fclose(f);
  }
}

}  // namespace
}  // namespace mq
