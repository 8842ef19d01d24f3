// The system's file calls that reading and safely replacing a file are made
// of. The POSIX back-end is system_files_posix.cpp, the Win32 one
// system_files_windows.cpp; tests install files of their own.
#pragma once

#include <cstdint>

namespace mq {

enum class NewFileResult {
  Written,
  Exists,      // something (a file, a folder, a link) already has the name
  NotCreated,  // the folder or the name refused a new file
  Failed,      // created but not filled: removed again
};

enum class FileKind {
  Missing,
  Regular,
  NotRegular,  // a folder, a device, a pipe: never read or replaced
  BrokenLink,  // a link that leads to nothing
};

enum class LockResult {
  Held,
  Busy,    // another holder kept it through every attempt
  NoFile,  // the lock file can be neither created nor opened
};

constexpr int SYSTEM_PATH_SIZE = 4096;
constexpr int LOCK_RETRY_MILLISECONDS = 50;

struct FileFacts {
  FileKind Kind = FileKind::Missing;
  // More than one name (hard links), or a link the system cannot resolve:
  // replacing would split the names, so the file is written in place.
  bool SharedByNames = false;
  // Where the bytes live: the path itself, or the end of its links.
  char Target[SYSTEM_PATH_SIZE] = {};
  // Kept by a new file that replaces this one.
  uint32_t Mode = 0;
  uint32_t Owner = 0;
  uint32_t Group = 0;
};

class SystemFiles {
 public:
  virtual ~SystemFiles() = default;

  // What is at `path`, links followed.
  virtual FileFacts Inspect(const char* path);
  // The bytes read (at most `capacity`), or -1 when the file cannot be
  // opened, is not a regular file or fails part-way.
  virtual long Read(const char* path, unsigned char* buffer, long capacity);
  // Creates `path` only when nothing is there, not even a link, with the
  // mode and owner of `like` when it describes a file, and flushes every
  // byte to the disk; a file it created but could not fill it removes again.
  virtual NewFileResult WriteNew(const char* path, const unsigned char* data, long size,
                                 const FileFacts& like);
  // Writes over the start of an existing file without emptying it first,
  // then sets its length and flushes.
  virtual bool Overwrite(const char* path, const unsigned char* data, long size);
  // Replaces `to` by `from` in one step that survives a power cut.
  virtual bool Replace(const char* from, const char* to);
  virtual bool Remove(const char* path);
  // Takes the lock on the file `path` (created when missing, never
  // removed), trying `attempts` times LOCK_RETRY_MILLISECONDS apart. One
  // lock is held at a time; the system drops it when its holder dies.
  virtual LockResult Lock(const char* path, int attempts);
  virtual void Unlock();
  // A number that differs between processes and between calls, for names
  // that are tried exclusively.
  virtual uint32_t UniqueNumber();
  // The system's words for the last failed call, empty when there are none.
  virtual const char* ErrorText();
};

// The files in use: the system's until SetSystemFiles installs others.
SystemFiles& Files();
// Installs `files` (null restores the system's) and returns the previous ones.
SystemFiles* SetSystemFiles(SystemFiles* files);

}  // namespace mq
