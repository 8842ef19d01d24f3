// Every menu command through WM_COMMAND, with the dialogs they open driven
// the way a player would.
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "harness.h"
#include "resource.h"
#include "storage/state_file.h"

namespace mqtest {
namespace {

// Reads only the low 32 bits of the size. A file that cannot be queried, such as a missing one,
// gives -1, so it never matches an expected size or 0.
long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long>(data.nFileSizeLow);
}

// Each test starts from the main window that MainWindowTest opens, with the same known board
// loaded.
class CommandsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The harness collects message-box text in BoxText. Clearing it here means each test's checks
    // see only the boxes it caused.
    BoxText.clear();
    // A six-by-six board made of two-by-two blocks of equal tiles. Every group is exactly four
    // tiles, which is why one removal scores 12 under the default rule.
    LoadBoard({"113344", "113344", "225511", "225511", "334422", "334422"});
  }
  // Copies the whole board array, GRID_CELLS bytes. BoardUnchanged later compares the live board
  // against this copy byte for byte.
  void SnapshotBoard() { std::memcpy(board_, mq::Game.Board, sizeof board_); }
  bool BoardUnchanged() const { return std::memcmp(board_, mq::Game.Board, sizeof board_) == 0; }

 private:
  unsigned char board_[mq::GRID_CELLS];
};

// A move first, so the reset of MoveCount, MoveTotal and Score can be seen. A tile at (5, 5) shows
// that a whole new board was dealt.
TEST_F(CommandsTest, NewGameDealsAFreshBoard) {
  RemoveGroupAt(0, 0);
  RunCommand(IDM_NEW);
  EXPECT_EQ(mq::Game.MoveCount, 0);
  EXPECT_EQ(mq::Game.MoveTotal, 0);
  EXPECT_EQ(mq::Game.Score, 0);
  EXPECT_NE(mq::BoardAt(5, 5), 0);
  EXPECT_EQ(StatusText(1), "\tScore: 0");
}

// The same ChosenFile serves both the save and the open. The move and the shape change made in
// between must both be undone by opening. The final undo proves that the move history travelled
// with the file.
TEST_F(CommandsTest, SavedGameOpensAgainWithItsHistory) {
  RemoveGroupAt(0, 0);
  SnapshotBoard();
  ChosenFile = TempPath("saved1.mqz");
  WhenDialog(nullptr, ChooseFileToSave);
  RunCommand(IDM_SAVE);
  // Zero pending actions means every dialog queued with WhenDialog actually appeared and was acted
  // on.
  ASSERT_EQ(PendingDialogActions(), 0);
  EXPECT_EQ(FileSize(ChosenFile), mq::SAVED_GAME_SIZE);
  EXPECT_EQ(BoxText, "");

  RemoveGroupAt(2, 0);
  RunCommand(IDM_SHAPE_ELLIPSE);
  WhenDialog(nullptr, ChooseFileToOpen);
  RunCommand(IDM_OPEN);
  ASSERT_EQ(PendingDialogActions(), 0);
  EXPECT_TRUE(BoardUnchanged());
  EXPECT_EQ(mq::Game.MoveCount, 1);
  EXPECT_EQ(mq::Game.Score, 12);
  EXPECT_EQ(StatusText(1), "\tScore: 12");
  EXPECT_EQ(BoxText, "");
  RunCommand(IDM_UNDO);
  EXPECT_EQ(mq::BoardAt(0, 0), 1);
}

// What the window shows of the tile shape: the menu mark, the geometry, the
// window size, the status bar and the painted board.
struct ShapeView {
  UINT Mark;
  int Pitch;
  int Tile;
  RECT Frame;
  std::string Colours;
  std::vector<COLORREF> Pixels;

  static ShapeView Take(int shapeCommand) {
    // Captures the menu mark of the given command, the cell pitch and tile size, and the colour
    // part of the status bar. Frame and Pixels are filled in below.
    ShapeView view = {MenuState(shapeCommand), mq::Game.CellPitch, mq::Game.TileSize, {}, StatusText(2), {}};
    GetWindowRect(Window(), &view.Frame);
    // Paint is flushed first, so the pixels sampled afterwards show the current board rather than
    // a stale one.
    UpdateWindow(Window());
    HDC dc = GetDC(Window());
    // Samples every third pixel, in both directions, over the square from the client origin that
    // the loop bounds span.
    for (int y = 0; y < 6 * 34 + 6; y += 3) {
      for (int x = 0; x < 6 * 34 + 6; x += 3) view.Pixels.push_back(GetPixel(dc, x, y));
    }
    ReleaseDC(Window(), dc);
    return view;
  }
  // Every captured part must match, so two views are equal only when nothing visible differs.
  bool operator==(const ShapeView& o) const {
    return Mark == o.Mark && Pitch == o.Pitch && Tile == o.Tile && EqualRect(&Frame, &o.Frame) &&
           Colours == o.Colours && Pixels == o.Pixels;
  }
};

