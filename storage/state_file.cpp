#include "storage/state_file.h"

#include <cstdio>
#include <cstring>

#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/read_game.h"
#include "storage/byte_io.h"
#include "storage/file_replacement.h"
#include "storage/system_files.h"
#include "storage/table_merge.h"

namespace mq {

char FilePath[FILE_PATH_SIZE];

namespace {

constexpr int32_t OLDEST_VERSION = 99;
constexpr int32_t NEWEST_VERSION = 199;
constexpr int32_t FIRST_WITH_HISTORY = 103;
constexpr int32_t FIRST_WITHOUT_SCORE_FIELD = 104;  // saved games
constexpr int32_t FIRST_WITH_LEVEL3_TABLES = 106;   // settings files

constexpr int STORED_MOVE_INDEX = RECORDED_MOVES + 1;
constexpr int NAME_BYTES = 14;
constexpr int SETTINGS_FIELDS = 16;
// Before the tables of the hardest level existed: records 0..89, then 120..129.
constexpr int OLD_TABLES_FIRST_PART = 90;

// The longest layout, and room to spare so longer files are still read.
constexpr long FILE_IMAGE_CAPACITY = 8192;
constexpr char BACKUP_SUFFIX[] = ".bak";

unsigned char FileImage[FILE_IMAGE_CAPACITY];
char FailureReason[160];
char ReadNote[160];
int32_t ReadAppliedMoves = 0;  // as the file has them, before any cut

// Scratch copies a read fills before anything is accepted.
GameState Candidate;
HighScoreRecord CandidateTables[HIGH_SCORE_RECORDS];
char CandidateName[PLAYER_NAME_SIZE];

template <typename... Args>
void SetReason(const char* format, Args... args) {
  std::snprintf(FailureReason, sizeof FailureReason, format, args...);
}
void SetReason(const char* text) { std::snprintf(FailureReason, sizeof FailureReason, "%s", text); }
void SetNote(const char* text) { std::snprintf(ReadNote, sizeof ReadNote, "%s", text); }

// The blocks of a state file in their order. Which of them a file holds
// depends on its kind and version; sizes, the reader and the writer all
// follow this one table.
enum class Block { Version, Settings, ScoreField, Board, Tables, OldTables, Name, History };

struct BlockRule {
  Block Kind;
  long Size;
  bool InSettings, InSavedGame;
  int32_t FromVersion, BeforeVersion;
};

constexpr long HISTORY_BYTES = 4 + 4 + LOG_CAPACITY * 3 + STORED_MOVE_INDEX * 2;
constexpr long RECORD_BYTES = sizeof(HighScoreRecord);
constexpr int32_t ALL_VERSIONS_END = NEWEST_VERSION + 1;

constexpr BlockRule Layout[] = {
    {Block::Version, 4, true, true, OLDEST_VERSION, ALL_VERSIONS_END},
    {Block::Settings, sizeof(GameSettingsRecord), true, true, OLDEST_VERSION, ALL_VERSIONS_END},
    {Block::ScoreField, 4, false, true, OLDEST_VERSION, FIRST_WITHOUT_SCORE_FIELD},
    {Block::Board, GRID_CELLS, true, true, OLDEST_VERSION, ALL_VERSIONS_END},
    {Block::OldTables, (OLD_TABLES_FIRST_PART + HIGH_SCORE_RECORDS - SHARED_TABLE) * RECORD_BYTES, true,
     false, OLDEST_VERSION, FIRST_WITH_LEVEL3_TABLES},
    {Block::Tables, (HIGH_SCORE_RECORDS * RECORD_BYTES), true, false, FIRST_WITH_LEVEL3_TABLES,
     ALL_VERSIONS_END},
    {Block::Name, PLAYER_NAME_SIZE, true, false, OLDEST_VERSION, ALL_VERSIONS_END},
    {Block::History, HISTORY_BYTES, true, true, FIRST_WITH_HISTORY, ALL_VERSIONS_END},
};

bool Holds(const BlockRule& b, int32_t version, bool settings) {
  return (settings ? b.InSettings : b.InSavedGame) && version >= b.FromVersion && version < b.BeforeVersion;
}

long LayoutSize(int32_t version, bool settings) {
  long size = 0;
  for (const BlockRule& b : Layout) size += Holds(b, version, settings) ? b.Size : 0;
  return size;
}

int32_t* SettingsField(GameSettingsRecord& s, int i) {
  int32_t* fields[SETTINGS_FIELDS] = {&s.Shape,       &s.Level,         &s.Columns,     &s.Rows,
                                      &s.SavedScore,  &s.SavedGameOver, &s.ScoringRule, &s.BoardSize,
                                      &s.SoundOff,    &s.Reserved[0],   &s.Reserved[1], &s.Reserved[2],
                                      &s.Reserved[3], &s.Reserved[4],   &s.Reserved[5], &s.Reserved[6]};
  return fields[i];
}

void WriteSettings(ByteWriter& w, GameSettingsRecord& s) {
  for (int i = 0; i < SETTINGS_FIELDS; ++i) w.I32(*SettingsField(s, i));
}
void ReadSettings(ByteReader& r, GameSettingsRecord& s) {
  for (int i = 0; i < SETTINGS_FIELDS; ++i) r.I32(*SettingsField(s, i));
}

void WriteRecord(ByteWriter& w, const HighScoreRecord& record) {
  w.Bytes(record.Name, NAME_BYTES);
  w.U16(record.Date);
  w.I32(record.Points);
}
void ReadRecord(ByteReader& r, HighScoreRecord& record) {
  r.Bytes(record.Name, NAME_BYTES);
  r.U16(record.Date);
  r.I32(record.Points);
  // A name always ends inside its field, whatever the file held.
  record.Name[NAME_BYTES - 1] = '\0';
}

void WriteHistory(ByteWriter& w, const GameState& g) {
  w.I32(g.MoveCount);
  w.I32(g.MoveTotal);
  // Three single bytes an entry, {Column, Row, Colour}: the same in memory and on disk.
  static_assert(sizeof g.RemovedCellLog == LOG_CAPACITY * 3);
  w.Bytes(g.RemovedCellLog, sizeof g.RemovedCellLog);
  for (int i = 0; i < STORED_MOVE_INDEX; ++i) w.U16(g.MoveIndex[i]);
}
void ReadHistory(ByteReader& r, GameState& g) {
  r.I32(g.MoveCount);
  r.I32(g.MoveTotal);
  r.Bytes(g.RemovedCellLog, sizeof g.RemovedCellLog);
  for (int i = 0; i < STORED_MOVE_INDEX; ++i) r.U16(g.MoveIndex[i]);
  // The file does not carry the rest; nothing of the game it replaces may
  // survive there.
  for (int i = STORED_MOVE_INDEX; i < MOVE_INDEX_CAPACITY; ++i) g.MoveIndex[i] = 0;
}

void KeepAside() {
  char backup[FILE_PATH_SIZE + sizeof BACKUP_SUFFIX];
  std::snprintf(backup, sizeof backup, "%s%s", FilePath, BACKUP_SUFFIX);
  Files().Replace(FilePath, backup);
}

bool ParseState(long size, bool settings, int32_t& version, const HighScoreRecord* tablesBefore);

// Another copy of the program, or mqz, may have written the settings file
// since this copy read it. A file that does not read as a settings file is
// kept aside, as at start.
void MergeTablesOnDisk(FileReplacement& file) {
  if (!HasBaseTablesOf(FilePath)) return;  // not where the tables came from
  const long read = file.ReadOld(FileImage, FILE_IMAGE_CAPACITY);
  if (read < 0) return;
  int32_t version = 0;
  if (!ParseState(read, true, version, BaseTables())) {
    KeepAside();
    FailureReason[0] = '\0';  // the write to come has its own outcome
    return;
  }
  MergeTablesFromDisk(CandidateTables);
}

// A saved game never takes the place of a settings file, whatever the name
// it is written under: Windows, for one, drops trailing dots and spaces.
bool HoldsSettings(FileReplacement& file) {
  const long read = file.ReadOld(FileImage, FILE_IMAGE_CAPACITY);
  ByteReader r(FileImage, read < 0 ? 0 : static_cast<size_t>(read));
  int32_t version = 0;
  return r.I32(version) && read == StateFileSize(version, true);
}

int WriteState(bool settings) {
  FileReplacement file(FilePath, settings ? FileReplacement::Locking::Held : FileReplacement::Locking::None);
  if (!file.Ready()) {
    SetReason(file.Reason());
    return TS_FAILED;
  }
  if (settings) {
    MergeTablesOnDisk(file);
  } else if (HoldsSettings(file)) {
    SetReason("the file is a settings file, which a saved game never replaces");
    return TS_FAILED;
  }
  Game.GameSettings.SavedScore = Game.Score;
  Game.GameSettings.SavedGameOver = Game.GameOver;

  ByteWriter w(FileImage, sizeof FileImage);
  for (const BlockRule& b : Layout) {
    if (!Holds(b, StateVersion, settings)) continue;
    switch (b.Kind) {
      case Block::Version:
        w.I32(StateVersion);
        break;
      case Block::Settings:
        WriteSettings(w, Game.GameSettings);
        break;
      case Block::Board:
        w.Bytes(Game.Board, sizeof Game.Board);
        break;
      case Block::Tables:
        for (const HighScoreRecord& record : HighScoreTables) WriteRecord(w, record);
        break;
      case Block::Name:
        w.Bytes(PlayerName, PLAYER_NAME_SIZE);
        break;
      case Block::History:
        WriteHistory(w, Game);
        break;
      case Block::ScoreField:
      case Block::OldTables:
        break;  // older versions only
    }
  }
  const long size = static_cast<long>(w.Position());
  if (w.Failed() || size != LayoutSize(StateVersion, settings)) {
    SetReason("the file image does not fit its layout");
    return TS_FAILED;
  }
  if (!file.Write(FileImage, size)) {
    SetReason(file.Reason());
    return TS_FAILED;
  }
  if (settings) RememberBaseTables(FilePath, HighScoreTables);
  return TS_DONE;
}

// Parses the image into the scratch copies; false with the reason set when
// the file is not accepted.
bool ParseState(long size, bool settings, int32_t& version, const HighScoreRecord* tablesBefore) {
  ByteReader r(FileImage, static_cast<size_t>(size));
  if (!r.I32(version)) {
    SetReason("the file is too short (%ld bytes)", size);
    return false;
  }
  if (version < OLDEST_VERSION || version > NEWEST_VERSION) {
    SetReason("version %d is not supported", version);
    return false;
  }
  const long needed = LayoutSize(version, settings);
  if (size < needed) {
    SetReason("the file is too short (%ld bytes, version %d needs %ld)", size, version, needed);
    return false;
  }

  Candidate = Game;
  std::memcpy(CandidateTables, tablesBefore, sizeof CandidateTables);
  std::memcpy(CandidateName, PlayerName, sizeof CandidateName);

  const bool hasHistory = version >= FIRST_WITH_HISTORY;
  if (!hasHistory) {
    // An empty history: nothing of the previous game's log stays behind.
    Candidate.MoveCount = 0;
    Candidate.MoveTotal = 0;
    std::memset(Candidate.RemovedCellLog, 0, sizeof Candidate.RemovedCellLog);
    std::memset(Candidate.MoveIndex, 0, sizeof Candidate.MoveIndex);
  }
  for (const BlockRule& b : Layout) {
    if (!Holds(b, version, settings)) continue;
    switch (b.Kind) {
      case Block::Version:
        break;  // read first, to choose the layout
      case Block::Settings:
        ReadSettings(r, Candidate.GameSettings);
        Candidate.Score = Candidate.GameSettings.SavedScore;
        break;
      case Block::ScoreField:
        r.I32(Candidate.Score);
        break;
      case Block::Board:
        r.Bytes(Candidate.Board, sizeof Candidate.Board);
        break;
      case Block::OldTables:
        for (int i = 0; i < OLD_TABLES_FIRST_PART; ++i) ReadRecord(r, CandidateTables[i]);
        for (int i = SHARED_TABLE; i < HIGH_SCORE_RECORDS; ++i) ReadRecord(r, CandidateTables[i]);
        break;
      case Block::Tables:
        for (HighScoreRecord& record : CandidateTables) ReadRecord(r, record);
        break;
      case Block::Name:
        r.Bytes(CandidateName, PLAYER_NAME_SIZE);
        CandidateName[MAX_NAME_LENGTH] = '\0';
        break;
      case Block::History:
        ReadHistory(r, Candidate);
        break;
    }
  }
  if (r.Failed()) {
    SetReason("the file is too short (%ld bytes)", size);
    return false;
  }
  ReadAppliedMoves = hasHistory ? Candidate.MoveCount : 0;
  const GameReadOutcome outcome = AcceptReadGame(Candidate, hasHistory);
  if (outcome.Refusal[0] != '\0') SetReason(outcome.Refusal);
  if (outcome.Note[0] != '\0') SetNote(outcome.Note);
  return outcome.Refusal[0] == '\0';
}

int ReadSettingsOrGame(bool settings, bool keepRejected) {
  const long read = Files().Read(FilePath, FileImage, FILE_IMAGE_CAPACITY);
  if (read < 0) {
    SetReason("the file cannot be opened");
    return TS_FAILED;
  }
  const long size = read > FILE_IMAGE_CAPACITY ? FILE_IMAGE_CAPACITY : read;

  int32_t version = 0;
  if (!ParseState(size, settings, version, HighScoreTables)) {
    // Kept aside, so the settings written at exit cannot destroy what a
    // later version, or a damaged disk, left there.
    if (keepRejected) KeepAside();
    return TS_REJECTED;
  }

  InstallReadGame(Candidate);
  if (settings) {
    std::memcpy(HighScoreTables, CandidateTables, sizeof HighScoreTables);
    std::memcpy(PlayerName, CandidateName, sizeof PlayerName);
  }
  return TS_DONE;
}

// Whatever a settings read found, even no file, the tables held after it
// are what a later write tells another writer's changes against.
int ReadState(bool settings, bool keepRejected) {
  const int result = ReadSettingsOrGame(settings, keepRejected);
  if (settings) RememberBaseTables(FilePath, HighScoreTables);
  return result;
}

}  // namespace

int TransferState(int flags) {
  FailureReason[0] = '\0';
  ReadNote[0] = '\0';
  ReadAppliedMoves = 0;
  const bool settings = (flags & TS_SETTINGS) != 0;
  if (settings) {
    if (!DeriveSettingsPath(FilePath)) {
      SetReason("the settings path cannot be derived from the program path");
      return TS_FAILED;
    }
  } else {
    FilePath[FILE_PATH_SIZE - 1] = '\0';
  }
  return (flags & TS_WRITE) != 0 ? WriteState(settings) : ReadState(settings, settings);
}

int TransferStateFile(int flags) {
  FailureReason[0] = '\0';
  ReadNote[0] = '\0';
  ReadAppliedMoves = 0;
  FilePath[FILE_PATH_SIZE - 1] = '\0';
  const bool settings = (flags & TS_SETTINGS) != 0;
  return (flags & TS_WRITE) != 0 ? WriteState(settings) : ReadState(settings, false);
}

const char* TransferFailureReason() { return FailureReason; }

const char* TransferReadNote() { return ReadNote; }

int32_t TransferReadAppliedMoves() { return ReadAppliedMoves; }

long StateFileSize(int32_t version, bool settings) {
  return version < OLDEST_VERSION || version > NEWEST_VERSION ? 0 : LayoutSize(version, settings);
}

}  // namespace mq
