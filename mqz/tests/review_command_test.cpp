// mqz review from the outside: what it refuses, with one line and its exit
// status and no output file, and the same JSON on every run.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "mqz/tests/mqz_runner.h"

namespace {

using mqz::testing::Mqz;
using mqz::testing::MqzRun;

// Builds the path from this source file's own directory as __FILE__ gives it, so the corpus is
// found from the source tree rather than the working directory.
std::string Corpus(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/../../storage/tests/corpus/" + name;
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, which the
// size assertion in the first test then catches.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Stores value little-endian, lowest byte first, over the four bytes from at; at + 3 must lie
// inside bytes, since operator[] checks nothing.
void Put32(std::string& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Lists names in folder, skipping every name that begins with a dot, which drops . and ..; a
// folder that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  if (d) closedir(d);
  return names;
}

class ReviewCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::TempDir() + "review_" + std::to_string(getpid());
    mkdir(folder_.c_str(), 0755);
  }
  void TearDown() override {
    for (const std::string& name : Entries(folder_)) std::remove((folder_ + "/" + name).c_str());
    // taken.html is a folder the first test makes; it is removed before the test folder, which
    // rmdir deletes only once it is empty.
    rmdir((folder_ + "/taken.html").c_str());
    rmdir(folder_.c_str());
  }
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string folder_;
};

// Offsets in a saved game of version 107.
constexpr size_t MOVE_COUNT_AT = 968;
constexpr size_t MOVE_TOTAL_AT = 972;
constexpr size_t FIRST_LOGGED_ROW_AT = 977;

TEST_F(ReviewCommand, RefusesWithOneLineAndWritesNothing) {
  const std::string game = Bytes(Corpus("saved_107.mqz"));
  ASSERT_EQ(game.size(), 4126u);
  // longer claims 300 moves in both the count and the total fields, and damaged flips the low
  // three bits of the first logged row's byte.
  std::string longer = game, damaged = game;
  Put32(longer, MOVE_COUNT_AT, 300);
  Put32(longer, MOVE_TOTAL_AT, 300);
  damaged[FIRST_LOGGED_ROW_AT] = static_cast<char>(damaged[FIRST_LOGGED_ROW_AT] ^ 7);
  std::string unplayed = game;
  // Only the count field is zeroed; the total field keeps the value it had.
  Put32(unplayed, MOVE_COUNT_AT, 0);
  const std::string good = Write("good.mqz", game);
  const std::string page = folder_ + "/page.html", lesson = folder_ + "/lesson.mqz";
  const std::string taken = folder_ + "/taken.html";  // a folder
  mkdir(taken.c_str(), 0755);
  // Both outputs are named in the first five cases, so each refusal of the input must come before
  // page.html or lesson.mqz is created, which the loop checks.
  const std::string outputs = " --positions 50 --threads 1 --html " + page + " --out " + lesson;
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  // Status 2 marks a wrong command line and 1 a file or output mqz refuses; every Write here runs
  // before any case is checked.
  const Case cases[] = {
      {Write("text.mqz", "1 2\n2 1\n") + outputs, 1, "is not supported"},
      {Write("short.mqz", game.substr(0, 2000)) + outputs, 1, "too short"},
      {Write("unplayed.mqz", unplayed) + outputs, 1, "no move has been played"},
      {Write("longer.mqz", longer) + outputs, 1, "300 moves played, more than the 224"},
      {Write("damaged.mqz", damaged) + outputs, 1, "history of the moves played is damaged"},
      {good + " --positions 50 --html " + folder_ + "/none/page.html", 1, "no file can be created"},
      {good + " --positions 50 --out " + folder_ + "/none/lesson.mqz", 1, "no file can be created"},
      {good + " --positions 50 --out " + folder_ + "/lesson.ini", 1, "the name says a settings file"},
      {good + " --positions 50 --html " + taken, 1, "not a regular file"},
      {good + " --positions 0", 2, "--positions needs a count"},
      {good + " --html", 2, "--html needs one file name"},
      {good + " " + good, 2, "review takes one file"},
      {"", 2, "review needs a saved game"},
  };
  for (const Case& c : cases) {
    const MqzRun run = Mqz("review " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.arguments << "\n" << run.errors;
    // Counts lines that begin with "mqz: "; each refusal must print exactly one such line.
    const std::regex message("(^|\n)mqz: ");
    EXPECT_EQ(std::distance(std::sregex_iterator(run.errors.begin(), run.errors.end(), message), {}), 1)
        << "one line\n"
        << run.errors;
    // Leftovers are looked for after every case, so one left by an earlier case would also fail
    // each later case.
    for (const std::string& name : Entries(folder_)) {
      EXPECT_TRUE(name.find(".tmp") == std::string::npos && name != "page.html" && name != "lesson.mqz")
          << c.arguments << " left " << name;
    }
  }
}

TEST_F(ReviewCommand, JsonHasItsKeysAndIsTheSameOnEveryRun) {
  const std::string arguments = "review " + Corpus("saved_107.mqz") + " --positions 300 --threads 1 --json";
  const MqzRun first = Mqz(arguments), second = Mqz(arguments);
  ASSERT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(first.output, second.output);
  // The pattern fixes key order and spacing and asks for exactly seven move objects, each on its
  // own line with an optional trailing comma.
  const std::regex object(
      R"(\{"score": (\d+), "rest": (\d+), "best": (\d+), "moves": \[\n)"
      R"((\{"number": \d+, "played": "\d+,\d+", "tiles": \d+, "points": \d+, "best_move": "\d+,\d+", )"
      R"("best_total": \d+, "lost": \d+\},?\n){7}\]\}\n)");
  EXPECT_TRUE(std::regex_match(first.output, object)) << first.output;
}

}  // namespace
