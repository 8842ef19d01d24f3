/*
 * Runs the program's real main window inside the test process and drives it by sending the
 * messages the system would send. main creates a per-process folder in the temporary directory,
 * makes it the current directory, snapshots the starting high score tables, registers the window
 * class, then runs the tests and deletes the folder. ResetProgramState restores that snapshot, so
 * every test starts from the same tables. Dialog answers are queued by WhenDialog and applied by a
 * 20 ms thread timer, which fires only while this thread is pumping messages, for example inside a
 * dialog's modal loop.
 */
#include "harness.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "app.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "storage/state_file.h"
// after windows.h, which it needs
#include <dlgs.h>

namespace mqtest {

namespace {

std::string Folder;
// Copied from mq::HighScoreTables in main before any test runs; ResetProgramState copies it back.
mq::HighScoreRecord InitialTables[mq::HIGH_SCORE_RECORDS];
int32_t InitialNewRecordIndex;

// AnyTitle is true when WhenDialog was given a null title; Title is then empty and not compared.
struct PendingAction {
  std::string Title;
  bool AnyTitle;
  DialogAction Action;
};
std::deque<PendingAction> Actions;
bool AutoCancel = false;
UINT_PTR DialogTimer = 0;

// A null Wanted matches any visible dialog; Found stays null when nothing matches.
struct Search {
  const PendingAction* Wanted;
  HWND Found;
};

// Only visible windows of the standard dialog class "#32770" qualify. Returning FALSE stops the
// enumeration at the first match. Titles are read into 128 bytes, so longer titles are compared
// cut short.
BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) {
  Search& search = *reinterpret_cast<Search*>(lParam);
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  if (search.Wanted && !search.Wanted->AnyTitle) {
    char title[128] = {};
    GetWindowTextA(window, title, sizeof title);
    if (search.Wanted->Title != title) return TRUE;
  }
  search.Found = window;
  return FALSE;
}

// Dialogs already acted on may stay visible for a moment; they are skipped.
// One still open and answering a second later missed what was done to it (a
// file dialog that has not finished setting itself up ignores its OK, as the
// first one in a new Wine prefix can), and it is done again; a dialog with
// a message box open over it is disabled and left alone.
HWND LastHandled = nullptr;
// Kept so that a retry repeats the same action on the same dialog.
DialogAction LastAction = nullptr;
DWORD LastHandledAt = 0;
constexpr DWORD RetryAfterMs = 1000;

// The dialog and the time are recorded before the action runs, so WatchDialogs can tell when the
// same dialog has stayed up too long.
void Handle(HWND dialog, DialogAction action) {
  LastHandled = dialog;
  LastAction = action;
  LastHandledAt = GetTickCount();
  action(dialog);
}

// Does at most one thing per tick, in this order: retry the last dialog, then the front queued
// action, then auto-cancel. While the queue is not empty, auto-cancel never runs, so an unexpected
// dialog waits instead of being cancelled.
void CALLBACK WatchDialogs(HWND, UINT, UINT_PTR, DWORD) {
  // The unsigned tick difference stays correct when GetTickCount wraps around.
  if (LastHandled && IsWindow(LastHandled) && IsWindowVisible(LastHandled) && IsWindowEnabled(LastHandled) &&
      GetTickCount() - LastHandledAt >= RetryAfterMs) {
    Handle(LastHandled, LastAction);
    return;
  }
  if (!Actions.empty()) {
    Search search = {&Actions.front(), nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&search));
    // Skipping LastHandled keeps a dialog that is still closing from consuming the next queued
    // action.
    if (search.Found && search.Found != LastHandled) {
      DialogAction action = Actions.front().Action;
      Actions.pop_front();
      Handle(search.Found, action);
    }
    return;
  }
  if (AutoCancel) {
    Search search = {nullptr, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.Found && search.Found != LastHandled) Handle(search.Found, PressCancel);
  }
}

void EnsureDialogTimer() {
  // A null window and id 0 make SetTimer return a new thread timer id; the timer is created once
  // and reused.
  if (!DialogTimer) DialogTimer = SetTimer(nullptr, 0, 20, WatchDialogs);
}

// Removes every queued WM_QUIT, so the next PumpMessages does not stop at one left by the
// destroyed window.
void DropWmQuit() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void ShowCurrentMenuState(HMENU bar, int id) {
  int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    HMENU popup = GetSubMenu(bar, i);
    // GetMenuState returns -1 when the id is not in that popup. The item's own popup is then sent
    // WM_INITMENUPOPUP with its index, so the window sets gray and check marks as it would on
    // opening the menu.
    if (popup && GetMenuState(popup, static_cast<UINT>(id), MF_BYCOMMAND) != static_cast<UINT>(-1)) {
      SendMessageA(Window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(i, FALSE));
      return;
    }
  }
}

}  // namespace

