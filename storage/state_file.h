// The one binary state format: the settings file beside the program and the
// saved games the player chooses.
#pragma once

#include <cstdint>

#include "storage/settings_path.h"

namespace mq {

constexpr int TS_WRITE = 1;
constexpr int TS_SETTINGS = 8;
constexpr int32_t StateVersion = 107;
constexpr long SETTINGS_FILE_SIZE = 6742;
constexpr long SAVED_GAME_SIZE = 4126;

// TransferState results.
constexpr int TS_FAILED = 0;     // no path, or the file could not be opened or written
constexpr int TS_DONE = 1;       // the whole file was read or written
constexpr int TS_REJECTED = -1;  // read, but not accepted: nothing changed

extern char FilePath[FILE_PATH_SIZE];

// Before the settings file is written, the high-score tables another writer
// left in it are merged into those held here (see table_merge.h).
int TransferState(int flags);

// The same transfer on the file named in FilePath, in the layout that
// TS_SETTINGS selects, without deriving the settings path and without moving
// a rejected file aside: for tools that work on copies of state files.
int TransferStateFile(int flags);

// The length of a file of `version` in the settings or the saved-game
// layout; 0 for a version that is not read. The two differ for every
// version, so the length tells the kinds apart.
long StateFileSize(int32_t version, bool settings);

// Why the last TransferState did not succeed, as one short sentence.
const char* TransferFailureReason();

// What the last read accepted but could not keep whole (a history cut to
// the part that replays), as one short sentence; empty when nothing.
const char* TransferReadNote();

// The applied moves the file read last says it holds, before any cut; 0 for
// a file without a history.
int32_t TransferReadAppliedMoves();

}  // namespace mq
