// Where the settings file lives: beside the program, named after it.
#pragma once

namespace mq {

constexpr int FILE_PATH_SIZE = 260;

// The program's own path, from which the settings path is derived. A new
// program path forgets which tables were last read from the settings file,
// so nothing is merged into it until it has been read.
void SetProgramPath(const char* path);

// The program's path with its extension replaced by ".ini"; false when the
// path is too short or has no extension where one is looked for.
bool DeriveSettingsPath(char (&path)[FILE_PATH_SIZE]);

}  // namespace mq
