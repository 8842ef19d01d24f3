// Two writers of one settings file: the tables another writer left in the
// file join this copy's before it writes, told against the tables this copy
// last read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/tests/storage_test_support.h"

namespace mq {
namespace {

using testing::Get32;
using testing::MemoryPlatform;
using testing::Record;
using testing::ScopedPlatform;

constexpr const char* kProgram = "C:\\Games\\mq\\marblequake.exe";
constexpr const char* kSettings = "C:\\Games\\mq\\marblequake.ini";
constexpr size_t kTablesAt = 968;
constexpr int kTable = 30;  // Standard, Small

// A table as names with their points; a record's date is its points' low bits.
using Table = std::vector<std::pair<std::string, int>>;

HighScoreRecord Entry(const std::pair<std::string, int>& e) {
  return Record(e.first.c_str(), e.second, static_cast<uint16_t>(0x8000 | (e.second & 0x7FFF)));
}

void PutTable(HighScoreRecord* table, const Table& records) {
  for (int i = 0; i < 10; ++i)
    table[i] = i < static_cast<int>(records.size()) ? Entry(records[i]) : HighScoreRecord{};
}

Table FileTable(const std::vector<unsigned char>& file) {
  Table t;
  for (int i = 0; i < 10; ++i) {
    const size_t at = kTablesAt + 20 * (kTable + i);
    const char* name = reinterpret_cast<const char*>(&file[at]);
    if (name[0] != '\0') t.emplace_back(name, Get32(file, at + 16));
  }
  return t;
}

Table Numbered10(const char* prefix, int points) {
  Table t;
  for (int i = 0; i < 10; ++i) t.emplace_back(testing::Numbered(prefix, i), points);
  return t;
}

// The table with one more record in its place, the lowest falling out.
Table With(Table t, std::pair<std::string, int> record) {
  auto at = t.begin();
  while (at != t.end() && at->second >= record.second) ++at;
  t.insert(at, record);
  if (t.size() > 10) t.pop_back();
  return t;
}

class ScoreMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetStorageState();
    SetProgramPath(kProgram);
    Game.GameSettings.Columns = Game.GameSettings.Rows = 6;
    Game.ActiveColumns = Game.ActiveRows = 6;
  }
  void TearDown() override {
    SetProgramPath(nullptr);
    testing::ResetStorageState();
  }
  // Writes `base` as the file and reads it back, as a copy does at start.
  void StartWith(const Table& base) {
    PutTable(&HighScoreTables[kTable], base);
    ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
    ASSERT_EQ(TransferState(TS_SETTINGS), TS_DONE);
  }
  // Another writer's table, written into the file's bytes.
  void OtherWrites(const Table& disk) {
    HighScoreRecord table[10];
    PutTable(table, disk);
    std::memcpy(&platform_.Files.at(kSettings)[kTablesAt + 20 * kTable], table, sizeof table);
  }

  MemoryPlatform platform_;
  ScopedPlatform scoped_{&platform_};
};

TEST_F(ScoreMergeTest, BothWritersChangesReachTheFile) {
  struct Case {
    const char* what;
    Table base, disk, mine, expected;
  };
  const Table full = {{"A", 100}, {"B", 90}, {"C", 80}, {"D", 70}, {"E", 60},
                      {"F", 50},  {"G", 40}, {"H", 30}, {"I", 20}, {"J", 10}};
  const Case cases[] = {
      {"added on disk", {{"A", 100}}, {{"A", 100}, {"X", 50}}, {{"A", 100}}, {{"A", 100}, {"X", 50}}},
      {"cleared on disk", {{"A", 100}, {"B", 90}}, {}, {{"A", 100}, {"B", 90}, {"M", 95}}, {{"M", 95}}},
      {"added here", {{"A", 100}}, {{"A", 100}}, {{"M", 150}, {"A", 100}}, {{"M", 150}, {"A", 100}}},
      {"cleared here", {{"A", 100}}, {{"A", 100}, {"X", 50}}, {}, {{"X", 50}}},
      {"both added to a full table", full, With(full, {"X", 85}), With(full, {"M", 95}),
       With(With(full, {"X", 85}), {"M", 95})},
      {"the same record entered by both: two games",
       {},
       {{"S", 70}, {"X", 60}},
       {{"S", 70}},
       {{"S", 70}, {"S", 70}, {"X", 60}}},
      {"a record both had, cleared on disk", {{"S", 70}}, {}, {{"S", 70}, {"S", 70}}, {{"S", 70}}},
      {"a change in the tenth place only", full, With(Table(full.begin(), full.end() - 1), {"Y", 15}), full,
       With(Table(full.begin(), full.end() - 1), {"Y", 15})},
      {"ten equal scores against ten of this copy's",
       {},
       Numbered10("X", 50),
       Numbered10("M", 50),
       Numbered10("M", 50)},
      {"an equal score from the other writer goes below",
       {},
       {{"X", 70}},
       {{"M", 70}},
       {{"M", 70}, {"X", 70}}},
  };
  for (const Case& c : cases) {
    StartWith(c.base);
    OtherWrites(c.disk);
    PutTable(&HighScoreTables[kTable], c.mine);
    const std::vector<HighScoreRecord> others(HighScoreTables, HighScoreTables + HIGH_SCORE_RECORDS);
    ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE) << c.what;
    EXPECT_EQ(FileTable(platform_.Files.at(kSettings)), c.expected) << c.what;
    // The copy goes on with the tables it wrote; the other tables are its own.
    EXPECT_EQ(
        std::memcmp(&HighScoreTables[kTable], &platform_.Files.at(kSettings)[kTablesAt + 20 * kTable], 200),
        0);
    for (int i = 0; i < HIGH_SCORE_RECORDS; ++i) {
      if (i / 10 != kTable / 10) {
        ASSERT_EQ(std::memcmp(&HighScoreTables[i], &others[i], 20), 0) << i;
      }
    }
  }
}

