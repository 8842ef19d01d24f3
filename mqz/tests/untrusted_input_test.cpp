// mqz given what a careless or hostile user gives it: files too long, bytes
// that are no text, system errors, outputs that fail, limits of options, and
// the names and rules that `solve --out` refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "mqz/tests/mqz_runner.h"

namespace {

using mqz::testing::Mqz;
using mqz::testing::MqzRun;

class UntrustedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an executable mqz beside the test the fixture is skipped, and dir_ stays empty,
    // which TearDown checks before removing anything.
    if (access(mqz::testing::MqzBinary().c_str(), X_OK) != 0) GTEST_SKIP() << "mqz is not built";
    // dir_ ends with a slash, so names are appended to it directly.
    dir_ = ::testing::TempDir() + "mqz_untrusted_" + std::to_string(getpid()) + "/";
    ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
  }
  void TearDown() override {
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
    return dir_ + name;
  }
  static std::string Corpus(const char* name) {
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/../../storage/tests/corpus/" + name;
  }

  struct Case {
    std::string arguments;
    int status;
    const char* expected;  // in the one message, or on standard output when the status is 0
    // An empty unwritten skips the check that a path was never created.
    std::string unwritten = "";
  };

  void Check(const Case& c) {
    const MqzRun run = Mqz(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.errors;
    // A successful case searches standard output for expected and a failing one standard error; an
    // empty expected matches anything.
    const std::string& where = c.status == 0 ? run.output : run.errors;
    EXPECT_NE(where.find(c.expected), std::string::npos) << c.arguments << "\n" << where;
    if (c.status != 0) {
      // One message, whatever note the checked build adds.
      int messages = 0;
      std::istringstream lines(run.errors);
      for (std::string line; std::getline(lines, line);) {
        // rfind at position 0 tests only the prefix; a line holding "unoptimised" is not counted
        // as a message.
        messages += line.rfind("mqz: ", 0) == 0 && line.find("unoptimised") == std::string::npos;
      }
      EXPECT_EQ(messages, 1) << c.arguments << "\n" << run.errors;
    }
    if (!c.unwritten.empty()) {
      // access with F_OK fails when the path does not exist, which is what must hold here.
      EXPECT_NE(access(c.unwritten.c_str(), F_OK), 0) << c.unwritten;
    }
  }

  std::string dir_;
};

// A 29x29 board whose only group is the pair at the bottom left, every row
// padded past a MiB in all: cut anywhere, it would be another board.
std::string PaddedBoard() {
  // Cells alternate 1 and 2 by column plus row, so no two neighbours match except the two 3s at
  // the left of the last row; each row is 58 characters, 40000 spaces and a newline, 40059 bytes,
  // and 29 rows make 1161711, past 1048576.
  std::string text;
  for (int r = 0; r < 29; ++r) {
    for (int c = 0; c < 29; ++c) text += r == 28 && c < 2 ? "3 " : (c + r) % 2 ? "2 " : "1 ";
    text += std::string(40000, ' ') + "\n";
  }
  return text;
}

std::string SquareBoard(int side) {
  std::string row;
  for (int c = 0; c < side; ++c) row += "1 ";
  std::string text;
  for (int r = 0; r < side; ++r) text += row + "\n";
  return text;
}

// A board with one pair, its last row padded with spaces to `size` bytes.
std::string BoardOfSize(size_t size) {
  // text is 7 bytes, so size - 8 spaces and a newline make exactly size bytes; size must be at
  // least 8 or the subtraction wraps.
  const std::string text = "1 2\n1 3";
  return text + std::string(size - text.size() - 1, ' ') + "\n";
}

