/*
 * Reads a state file once into memory, tells from its bytes whether it is a settings file or a
 * saved game, then has the game's own state file reader load those same bytes. The reader gets
 * them from a ReadBytes installed in place of the system file access for that one transfer, and
 * the previous access is put back right after. The steps run in a fixed order: the path goes to
 * mq::FilePath, the bytes are read, the kind is told, the transfer runs, and the board in play is
 * resized. Any failure prints one message and returns the exit status.
 */
#include "mqz/read_state_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "mqz/commands.h"
#include "mqz/input_file.h"
#include "mqz/messages.h"
#include "storage/state_file.h"
#include "storage/system_files.h"

namespace mqz {

namespace {

bool EndsWithNoCase(const char* text, const char* tail) {
  const size_t n = std::strlen(text), m = std::strlen(tail);
  // strcasecmp ignores ASCII case, so "GAME.INI.BAK" matches ".ini.bak".
  return n >= m && strcasecmp(text + n - m, tail) == 0;
}

// Hands the state file reader the bytes already read, so that a pipe or
// standard input is read only once. Installed for the one read only.
class ReadBytes : public mq::SystemFiles {
 public:
  explicit ReadBytes(const std::string& bytes) : bytes_(bytes) {}
  // The path is ignored and the same bytes are served for any name; at most capacity of them are
  // copied.
  long Read(const char*, unsigned char* buffer, long capacity) override {
    const long size = static_cast<long>(bytes_.size());
    const long n = size < capacity ? size : capacity;
    std::memcpy(buffer, bytes_.data(), static_cast<size_t>(n));
    return n;
  }

 private:
  // A reference only: the string must outlive this object, which holds because both live on the
  // stack of ReadStateFileKeepingNote.
  const std::string& bytes_;
};

// The first four bytes, read as a little-endian number: 05 00 00 00 gives 5. A file shorter than
// four bytes gives 0.
int32_t VersionOf(const std::string& bytes) {
  if (bytes.size() < 4) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// The length alone decides when it equals one layout's size for this version. A claim from
// --settings or the name decides only when the length matches neither size, and it makes a failure
// when the length is that of a saved game.
int TellKind(const char* path, const std::string& bytes, bool settingsFlag, FileKind& kind) {
  const long size = static_cast<long>(bytes.size());
  kind.Version = VersionOf(bytes);
  const char* claim = settingsFlag ? "--settings" : NameSaysSettings(path) ? "its name" : nullptr;
  const std::string facts =
      "version " + std::to_string(kind.Version) + ", " + std::to_string(size) + " bytes";
  const long settingsSize = mq::StateFileSize(kind.Version, true);
  const long savedSize = mq::StateFileSize(kind.Version, false);
  if (settingsSize > 0 && size == settingsSize) {
    kind.Settings = true;
    kind.Why = facts + ": the length of a settings file";
  } else if (savedSize > 0 && size == savedSize) {
    if (claim) return Failure(path, facts + ": a saved game, but " + claim + " says a settings file");
    kind.Settings = false;
    kind.Why = facts + ": the length of a saved game";
  } else {
    kind.Settings = claim != nullptr;
    kind.Why =
        facts + ": neither layout's length, so " +
        (claim ? std::string(claim) + " makes it a settings file" : std::string("taken as a saved game"));
  }
  return 0;
}

}  // namespace

bool NameSaysSettings(const char* path) {
  return EndsWithNoCase(path, ".ini") || EndsWithNoCase(path, ".ini.bak");
}

bool SetFilePath(const char* path) {
  // Rejected at equal length as well, because the copy also needs room for the terminating zero.
  if (std::strlen(path) >= sizeof mq::FilePath) return false;
  std::strcpy(mq::FilePath, path);
  return true;
}

int ReadStateFile(const char* path, bool settingsFlag, FileKind& kind) {
  std::string note;
  const int status = ReadStateFileKeepingNote(path, settingsFlag, kind, note);
  // The note is printed only after a successful read.
  if (status == 0 && !note.empty()) std::fprintf(stderr, "mqz: %s: %s\n", path, note.c_str());
  return status;
}

int ReadStateFileKeepingNote(const char* path, bool settingsFlag, FileKind& kind, std::string& note) {
  if (!SetFilePath(path)) return Failure(path, "the path is too long");
  std::string bytes, reason;
  if (!ReadInputFile(path, bytes, reason)) return Failure(path, reason);
  if (const int status = TellKind(path, bytes, settingsFlag, kind)) return status;
  ReadBytes served(bytes);
  // The previous file access is restored before the result is checked, so it is back in place on
  // failure as well.
  mq::SystemFiles* previous = mq::SetSystemFiles(&served);
  const int result = mq::TransferStateFile(kind.Settings ? mq::TS_SETTINGS : 0);
  mq::SetSystemFiles(previous);
  if (result != mq::TS_DONE) return Failure(path, mq::TransferFailureReason());
  note = mq::TransferReadNote();
  // As the window does after opening a game: the board in play takes the file's size.
  ResizeBoardInPlay();
  return 0;
}

}  // namespace mqz
