#include "mqz/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mqz {

bool ReadInputFile(const char* path, std::string& bytes, std::string& reason) {
  bytes.clear();
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    reason = std::string("the file cannot be opened: ") + std::strerror(errno);
    return false;
  }
  char chunk[1 << 16];
  size_t got = 0;
  bool tooLong = false;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (static_cast<long>(bytes.size() + got) > MAX_INPUT_BYTES) {
      tooLong = true;
      break;
    }
    bytes.append(chunk, got);
  }
  const int error = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (tooLong) {
    reason = std::string("the file is longer than ") + MAX_INPUT_TEXT + ", more than mqz reads";
    return false;
  }
  if (error != 0) {
    reason = std::string("the file cannot be read: ") + std::strerror(error);
    return false;
  }
  return true;
}

}  // namespace mqz
