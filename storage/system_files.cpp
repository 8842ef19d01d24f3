/*
 * Files() returns the back-end SetSystemFiles installed last; installing null falls back to the
 * built-in system one.
 */
#include "storage/system_files.h"

namespace mq {

namespace {
SystemFiles TheSystemsFiles;
SystemFiles* Current = &TheSystemsFiles;
}  // namespace

SystemFiles& Files() { return *Current; }

SystemFiles* SetSystemFiles(SystemFiles* files) {
  SystemFiles* previous = Current;
  Current = files ? files : &TheSystemsFiles;
  return previous;
}

}  // namespace mq
