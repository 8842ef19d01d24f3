// Files that mqz writes whole, such as a review's page: built in memory and
// put in place by the storage's file replacement, so that no reader ever
// finds one in part.
#pragma once

#include <string>

namespace mqz {

// False with the reason when `path` could not take the file: what is there
// is no regular file, or nothing can be created in its folder. Tried before
// a long piece of work whose result would have nowhere to go.
bool CanWriteOutput(const char* path, std::string& reason);

// Replaces `path` by `bytes`; false with the reason, leaving no part of
// them behind.
bool WriteOutputFile(const char* path, const std::string& bytes, std::string& reason);

}  // namespace mqz
