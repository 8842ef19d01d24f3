// The Win32 file calls behind the base platform, shared by the game and
// mqz.exe: a new file is created only where no name exists, flushed before
// it replaces the old one, and the replace is written through.
#include <windows.h>

#include <cstdio>

#include "game/platform.h"

namespace mq {

namespace {

// The system's error of the last file call that failed, 0 after one that
// succeeded; removing a file leaves it alone, as a failed write removes its
// temporary file before it returns.
DWORD FileError;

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

}  // namespace

namespace system_files {

long Read(const char* path, unsigned char* buffer, long capacity) {
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(-1);
  FileError = 0;
  long total = 0;
  while (total < capacity) {
    DWORD got = 0;
    if (!ReadFile(file, buffer + total, static_cast<DWORD>(capacity - total), &got, nullptr) || got == 0)
      break;
    total += static_cast<long>(got);
  }
  CloseHandle(file);
  return total;
}

NewFileResult WriteNew(const char* path, const unsigned char* data, long size) {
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

bool Overwrite(const char* path, const unsigned char* data, long size) {
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(false);
  FileError = 0;
  // The old bytes are written over first; only then does the end move.
  bool ok = WriteAll(file, data, size) && (SetEndOfFile(file) || Failed(false)) && Flush(file);
  ok = (CloseHandle(file) || Failed(false)) && ok;
  return ok;
}

bool Replace(const char* from, const char* to) {
  if (!MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return Failed(false);
  FileError = 0;
  return true;
}

bool Remove(const char* path) { return DeleteFileA(path) != 0; }

}  // namespace system_files

const char* FileErrorText() {
  static char text[256];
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
