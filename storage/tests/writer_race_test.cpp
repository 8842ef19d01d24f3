// Two copies of the game writing one settings file at the same time, each
// entering its records between a read and a write: no record is lost.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "storage/tests/storage_test_support.h"

extern char** environ;

namespace mq {
namespace {

// Rounds each writer runs; passed to the writer program and used below to count the 2 * kRounds
// expected records.
constexpr int kRounds = 40;

// Spawns the score writer with the program path, a name and the round count; returns its pid, or
// -1 if posix_spawn fails.
pid_t StartWriter(const std::string& program, const char* name) {
  const std::string rounds = std::to_string(kRounds);
  std::vector<char*> argv = {const_cast<char*>(MQ_SCORE_WRITER), const_cast<char*>(program.c_str()),
                             const_cast<char*>(name), const_cast<char*>(rounds.c_str()), nullptr};
  pid_t pid = -1;
  return posix_spawn(&pid, MQ_SCORE_WRITER, nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// True when any loaded high score table holds a record with exactly this name and these points.
bool HasRecord(const std::string& name, int points) {
  for (const HighScoreRecord& r : HighScoreTables) {
    if (name == r.Name && r.Points == points) return true;
  }
  return false;
}

TEST(WriterRace, TwoWritersOnOneSettingsFileLoseNoRecord) {
  char pattern[] = "/tmp/mq_race_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string program = folder + "/marblequake.exe";
  // Both writers start before either is waited for, so their reads and writes can interleave.
  const pid_t a = StartWriter(program, "A");
  const pid_t b = StartWriter(program, "B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  for (const pid_t writer : {a, b}) {
    int status = -1;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // Cleared first, so any record found came from the file the writers left beside the program.
  testing::ResetStorageState();
  std::snprintf(FilePath, sizeof FilePath, "%s/marblequake.ini", folder.c_str());
  ASSERT_EQ(TransferStateFile(TS_SETTINGS), TS_DONE) << TransferFailureReason();
  int lost = 0;
  for (const char* writer : {"A", "B"}) {
    // Round 3 of writer A is expected with 1003 points.
    for (int round = 0; round < kRounds; ++round)
      lost += !HasRecord(testing::Numbered(writer, round), 1000 + round);
  }
  EXPECT_EQ(lost, 0) << "of " << 2 * kRounds << " records";
  testing::ResetStorageState();
  EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
}

}  // namespace
}  // namespace mq
