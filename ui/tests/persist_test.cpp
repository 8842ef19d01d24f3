// The settings file written when the window is destroyed and read by the
// next window, which resumes the same game with its history.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "dialog_driver.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "game/platform.h"
#include "harness.h"
#include "resource.h"
#include "storage/state_file.h"
#include "storage/system_files.h"

namespace mqtest {
namespace {

// Returns -1 when the attributes cannot be read, which the tests use to mean that no file stands
// at the path.
long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<long>(data.nFileSizeLow);
}

// Counts the names under the temporary folder that match the wildcard pattern; a search that finds
// nothing returns 0 rather than failing.
int CountFiles(const char* pattern) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(TempPath(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  do ++count;
  while (FindNextFileA(search, &found));
  FindClose(search);
  return count;
}

// Sizes the buffer from FileSize, with a missing file giving 0, and reads it in a single ReadFile
// call.
std::vector<unsigned char> FileBytes(const std::string& path) {
  std::vector<unsigned char> bytes(static_cast<size_t>(FileSize(path) > 0 ? FileSize(path) : 0));
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD got = 0;
  if (file != INVALID_HANDLE_VALUE) {
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
  }
  // Shrinks the buffer to the bytes actually read, so a file that could not be opened yields an
  // empty vector.
  bytes.resize(got);
  return bytes;
}

// Adds a restart to MainWindowTest: the only thing the second window can learn from is the file
// the first window wrote when it closed.
class PersistTest : public MainWindowTest {
 protected:
  // A new window in a process that knows nothing but the settings file.
  void Reopen() {
    // Closing destroys the window, and that is when the settings file is written; it must happen
    // before the globals are cleared, or the cleared state would be saved.
    CloseMainWindow();
    // Clearing the game and the name means that every value the test checks afterwards must have
    // come back from the settings file.
    mq::Game = mq::GameState{};
    std::memset(mq::PlayerName, 0, sizeof mq::PlayerName);
    ASSERT_NE(OpenMainWindow(), nullptr);
  }
};

TEST_F(PersistTest, NextWindowResumesTheGameWithItsHistory) {
  mq::Game.GameSettings.Level = 3;
  LoadBoard({"161616", "616161", "161616", "616161", "223344", "223355"});
  RunCommand(IDM_SHAPE_ELLIPSE);
  RunCommand(IDM_SOUND);
  std::strcpy(mq::PlayerName, "Pat");
  // On the level-3 board the 2s form a 2x2 block in rows 4-5; each of the two removals here scores
  // 12, so the undo leaves 12 and one move to redo.
  RemoveGroupAt(0, 4);
  RemoveGroupAt(2, 4);
  unsigned char afterBoth[mq::GRID_CELLS];
  std::memcpy(afterBoth, mq::Game.Board, sizeof afterBoth);
  RunCommand(IDM_UNDO);
  unsigned char afterUndo[mq::GRID_CELLS];
  std::memcpy(afterUndo, mq::Game.Board, sizeof afterUndo);

  Reopen();
  EXPECT_EQ(FileSize(SettingsPath()), mq::SETTINGS_FILE_SIZE);
  EXPECT_EQ(std::memcmp(afterUndo, mq::Game.Board, sizeof afterUndo), 0);
  // MoveCount is the applied move and MoveTotal the recorded history, so the undone move must
  // survive in the file for Redo to stay enabled.
  EXPECT_EQ(mq::Game.MoveCount, 1);
  EXPECT_EQ(mq::Game.MoveTotal, 2);
  EXPECT_EQ(mq::Game.Score, 12);
  EXPECT_EQ(mq::Game.GameSettings.Shape, 2);
  EXPECT_EQ(mq::Game.CellPitch, 30);
  EXPECT_EQ(mq::Game.ActiveColumns, 6);
  EXPECT_EQ(mq::Game.GameSettings.SoundOff, 1);
  EXPECT_STREQ(mq::PlayerName, "Pat");
  EXPECT_EQ(StatusText(0), "Pat");
  EXPECT_EQ(StatusText(1), "\tScore: 12");
  EXPECT_FALSE(IsGrayed(IDM_REDO));
  EXPECT_FALSE(IsChecked(IDM_SOUND));
  EXPECT_TRUE(IsChecked(IDM_SHAPE_ELLIPSE));

  RunCommand(IDM_REDO);
  EXPECT_EQ(std::memcmp(afterBoth, mq::Game.Board, sizeof afterBoth), 0);
  EXPECT_EQ(mq::Game.Score, 24);
  // Replay goes back to the starting board, so the 2 removed first is back at column 0, row 4.
  RunCommand(IDM_REPLAY);
  EXPECT_EQ(mq::BoardAt(0, 4), 2);
}

TEST_F(PersistTest, RemovalPendingAtCloseIsDropped) {
  mq::Game.GameSettings.Level = 3;
  LoadBoard({"161616", "616161", "161616", "616161", "223344", "223355"});
  // A press and a release mark the group for removal without removing it yet; closing at this
  // moment must save the board as it stood before the removal.
  PressCell(0, 4);
  ReleaseCell(0, 4);
  Reopen();
  EXPECT_EQ(mq::BoardAt(0, 4), 2);
  EXPECT_EQ(mq::Game.MoveCount, 0);
  EXPECT_EQ(mq::Game.RemovalPending, 0);
  // The dropped removal leaves nothing behind, so the same group can still be removed as the first
  // move.
  RemoveGroupAt(0, 4);
  EXPECT_EQ(mq::Game.MoveCount, 1);
}

TEST_F(PersistTest, UnreadableSettingsAreKeptAsideAndANewGameStarts) {
  CloseMainWindow();
  // A file of the right size but filled with 0xEE bytes, so it is rejected by its content and not
  // by its length.
  std::string garbage(mq::SETTINGS_FILE_SIZE, '\xEE');
  HANDLE file = CreateFileA(SettingsPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(file, garbage.data(), static_cast<DWORD>(garbage.size()), &written, nullptr);
  CloseHandle(file);
  // Counted before the window opens, because opening the window is what sets the unreadable file
  // aside as a .bak.
  const int backupsBefore = CountFiles("*.bak");

  mq::Game = mq::GameState{};
  std::memset(mq::PlayerName, 0, sizeof mq::PlayerName);
  ASSERT_NE(OpenMainWindow(), nullptr);
  EXPECT_STREQ(mq::PlayerName, "Anonymus");
  // Column 0, row 11 holds a tile only on a newly dealt default board, which is 11 columns wide
  // and at least 12 rows tall.
  EXPECT_NE(mq::BoardAt(0, 11), 0) << "a new board, not an empty one";
  EXPECT_EQ(mq::Game.ActiveColumns, 11);
  EXPECT_EQ(CountFiles("*.bak"), backupsBefore + 1);
  // Deletes the settings file this test produced.
  RemoveSettings();
}

TEST_F(PersistTest, HighScoresAndNameSurvive) {
  // Only the bottom row holds tiles, so two removals at column 0 empty the board and finish the
  // game for 104 points.
  LoadBoard({"......", "......", "......", "......", "......", "1122.."});
  // Cancels the High Scores dialog that the end of the game opens.
  WhenDialog("High Scores", PressCancel);
  RemoveGroupAt(0, 5);
  RemoveGroupAt(0, 5);
  ASSERT_EQ(mq::Game.GameOver, 1);
  mq::HighScoreRecord tables[mq::HIGH_SCORE_RECORDS];
  std::memcpy(tables, mq::HighScoreTables, sizeof tables);
  // The copy taken before the restart lets the test compare every record, byte for byte, with what
  // the new window read back.
  Reopen();
  EXPECT_EQ(std::memcmp(tables, mq::HighScoreTables, sizeof tables), 0);
  EXPECT_EQ(mq::Game.GameOver, 1) << "a finished game stays finished";
  EXPECT_EQ(mq::Game.HighScoreHandled, 1);
  EXPECT_EQ(mq::Game.Score, 104);

  // The record was entered by the run before: no name field over it now.
  bool fieldShown = true;
  // The dialog is opened again through the menu; the driver checks whether the name field is
  // visible and closes the dialog with OK.
  mq::test::DialogDriver driver;
  driver.Expect("High Scores", [&fieldShown](HWND d) {
    fieldShown = IsWindowVisible(GetDlgItem(d, IDC_NAME_FIELD));
    mq::test::Click(d, IDOK);
  });
  driver.Run([] { RunCommand(IDM_SCORES); });
  EXPECT_TRUE(driver.AllDone());
  EXPECT_FALSE(fieldShown);
  EXPECT_EQ(std::memcmp(tables, mq::HighScoreTables, sizeof tables), 0);
}

// A settings file that cannot be written at exit (a folder stands where it
// should be) is named with the reason; Retry tries again, and writes it once
// the way is free; Cancel exits without it.
TEST_F(PersistTest, AFailedWriteAtExitOffersRetryAndCancel) {
  struct Case {
    std::vector<int> Answers;  // IDRETRY, IDCANCEL, or 0: free the way, then retry
    bool Written;
  };
  // The first case cancels the first message. The second retries once while the folder is still
  // there, then removes the folder and retries again, so the second write succeeds.
  const Case cases[] = {{{IDCANCEL}, false}, {{IDRETRY, 0}, true}};
  for (const Case& c : cases) {
    // Each case ends with the window closed, so every case after the first has to open a window
    // again.
    if (!Window()) {
      ASSERT_NE(OpenMainWindow(), nullptr);
    }
    RemoveSettings();
    // The folder is created after RemoveSettings so that the write at close fails. The destructor
    // removes the folder once the case ends.
    struct FolderInTheWay {
      FolderInTheWay() { CreateDirectoryA(SettingsPath().c_str(), nullptr); }
      ~FolderInTheWay() { RemoveDirectoryA(SettingsPath().c_str()); }
    } folder;
    std::vector<std::string> messages;
    mq::test::DialogDriver driver;
    for (int answer : c.Answers) {
      driver.Expect("Marblequake", [&messages, answer](HWND box) {
        messages.push_back(mq::test::ItemText(box, 0xFFFF));
        // The folder is removed from inside the message box, before Retry is pressed, so the next
        // attempt finds the way free.
        if (answer == 0) RemoveDirectoryA(SettingsPath().c_str());
        mq::test::Click(box, answer == 0 ? IDRETRY : answer);
      });
    }
    // Closing the window starts the write and shows the message boxes that the driver answers in
    // order.
    driver.Run([] { CloseMainWindow(); });
    EXPECT_TRUE(driver.AllDone());
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << failure;
    EXPECT_EQ(Window(), nullptr);
    // One message per answer: a second message would mean a Retry failed again, and a missing one
    // would mean the close skipped the prompt.
    ASSERT_EQ(messages.size(), c.Answers.size());
    for (const std::string& message : messages)
      EXPECT_NE(message.find(SettingsPath()), std::string::npos) << message;
    if (c.Written) {
      EXPECT_EQ(FileSize(SettingsPath()), mq::SETTINGS_FILE_SIZE);
    } else {
      // Both the reason recorded by the writer and the system's error text must appear in the
      // first message.
      const std::string reason = mq::TransferFailureReason();
      const std::string system = mq::Files().ErrorText();
      EXPECT_NE(reason, "");
      EXPECT_NE(system, "");
      EXPECT_NE(messages[0].find(reason), std::string::npos) << messages[0];
      EXPECT_NE(messages[0].find(system), std::string::npos) << messages[0];
    }
  }
}

// The Windows file calls under the writer: a new file only where no name
// exists, a write in place that keeps nothing of the old end, and a replace
// over an existing file.
TEST(WindowsFilesTest, NewOverwriteAndReplace) {
  const std::string a = TempPath("files_a.bin"), b = TempPath("files_b.bin");
  const unsigned char longer[] = "0123456789", shorter[] = "abc";
  // Both files are deleted first, so WriteNew starts with no name in place.
  DeleteFileA(a.c_str());
  DeleteFileA(b.c_str());
  mq::SystemFiles& files = mq::Files();
  const mq::FileFacts none;
  EXPECT_EQ(files.WriteNew(a.c_str(), longer, 10, none), mq::NewFileResult::Written);
  // A second WriteNew on an existing name reports Exists and leaves the ten bytes there untouched.
  EXPECT_EQ(files.WriteNew(a.c_str(), shorter, 3, none), mq::NewFileResult::Exists);
  EXPECT_EQ(FileBytes(a), std::vector<unsigned char>(longer, longer + 10));
  EXPECT_EQ(files.WriteNew(TempPath("no\\such\\folder").c_str(), shorter, 3, none),
            mq::NewFileResult::NotCreated);

  // Writing three bytes over ten leaves exactly three, so nothing of the old tail remains.
  EXPECT_TRUE(files.Overwrite(a.c_str(), shorter, 3));
  EXPECT_EQ(FileBytes(a), std::vector<unsigned char>(shorter, shorter + 3));
  EXPECT_FALSE(files.Overwrite(b.c_str(), shorter, 3)) << "no file to write over";

  ASSERT_EQ(files.WriteNew(b.c_str(), longer, 10, none), mq::NewFileResult::Written);
  // Replace moves b over a: a then holds b's ten bytes, and b no longer exists.
  EXPECT_TRUE(files.Replace(b.c_str(), a.c_str()));
  EXPECT_EQ(FileBytes(a), std::vector<unsigned char>(longer, longer + 10));
  EXPECT_EQ(FileSize(b), -1);
  DeleteFileA(a.c_str());
}

// Another copy of the game writes the settings file while this window runs,
// as its exit does: at this window's exit the file holds every record of
// both.
TEST_F(PersistTest, AnotherWritersRecordsSurviveThisWindowsExit) {
  // The byte offset of the high-score tables inside the settings file that this test builds by
  // hand.
  constexpr size_t kTablesAt = 968;
  constexpr int kShared = 120;
  mq::HighScoreRecord theirs[mq::HIGH_SCORE_RECORDS] = {};
  for (int i = 0; i < 20; ++i) {
    std::snprintf(theirs[i].Name, sizeof theirs[i].Name, "Other%d", i);
    theirs[i].Date = 0x8000 | 18 << 9 | 1 << 5 | 1;
    theirs[i].Points = 1000 - i;
  }
  // Record 120 repeats record 0 with 1 point, so this window's record, which ranks above it, is
  // placed at 120 and pushes the other writer's record down to 121.
  theirs[kShared] = theirs[0];
  theirs[kShared].Points = 1;  // below this window's record, in the same table
  std::vector<unsigned char> file(mq::SETTINGS_FILE_SIZE, 0);
  // Only this header and the tables are filled in; the rest of the file stays zero.
  const int32_t head[] = {mq::StateVersion, 0, 2, 11, 12};  // version, shape, level, columns, rows
  std::memcpy(file.data(), head, sizeof head);
  std::memcpy(&file[kTablesAt], theirs, sizeof theirs);
  HANDLE out = CreateFileA(SettingsPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
  CloseHandle(out);

  // Removing the pair of 1s leaves a lone 2 and a lone 3, so the game ends with a single move.
  LoadBoard({"11", "23"});
  WhenDialog("High Scores", PressCancel);
  RemoveGroupAt(0, 0);
  ASSERT_EQ(mq::Game.GameOver, 1);
  // The settings file was written before the window read its tables, so the new record's slot
  // shows that the other writer's records were loaded.
  ASSERT_EQ(mq::NewRecordIndex, kShared);
  const mq::HighScoreRecord mine = mq::HighScoreTables[kShared];
  CloseMainWindow();

  const std::vector<unsigned char> saved = FileBytes(SettingsPath());
  ASSERT_EQ(saved.size(), static_cast<size_t>(mq::SETTINGS_FILE_SIZE));
  mq::HighScoreRecord tables[mq::HIGH_SCORE_RECORDS];
  std::memcpy(tables, &saved[kTablesAt], sizeof tables);
  // The first 20 bytes of each record are compared, for the other writer's first 20 records and
  // for both records around slot 120.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(std::memcmp(&tables[i], &theirs[i], 20), 0) << i;
  EXPECT_EQ(std::memcmp(&tables[kShared], &mine, 20), 0);
  EXPECT_EQ(std::memcmp(&tables[kShared + 1], &theirs[kShared], 20), 0);
}

}  // namespace
}  // namespace mqtest
