// A column's cells sixteen at a time as one vector, shared by the byte
// board's group finding and the loading of the bit-mask board.
#pragma once

#include <cstdint>
#include <cstring>

namespace solver {

// Sixteen cells of a column, compared with their neighbours all at once
// (SSE2 on x86; the compiler splits them where there is no such unit).
typedef uint8_t Cells __attribute__((vector_size(16)));
constexpr int Lanes = 16;

// Filled in place: returning a vector by value changes the calling
// convention on a 32-bit target without SSE.
inline void Load(Cells& v, const uint8_t* p) { std::memcpy(&v, p, sizeof v); }

// The lanes of `lanes` that are set, a bit a lane.
inline uint32_t LaneBits(const Cells& lanes) {
  const Cells ones = lanes & 1;
  uint64_t halves[2];
  std::memcpy(halves, &ones, sizeof halves);
  // Bytes of 0 or 1 gathered into the top byte, the lowest byte's in its
  // lowest bit.
  return static_cast<uint32_t>(halves[0] * 0x0102040810204080ull >> 56) |
         static_cast<uint32_t>(halves[1] * 0x0102040810204080ull >> 56) << 8;
}

}  // namespace solver
