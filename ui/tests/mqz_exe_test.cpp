// mqz.exe as a Windows player uses it beside the game: on a game saved with
// Ctrl+S, and the best line it writes opened with File > Open and redone
// with Ctrl+Y in the real window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/game_state.h"
#include "harness.h"
#include "resource.h"

namespace mqtest {
namespace {

struct MqzRun {
  DWORD Status = 1;
  std::string Output;  // standard output and standard error together
};

// mqz.exe is built in the folder above the tests; it runs in the tests'
// folder, so file names need no path.
MqzRun RunMqz(const std::string& arguments) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string exe = self;
  exe = exe.substr(0, exe.find_last_of("\\/")) + "\\..\\mqz.exe";
  std::string command = "\"" + exe + "\" " + arguments;

  MqzRun run;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = start.hStdError = writeEnd;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  const BOOL started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process);
  CloseHandle(writeEnd);
  if (started) {
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got > 0) run.Output.append(chunk, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &run.Status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  return run;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

class MqzExeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    LoadBoard({"113344", "113344", "225511", "225511", "334422", "334422"});
  }

  // Ctrl+S in the window.
  void SaveAs(const char* name) {
    ChosenFile = TempPath(name);
    WhenDialog(nullptr, ChooseFileToSave);
    RunCommand(IDM_SAVE);
    ASSERT_EQ(PendingDialogActions(), 0);
  }
  // Ctrl+Y until Redo greys, at most `most` times: how many.
  int RedoUntilGreyed(int most) {
    int redone = 0;
    for (; !IsGrayed(IDM_REDO) && redone < most; ++redone) RunCommand(IDM_REDO);
    return redone;
  }
  // File > Open in the window.
  void Open(const char* name) {
    ChosenFile = TempPath(name);
    WhenDialog(nullptr, ChooseFileToOpen);
    RunCommand(IDM_OPEN);
    ASSERT_EQ(PendingDialogActions(), 0);
  }
};

TEST_F(MqzExeTest, ShowsAGameSavedInTheWindow) {
  RemoveGroupAt(0, 0);
  SaveAs("shown.mqz");
  const MqzRun run = RunMqz("show shown.mqz");
  EXPECT_EQ(run.Status, 0u) << run.Output;
  for (const char* line : {"kind: saved game (version 107, 4126 bytes", "size: 6x6 (Custom)", "score: 12",
                           "moves: 1 applied, 1 recorded", "board:\r\n..3344\r\n..3344\r\n"}) {
    EXPECT_TRUE(Has(run.Output, line)) << line << "\n" << run.Output;
  }
}

TEST_F(MqzExeTest, PlaysMovesThatTheWindowThenShows) {
  SaveAs("start.mqz");
  const MqzRun run = RunMqz("play start.mqz played.mqz 0,0 2,5 --date 2026-03-05");
  ASSERT_EQ(run.Status, 0u) << run.Output;
  Open("played.mqz");
  EXPECT_EQ(mq::Game.MoveCount, 2);
  EXPECT_EQ(StatusText(1), "\tScore: 24");
  RunCommand(IDM_UNDO);
  RunCommand(IDM_UNDO);
  EXPECT_EQ(mq::BoardAt(0, 0), 1);
  EXPECT_EQ(StatusText(1), "\tScore: 0");
}

