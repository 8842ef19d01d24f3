/*
 * Holds a copy of the program's path and derives the settings path from it by putting ".ini" in
 * place of its last extension.
 */
#include "storage/settings_path.h"

#include <cstring>

#include "storage/table_merge.h"

namespace mq {

namespace {

constexpr int MAX_PROGRAM_PATH = 255;
constexpr int SHORTEST_PROGRAM_PATH = 11;
// The lowest index at which the extension's dot is looked for.
constexpr int LOWEST_DOT = 8;
constexpr char SETTINGS_EXTENSION[] = ".ini";

char ProgramPath[MAX_PROGRAM_PATH + 1];

}  // namespace

void SetProgramPath(const char* path) {
  std::memset(ProgramPath, 0, sizeof ProgramPath);
  ForgetBaseTables();
  if (path == nullptr) return;
  // At most 255 characters are copied, so the zeroed last byte always ends the string.
  for (int i = 0; i < MAX_PROGRAM_PATH && path[i] != '\0'; ++i) ProgramPath[i] = path[i];
}

bool DeriveSettingsPath(char (&path)[FILE_PATH_SIZE]) {
  std::memset(path, 0, sizeof path);
  std::memcpy(path, ProgramPath, sizeof ProgramPath);
  const int n = static_cast<int>(std::strlen(path));
  if (n < SHORTEST_PROGRAM_PATH) return false;
  int dot = n - 1;
  while (dot >= LOWEST_DOT && path[dot] != '.') --dot;
  if (dot < LOWEST_DOT) return false;
  // The copy includes the zero after ".ini"; a dot at index 254 or lower still fits in 260 bytes.
  std::memcpy(path + dot, SETTINGS_EXTENSION, sizeof SETTINGS_EXTENSION);
  return true;
}

}  // namespace mq
