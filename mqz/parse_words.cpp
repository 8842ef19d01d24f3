// The action words of `mqz play` and its --date and --ticks values, read
// from their command-line text.
#include <cstdint>
#include <cstring>

#include "game/game_state.h"
#include "mqz/commands.h"
#include "mqz/whole_number.h"

namespace mqz {

namespace {

// "A<sep>B" with both parts numbers.
bool ParsePair(const char* text, char separator, uint64_t limit, uint64_t& a, uint64_t& b) {
  // The first part is parsed from the characters in front of the first separator, and the second
  // part from the rest of the text.
  const char* mark = std::strchr(text, separator);
  if (mark == nullptr) return false;
  return ParseDigits(text, static_cast<size_t>(mark - text), limit, a) &&
         ParseWholeNumber(mark + 1, 0, limit, b);
}

}  // namespace

// Tries the forms in a fixed order: exact words, then name=value settings, then custom=CxR, and
// last any word containing a comma, which is taken as a move.
bool ParseAction(const char* word, Action& out, std::string& error) {
  const auto fail = [&](const char* why) {
    error = std::string("action \"") + word + "\": " + why;
    return false;
  };
  // Returns 0 when the word does not begin with name followed by '=' (so "sizes=1" does not match
  // "size"), -1 when the value is above high, and 1 once out holds the action.
  const auto setting = [&](const char* name, ActionKind kind, uint64_t high) -> int {
    const size_t n = std::strlen(name);
    if (std::strncmp(word, name, n) != 0 || word[n] != '=') return 0;
    uint64_t value = 0;
    if (!ParseWholeNumber(word + n + 1, 0, high, value)) return -1;
    out = {kind, static_cast<int>(value), 0};
    return 1;
  };

  struct Word {
    const char* text;
    Action action;
  };
  // Matched as whole words, so "sound=on" is accepted here and "sound=1" falls to the failure just
  // below.
  static const Word words[] = {{"undo", {ActionKind::Undo}},         {"redo", {ActionKind::Redo}},
                               {"replay", {ActionKind::Replay}},     {"new", {ActionKind::New}},
                               {"sound=on", {ActionKind::Sound, 1}}, {"sound=off", {ActionKind::Sound, 0}}};
  for (const Word& w : words) {
    if (std::strcmp(word, w.text) == 0) {
      out = w.action;
      return true;
    }
  }
  if (std::strncmp(word, "sound=", 6) == 0) return fail("the sound is on or off");

  struct Setting {
    const char* name;
    ActionKind kind;
    uint64_t high;
    const char* range;
  };
  static const Setting settings[] = {{"level", ActionKind::Level, 3, "the level is 0 to 3"},
                                     {"size", ActionKind::Size, 2, "the size is 0 to 2"},
                                     {"shape", ActionKind::Shape, 4, "the shape is 0 to 4"},
                                     {"scoring", ActionKind::Scoring, 2, "the scoring rule is 0 to 2"}};
  for (const Setting& s : settings) {
    const int found = setting(s.name, s.kind, s.high);
    if (found == 1) return true;
    // Example: "level=5" matches the name, but 5 is above 3, so the error reads "the level is 0 to
    // 3".
    if (found == -1) return fail(s.range);
  }

  uint64_t a = 0, b = 0;
  // Checked before the comma test, so "custom=6,7" is rejected as a custom size and never read as
  // a move.
  if (std::strncmp(word, "custom=", 7) == 0) {
    if (!ParsePair(word + 7, 'x', mq::MAX_BOARD_DIM, a, b) || a < mq::MIN_BOARD_DIM ||
        b < mq::MIN_BOARD_DIM) {
      return fail("a custom size is CxR with 6 to 29 columns and rows");
    }
    out = {ActionKind::Custom, static_cast<int>(a), static_cast<int>(b)};
    return true;
  }
  if (std::strchr(word, ',') != nullptr) {
    // Each part may run from 0 to MAX_BOARD_DIM - 1, which are the column and row indices of the
    // widest board.
    if (!ParsePair(word, ',', mq::MAX_BOARD_DIM - 1, a, b)) {
      return fail("a move is C,R with a column and a row from 0 to 28");
    }
    out = {ActionKind::Move, static_cast<int>(a), static_cast<int>(b)};
    return true;
  }
  return fail("unknown action");
}

// Takes exactly YYYY-MM-DD: ten characters, with dashes at positions 4 and 7.
bool ParseDate(const char* text, mq::LocalDate& out) {
  if (std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
  uint64_t year = 0, month = 0, day = 0;
  if (!ParseDigits(text, 4, 9999, year) || !ParseDigits(text + 5, 2, 12, month) ||
      !ParseDigits(text + 8, 2, 31, day)) {
    return false;
  }
  // February is allowed 29 days here, and the leap year test below then turns that day away in a
  // common year.
  static const uint64_t days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || day < 1 || day > days[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Example: 2023-02-29 is rejected, 2000-02-29 is accepted because 2000 % 400 == 0, and
  // 1900-02-29 is rejected because 1900 % 100 == 0.
  if (month == 2 && day == 29 && !leap) return false;
  out = {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
  return true;
}

bool ParseTicks(const char* text, uint32_t& out) {
  uint64_t value = 0;
  if (!ParseWholeNumber(text, 0, UINT32_MAX, value)) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

}  // namespace mqz
