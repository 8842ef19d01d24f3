/*
 * Reads plain decimal digits into 64 bits and refuses a value past the caller's bound before it
 * can overflow; ParseWholeNumber passes the whole string to ParseDigits, then checks the lower
 * bound.
 */
#include "mqz/whole_number.h"

#include <cstring>

namespace mqz {

bool ParseDigits(const char* text, size_t length, uint64_t high, uint64_t& out) {
  if (length == 0) return false;
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    // The test asks whether value * 10 + digit exceeds high without computing it: with high 255
    // and value 25, digit 6 is refused since 25 > 249 / 10, while digit 5 gives 255.
    if (digit > high || value > (high - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

bool ParseWholeNumber(const char* text, uint64_t low, uint64_t high, uint64_t& out) {
  uint64_t value = 0;
  if (!ParseDigits(text, std::strlen(text), high, value) || value < low) return false;
  out = value;
  return true;
}

}  // namespace mqz
