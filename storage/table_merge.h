// Another copy of the program, or mqz, may write the settings file while
// this copy runs: what it changed in the high-score tables since this copy
// last saw the file joins this copy's tables before the file is replaced.
#pragma once

#include "game/high_scores.h"

namespace mq {

// The tables as the settings file at `path` held them when this copy last
// read, merged or wrote it: what another writer changed is told against them.
void RememberBaseTables(const char* path, const HighScoreRecord (&tables)[HIGH_SCORE_RECORDS]);
void ForgetBaseTables();
// True when `path` is the file the base tables came from.
bool HasBaseTablesOf(const char* path);
const HighScoreRecord (&BaseTables())[HIGH_SCORE_RECORDS];

// Takes into HighScoreTables what the file's tables, `disk`, changed against
// the base; the base is then what was on disk, whether or not the write
// that follows succeeds.
void MergeTablesFromDisk(const HighScoreRecord (&disk)[HIGH_SCORE_RECORDS]);

}  // namespace mq
