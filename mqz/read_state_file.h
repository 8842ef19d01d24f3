// Reads a settings file or a saved game into the game, its kind told from
// its bytes, as `mqz show`, `play` and `solve` all do.
#pragma once

#include <cstdint>
#include <string>

namespace mqz {

struct FileKind {
  bool Settings = false;
  int32_t Version = 0;
  std::string Why;  // the facts that told the kind, for `show`
};

// A name ending in .ini or .ini.bak, in any case: what the game and its
// backups call settings files.
bool NameSaysSettings(const char* path);

// Puts `path` where the state file code takes its name from; false when it
// is too long for it.
bool SetFilePath(const char* path);

// Reads the file once and installs it as the game in play, the board in
// play at its size. The kind comes from the bytes: the version and the
// length of one layout. The name and --settings only decide what the bytes
// leave open, and a file is never read as the other kind. 0, or the exit
// status after the message.
int ReadStateFile(const char* path, bool settingsFlag, FileKind& kind);

// The same read, with what it could not keep whole (see TransferReadNote)
// handed back in `note` instead of printed.
int ReadStateFileKeepingNote(const char* path, bool settingsFlag, FileKind& kind, std::string& note);

}  // namespace mqz
