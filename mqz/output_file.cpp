#include "mqz/output_file.h"

#include <cstdio>

#include "storage/file_replacement.h"

namespace mqz {

namespace {

// A name taken by someone else costs one attempt; this many mean a folder
// full of them.
constexpr int NAME_ATTEMPTS = 16;

}  // namespace

bool CanWriteOutput(const char* path, std::string& reason) {
  const mq::FileReplacement place(path, mq::FileReplacement::Locking::None);
  if (!place.Ready()) {
    reason = place.Reason();
    return false;
  }
  // An empty file under a name of its own, removed again.
  const unsigned char nothing = 0;
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    char trial[mq::SYSTEM_PATH_SIZE];
    const int n = std::snprintf(trial, sizeof trial, "%s.tmp%08x", path,
                                static_cast<unsigned>(mq::Files().UniqueNumber()));
    if (n <= 0 || n >= static_cast<int>(sizeof trial)) break;
    switch (mq::Files().WriteNew(trial, &nothing, 0, mq::FileFacts{})) {
      case mq::NewFileResult::Written:
        mq::Files().Remove(trial);
        return true;
      case mq::NewFileResult::Exists:
        continue;
      case mq::NewFileResult::NotCreated:
      case mq::NewFileResult::Failed:
        reason = "no file can be created in its folder";
        return false;
    }
  }
  reason = "no unused name for a new file beside it";
  return false;
}

bool WriteOutputFile(const char* path, const std::string& bytes, std::string& reason) {
  mq::FileReplacement place(path, mq::FileReplacement::Locking::None);
  if (place.Ready() &&
      place.Write(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size())))
    return true;
  reason = place.Reason();
  return false;
}

}  // namespace mqz