const std::string& TempDir() { return Folder; }

std::string TempPath(const char* name) { return Folder + "\\" + name; }

std::string SettingsPath() { return TempPath("marblequake.ini"); }

void RemoveSettings() { DeleteFileA(SettingsPath().c_str()); }

// The settings file is removed last; otherwise the next window would read it back at creation.
void ResetProgramState() {
  mq::Game = mq::GameState{};
  std::memset(mq::PlayerName, 0, sizeof mq::PlayerName);
  std::memcpy(mq::HighScoreTables, InitialTables, sizeof InitialTables);
  mq::NewRecordIndex = InitialNewRecordIndex;
  RemoveSettings();
}

HWND OpenMainWindow() {
  if (!mq::CreateMainWindow(GetModuleHandleA(nullptr), SW_SHOWNORMAL)) return nullptr;
  // Without SWP_NOMOVE, the zero position moves the window to the screen's top left.
  SetWindowPos(mq::MainWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE);
  PumpMessages();
  return mq::MainWindow;
}

void CloseMainWindow() {
  if (mq::MainWindow) DestroyWindow(mq::MainWindow);
  PumpMessages();
  DropWmQuit();
}

HWND Window() { return mq::MainWindow; }

void PumpMessages() {
  MSG message;
  // Each message is peeked first without removing it, so a WM_QUIT stays queued and ends the loop.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT) return;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void Press(int x, int y) { SendMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

void Release(int x, int y) { SendMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

POINT CellCentre(int column, int row) {
  const int p = mq::Game.CellPitch;
  const int half = mq::Game.TileSize / 2;
  // Example: with a pitch of 34 and a tile of 32, column 1 is at x = 3 + 34 + 16 = 53.
  return {3 + column * p + half, 3 + row * p + half};
}

void PressCell(int column, int row) {
  POINT at = CellCentre(column, row);
  Press(at.x, at.y);
}

void ReleaseCell(int column, int row) {
  POINT at = CellCentre(column, row);
  Release(at.x, at.y);
}

void ClickCell(int column, int row) {
  PressCell(column, row);
  ReleaseCell(column, row);
}

void RemoveGroupAt(int column, int row) {
  ClickCell(column, row);
  FireTimer(mq::IDT_REMOVE);
}

void FireTimer(int id) { SendMessageA(Window(), WM_TIMER, static_cast<WPARAM>(id), 0); }

void RunCommand(int id) { SendMessageA(Window(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

std::string StatusText(int part) {
  char text[512] = {};
  LRESULT length = SendMessageA(mq::StatusBar, SB_GETTEXTLENGTHA, static_cast<WPARAM>(part), 0);
  // LOWORD holds the text length; a text too long for the 512-byte buffer returns a marker instead
  // of being read.
  if (LOWORD(length) >= sizeof text) return "<too long>";
  SendMessageA(mq::StatusBar, SB_GETTEXTA, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  return text;
}

UINT MenuState(int id) {
  HMENU bar = GetMenu(Window());
  ShowCurrentMenuState(bar, id);
  return GetMenuState(bar, static_cast<UINT>(id), MF_BYCOMMAND);
}

bool IsGrayed(int id) { return (MenuState(id) & MF_GRAYED) != 0; }

bool IsChecked(int id) { return (MenuState(id) & MF_CHECKED) != 0; }

COLORREF Pixel(int x, int y) {
  UpdateWindow(Window());
  HDC dc = GetDC(Window());
  COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(Window(), dc);
  return colour;
}

void LoadBoard(std::initializer_list<const char*> rows) {
  mq::GameState& g = mq::Game;
  // A pending removal is cancelled first, so its timer cannot act on the new board.
  mq::CancelPendingRemoval();
  const int rowCount = static_cast<int>(rows.size());
  // The width comes from the first row. Shorter rows leave their last cells empty, and longer rows
  // are cut.
  const int columnCount = static_cast<int>(std::strlen(*rows.begin()));
  std::memset(g.Board, 0, sizeof g.Board);
  std::memset(g.MarkGrid, 0, sizeof g.MarkGrid);
  int r = 0;
  for (const char* line : rows) {
    // A digit character minus '0' gives its colour: '4' becomes 4.
    for (int c = 0; c < columnCount && line[c]; ++c) mq::BoardAt(c, r) = line[c] == '.' ? 0 : line[c] - '0';
    ++r;
  }
  g.MoveCount = g.MoveTotal = g.LogCursor = 0;
  std::memset(g.MoveIndex, 0, sizeof g.MoveIndex);
  g.Score = g.EndBonus = g.LastMovePoints = 0;
  g.GameOver = g.HighScoreHandled = 0;
  g.SelectedCount = 0;
  g.GameSettings.Columns = columnCount;
  g.GameSettings.Rows = rowCount;
  g.GameSettings.BoardSize = 3;
  mq::ResizeMainWindow();
  mq::UpdateStatusBar();
  InvalidateRect(Window(), nullptr, TRUE);
  UpdateWindow(Window());
}

void WhenDialog(const char* title, DialogAction action) {
  Actions.push_back({title ? title : "", title == nullptr, action});
  EnsureDialogTimer();
}

int PendingDialogActions() { return static_cast<int>(Actions.size()); }

void ClearDialogActions() { Actions.clear(); }

void SetAutoCancelDialogs(bool on) {
  AutoCancel = on;
  if (on) EnsureDialogTimer();
}

// The message is posted, so the action returns at once and the dialog handles the click in its own
// message loop.
void PressButton(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void PressOk(HWND dialog) { PressButton(dialog, IDOK); }

void PressCancel(HWND dialog) { PressButton(dialog, IDCANCEL); }

void AnswerYes(HWND box) { PressButton(box, IDYES); }

std::string BoxText;

void ReadBoxAndClose(HWND box) {
  char text[600] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  BoxText = text;
  PressOk(box);
}

std::string ChosenFile;

void ChooseFileToOpen(HWND dialog) {
  SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(ChosenFile.c_str()));
  PressOk(dialog);
}

void ChooseFileToSave(HWND dialog) {
  // The edit control inside the file name combo box is used when the combo box returns one;
  // otherwise the dialog sets the control text.
  HWND edit = reinterpret_cast<HWND>(SendMessageA(GetDlgItem(dialog, cmb13), CBEM_GETEDITCONTROL, 0, 0));
  if (edit) {
    SetWindowTextA(edit, ChosenFile.c_str());
  } else {
    SendMessageA(dialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(ChosenFile.c_str()));
  }
  PressOk(dialog);
}

void MainWindowTest::SetUp() {
  ResetProgramState();
  ASSERT_NE(OpenMainWindow(), nullptr);
}

// The window is closed first, while queued dialog actions and auto-cancel can still answer any
// dialog its closing opens.
void MainWindowTest::TearDown() {
  CloseMainWindow();
  ClearDialogActions();
  SetAutoCancelDialogs(false);
}

}  // namespace mqtest

namespace {

// Removes the run's folder with whatever the tests left in it, empty
// folders included: a later process of the same id must start clean.
void RemoveFolder(const std::string& folder) {
  // Only one level is cleared: RemoveDirectoryA removes only empty subfolders, and names starting
  // with '.' are skipped.
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string path = folder + "\\" + found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileA(path.c_str());
      } else if (found.cFileName[0] != '.') {
        RemoveDirectoryA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // The current directory is moved out of the folder first, because a process's current directory
  // cannot be removed.
  SetCurrentDirectoryA("C:\\");
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  char folder[MAX_PATH];
  // The process id in the name keeps separate runs from sharing a folder.
  std::snprintf(folder, sizeof folder, "%smq-ui-tests-%lu", temp, GetCurrentProcessId());
  RemoveFolder(folder);  // left by an earlier process that had the same id and was stopped
  CreateDirectoryA(folder, nullptr);
  SetCurrentDirectoryA(folder);
  mqtest::Folder = folder;

  std::memcpy(mqtest::InitialTables, mq::HighScoreTables, sizeof mqtest::InitialTables);
  mqtest::InitialNewRecordIndex = mq::NewRecordIndex;
  mq::InstallWindowsPlatform();
  // The program path points into the run's folder, so the settings file found beside it is created
  // there too.
  mq::SetProgramPath(mqtest::TempPath("marblequake.exe").c_str());
  mq::AppInstance = GetModuleHandleA(nullptr);
  // Every window test needs the class, so the run stops before any test when registration fails.
  if (!mq::RegisterMainClass(mq::AppInstance)) {
    std::printf("cannot register the main window class\n");
    return 1;
  }
  int result = RUN_ALL_TESTS();
  RemoveFolder(mqtest::Folder);
  return result;
}
