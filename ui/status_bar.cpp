// The three-part status bar: player name (or the selection's count and
// points), the score, and the tiles left of each colour.
#include <cstdio>
#include <cstring>

#include "app.h"
#include "game/game_state.h"
#include "game/high_scores.h"

namespace mq {

int StatusPartEdges[3] = {0, 0, -1};
int ColourCounts[8];

namespace {

constexpr int COLOUR_PART = 2;
// The control draws a part's text this far inside the part's left edge.
constexpr int PART_TEXT_INSET = 3;

void SetPart(int part, const char* text) {
  SendMessageA(StatusBar, SB_SETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

// Whether a text fits the colour part as the bar draws it: in the bar's own
// font, within the part less its edges on both sides and the text's inset.
// A text wider than that is cut on the left, and what remains of it reads as
// other numbers.
bool FitsColourPart(const char* text, int length) {
  RECT part = {};
  if (!StatusBar || !SendMessageA(StatusBar, SB_GETRECT, COLOUR_PART, reinterpret_cast<LPARAM>(&part))) {
    return false;
  }
  const int room = part.right - part.left - 2 * GetSystemMetrics(SM_CXEDGE) - PART_TEXT_INSET;
  HDC dc = GetDC(StatusBar);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(StatusBar, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  SIZE extent = {};
  const BOOL measured = GetTextExtentPoint32A(dc, text, length, &extent);
  if (previous) SelectObject(dc, previous);
  ReleaseDC(StatusBar, dc);
  return measured && extent.cx <= room;
}

}  // namespace

void LayoutStatusBar(LPARAM clientSize) {
  ClientWidth = LOWORD(clientSize);
  ClientHeight = HIWORD(clientSize);
  const int third = ClientWidth / 3;
  SendMessageA(StatusBar, WM_SIZE, 0, 0);
  StatusPartEdges[0] = third;
  StatusPartEdges[1] = 2 * third;
  SendMessageA(StatusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(StatusPartEdges));
  UpdateStatusBar();
}

void FormatColourCounts() {
  std::memset(ColourCounts, 0, sizeof ColourCounts);
  const int columns = Game.ActiveColumns < MAX_BOARD_DIM ? Game.ActiveColumns : MAX_BOARD_DIM;
  const int rows = Game.ActiveRows < MAX_BOARD_DIM ? Game.ActiveRows : MAX_BOARD_DIM;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) ++ColourCounts[BoardAt(c, r) & 7];
  }
  int colours = Game.GameSettings.Level + 3;
  if (colours < 1) colours = 1;
  if (colours > MAX_COLOURS) colours = MAX_COLOURS;
  int length = std::snprintf(TextBuffer, sizeof TextBuffer, "\t\t");
  int total = 0;
  for (int k = 1; k <= colours; ++k) {
    length += std::snprintf(TextBuffer + length, sizeof TextBuffer - length, "%d+", ColourCounts[k]);
    total += ColourCounts[k];
  }
  const int lastPlus = length - 1;
  const int listLength =
      lastPlus + std::snprintf(TextBuffer + lastPlus, sizeof TextBuffer - lastPlus, "=%d", total);
  // The two tabs only place the text; they take no room of their own.
  if (!FitsColourPart(TextBuffer + 2, listLength - 2)) {
    std::snprintf(TextBuffer, sizeof TextBuffer, "\t\t%d", total);
  }
}

void UpdateStatusBar() {
  SetPart(0, PlayerName);
  std::snprintf(TextBuffer, sizeof TextBuffer, "\tScore: %d", static_cast<int>(Game.Score));
  SetPart(1, TextBuffer);
  FormatColourCounts();
  SetPart(COLOUR_PART, TextBuffer);
}

}  // namespace mq