// Numbers are read in 64 bits here too, where `long` has 32: every tick
// count deals (4294967295 is -1 to the deal, which then gives colour 1
// everywhere), and numbers past 32 bits are refused, not wrapped.
TEST_F(MqzExeTest, NumbersOfTenDigitsAndMore) {
  SaveAs("numbers.mqz");
  struct Case {
    const char* Arguments;
    DWORD Status;
    const char* Expected;
  };
  const Case cases[] = {
      {"play numbers.mqz dealt.mqz new --ticks 4294967295", 0, ""},
      {"show dealt.mqz", 0, "board:\r\n111111\r\n111111\r\n111111\r\n111111\r\n111111\r\n111111\r\n"},
      {"play numbers.mqz refused.mqz new --ticks 4294967296", 2,
       "--ticks needs a tick count from 0 to 4294967295"},
      {"play numbers.mqz refused.mqz level=4294967297", 2, "the level is 0 to 3"},
      {"play numbers.mqz refused.mqz custom=4294967302x6", 2, "a custom size is CxR"},
      {"play numbers.mqz refused.mqz 4294967296,0", 2, "a move is C,R"},
      {"solve numbers.mqz --threads 4294967297", 2, "--threads needs a count from 1 to 256"},
  };
  for (const Case& c : cases) {
    const MqzRun run = RunMqz(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments << "\n" << run.Output;
    EXPECT_TRUE(Has(run.Output, c.Expected)) << c.Arguments << "\n" << run.Output;
  }
  EXPECT_EQ(GetFileAttributesA(TempPath("refused.mqz").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The player's way: save, solve into best.mqz, open it and press Ctrl+Y
// until Redo greys; the status bar ends at the score of the line.
TEST_F(MqzExeTest, TheBestLineOpensInTheGameAndRedoesToItsScore) {
  RemoveGroupAt(0, 0);
  SaveAs("mygame.mqz");
  const MqzRun run = RunMqz("solve mygame.mqz --seconds 1 --threads 1 --out best.mqz");
  ASSERT_EQ(run.Status, 0u) << run.Output;
  const size_t at = run.Output.find("score: ");
  ASSERT_NE(at, std::string::npos) << run.Output;
  const int lineScore = std::atoi(run.Output.c_str() + at + 7);
  const std::string moves = run.Output.substr(run.Output.find("moves:"));
  const int lineMoves = static_cast<int>(std::count(moves.begin(), moves.begin() + moves.find('\n'), ','));
  ASSERT_GT(lineMoves, 2) << run.Output;

  LoadBoard({"123412", "341234", "123412", "341234", "123412", "341234"});  // another game on screen
  Open("best.mqz");
  EXPECT_EQ(StatusText(1), "\tScore: 12");
  EXPECT_FALSE(IsGrayed(IDM_UNDO)) << "the move played before stays undoable";
  EXPECT_EQ(RedoUntilGreyed(lineMoves + 1), lineMoves);
  int left = 0;
  for (uint8_t cell : mq::Game.Board) left += cell != 0;
  // Redo adds no end bonus; the search's score includes it.
  const int bonus = left <= 5 ? 20 * (5 - left) : 0;
  EXPECT_EQ(StatusText(1), "\tScore: " + std::to_string(12 + lineScore - bonus)) << run.Output;
}

// A review's lesson the player's way: three moves played as they come,
// saved, reviewed into lesson.mqz, opened before the costliest move and
// redone with Ctrl+Y to the total the review gave for the better line.
TEST_F(MqzExeTest, TheReviewLessonOpensBeforeTheCostliestMoveAndRedoesTheBetterLine) {
  for (int played = 0; played < 3; ++played) {
    bool removed = false;
    for (int c = 0; c < 6 && !removed; ++c) {
      for (int r = 0; r < 6 && !removed; ++r) {
        const uint8_t tile = mq::BoardAt(c, r);
        if (tile != 0 && (mq::BoardAt(c + 1, r) == tile || mq::BoardAt(c, r + 1) == tile)) {
          RemoveGroupAt(c, r);
          removed = true;
        }
      }
    }
  }
  SaveAs("reviewed.mqz");
  const MqzRun run = RunMqz("review reviewed.mqz --positions 3000 --threads 1 --out lesson.mqz");
  ASSERT_EQ(run.Status, 0u) << run.Output;
  int before = 0, toRedo = 0;
  const size_t at = run.Output.find("lesson: lesson.mqz (before move ");
  ASSERT_NE(at, std::string::npos) << run.Output;
  ASSERT_EQ(std::sscanf(run.Output.c_str() + at, "lesson: lesson.mqz (before move %d; moves to redo: %d)",
                        &before, &toRedo),
            2);
  // The table's row of that move: its best total.
  int bestTotal = 0;
  char row[16];
  std::snprintf(row, sizeof row, "\n%4d  ", before);
  const size_t table = run.Output.find(row);
  ASSERT_NE(table, std::string::npos) << run.Output;
  char played[16], best[16];
  int tiles = 0, points = 0;
  ASSERT_EQ(std::sscanf(run.Output.c_str() + table + 1, "%*d %15s %d %d %15s %d", played, &tiles, &points,
                        best, &bestTotal),
            5)
      << run.Output;

  Open("lesson.mqz");
  EXPECT_EQ(mq::Game.MoveCount, before - 1);
  const int scoreBefore = std::atoi(StatusText(1).c_str() + std::strlen("\tScore: "));
  EXPECT_EQ(RedoUntilGreyed(toRedo + 1), toRedo);
  int left = 0;
  for (uint8_t cell : mq::Game.Board) left += cell != 0;
  const int bonus = left <= 5 ? 20 * (5 - left) : 0;  // the review's total has it, redo does not
  EXPECT_EQ(StatusText(1), "\tScore: " + std::to_string(scoreBefore + bestTotal - bonus)) << run.Output;
}

}  // namespace
}  // namespace mqtest
