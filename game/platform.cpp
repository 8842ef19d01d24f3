#include "game/platform.h"

#include <cstdio>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace mq {

void Platform::FormatShortDate(LocalDate date, char* out, int room) {
  if (room <= 0) return;
  std::snprintf(out, static_cast<size_t>(room), "%04d-%02d-%02d", date.Year, date.Month, date.Day);
}

long Platform::ReadWholeFile(const char* path, unsigned char* buffer, long capacity) {
  return system_files::Read(path, buffer, capacity);
}

NewFileResult Platform::WriteNewFile(const char* path, const unsigned char* data, long size) {
  return system_files::WriteNew(path, data, size);
}

bool Platform::OverwriteFile(const char* path, const unsigned char* data, long size) {
  return system_files::Overwrite(path, data, size);
}

bool Platform::MoveFileOver(const char* from, const char* to) { return system_files::Replace(from, to); }

bool Platform::RemoveFileAt(const char* path) { return system_files::Remove(path); }

#ifndef _WIN32
namespace system_files {

namespace {

// Writes all of `data` from the file's start; false at the first refusal.
bool WriteAllAt(int fd, const unsigned char* data, long size) {
  long done = 0;
  while (done < size) {
    const ssize_t put = pwrite(fd, data + done, static_cast<size_t>(size - done), done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

// A rename reaches the disk only with the folder that holds the names.
void SyncFolderOf(const char* path) {
  char folder[4096];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::strcpy(folder, ".");
  } else if (slash == path) {
    std::strcpy(folder, "/");
  } else {
    const size_t n = static_cast<size_t>(slash - path);
    if (n >= sizeof folder) return;
    std::memcpy(folder, path, n);
    folder[n] = '\0';
  }
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems refuse to sync a folder; the rename itself stands.
  fsync(fd);
  close(fd);
}

}  // namespace

long Read(const char* path, unsigned char* buffer, long capacity) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(capacity), f);
  // A folder opens but cannot be read: it is no file.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? -1 : static_cast<long>(n);
}

NewFileResult WriteNew(const char* path, const unsigned char* data, long size) {
  // O_EXCL refuses every name already taken, a link included, and never
  // follows one.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::NotCreated;
  bool ok = WriteAllAt(fd, data, size) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) return NewFileResult::Written;
  unlink(path);
  return NewFileResult::Failed;
}

bool Overwrite(const char* path, const unsigned char* data, long size) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAllAt(fd, data, size) && ftruncate(fd, size) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  return ok;
}

bool Replace(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return false;
  SyncFolderOf(to);
  return true;
}

bool Remove(const char* path) { return std::remove(path) == 0; }

}  // namespace system_files
#endif

namespace {
Platform QuietPlatform;
Platform* Current = &QuietPlatform;
}  // namespace

Platform& Host() { return *Current; }

Platform* SetPlatform(Platform* platform) {
  Platform* previous = Current;
  Current = platform ? platform : &QuietPlatform;
  return previous;
}

}  // namespace mq
