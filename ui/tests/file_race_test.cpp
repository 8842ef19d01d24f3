// Files written by more than one process on Windows: two copies of the game
// on one settings file lose no record, and mqz.exe never puts a saved game
// in the place of a settings file, whatever name Windows resolves to it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/high_scores.h"
#include "harness.h"
#include "storage/state_file.h"
#include "storage/system_files.h"

namespace mqtest {
namespace {

constexpr int kRounds = 20;
// Each writer's rounds take well under a second; a lock never freed would
// make them wait a few seconds a round.
constexpr DWORD kWriterLimitMilliseconds = 120000;

// A program built beside the tests' folder, started in the tests' folder.
HANDLE Start(const char* program, const char* arguments) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string exe = self;
  exe = exe.substr(0, exe.find_last_of("\\/")) + "\\..\\" + program;
  std::string command = "\"" + exe + "\" ";
  command += arguments;
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

DWORD Finish(HANDLE process) {
  DWORD status = 1;
  if (WaitForSingleObject(process, kWriterLimitMilliseconds) != WAIT_OBJECT_0) TerminateProcess(process, 1);
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return status;
}

// The file's bytes, read as the game reads them.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::vector<unsigned char> bytes(mq::SETTINGS_FILE_SIZE + 1);
  const long read = mq::Files().Read(path.c_str(), bytes.data(), static_cast<long>(bytes.size()));
  bytes.resize(read < 0 ? 0 : static_cast<size_t>(read));
  return bytes;
}

bool HasRecord(const char* writer, int round) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%d", writer, round);
  for (const mq::HighScoreRecord& r : mq::HighScoreTables) {
    if (std::strcmp(r.Name, name) == 0 && r.Points == 1000 + round) return true;
  }
  return false;
}

TEST(FileRace, TwoWritersOnOneSettingsFileLoseNoRecord) {
  const std::string program = TempPath("race.exe");
  DeleteFileA(TempPath("race.ini").c_str());
  char arguments[2][MAX_PATH + 32];
  for (int i = 0; i < 2; ++i) {
    std::snprintf(arguments[i], sizeof arguments[i], "\"%s\" %c %d", program.c_str(), "AB"[i], kRounds);
  }
  HANDLE a = Start("score_writer.exe", arguments[0]);
  HANDLE b = Start("score_writer.exe", arguments[1]);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Finish(a), 0u);
  EXPECT_EQ(Finish(b), 0u);

  ResetProgramState();
  std::snprintf(mq::FilePath, sizeof mq::FilePath, "%s", TempPath("race.ini").c_str());
  ASSERT_EQ(mq::TransferStateFile(mq::TS_SETTINGS), mq::TS_DONE) << mq::TransferFailureReason();
  int lost = 0;
  for (const char* writer : {"A", "B"}) {
    for (int round = 0; round < kRounds; ++round) lost += !HasRecord(writer, round);
  }
  EXPECT_EQ(lost, 0) << "of " << 2 * kRounds << " records";
  ResetProgramState();
}

// Windows drops trailing dots and spaces: these names are the settings file.
TEST(FileRace, ASavedGameNeverReplacesTheSettingsFile) {
  ResetProgramState();
  mq::Game.GameSettings.Columns = mq::Game.GameSettings.Rows = 6;
  std::snprintf(mq::FilePath, sizeof mq::FilePath, "%s", TempPath("names.ini").c_str());
  ASSERT_EQ(mq::TransferStateFile(mq::TS_SETTINGS | mq::TS_WRITE), mq::TS_DONE);
  std::snprintf(mq::FilePath, sizeof mq::FilePath, "%s", TempPath("names.mqz").c_str());
  ASSERT_EQ(mq::TransferStateFile(mq::TS_WRITE), mq::TS_DONE);
  const std::vector<unsigned char> settings = Bytes(TempPath("names.ini"));
  ASSERT_EQ(settings.size(), static_cast<size_t>(mq::SETTINGS_FILE_SIZE));
  for (const char* name : {"names.ini.", "names.ini ", "names.ini. ."}) {
    SCOPED_TRACE(name);
    char arguments[64];
    std::snprintf(arguments, sizeof arguments, "play names.mqz \"%s\"", name);
    EXPECT_NE(Finish(Start("mqz.exe", arguments)), 0u);
    EXPECT_EQ(Bytes(TempPath("names.ini")), settings);
  }
  ResetProgramState();
}

}  // namespace
}  // namespace mqtest
