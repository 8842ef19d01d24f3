// Reads a file that mqz was given, whole and once: standard input and pipes
// cannot be read a second time, and a file read in part would be judged as
// another one.
#pragma once

#include <string>

namespace mqz {

// The most mqz reads of one file. A state file is a few KiB and a text
// board of 29 rows a few more, even with every row padded by spaces.
constexpr long MAX_INPUT_BYTES = 16L << 20;
constexpr const char* MAX_INPUT_TEXT = "16 MiB";

// The whole file in `bytes`; false with the system's reason, or the limit
// above, in `reason`.
bool ReadInputFile(const char* path, std::string& bytes, std::string& reason);

}  // namespace mqz