// The game's own record keeps its name field where the merge moved it.
TEST_F(ScoreMergeTest, TheNewRecordIsFollowedToItsPlace) {
  Game.GameSettings.Level = 1;
  StartWith({{"A", 100}});
  Game.Score = 80;
  std::strcpy(PlayerName, "Me");
  ASSERT_EQ(InsertHighScore(80), 1);
  OtherWrites({{"A", 100}, {"X", 90}});
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  EXPECT_EQ(NewRecordIndex, kTable + 2);
  NameScoreRecord(kTable, "Named");
  EXPECT_STREQ(HighScoreTables[kTable + 2].Name, "Named");
}

// Pushed out of its table by the other writer's records, the game's record
// is gone: naming renames no other record of its score.
TEST_F(ScoreMergeTest, ANewRecordPushedOutIsNamedNowhere) {
  Game.GameSettings.Level = 1;
  const Table nine = {{"A", 100}, {"B", 95}, {"C", 90}, {"D", 85}, {"E", 80},
                      {"F", 75},  {"G", 70}, {"H", 65}, {"P", 50}};
  StartWith(nine);
  Game.Score = 50;
  std::strcpy(PlayerName, "Me");
  ASSERT_EQ(InsertHighScore(50), 1);
  ASSERT_EQ(NewRecordIndex, kTable + 9);
  OtherWrites(With(nine, {"X", 60}));
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  EXPECT_EQ(NewRecordIndex, -1);
  NameScoreRecord(kTable, "Named");
  EXPECT_EQ(FileTable(platform_.Files.at(kSettings)), With(nine, {"X", 60}));
  EXPECT_STREQ(HighScoreTables[kTable + 9].Name, "P");
}

// A record without a date (as old files hold) or without a name is a record.
TEST_F(ScoreMergeTest, RecordsWithoutDateOrNameAreKept) {
  StartWith({});
  HighScoreTables[kTable] = Record("Undated", 70);
  HighScoreTables[kTable + 1] = Record("", 60, 0x8021);
  const HighScoreRecord mine[] = {HighScoreTables[kTable], HighScoreTables[kTable + 1]};
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  const HighScoreRecord theirs = Record("X", 50, 0x8021);
  std::memcpy(&platform_.Files.at(kSettings)[kTablesAt + 20 * (kTable + 2)], &theirs, sizeof theirs);
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  EXPECT_EQ(std::memcmp(&HighScoreTables[kTable], mine, sizeof mine), 0);
  EXPECT_STREQ(HighScoreTables[kTable + 2].Name, "X");
}

// The base moves with every merge and every write: a table cleared by one
// writer stays cleared, whether the other's last write failed or succeeded.
TEST_F(ScoreMergeTest, ClearedTablesStayClearedAfterFailedAndSuccessfulWrites) {
  StartWith({{"A", 100}});
  OtherWrites({{"A", 100}, {"X", 50}});
  platform_.FailWrite = true;
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_FAILED);
  platform_.FailWrite = false;
  OtherWrites({});  // a third copy clears the table
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  EXPECT_EQ(FileTable(platform_.Files.at(kSettings)), Table{});

  PutTable(&HighScoreTables[kTable], {{"M", 95}});
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  ClearScoreTable(kTable);
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  EXPECT_EQ(FileTable(platform_.Files.at(kSettings)), Table{});
}

// A file that no longer reads as settings is kept aside, not merged; a
// file of another path, as mqz writes one, is replaced whole.
TEST_F(ScoreMergeTest, OnlyTheFileTheTablesCameFromIsMerged) {
  StartWith({{"A", 100}});
  platform_.Files.at(kSettings)[0] = 0x55;  // an unknown version
  const std::vector<unsigned char> damaged = platform_.Files.at(kSettings);
  ASSERT_EQ(TransferState(TS_SETTINGS | TS_WRITE), TS_DONE);
  EXPECT_EQ(platform_.Files.at(std::string(kSettings) + ".bak"), damaged);
  EXPECT_EQ(FileTable(platform_.Files.at(kSettings)), (Table{{"A", 100}}));
  EXPECT_STREQ(TransferFailureReason(), "");

  const char* other = "C:\\Games\\mq\\copy.ini";
  platform_.Files[other] = platform_.Files.at(kSettings);
  const HighScoreRecord theirs = Record("Z", 500);
  std::memcpy(&platform_.Files.at(other)[kTablesAt + 20 * kTable], &theirs, sizeof theirs);
  std::strcpy(FilePath, other);
  ASSERT_EQ(TransferStateFile(TS_SETTINGS | TS_WRITE), TS_DONE);
  EXPECT_EQ(FileTable(platform_.Files.at(other)), (Table{{"A", 100}}));
}

}  // namespace
}  // namespace mq
