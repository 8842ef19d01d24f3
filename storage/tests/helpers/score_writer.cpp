// One copy of the game for the race tests, started and ended ROUNDS times:
// each round reads the settings file beside PROGRAM, enters a record of its
// own into one of the twelve fixed tables and writes the file, as a copy's
// start-up and exit do. Records are named NAME and the round; their points
// are 1000 and the round.
//
//   score_writer PROGRAM NAME ROUNDS
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/game_state.h"
#include "game/high_scores.h"
#include "storage/state_file.h"

namespace {

constexpr int FIXED_SIZES = 3;
constexpr int LEVELS = 4;
constexpr int FIRST_POINTS = 1000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: score_writer PROGRAM NAME ROUNDS\n", stderr);
    return 2;
  }
  mq::SetProgramPath(argv[1]);
  const int rounds = std::atoi(argv[3]);
  for (int round = 0; round < rounds; ++round) {
    mq::Game = mq::GameState{};
    std::memset(mq::HighScoreTables, 0, sizeof mq::HighScoreTables);
    mq::TransferState(mq::TS_SETTINGS);  // no file yet: empty tables
    mq::GameSettingsRecord& s = mq::Game.GameSettings;
    s.ScoringRule = 0;
    s.Level = round % LEVELS;
    s.BoardSize = round / LEVELS % FIXED_SIZES;
    std::snprintf(mq::PlayerName, sizeof mq::PlayerName, "%s%d", argv[2], round);
    mq::Game.Score = FIRST_POINTS + round;
    mq::InsertHighScore(mq::Game.Score);
    if (mq::TransferState(mq::TS_SETTINGS | mq::TS_WRITE) != mq::TS_DONE) {
      std::fprintf(stderr, "score_writer: round %d: %s\n", round, mq::TransferFailureReason());
      return 1;
    }
  }
  return 0;
}
