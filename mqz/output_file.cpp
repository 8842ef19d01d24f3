#include "mqz/output_file.h"

#include <cstdio>
#include <random>

#include "game/platform.h"

namespace mqz {

namespace {

// A name taken by someone else costs one attempt; this many mean a folder
// full of them.
constexpr int NAME_ATTEMPTS = 16;

std::string NameBeside(const char* path) {
  static std::minstd_rand draws(std::random_device{}());
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(draws()));
  return path + std::string(suffix);
}

const unsigned char* BytesOf(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Writes `bytes` under a new name beside `path`; that name, or empty with
// the reason.
std::string WriteBeside(const char* path, const std::string& bytes, std::string& reason) {
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    const std::string temporary = NameBeside(path);
    switch (mq::Host().WriteNewFile(temporary.c_str(), BytesOf(bytes), static_cast<long>(bytes.size()))) {
      case mq::NewFileResult::Written:
        return temporary;
      case mq::NewFileResult::Exists:
        continue;
      case mq::NewFileResult::NotCreated:
        reason = "no file can be created in its folder";
        return "";
      case mq::NewFileResult::Failed:
        reason = "the file cannot be written";
        return "";
    }
  }
  reason = "no unused name for a new file beside it";
  return "";
}

}  // namespace

bool CanCreateBeside(const char* path, std::string& reason) {
  const std::string trial = WriteBeside(path, "", reason);
  if (trial.empty()) return false;
  mq::Host().RemoveFileAt(trial.c_str());
  return true;
}

bool WriteOutputFile(const char* path, const std::string& bytes, std::string& reason) {
  const std::string temporary = WriteBeside(path, bytes, reason);
  if (temporary.empty()) return false;
  if (mq::Host().MoveFileOver(temporary.c_str(), path)) return true;
  mq::Host().RemoveFileAt(temporary.c_str());
  reason = "the file cannot be replaced";
  return false;
}

}  // namespace mqz
