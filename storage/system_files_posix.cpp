// The POSIX calls behind SystemFiles.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "storage/system_files.h"

namespace mq {

namespace {

constexpr uint32_t PERMISSION_BITS = 07777;
constexpr long NANOSECONDS_PER_MILLISECOND = 1000000;
constexpr int PROCESS_SHIFT = 16;

// The errno of the last call that failed, 0 after one that succeeded.
int LastError;
int HeldLock = -1;

template <typename Result>
Result Failed(Result result) {
  LastError = errno;
  return result;
}

void CopyPath(char (&to)[SYSTEM_PATH_SIZE], const char* from) { std::snprintf(to, sizeof to, "%s", from); }

// Writes all of `data` from the file's start; false at the first refusal.
bool WriteAllAt(int fd, const unsigned char* data, long size) {
  long done = 0;
  while (done < size) {
    const ssize_t put = pwrite(fd, data + done, static_cast<size_t>(size - done), done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return Failed(false);
    if (put == 0) {
      LastError = EIO;
      return false;
    }
    done += put;
  }
  return true;
}

bool Sync(int fd) { return fsync(fd) == 0 || Failed(false); }
bool Close(int fd) { return close(fd) == 0 || Failed(false); }

// A rename reaches the disk only with the folder that holds the names.
void SyncFolderOf(const char* path) {
  char folder[SYSTEM_PATH_SIZE];
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    CopyPath(folder, ".");
  } else if (slash == path) {
    CopyPath(folder, "/");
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

void Pause(int milliseconds) {
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * NANOSECONDS_PER_MILLISECOND};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace

FileFacts SystemFiles::Inspect(const char* path) {
  FileFacts facts;
  CopyPath(facts.Target, path);
  struct stat name {};
  if (lstat(path, &name) != 0) return facts;  // missing, or out of reach: the write will tell
  struct stat file {};
  if (stat(path, &file) != 0) {
    facts.Kind = FileKind::BrokenLink;
    return facts;
  }
  if (!S_ISREG(file.st_mode)) {
    facts.Kind = FileKind::NotRegular;
    return facts;
  }
  facts.Kind = FileKind::Regular;
  facts.SharedByNames = file.st_nlink > 1;
  facts.Mode = file.st_mode & PERMISSION_BITS;
  facts.Owner = file.st_uid;
  facts.Group = file.st_gid;
  if (S_ISLNK(name.st_mode)) {
    char* target = realpath(path, nullptr);
    if (target != nullptr && std::strlen(target) < sizeof facts.Target) {
      CopyPath(facts.Target, target);
    } else {
      facts.SharedByNames = true;  // written through the link, in place
    }
    std::free(target);
  }
  return facts;
}

long SystemFiles::Read(const char* path, unsigned char* buffer, long capacity) {
  LastError = 0;
  // Not blocking: a pipe opened by mistake must not wait for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(-1);
  struct stat file {};
  if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    LastError = S_ISREG(file.st_mode) ? errno : EINVAL;  // no file to read
    close(fd);
    return -1;
  }
  long total = 0;
  while (total < capacity) {
    const ssize_t got = read(fd, buffer + total, static_cast<size_t>(capacity - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      LastError = errno;
      close(fd);
      return -1;  // part of a file is no file
    }
    if (got == 0) break;
    total += got;
  }
  close(fd);
  return total;
}

NewFileResult SystemFiles::WriteNew(const char* path, const unsigned char* data, long size,
                                    const FileFacts& like) {
  LastError = 0;
  const bool keep = like.Kind == FileKind::Regular;
  // O_EXCL refuses every name already taken, a link included, and never
  // follows one.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, keep ? 0600 : 0666);
  if (fd < 0) return Failed(errno == EEXIST ? NewFileResult::Exists : NewFileResult::NotCreated);
  if (keep) {
    // The owner first: changing it clears set-id bits the mode then puts
    // back. Only a privileged writer may give the file away; any other keeps
    // the group where it may, and else the file is its own.
    const bool owned =
        fchown(fd, like.Owner, like.Group) == 0 || fchown(fd, static_cast<uid_t>(-1), like.Group) == 0;
    static_cast<void>(owned);
    fchmod(fd, like.Mode);
  }
  bool ok = WriteAllAt(fd, data, size) && Sync(fd);
  ok = Close(fd) && ok;
  if (ok) return NewFileResult::Written;
  unlink(path);
  return NewFileResult::Failed;
}

bool SystemFiles::Overwrite(const char* path, const unsigned char* data, long size) {
  LastError = 0;
  const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(false);
  bool ok = WriteAllAt(fd, data, size) && (ftruncate(fd, size) == 0 || Failed(false)) && Sync(fd);
  ok = Close(fd) && ok;
  return ok;
}

bool SystemFiles::Replace(const char* from, const char* to) {
  LastError = 0;
  if (rename(from, to) != 0) return Failed(false);
  SyncFolderOf(to);
  return true;
}

bool SystemFiles::Remove(const char* path) { return unlink(path) == 0; }

LockResult SystemFiles::Lock(const char* path, int attempts) {
  Unlock();
  int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  // Someone else's lock file, or the file itself where no lock file can be made.
  if (fd < 0) fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failed(LockResult::NoFile);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) Pause(LOCK_RETRY_MILLISECONDS);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      HeldLock = fd;
      return LockResult::Held;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      LastError = errno;
      close(fd);
      return LockResult::NoFile;  // a file system without locks
    }
  }
  close(fd);
  return LockResult::Busy;
}

void SystemFiles::Unlock() {
  if (HeldLock < 0) return;
  close(HeldLock);  // closing drops the lock
  HeldLock = -1;
}

uint32_t SystemFiles::UniqueNumber() {
  static uint32_t calls;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The process in the high bits, the clock and the count of calls below:
  // the name is tried exclusively, so a clash costs one more attempt.
  return static_cast<uint32_t>(getpid()) << PROCESS_SHIFT ^ static_cast<uint32_t>(now.tv_nsec) ^ ++calls;
}

const char* SystemFiles::ErrorText() { return LastError == 0 ? "" : std::strerror(LastError); }

}  // namespace mq