// A game saved with another tile shape brings it along: the window shows it
// exactly as the Shape command would.
TEST_F(CommandsTest, OpenedGameShowsItsOwnTileShape) {
  // The game is saved under one shape and opened while another shape is set. The view taken after
  // opening must then equal the view after issuing the saved shape's own command again.
  RunCommand(IDM_SHAPE_SMALL_ELLIPSE);
  ChosenFile = TempPath("small-ellipse.mqz");
  WhenDialog(nullptr, ChooseFileToSave);
  RunCommand(IDM_SAVE);
  RunCommand(IDM_SHAPE_RECTANGLE);
  WhenDialog(nullptr, ChooseFileToOpen);
  RunCommand(IDM_OPEN);
  ASSERT_EQ(PendingDialogActions(), 0);
  ASSERT_EQ(BoxText, "");
  const ShapeView opened = ShapeView::Take(IDM_SHAPE_SMALL_ELLIPSE);
  EXPECT_EQ(opened.Mark & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(opened.Pitch, 20);
  RunCommand(IDM_SHAPE_SMALL_ELLIPSE);
  EXPECT_TRUE(ShapeView::Take(IDM_SHAPE_SMALL_ELLIPSE) == opened);
}

TEST_F(CommandsTest, UnreadableGameIsReportedAndChangesNothing) {
  ChosenFile = TempPath("broken.mqz");
  // Writes ten bytes that are not a saved game. The open must then fail while reading the file,
  // not while choosing it.
  HANDLE file = CreateFileA(ChosenFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(file, "not a game", 10, &written, nullptr);
  CloseHandle(file);
  RemoveGroupAt(0, 0);
  SnapshotBoard();
  WhenDialog(nullptr, ChooseFileToOpen);
  // Actions run in the order they are queued: first the file dialog, then the program's error box,
  // whose text is read into BoxText.
  WhenDialog("Marblequake", ReadBoxAndClose);
  RunCommand(IDM_OPEN);
  ASSERT_EQ(PendingDialogActions(), 0);
  // The report must name the file that failed. The move made before the open must survive it.
  EXPECT_NE(BoxText.find("broken.mqz"), std::string::npos) << BoxText;
  EXPECT_TRUE(BoardUnchanged());
  EXPECT_EQ(mq::Game.MoveCount, 1);
  EXPECT_EQ(mq::Game.Score, 12);
}

TEST_F(CommandsTest, FailedSaveIsReported) {
  ChosenFile = TempPath("locked.mqz");
  // Held open without sharing by another "program": it cannot be replaced.
  HANDLE file = CreateFileA(ChosenFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  WhenDialog(nullptr, ChooseFileToSave);
  WhenDialog(nullptr, AnswerYes);  // the dialog's own question: replace the file?
  WhenDialog("Marblequake", ReadBoxAndClose);
  RunCommand(IDM_SAVE);
  CloseHandle(file);
  EXPECT_EQ(PendingDialogActions(), 0);
  EXPECT_NE(BoxText.find("locked.mqz"), std::string::npos) << BoxText;
  // The held file stays empty because the failed save wrote nothing into it.
  EXPECT_EQ(FileSize(ChosenFile), 0);
}

// Each cancel is queued just before its own command, since the actions are consumed in order.
TEST_F(CommandsTest, CancelledFileDialogsChangeNothing) {
  SnapshotBoard();
  WhenDialog(nullptr, PressCancel);
  RunCommand(IDM_OPEN);
  WhenDialog(nullptr, PressCancel);
  RunCommand(IDM_SAVE);
  EXPECT_EQ(PendingDialogActions(), 0);
  EXPECT_TRUE(BoardUnchanged());
  EXPECT_EQ(BoxText, "");
}

TEST_F(CommandsTest, UndoRedoReplayRestoreTheBoards) {
  SnapshotBoard();
  RemoveGroupAt(0, 0);
  unsigned char afterFirst[mq::GRID_CELLS];
  std::memcpy(afterFirst, mq::Game.Board, sizeof afterFirst);
  RemoveGroupAt(0, 2);
  // Undoing the second move must restore the board exactly as it was after the first move,
  // including the score of that first move.
  RunCommand(IDM_UNDO);
  EXPECT_EQ(std::memcmp(afterFirst, mq::Game.Board, sizeof afterFirst), 0);
  // Undo leaves the group it put back selected.
  EXPECT_NE(mq::MarkAt(0, 2), 0) << "the group taken back is selected";
  EXPECT_EQ(StatusText(1), "\tScore: 12");
  RunCommand(IDM_REDO);
  EXPECT_EQ(mq::Game.MoveCount, 2);
  // Replay returns to the dealt board and a score of 0, so the snapshot taken before any move
  // matches again.
  RunCommand(IDM_REPLAY);
  EXPECT_TRUE(BoardUnchanged());
  EXPECT_EQ(StatusText(1), "\tScore: 0");
}

TEST_F(CommandsTest, ScoresDialogResults) {
  RemoveGroupAt(0, 0);
  WhenDialog("High Scores", PressCancel);
  RunCommand(IDM_SCORES);
  EXPECT_EQ(mq::Game.MoveCount, 1) << "closing changes nothing";

  // Replay from the dialog resets MoveCount but keeps MoveTotal, so the history can still be
  // redone.
  WhenDialog("High Scores", [](HWND d) { PressButton(d, IDC_REPLAY_GAME); });
  RunCommand(IDM_SCORES);
  EXPECT_EQ(mq::Game.MoveCount, 0);
  EXPECT_EQ(mq::Game.MoveTotal, 1);

  // The size is changed to Medium before the dialog opens, so its lists show Medium. New Game then
  // deals the 16 by 17 board that the test expects, with an empty history.
  RunCommand(IDM_SIZE_MEDIUM);
  RemoveGroupAt(0, 0);
  WhenDialog("High Scores", [](HWND d) { PressButton(d, IDC_NEW_GAME); });
  RunCommand(IDM_SCORES);
  EXPECT_EQ(PendingDialogActions(), 0);
  EXPECT_EQ(mq::Game.MoveTotal, 0);
  EXPECT_EQ(mq::Game.ActiveColumns, 16);
  EXPECT_EQ(mq::Game.ActiveRows, 17);
}

TEST_F(CommandsTest, AboutOpensAndCloses) {
  WhenDialog(nullptr, PressOk);
  RunCommand(IDM_ABOUT);
  EXPECT_EQ(PendingDialogActions(), 0);
}

TEST_F(CommandsTest, CustomSizeOnOkAndCancel) {
  WhenDialog(nullptr, [](HWND d) {
    // Both lists start at 6, so an entry's index is its value minus 6.
    SendDlgItemMessageA(d, IDC_COLUMNS_LIST, CB_SETCURSEL, 20 - 6, 0);
    SendDlgItemMessageA(d, IDC_ROWS_LIST, CB_SETCURSEL, 8 - 6, 0);
    PressOk(d);
  });
  RunCommand(IDM_SIZE_CUSTOM);
  EXPECT_EQ(mq::Game.GameSettings.BoardSize, 3);
  EXPECT_EQ(mq::Game.ActiveColumns, 20);
  EXPECT_EQ(mq::Game.ActiveRows, 8);
  // The last cell inside 20 by 8 is filled. The cell just past the last row reads 0.
  EXPECT_NE(mq::BoardAt(19, 7), 0);
  EXPECT_EQ(mq::BoardAt(0, 8), 0);
  SnapshotBoard();
  // Cancelling the dialog leaves both the board and the custom size as they were.
  WhenDialog(nullptr, PressCancel);
  RunCommand(IDM_SIZE_CUSTOM);
  EXPECT_TRUE(BoardUnchanged());
  EXPECT_EQ(mq::Game.ActiveColumns, 20);
}

TEST_F(CommandsTest, LevelsDealBoardsOfTheirColours) {
  for (int level = 0; level < 4; ++level) {
    RunCommand(IDM_LEVEL_EASY + level);
    EXPECT_EQ(mq::Game.GameSettings.Level, level);
    int highest = 0;
    // Scans the whole board, empty cells included. The highest tile value bounds the number of
    // colours the level dealt.
    for (unsigned char tile : mq::Game.Board) highest = tile > highest ? tile : highest;
    EXPECT_LE(highest, level + 3);
    // At least two colours appear, so the board is not made of a single colour.
    EXPECT_GE(highest, 2);
  }
}

TEST_F(CommandsTest, ScoringRulesPriceTheSelection) {
  // The price of the same four-tile group under each of the three scoring rules, as status part 0
  // shows it while the group is selected.
  const char* previews[] = {"4 -> 12 pts", "4 -> 9 pts", "4 -> 8 pts"};
  for (int rule = 0; rule < 3; ++rule) {
    RunCommand(IDM_SCORING_0 + rule);
    EXPECT_EQ(mq::Game.GameSettings.ScoringRule, rule);
    PressCell(0, 2);
    EXPECT_EQ(StatusText(0), previews[rule]);
  }
}

TEST_F(CommandsTest, UnknownCommandsAndKeysDoNothing) {
  SnapshotBoard();
  // Ids that belong to no command: an arbitrary one and the one just below the first size command.
  // Neither these nor an unbound key may touch the board.
  RunCommand(999);
  RunCommand(IDM_SIZE_SMALL - 1);
  SendMessageA(Window(), WM_KEYDOWN, 'Z', 0);
  EXPECT_TRUE(BoardUnchanged());
}

TEST_F(CommandsTest, ExitDestroysTheWindowAndWritesTheSettings) {
  RunCommand(IDM_EXIT);
  EXPECT_EQ(Window(), nullptr);
  // Exiting writes the settings file at its fixed full size.
  EXPECT_EQ(FileSize(SettingsPath()), mq::SETTINGS_FILE_SIZE);
}

// Run in a process of their own: the libraries loaded at first use are not
// loaded before it.
class FirstUseTest : public CommandsTest {
 protected:
  // Sounds off from the start: no output is opened.
  void SetUp() override {
    // Sound is switched off before the window opens, so no sound output is opened during start-up.
    ResetProgramState();
    mq::Game.GameSettings.SoundOff = 1;
    ASSERT_NE(OpenMainWindow(), nullptr);
    BoxText.clear();
    LoadBoard({"113344", "113344", "225511", "225511", "334422", "334422"});
  }
};

// GetModuleHandleA finds only a library that this process has already loaded; it never loads one
// itself.
bool Loaded(const char* library) { return GetModuleHandleA(library) != nullptr; }

TEST_F(FirstUseTest, TheFileDialogsAndTheSoundLibraryLoadWhenFirstNeeded) {
  RemoveGroupAt(0, 0);
  WhenDialog(nullptr, PressOk);
  // Opening About must not pull in either library.
  RunCommand(IDM_ABOUT);
  EXPECT_FALSE(Loaded("COMDLG32.DLL"));
  EXPECT_FALSE(Loaded("WINMM.DLL"));
  SnapshotBoard();
  // Two rounds: the second save and open must work with the common dialog library that the first
  // round loaded.
  for (int round = 0; round < 2; ++round) {
    ChosenFile = TempPath(round == 0 ? "first.mqz" : "second.mqz");
    WhenDialog(nullptr, ChooseFileToSave);
    RunCommand(IDM_SAVE);
    EXPECT_EQ(FileSize(ChosenFile), mq::SAVED_GAME_SIZE) << round;
    EXPECT_TRUE(Loaded("COMDLG32.DLL"));
    // A new game before each open, so the comparison shows that the open restored the saved board
    // and move.
    RunCommand(IDM_NEW);
    WhenDialog(nullptr, ChooseFileToOpen);
    RunCommand(IDM_OPEN);
    EXPECT_TRUE(BoardUnchanged()) << round;
    EXPECT_EQ(mq::Game.MoveCount, 1) << round;
  }
  EXPECT_EQ(PendingDialogActions(), 0);
  EXPECT_EQ(BoxText, "");
  RunCommand(IDM_SOUND);
  // Turning sound on loads the sound library; once AwaitMidiDevice returns, it must be present.
  mq::AwaitMidiDevice();
  EXPECT_TRUE(Loaded("WINMM.DLL"));
}

TEST_F(FirstUseTest, AMissingDialogLibraryIsReportedAndChangesNothing) {
  // CommonDialogLibrary names the library that the file commands load. It is pointed at a name
  // that cannot exist and restored afterwards.
  const char* real = mq::CommonDialogLibrary;
  mq::CommonDialogLibrary = "mq-no-such-library.dll";
  RemoveGroupAt(0, 0);
  SnapshotBoard();
  for (int command : {IDM_OPEN, IDM_SAVE}) {
    BoxText.clear();
    WhenDialog("Marblequake", ReadBoxAndClose);
    RunCommand(command);
    EXPECT_EQ(PendingDialogActions(), 0);
    // Both Open and Save must report the library name in the box, leave FilePath empty, and change
    // nothing in the game.
    EXPECT_NE(BoxText.find("mq-no-such-library.dll could not be loaded"), std::string::npos) << BoxText;
    EXPECT_STREQ(mq::FilePath, "");
    EXPECT_TRUE(BoardUnchanged());
    EXPECT_EQ(mq::Game.MoveCount, 1);
  }
  mq::CommonDialogLibrary = real;
  // With the real name restored, the Open dialog appears again, which the queued cancel confirms.
  WhenDialog(nullptr, PressCancel);
  RunCommand(IDM_OPEN);
  EXPECT_EQ(PendingDialogActions(), 0);
}

}  // namespace
}  // namespace mqtest
