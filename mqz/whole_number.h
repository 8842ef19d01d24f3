// The numbers mqz reads from its command line: plain decimal digits, read in
// 64 bits on every system (`long` has 32 on Windows, where ten digits would
// wrap), by hand (the C library's strtoull brings imports an old msvcrt
// lacks).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mqz {

// The first `length` characters of `text` as a number from 0 to `high`:
// digits only, no sign or spaces. False when they are none or it is larger.
bool ParseDigits(const char* text, size_t length, uint64_t high, uint64_t& out);

// The whole NUL-terminated `text`, from `low` to `high`.
bool ParseWholeNumber(const char* text, uint64_t low, uint64_t high, uint64_t& out);

}  // namespace mqz
