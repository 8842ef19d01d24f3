#include "game/platform.h"

#include <cstdio>

namespace mq {

void Platform::FormatShortDate(LocalDate date, char* out, int room) {
  if (room <= 0) return;
  std::snprintf(out, static_cast<size_t>(room), "%04d-%02d-%02d", date.Year, date.Month, date.Day);
}

namespace {
Platform QuietPlatform;
Platform* Current = &QuietPlatform;
}  // namespace

Platform& Host() { return *Current; }

Platform* SetPlatform(Platform* platform) {
  Platform* previous = Current;
  Current = platform ? platform : &QuietPlatform;
  return previous;
}

}  // namespace mq
