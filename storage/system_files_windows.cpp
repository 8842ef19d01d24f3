// The Win32 calls behind SystemFiles, shared by the game and mqz.exe.
#include <windows.h>

#include <cstdio>

#include "storage/system_files.h"

namespace mq {

namespace {

// A byte far past the end of any state file: locking it on the file itself,
// where no lock file can be made, never stands in the way of a read.
constexpr DWORD LOCKED_BYTE = 0xFFFFFFFF;
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int ERROR_TEXT_SIZE = 256;
constexpr int PROCESS_SHIFT = 16;
// LOCK_RETRY_MILLISECONDS apart: a second in all.
constexpr int REPLACE_ATTEMPTS = 20;

// The system's error of the last file call that failed, 0 after one that
// succeeded; removing a file leaves it alone, as a failed write removes its
// temporary file before it returns.
DWORD FileError;
HANDLE HeldLock = INVALID_HANDLE_VALUE;

template <typename Result>
Result Failed(Result result) {
  FileError = GetLastError();
  return result;
}

bool WriteAll(HANDLE file, const unsigned char* data, long size) {
  long total = 0;
  while (total < size) {
    DWORD put = 0;
    if (!WriteFile(file, data + total, static_cast<DWORD>(size - total), &put, nullptr)) return Failed(false);
    if (put == 0) {
      FileError = ERROR_WRITE_FAULT;
      return false;
    }
    total += static_cast<long>(put);
  }
  return true;
}

bool Flush(HANDLE file) { return FlushFileBuffers(file) || Failed(false); }

OVERLAPPED LockedRange() {
  OVERLAPPED at = {};
  at.Offset = LOCKED_BYTE;
  return at;
}

}  // namespace

FileFacts SystemFiles::Inspect(const char* path) {
  FileFacts facts;
  std::snprintf(facts.Target, sizeof facts.Target, "%s", path);
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.Kind = FileKind::NotRegular;
    return facts;
  }
  HANDLE file = CreateFileA(path, 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // There but out of reach: the write will tell.
    if (attributes != INVALID_FILE_ATTRIBUTES) facts.Kind = FileKind::Regular;
    return facts;
  }
  facts.Kind = GetFileType(file) == FILE_TYPE_DISK ? FileKind::Regular : FileKind::NotRegular;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (GetFileInformationByHandle(file, &info)) {
    // A link is written through, in place: the replace would put a file
    // where the link was.
    facts.SharedByNames =
        info.nNumberOfLinks > 1 || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  CloseHandle(file);
  return facts;
}

long SystemFiles::Read(const char* path, unsigned char* buffer, long capacity) {
  // Shared for deleting: a writer may put a new file in its place meanwhile.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(-1);
  FileError = 0;
  long total = 0;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    FileError = ERROR_INVALID_FUNCTION;
    total = -1;
  }
  while (total >= 0 && total < capacity) {
    DWORD got = 0;
    if (!ReadFile(file, buffer + total, static_cast<DWORD>(capacity - total), &got, nullptr)) {
      total = Failed(-1);  // part of a file is no file
    } else if (got == 0) {
      break;
    } else {
      total += static_cast<long>(got);
    }
  }
  CloseHandle(file);
  return total;
}

NewFileResult SystemFiles::WriteNew(const char* path, const unsigned char* data, long size,
                                    const FileFacts&) {
  // CREATE_NEW refuses every name already taken, a link included.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = Failed(GetLastError());
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFileResult::Exists
                                                                       : NewFileResult::NotCreated;
  }
  FileError = 0;
  bool ok = WriteAll(file, data, size) && Flush(file);
  ok = (CloseHandle(file) || Failed(false)) && ok;
  if (ok) return NewFileResult::Written;
  DeleteFileA(path);
  return NewFileResult::Failed;
}

bool SystemFiles::Overwrite(const char* path, const unsigned char* data, long size) {
  // Shared for reading: the lock may be held on this very file.
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(false);
  FileError = 0;
  // The old bytes are written over first; only then does the end move.
  bool ok = WriteAll(file, data, size) && (SetEndOfFile(file) || Failed(false)) && Flush(file);
  ok = (CloseHandle(file) || Failed(false)) && ok;
  return ok;
}

bool SystemFiles::Replace(const char* from, const char* to) {
  // A reader holding the old file for a moment (another copy starting)
  // refuses the replace until it lets go.
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      FileError = 0;
      return true;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == REPLACE_ATTEMPTS) {
      FileError = error;
      return false;
    }
    Sleep(LOCK_RETRY_MILLISECONDS);
  }
}

bool SystemFiles::Remove(const char* path) { return DeleteFileA(path) != 0; }

LockResult SystemFiles::Lock(const char* path, int attempts) {
  Unlock();
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // Someone else's lock file, or the file itself where no lock file can be made.
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileA(path, GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return Failed(LockResult::NoFile);
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) Sleep(LOCK_RETRY_MILLISECONDS);
    OVERLAPPED at = LockedRange();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      HeldLock = file;
      return LockResult::Held;
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      FileError = GetLastError();
      CloseHandle(file);
      return LockResult::NoFile;
    }
  }
  CloseHandle(file);
  return LockResult::Busy;
}

void SystemFiles::Unlock() {
  if (HeldLock == INVALID_HANDLE_VALUE) return;
  OVERLAPPED at = LockedRange();
  UnlockFileEx(HeldLock, 0, 1, 0, &at);
  CloseHandle(HeldLock);
  HeldLock = INVALID_HANDLE_VALUE;
}

uint32_t SystemFiles::UniqueNumber() {
  static uint32_t calls;
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  // The process in the high bits, the clocks and the count of calls below:
  // the name is tried exclusively, so a clash costs one more attempt.
  return GetCurrentProcessId() << PROCESS_SHIFT ^ GetTickCount() ^ static_cast<uint32_t>(now.LowPart) ^
         ++calls;
}

const char* SystemFiles::ErrorText() {
  static char text[ERROR_TEXT_SIZE];
  text[0] = '\0';
  if (FileError == 0) return text;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                FileError, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' '))
    text[--length] = '\0';
  if (length == 0) std::snprintf(text, sizeof text, "System error %lu.", FileError);
  return text;
}

}  // namespace mq
