#include "storage/file_replacement.h"

#include <cstdio>

namespace mq {

namespace {

// Names tried for the new file before the folder counts as taken.
constexpr int TEMPORARY_NAME_ATTEMPTS = 16;

unsigned char OldImage[IN_PLACE_LIMIT];

}  // namespace

FileReplacement::FileReplacement(const char* path, Locking locking) {
  facts_ = Files().Inspect(path);
  if (Refused()) return;
  if (locking == Locking::Held) {
    char lockPath[SYSTEM_PATH_SIZE];
    LockResult lock =
        SidePath(lockPath, ".lock") ? Files().Lock(lockPath, LOCK_ATTEMPTS) : LockResult::NoFile;
    // Where no lock file can be made the file is written in place, never
    // moved away: the file itself serves.
    if (lock == LockResult::NoFile && facts_.Kind == FileKind::Regular) {
      lock = Files().Lock(facts_.Target, LOCK_ATTEMPTS);
    }
    if (lock == LockResult::Busy) {
      Fail("another writer held the file's lock for too long");
      return;
    }
    // With no lock to be had and no file, nothing can be written either:
    // the write tells why.
    locked_ = lock == LockResult::Held;
    // Another writer may have made or replaced the file while this one waited.
    facts_ = Files().Inspect(path);
    if (Refused()) return;
  }
  ready_ = true;
}

bool FileReplacement::Refused() {
  if (facts_.Kind == FileKind::NotRegular) {
    return !Fail("it is not a regular file: nothing is read from it or put in its place");
  }
  if (facts_.Kind == FileKind::BrokenLink) return !Fail("it is a link that leads to no file");
  return false;
}

FileReplacement::~FileReplacement() {
  if (locked_) Files().Unlock();
}

long FileReplacement::ReadOld(unsigned char* buffer, long capacity) {
  if (!ready_ || facts_.Kind != FileKind::Regular) return -1;
  return Files().Read(facts_.Target, buffer, capacity);
}

bool FileReplacement::Fail(const char* reason) {
  reason_ = reason;
  return false;
}

bool FileReplacement::SidePath(char (&out)[SYSTEM_PATH_SIZE], const char* suffix) const {
  const int written = std::snprintf(out, sizeof out, "%s%s", facts_.Target, suffix);
  return written > 0 && written < static_cast<int>(sizeof out);
}

// The file's old bytes stay until the new ones are written and are put back
// if that fails, so the file is never left empty or cut.
bool FileReplacement::WriteInPlace(const unsigned char* data, long size) {
  const long old = Files().Read(facts_.Target, OldImage, IN_PLACE_LIMIT);
  if (old < 0) return Fail("the file cannot be written, nor a new file created beside it");
  if (old >= IN_PLACE_LIMIT) {
    return Fail("no new file can be created beside it, and the file is too long to be written over safely");
  }
  if (Files().Overwrite(facts_.Target, data, size)) return true;
  Files().Overwrite(facts_.Target, OldImage, old);
  return Fail("the file cannot be written, nor a new file created beside it");
}

bool FileReplacement::Write(const unsigned char* data, long size) {
  if (!ready_) return false;
  // Replacing one of several names would part it from the others.
  if (facts_.SharedByNames) return WriteInPlace(data, size);
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(Files().UniqueNumber()));
    char temporary[SYSTEM_PATH_SIZE];
    if (!SidePath(temporary, suffix)) return WriteInPlace(data, size);
    switch (Files().WriteNew(temporary, data, size, facts_)) {
      case NewFileResult::Written:
        if (Files().Replace(temporary, facts_.Target)) return true;
        Files().Remove(temporary);  // this write's own file
        return Fail("the file cannot be replaced");
      case NewFileResult::Exists:
        continue;  // someone else's: never touched
      case NewFileResult::NotCreated:
        return WriteInPlace(data, size);
      case NewFileResult::Failed:
        return Fail("the file cannot be written");
    }
  }
  return Fail("no unused name for a new file beside it");
}

}  // namespace mq
