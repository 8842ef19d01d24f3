// The game's seam on Windows: the system clock and date, and the window
// operations the move cycle needs.
#include "app.h"
#include "game/platform.h"
#include "resource.h"

namespace mq {

namespace {

class WindowsPlatform final : public Platform {
 public:
  uint32_t TickCount() override { return GetTickCount(); }

  LocalDate Today() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
  }

  void FormatShortDate(LocalDate date, char* out, int room) override {
    if (room <= 0) return;
    SYSTEMTIME day = {};
    day.wYear = static_cast<WORD>(date.Year);
    day.wMonth = static_cast<WORD>(date.Month);
    day.wDay = static_cast<WORD>(date.Day);
    if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &day, nullptr, out, room) == 0) {
      Platform::FormatShortDate(date, out, room);
    }
  }

  void DrawBoard(int flags) override { mq::DrawBoard(nullptr, flags); }
  void UpdateStatusBar() override { mq::UpdateStatusBar(); }

  void SetStatusText(int part, const char* text) override {
    SendMessageA(StatusBar, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  }

  void RequestRepaint(int left, int top, int right, int bottom) override {
    HWND window = BoardWindow();
    if (!window) return;
    RECT area = {left, top, right, bottom};
    InvalidateRect(window, &area, TRUE);
  }

  // A thread timer (null window) would get an identifier of its own, which
  // the game could not recognise: without a window there is no timer.
  int StartTimer(int id, int milliseconds) override {
    HWND window = BoardWindow();
    if (!window) return 0;
    return static_cast<int>(
        SetTimer(window, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr));
  }

  void StopTimer(int id) override {
    HWND window = BoardWindow();
    if (window) KillTimer(window, static_cast<UINT_PTR>(id));
  }

  void SendMidi(int status, int data1, int data2) override { mq::SendMidi(status, data1, data2); }

  void RunScoresCommand() override {
    if (MainWindow) SendMessageA(MainWindow, WM_COMMAND, IDM_SCORES, 0);
  }
};

WindowsPlatform TheWindowsPlatform;

}  // namespace

void InstallWindowsPlatform() { SetPlatform(&TheWindowsPlatform); }

}  // namespace mq
