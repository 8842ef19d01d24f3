// Puts new bytes in a file's place so that a failed write never costs the
// file that was there: a new file beside it replaces it in one step, or,
// where none can be made or the file has more than one name, the file is
// written over in place with its old bytes put back if that fails. What is
// not a regular file is refused. A writer that reads the file before it
// writes holds the file's lock from the read until the file is replaced.
#pragma once

#include "storage/system_files.h"

namespace mq {

// Every attempt LOCK_RETRY_MILLISECONDS apart: a few seconds in all.
constexpr int LOCK_ATTEMPTS = 100;
// The old file, kept to be put back if a write over it fails. One this size
// or longer is not a state file and is never written over.
constexpr long IN_PLACE_LIMIT = 16384;

class FileReplacement {
 public:
  enum class Locking { None, Held };
  FileReplacement(const char* path, Locking locking);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the file is refused or its lock was not had; Reason says why.
  bool Ready() const { return ready_; }
  // The bytes the file holds now (at most `capacity`), -1 when there is no
  // file to read.
  long ReadOld(unsigned char* buffer, long capacity);
  // False with the reason when the file keeps what it had.
  bool Write(const unsigned char* data, long size);
  const char* Reason() const { return reason_; }

 private:
  // True, with the reason, for what is never read or replaced.
  bool Refused();
  bool WriteInPlace(const unsigned char* data, long size);
  bool SidePath(char (&out)[SYSTEM_PATH_SIZE], const char* suffix) const;
  bool Fail(const char* reason);

  FileFacts facts_;
  bool ready_ = false;
  bool locked_ = false;
  const char* reason_ = "";
};

}  // namespace mq
