// The seam between the portable game and the system it runs on. The Windows
// program implements it with real windows, timers and MIDI; tests and the
// command-line companion replace it. The base class does nothing and reads
// no clock. Files are not the game's: storage reads and writes them.
#pragma once

#include <cstdint>

namespace mq {

struct LocalDate {
  int Year;
  int Month;
  int Day;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // System services.
  virtual uint32_t TickCount() { return 0; }
  virtual LocalDate Today() { return {2008, 1, 1}; }
  // Writes the user's short form of the date, NUL-terminated, in at most
  // `room` bytes.
  virtual void FormatShortDate(LocalDate date, char* out, int room);

  // The window operations the move cycle calls.
  virtual void DrawBoard(int /*flags*/) {}
  virtual void UpdateStatusBar() {}
  virtual void SetStatusText(int /*part*/, const char* /*text*/) {}
  // Asks for a repaint, background erased, of a rectangle in client pixels.
  virtual void RequestRepaint(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
  // Returns the identifier of the started timer, 0 when none could be started.
  virtual int StartTimer(int id, int /*milliseconds*/) { return id; }
  virtual void StopTimer(int /*id*/) {}
  virtual void SendMidi(int /*status*/, int /*data1*/, int /*data2*/) {}
  virtual void RunScoresCommand() {}
};

// The platform in use; a do-nothing one until SetPlatform installs another.
Platform& Host();
// Installs `platform` (null restores the do-nothing one) and returns the
// previous one.
Platform* SetPlatform(Platform* platform);

}  // namespace mq
