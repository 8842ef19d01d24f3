/*
 * Holds one copy of the high-score tables and the path they came from; merging hands the base and
 * the file's tables to MergeHighScoreTables, then makes the file's tables the new base.
 */
#include "storage/table_merge.h"

#include <cstring>

#include "storage/settings_path.h"

namespace mq {

namespace {
HighScoreRecord Base[HIGH_SCORE_RECORDS];
char BasePath[FILE_PATH_SIZE];
}  // namespace

void RememberBaseTables(const char* path, const HighScoreRecord (&tables)[HIGH_SCORE_RECORDS]) {
  std::memcpy(Base, tables, sizeof Base);
  std::memset(BasePath, 0, sizeof BasePath);
  std::strncpy(BasePath, path, sizeof BasePath - 1);
}

// Only the path is cleared, so HasBaseTablesOf turns false while Base keeps its bytes.
void ForgetBaseTables() { std::memset(BasePath, 0, sizeof BasePath); }

bool HasBaseTablesOf(const char* path) {
  return BasePath[0] != '\0' && std::strncmp(BasePath, path, sizeof BasePath) == 0;
}

const HighScoreRecord (&BaseTables())[HIGH_SCORE_RECORDS] { return Base; }

void MergeTablesFromDisk(const HighScoreRecord (&disk)[HIGH_SCORE_RECORDS]) {
  MergeHighScoreTables(Base, disk);
  std::memcpy(Base, disk, sizeof Base);
}

}  // namespace mq