// The first sizes frame the limit: a board of exactly 16 MiB is solved, one byte more is refused,
// and so is a 17 MiB tail of spaces after a valid board.
TEST_F(UntrustedInputTest, InputsAndOutputs) {
  // The prefix ends with --board, so each board path is appended straight after it.
  const std::string solve = "solve --rule 0 --seconds 0.2 --board ";
  const std::string saved = Corpus("saved_107.mqz");
  constexpr size_t MIB = 1 << 20;
  // Every Write runs while the array is built, before any case is checked; lengths are given where
  // the bytes hold a NUL, refused bytes are echoed as \x escapes, the UTF-8 byte order mark with
  // CRLF ends is accepted, and UTF-16 is refused with or without its mark.
  const Case cases[] = {
      {solve + Write("padded.txt", PaddedBoard()), 0, "moves: 0,28"},
      {solve + Write("16mib.txt", BoardOfSize(16 * MIB)), 0, "moves: 0,1"},
      {solve + Write("over16mib.txt", BoardOfSize(16 * MIB + 1)), 1, "longer than 16 MiB"},
      {solve + Write("wide.txt", SquareBoard(1000)), 1, "the board is 1000x1000"},
      {solve + Write("huge.txt", "1 2\n2 1\n" + std::string(17 << 20, ' ')), 1, "longer than 16 MiB"},
      {solve + Write("nul.txt", std::string("1 2\n\0 1\n", 8)), 1, "row 2: '\\x00' is no colour"},
      {solve + Write("esc.txt", "1 2\n\x1b[31m\n"), 1, "row 2: '\\x1b' is no colour"},
      {solve + Write("del.txt", "1 2\n\x7f 1\n"), 1, "row 2: '\\x7f' is no colour"},
      {solve + Write("high.txt", "1 2\n\xe9 1\n"), 1, "row 2: '\\xe9' is no colour"},
      {solve + Write("bom.txt",
                     "\xEF\xBB\xBF"
                     "1 2 3\r\n1 3 2\r\n"),
       0, "score: 22\nmoves: 0,1\n"},
      {solve + Write("utf16.txt", std::string("\xFF\xFE"
                                              "1\0 \0"
                                              "2\0",
                                              8)),
       1, "UTF-16, which mqz does not read"},
      {solve + Write("utf16be.txt", std::string("\xFE\xFF\0001\0 ", 6)), 1,
       "UTF-16, which mqz does not read"},
      {solve + Write("utf16le_bare.txt", std::string("1\0 \0002\0\n\0", 8)), 1, "UTF-16, which mqz"},
      {solve + Write("utf16be_bare.txt", std::string("\0001\0 \0002\0\n", 8)), 1, "UTF-16, which mqz"},
      {"show " + dir_, 1, "Is a directory"},
      {solve + dir_, 1, "Is a directory"},
      {"show /dev/stdin < " + saved, 0, "kind: saved game (version 107, 4126 bytes"},
      {"show " + saved + " > /dev/full", 1, "standard output: No space left on device"},
      {"--help > /dev/full", 1, "standard output:"},
      {"play " + saved + " " + dir_ + "closed.mqz >&-", 0, ""},
      {"show " + dir_ + "closed.mqz >&-", 1, "standard output: Bad file descriptor"},
      {solve + dir_ + "bom.txt > /dev/full", 1, "standard output:"},
      {"solve --seconds 1e9 " + saved, 2, "--seconds is at most 1000000"},
      {"solve --memory 100000000 " + saved, 2, "--memory is at most 1048576 MiB"},
      {"solve --memory 8 " + saved, 2, "--memory needs 16 MiB or more"},
  };
  // Order matters: the closed.mqz that play writes with standard output closed is the file the
  // next case shows, and /dev/full makes every write to standard output fail.
  for (const Case& c : cases) Check(c);
}

TEST_F(UntrustedInputTest, SolveOutRefusesWhatIsNoSavedGame) {
  // A 6x6 board of one colour; the 5x5 one is what --rule 1 refuses for having too few columns.
  const std::string board = Write("board.txt", SquareBoard(6));
  const std::string small = Write("small.txt", SquareBoard(5));
  const std::string saved = Corpus("saved_107.mqz");
  const std::string finished = Corpus("saved_107_finished.mqz");
  // Names with .ini anywhere in them, in any case, are refused, and each refused case's output
  // path must not exist afterwards.
  const Case cases[] = {
      {"solve " + saved + " --out " + dir_ + "Best.INI", 1, "the name says a settings file",
       dir_ + "Best.INI"},
      {"solve " + saved + " --out " + dir_ + "b.ini.Bak", 1, "the name says a settings file",
       dir_ + "b.ini.Bak"},
      {"solve " + saved + " --rule standard --out " + dir_ + "s.mqz", 2, "the game has no rule \"standard\"",
       dir_ + "s.mqz"},
      {"solve --board " + board + " --out " + dir_ + "r.mqz", 2, "--out with --board needs", dir_ + "r.mqz"},
      {"solve --rule 1 --board " + small + " --out " + dir_ + "5.mqz", 1, "6 to 29 columns", dir_ + "5.mqz"},
      {"hint " + saved + " --out " + dir_ + "h.mqz", 2, "--out goes with solve", dir_ + "h.mqz"},
      {"solve " + saved + " --seconds 0.2 --out " + dir_ + "no/dir/x.mqz", 1, "cannot be written",
       dir_ + "no/dir/x.mqz"},
      {"solve " + finished + " --seconds 0.2 --out " + dir_ + "f.mqz", 0, "(moves to redo: 0)"},
      {"show " + dir_ + "f.mqz", 0, "moves: 10 applied, 10 recorded\nfinished: yes\n"},
      {"solve --rule 2 --seconds 0.2 --board " + board + " --out " + dir_ + "one.mqz", 0,
       "(moves to redo: 1)"},
      {"show " + dir_ + "one.mqz", 0,
       "level: 0 (Easy)\nsize: 6x6 (Custom)\nshape: 0 (Rectangle)\nscoring: 2"},
  };
  // f.mqz and one.mqz are each written by one case and shown by the next, so these cases must run
  // in this order.
  for (const Case& c : cases) Check(c);
}

}  // namespace
