// The dialogs on their own, opened with DialogBoxParamA and driven from a
// thread timer as a player would drive them.
// clang-format off
// The headers below build on windows.h.
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
// clang-format on
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "resource.h"
#include "storage/state_file.h"
#include "ui/tests/dialog_driver.h"
#include "ui/tests/harness.h"

namespace mq {
namespace {

using test::Click;
using test::DialogDriver;
using test::ItemText;
using test::WindowText;

// snprintf cuts a longer name to 13 characters plus the terminator within the 14-byte field.
HighScoreRecord Record(const char* name, int points, uint16_t date) {
  HighScoreRecord record = {};
  std::snprintf(record.Name, sizeof record.Name, "%s", name);
  record.Date = date;
  record.Points = points;
  return record;
}

// A table of ten descending scores with names "<prefix>0".."<prefix>9".
void FillTable(int first, const char* prefix, int top) {
  // Points fall by 100 a place from top, so the table is in descending order.
  for (int k = 0; k < 10; ++k) {
    // The same 14 bytes as a record's name, so any name built here fits the record.
    char name[14];
    std::snprintf(name, sizeof name, "%s%d", prefix, k);
    // Every line gets the same dated stamp. Bit 15 marks a record as dated; the rest packs year,
    // month and day as the settings-file test near the end of this file lays out.
    HighScoreTables[first + k] =
        Record(name, top - 100 * k, static_cast<uint16_t>(0x8000 | (18 << 9) | (3 << 5) | 5));
  }
}

// Builds a line the way FillLines does, including the same DateStamp step into TextBuffer. It uses
// plain %s, so it assumes the names are terminated, as Record makes them.
std::string ExpectedLine(const HighScoreRecord& record) {
  std::snprintf(TextBuffer, sizeof TextBuffer, "%06d - %s ", record.Points, record.Name);
  if (record.Date & 0x8000) DateStamp(record.Date);
  return TextBuffer;
}

// A bytewise comparison, so trailing bytes of the name field and any padding count too.
bool SameRecord(const HighScoreRecord& a, const HighScoreRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What the High Scores dialog showed while it was open.
struct ScoresView {
  // The window caption, read to check that the dialog is the one expected.
  std::string Caption;
  std::string Lines[10];
  bool NameVisible = false;
  std::string NameText;
  RECT NameRect = {};
  RECT LineRects[10] = {};
  LRESULT NameLimit = 0;
  // -1 is CB_ERR, the value left in place until the list is actually read.
  LRESULT LevelSelection = -1;
  LRESULT SizeSelection = -1;
  std::string LevelEntries[4];
  std::string SizeEntries[4];
  // The Replay button is enabled only when the game has applied a move.
  bool ReplayEnabled = false;
};

// GetWindowRect gives screen coordinates. MapWindowPoints converts both corners, treating the RECT
// as two POINTs, into the dialog's client coordinates, the same space FillLines moves the field
// in.
RECT ClientRectOf(HWND dialog, int id) {
  RECT rect;
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The buffer is zeroed, so an index the list lacks reads as an empty string.
std::string ListEntry(HWND dialog, int list, int index) {
  char text[64] = {};
  SendDlgItemMessageA(dialog, list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

// Everything is read while the dialog is open, since all of it is gone once the driver has closed
// the dialog.
ScoresView ReadScores(HWND dialog) {
  ScoresView view;
  view.Caption = WindowText(dialog);
  for (int k = 0; k < 10; ++k) {
    view.Lines[k] = ItemText(dialog, IDC_SCORE_LINE_FIRST + k);
    view.LineRects[k] = ClientRectOf(dialog, IDC_SCORE_LINE_FIRST + k);
  }
  HWND field = GetDlgItem(dialog, IDC_NAME_FIELD);
  view.NameVisible = IsWindowVisible(field);
  view.NameText = WindowText(field);
  view.NameRect = ClientRectOf(dialog, IDC_NAME_FIELD);
  // Gives the limit that EM_LIMITTEXT set, which InitDialog takes from MAX_NAME_LENGTH.
  view.NameLimit = SendMessageA(field, EM_GETLIMITTEXT, 0, 0);
  view.LevelSelection = SendDlgItemMessageA(dialog, IDC_LEVEL_LIST, CB_GETCURSEL, 0, 0);
  view.SizeSelection = SendDlgItemMessageA(dialog, IDC_SIZE_LIST, CB_GETCURSEL, 0, 0);
  for (int i = 0; i < 4; ++i) {
    view.LevelEntries[i] = ListEntry(dialog, IDC_LEVEL_LIST, i);
    view.SizeEntries[i] = ListEntry(dialog, IDC_SIZE_LIST, i);
  }
  view.ReplayEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_REPLAY_GAME));
  return view;
}

// Chooses an entry in one of the lists as a player would: the selection
// changes and the dialog hears CBN_SELCHANGE.
void Choose(HWND dialog, int list, int index) {
  // CB_SETCURSEL by itself sends no notification. The WM_COMMAND that follows carries the list id
  // in the low word and CBN_SELCHANGE in the high word, which is exactly what OnCommand tests.
  SendDlgItemMessageA(dialog, list, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
}

// The text of a message box: its one static control with text.
BOOL CALLBACK FindStaticText(HWND child, LPARAM param) {
  // Returning FALSE stops the enumeration at the first Static with text. Statics without text are
  // passed over.
  char className[16] = {};
  GetClassNameA(child, className, sizeof className);
  std::string text = WindowText(child);
  if (lstrcmpiA(className, "Static") == 0 && !text.empty()) {
    *reinterpret_cast<std::string*>(param) = text;
    return FALSE;
  }
  return TRUE;
}

// Stays empty when the box has no Static with text.
std::string MessageText(HWND box) {
  std::string text;
  EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&text));
  return text;
}

// Types into an edit control key by key, over what it held, as the
// keyboard would: the control's own limit applies.
void TypeText(HWND edit, const char* text) {
  // Selects all the text, and the backspace then deletes it. Characters sent as WM_CHAR obey the
  // control's EM_LIMITTEXT, while SetDlgItemTextA would not.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CHAR, VK_BACK, 0);
  for (const char* c = text; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

// A centred static wraps a text wider than itself onto a line its height
// does not show.
bool TextFitsOneLine(HWND control) {
  // The text is measured in the control's own font, because a width in another font would not say
  // whether the static wraps.
  const std::string text = WindowText(control);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT client;
  GetClientRect(control, &client);
  // The client width is what the static has to draw in, since its left edge is 0.
  return size.cx <= client.right;
}

// DialogBoxParamA runs its modal loop inside driver.Run, so the driver's timer can find the dialog
// and act on it. The result stays -1 if the lambda never runs.
INT_PTR RunDialog(DialogDriver& driver, int resource, DLGPROC procedure) {
  INT_PTR result = -1;
  driver.Run([&] {
    result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource), nullptr, procedure, 0);
  });
  return result;
}

// The driver itself: a dialog that never comes, or one nobody expected,
// fails the test in bounded time instead of hanging it.
TEST(DialogDriverTest, AMissingDialogFailsWithinItsTime) {
  // A 300 ms wait for a title that never appears. Run must give up well within 3 s, never call the
  // action, and report one failure that names the title.
  DialogDriver driver;
  bool acted = false;
  driver.Expect(
      "Never Shown", [&](HWND) { acted = true; }, 300);
  const DWORD start = GetTickCount();
  driver.Run([] {});
  EXPECT_LT(GetTickCount() - start, 3000u);
  EXPECT_FALSE(acted);
  EXPECT_FALSE(driver.AllDone());
  ASSERT_EQ(driver.Failures().size(), 1u);
  EXPECT_NE(driver.Failures()[0].find("Never Shown"), std::string::npos);
}

TEST(DialogDriverTest, AnUnexpectedDialogIsCancelled) {
  DialogDriver driver;
  int answer = 0;
  // Nobody expects this box, so the driver cancels it. MessageBoxA then returns IDCANCEL, and the
  // failure names the box's caption.
  driver.Run([&] { answer = MessageBoxA(nullptr, "Nobody waits for this", "Stray", MB_OKCANCEL); });
  EXPECT_EQ(answer, IDCANCEL);
  ASSERT_EQ(driver.Failures().size(), 1u);
  EXPECT_NE(driver.Failures()[0].find("Stray"), std::string::npos);
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from a default game, all tables zeroed, the default player name, and
    // NewRecordIndex -1, which NameLine reads as no record entered.
    Game = GameState{};
    std::memset(HighScoreTables, 0, sizeof HighScoreTables);
    std::snprintf(PlayerName, sizeof PlayerName, "Anonymus");
    NewRecordIndex = -1;
  }
  // Reports each driver failure on its own, so a failed test shows every dialog that went wrong.
  void ExpectDriverDone(const DialogDriver& driver) {
    EXPECT_TRUE(driver.AllDone());
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << failure;
  }
};

class ScoresDialogTest : public DialogsTest {
 protected:
  // A finished game on Difficult/Big whose score entered table 80 at place 3.
  void FinishedGameAtPlace3() {
    // Level 2 with board size 2 gives table 80, which OpensOnTheGameTableWithBothListsSelected
    // also asserts through GameTableIndex.
    Game.GameSettings.Level = 2;
    Game.GameSettings.BoardSize = 2;
    FillTable(80, "p", 5000);
    Game.GameOver = 1;
    // GameOver lets NameLine and StoreName act. MoveCount 7 enables Replay.
    Game.HighScoreHandled = 1;
    Game.MoveCount = 7;
    Game.Score = 4700;
    HighScoreTables[83] = Record("Anonymus", 4700, static_cast<uint16_t>(0x8000 | (18 << 9) | (12 << 5) | 7));
    NewRecordIndex = 83;
  }
};

TEST_F(ScoresDialogTest, OpensOnTheGameTableWithBothListsSelected) {
  Game.GameSettings.Level = 2;
  Game.GameSettings.BoardSize = 2;
  FillTable(80, "big", 9000);
  FillTable(60, "small", 3000);
  ScoresView view, afterSwitch;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    view = ReadScores(d);
    // Choosing Small keeps level 2 and moves the shown table to 60. The lines must follow it,
    // while GameTableIndex stays 80.
    Choose(d, IDC_SIZE_LIST, 0);
    afterSwitch = ReadScores(d);
    Click(d, IDOK);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDOK);
  ExpectDriverDone(driver);

  EXPECT_EQ(view.Caption, "High Scores");
  EXPECT_EQ(view.LevelSelection, 2);
  EXPECT_EQ(view.SizeSelection, 2);
  const char* levels[] = {"Easy", "Standard", "Difficult", "Hard"};
  const char* sizes[] = {"Small", "Medium", "Big", "Custom"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(view.LevelEntries[i], levels[i]);
    EXPECT_EQ(view.SizeEntries[i], sizes[i]);
  }
  EXPECT_EQ(GameTableIndex, 80);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(view.Lines[k], ExpectedLine(HighScoreTables[80 + k])) << k;
  // rfind with position 0 only matches at the start, so this checks the line's beginning and
  // leaves the date stamp out of the comparison.
  EXPECT_EQ(view.Lines[0].rfind("009000 - big0 ", 0), 0u) << view.Lines[0];
  // The game is not over, so NameLine returns -1 and the field stays hidden.
  EXPECT_FALSE(view.NameVisible) << "no game is over";
  EXPECT_FALSE(view.ReplayEnabled) << "no move was applied";

  EXPECT_EQ(ShownTableIndex, 60);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(afterSwitch.Lines[k], ExpectedLine(HighScoreTables[60 + k])) << k;
}

TEST_F(ScoresDialogTest, EmptyPlacesShowZerosAndNoDate) {
  ScoresView view;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    view = ReadScores(d);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDCANCEL);
  ExpectDriverDone(driver);
  // A zeroed record prints points 0 in six digits, an empty name and the trailing space. Its date
  // lacks bit 15, so no stamp is added.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(view.Lines[k], "000000 -  ") << k;
}

// A name from a file may fill all 14 bytes with no terminator: the line
// shows those 14 and nothing of the bytes after them.
TEST_F(ScoresDialogTest, ANameFillingItsWholeFieldShowsNoMore) {
  Game.GameSettings.Level = 0;
  Game.GameSettings.BoardSize = 0;
  // Fourteen bytes copied with no terminator, followed directly by the record's other fields.
  std::memcpy(HighScoreTables[0].Name, "ABCDEFGHIJKLMN", 14);
  // Bit 15 is clear, so DateStamp is not called. The bytes are still printable, so they would show
  // if the %.14s precision did not stop at the name.
  HighScoreTables[0].Date = 0x4141;  // no date, but printable bytes right after the name
  HighScoreTables[0].Points = 0x41414141;
  std::string line;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    line = ItemText(d, IDC_SCORE_LINE_FIRST);
    Click(d, IDOK);
  });
  RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc);
  ExpectDriverDone(driver);
  // The points are wider than six digits, so %06d pads nothing, and the expected text uses the
  // plain decimal form.
  EXPECT_EQ(line, std::to_string(0x41414141) + " - ABCDEFGHIJKLMN ");
}

TEST_F(ScoresDialogTest, NameFieldLiesOnTheNewRecordLinePrefilled) {
  FinishedGameAtPlace3();
  ScoresView view, otherTable, backAgain;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    view = ReadScores(d);
    // Showing Easy hides the field, because NameLine requires the shown table to be the game's
    // table. Returning to level 2 shows it again.
    Choose(d, IDC_LEVEL_LIST, 0);
    otherTable = ReadScores(d);
    Choose(d, IDC_LEVEL_LIST, 2);
    backAgain = ReadScores(d);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDCANCEL);
  ExpectDriverDone(driver);

  ASSERT_TRUE(view.NameVisible);
  EXPECT_EQ(view.NameText, "Anonymus");
  EXPECT_EQ(view.NameLimit, 13);
  const RECT& line = view.LineRects[3];
  // The offsets match the MoveWindow call in FillLines: 46 pixels in from the line's left edge, 60
  // pixels narrower, and the same top and height.
  EXPECT_EQ(view.NameRect.left, line.left + 46);
  EXPECT_EQ(view.NameRect.top, line.top);
  EXPECT_EQ(view.NameRect.right - view.NameRect.left, line.right - line.left - 60);
  EXPECT_EQ(view.NameRect.bottom - view.NameRect.top, line.bottom - line.top);
  EXPECT_TRUE(view.ReplayEnabled);
  EXPECT_FALSE(otherTable.NameVisible) << "another table is shown";
  EXPECT_TRUE(backAgain.NameVisible);
}

TEST_F(ScoresDialogTest, CloseStoresTheTypedNameInTheRecordAndAsPlayerName) {
  FinishedGameAtPlace3();
  HighScoreRecord before[10];
  std::memcpy(before, &HighScoreTables[80], sizeof before);
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    // Closing runs StoreName. It copies the field into PlayerName and renames record 83 only. The
    // other nine records must stay byte-identical.
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Marble Master");
    Click(d, IDOK);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDOK);
  ExpectDriverDone(driver);
  EXPECT_STREQ(PlayerName, "Marble Master");
  EXPECT_STREQ(HighScoreTables[83].Name, "Marble Master");
  EXPECT_EQ(HighScoreTables[83].Points, 4700);
  for (int k = 0; k < 10; ++k) {
    if (k != 3) {
      EXPECT_TRUE(SameRecord(HighScoreTables[80 + k], before[k])) << k;
    }
  }
}

// The player types into the field and presses Enter, which is "&Close".
TEST_F(ScoresDialogTest, EnterInTheNameFieldStoresTheName) {
  FinishedGameAtPlace3();
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    HWND field = GetDlgItem(d, IDC_NAME_FIELD);
    // Enter is posted, not sent, so that it reaches the dialog's own message loop. There the
    // dialog manager turns it into the default button's IDOK.
    SetFocus(field);
    TypeText(field, "Keyboard");
    PostMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDOK);
  ExpectDriverDone(driver);
  EXPECT_STREQ(PlayerName, "Keyboard");
  EXPECT_STREQ(HighScoreTables[83].Name, "Keyboard");
}

TEST_F(ScoresDialogTest, TheNameTakesAtMostThirteenCharacters) {
  FinishedGameAtPlace3();
  std::string typed;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    // Sixteen letters are typed, but the field keeps the first 13, its EM_LIMITTEXT. The record
    // and PlayerName get exactly those 13.
    TypeText(GetDlgItem(d, IDC_NAME_FIELD), "ABCDEFGHIJKLMNOP");
    typed = ItemText(d, IDC_NAME_FIELD);
    Click(d, IDOK);
  });
  RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc);
  ExpectDriverDone(driver);
  EXPECT_EQ(typed, "ABCDEFGHIJKLM") << "the field takes what the record keeps";
  EXPECT_STREQ(PlayerName, "ABCDEFGHIJKLM");
  EXPECT_STREQ(HighScoreTables[83].Name, "ABCDEFGHIJKLM");
}

TEST_F(ScoresDialogTest, EscapeKeepsRecordAndPlayerName) {
  FinishedGameAtPlace3();
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Somebody");
    // IDCANCEL ends the dialog without StoreName, so the text in the field is dropped.
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDCANCEL);
  ExpectDriverDone(driver);
  EXPECT_STREQ(PlayerName, "Anonymus");
  EXPECT_STREQ(HighScoreTables[83].Name, "Anonymus");
}

TEST_F(ScoresDialogTest, NameIsNotStoredWhileAnotherTableIsShown) {
  FinishedGameAtPlace3();
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Somebody");
    // Once another table is shown, StoreName returns before it reads the field, so not even
    // PlayerName changes.
    Choose(d, IDC_SIZE_LIST, 1);
    Click(d, IDOK);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDOK);
  ExpectDriverDone(driver);
  EXPECT_STREQ(PlayerName, "Anonymus");
  EXPECT_STREQ(HighScoreTables[83].Name, "Anonymus");
}

// A game that entered no record but equals another game's score: that
// record keeps its name, the field stays hidden and only PlayerName changes.
TEST_F(ScoresDialogTest, AnEqualScoreOfAnotherGameIsNeverRenamed) {
  FinishedGameAtPlace3();
  // With no record entered, NameLine returns -1 whatever the points are, even though 4500 equals
  // the points FillTable gave one line of table 80.
  NewRecordIndex = -1;
  Game.Score = 4500;  // the same as place 5 ("p4" after the insertion above is at 84)
  HighScoreRecord before[10];
  std::memcpy(before, &HighScoreTables[80], sizeof before);
  ScoresView view;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    view = ReadScores(d);
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Intruder");
    Click(d, IDOK);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDOK);
  ExpectDriverDone(driver);
  EXPECT_FALSE(view.NameVisible);
  // StoreName still copies the field into PlayerName, since the game is over and its own table is
  // shown. It renames no record.
  EXPECT_STREQ(PlayerName, "Intruder");
  EXPECT_EQ(std::memcmp(before, &HighScoreTables[80], sizeof before), 0);
}

struct ClearCase {
  int Level;
  int Size;
  const char* Question;
};

class ClearScoresTest : public ScoresDialogTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearScoresTest, AsksThenClearsOnlyTheChosenTable) {
  const ClearCase& c = GetParam();
  // Fills all 13 tables, 0 through 120, each with a different top score, so any stray change to
  // another table shows up.
  for (int t = 0; t <= 120; t += 10) FillTable(t, "x", 1000 + t);
  HighScoreRecord before[HIGH_SCORE_RECORDS];
  std::memcpy(before, HighScoreTables, sizeof before);
  // ScoreTableIndex is the same mapping the dialog uses for the lists, so this is the table the
  // clear must hit.
  const int cleared = ScoreTableIndex(c.Level, c.Size);

  std::string question, caption;
  ScoresView afterNo, afterYes;
  DialogDriver driver;
  // The driver meets the dialogs in the order they are queued. The High Scores dialog is expected
  // again after each question box closes.
  driver.Expect("High Scores", [&](HWND d) {
    Choose(d, IDC_LEVEL_LIST, c.Level);
    Choose(d, IDC_SIZE_LIST, c.Size);
    Click(d, IDC_CLEAR_SCORES);
  });
  driver.Expect("Marblequake", [&](HWND box) {
    question = MessageText(box);
    caption = WindowText(box);
    // Answering No leaves the table intact, which afterNo checks against the snapshot.
    PostMessageA(box, WM_COMMAND, IDNO, 0);
  });
  driver.Expect("High Scores", [&](HWND d) {
    afterNo = ReadScores(d);
    Click(d, IDC_CLEAR_SCORES);
  });
  // Yes clears the table. The dialog then refreshes, and every line reads as an empty place.
  driver.Expect("Marblequake", [&](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); });
  driver.Expect("High Scores", [&](HWND d) {
    afterYes = ReadScores(d);
    Click(d, IDOK);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDOK);
  ExpectDriverDone(driver);

  EXPECT_EQ(question, c.Question);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(afterNo.Lines[k], ExpectedLine(before[cleared + k])) << k;
  for (int k = 0; k < 10; ++k) EXPECT_EQ(afterYes.Lines[k], "000000 -  ") << k;
  // Only the ten records of the chosen table are zeroed; every other record keeps its bytes.
  for (int i = 0; i < HIGH_SCORE_RECORDS; ++i) {
    if (i >= cleared && i < cleared + 10) {
      EXPECT_TRUE(SameRecord(HighScoreTables[i], HighScoreRecord{})) << i;
    } else {
      EXPECT_TRUE(SameRecord(HighScoreTables[i], before[i])) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, ClearScoresTest,
                         ::testing::Values(ClearCase{3, 0, "Clear Scores for Small-Hard?"},
                                           ClearCase{1, 1, "Clear Scores for Medium-Standard?"},
                                           ClearCase{0, 3, "Clear Scores for Custom-Easy?"}));

TEST_F(ScoresDialogTest, OtherScoringRulesShowAndClearTheSharedTable) {
  // Under scoring rule 2, the dialog opens on table 120. Choosing Easy and Small still shows that
  // same table, as views[1] equalling views[0] shows.
  Game.GameSettings.ScoringRule = 2;
  FillTable(120, "shared", 7000);
  FillTable(0, "easy", 2000);
  ScoresView views[3];
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    views[0] = ReadScores(d);
    Choose(d, IDC_LEVEL_LIST, 0);
    Choose(d, IDC_SIZE_LIST, 0);
    views[1] = ReadScores(d);
    Click(d, IDC_CLEAR_SCORES);
  });
  driver.Expect("Marblequake", [&](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); });
  driver.Expect("High Scores", [&](HWND d) {
    views[2] = ReadScores(d);
    Click(d, IDOK);
  });
  RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc);
  ExpectDriverDone(driver);
  EXPECT_EQ(views[0].Lines[0].rfind("007000 - shared0 ", 0), 0u) << views[0].Lines[0];
  EXPECT_EQ(views[1].Lines[0], views[0].Lines[0]);
  EXPECT_EQ(views[2].Lines[0], "000000 -  ");
  EXPECT_EQ(HighScoreTables[120].Points, 0);
  // The clear hits table 120 and leaves the Easy/Small table at 0 untouched.
  EXPECT_EQ(HighScoreTables[0].Points, 2000) << "the easy table under the first rule stays";
}

// Clearing the game's own table takes its new record with it: the field
// hides and closing renames nothing.
TEST_F(ScoresDialogTest, ClearingTheGameTableHidesTheNameField) {
  FinishedGameAtPlace3();
  ScoresView view;
  DialogDriver driver;
  // Clearing the game's own table zeroes record 83. NameLine's points check then fails, the
  // refresh hides the field, and StoreName renames nothing.
  driver.Expect("High Scores", [&](HWND d) { Click(d, IDC_CLEAR_SCORES); });
  driver.Expect("Marblequake", [&](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); });
  driver.Expect("High Scores", [&](HWND d) {
    view = ReadScores(d);
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Ghost");
    Click(d, IDOK);
  });
  RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc);
  ExpectDriverDone(driver);
  EXPECT_FALSE(view.NameVisible);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(SameRecord(HighScoreTables[80 + k], HighScoreRecord{})) << k;
}

TEST_F(ScoresDialogTest, NewGameStoresTheChosenLevelAndSizeAndTheName) {
  FinishedGameAtPlace3();
  Game.GameSettings.Columns = 13;
  Game.GameSettings.Rows = 9;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Newcomer");
    // New Game takes level and size from the lists, stores the name, and ends the dialog with
    // IDC_NEW_GAME as its result.
    Click(d, IDC_NEW_GAME);
  });
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDC_NEW_GAME);
  ExpectDriverDone(driver);
  EXPECT_EQ(Game.GameSettings.Level, 2);
  EXPECT_EQ(Game.GameSettings.BoardSize, 2);
  EXPECT_STREQ(HighScoreTables[83].Name, "Newcomer");

  // Custom keeps the configured columns and rows; the lists name the table.
  DialogDriver again;
  again.Expect("High Scores", [&](HWND d) {
    // The second dialog writes only level and size, so the Columns and Rows set before remain
    // untouched.
    Choose(d, IDC_LEVEL_LIST, 3);
    Choose(d, IDC_SIZE_LIST, 3);
    Click(d, IDC_NEW_GAME);
  });
  EXPECT_EQ(RunDialog(again, IDD_HIGH_SCORES, ScoresDlgProc), IDC_NEW_GAME);
  ExpectDriverDone(again);
  EXPECT_EQ(Game.GameSettings.Level, 3);
  EXPECT_EQ(Game.GameSettings.BoardSize, 3);
  EXPECT_EQ(Game.GameSettings.Columns, 13);
  EXPECT_EQ(Game.GameSettings.Rows, 9);
}

TEST_F(ScoresDialogTest, ReplayGameStoresTheNameAndEndsWith150) {
  FinishedGameAtPlace3();
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Again");
    Click(d, IDC_REPLAY_GAME);
  });
  // The dialog ends with the button's own id, after StoreName has run.
  EXPECT_EQ(RunDialog(driver, IDD_HIGH_SCORES, ScoresDlgProc), IDC_REPLAY_GAME);
  ExpectDriverDone(driver);
  EXPECT_STREQ(PlayerName, "Again");
  EXPECT_STREQ(HighScoreTables[83].Name, "Again");
}

TEST_F(DialogsTest, CustomSizeSelectsTheCurrentSizeAndStoresOnOkOnly) {
  Game.GameSettings.Columns = 11;
  Game.GameSettings.Rows = 12;
  std::string caption, columns, rows, first, last;
  LRESULT count = 0;
  DialogDriver driver;
  // The Custom Size dialog has an empty caption, so the driver expects the empty title.
  driver.Expect("", [&](HWND d) {
    caption = WindowText(d);
    columns = ItemText(d, IDC_COLUMNS_LIST);
    rows = ItemText(d, IDC_ROWS_LIST);
    // Twenty-four entries per list, from 6 to 29, and the current 11 and 12 selected at the start.
    count = SendDlgItemMessageA(d, IDC_ROWS_LIST, CB_GETCOUNT, 0, 0);
    first = ListEntry(d, IDC_COLUMNS_LIST, 0);
    last = ListEntry(d, IDC_COLUMNS_LIST, 23);
    SendDlgItemMessageA(d, IDC_COLUMNS_LIST, CB_SETCURSEL, 23, 0);
    SendDlgItemMessageA(d, IDC_ROWS_LIST, CB_SETCURSEL, 0, 0);
    // Selections changed before a cancel must not reach the settings.
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunDialog(driver, IDD_CUSTOM_SIZE, CustomSizeDlgProc), IDCANCEL);
  ExpectDriverDone(driver);
  EXPECT_EQ(columns, "11");
  EXPECT_EQ(rows, "12");
  EXPECT_EQ(count, 24);
  EXPECT_EQ(first, "6");
  EXPECT_EQ(last, "29");
  EXPECT_EQ(Game.GameSettings.Columns, 11);
  EXPECT_EQ(Game.GameSettings.Rows, 12);

  DialogDriver ok;
  ok.Expect("", [&](HWND d) {
    // The last column entry and the first row entry give 29 by 6.
    SendDlgItemMessageA(d, IDC_COLUMNS_LIST, CB_SETCURSEL, 23, 0);
    SendDlgItemMessageA(d, IDC_ROWS_LIST, CB_SETCURSEL, 0, 0);
    Click(d, IDOK);
  });
  EXPECT_EQ(RunDialog(ok, IDD_CUSTOM_SIZE, CustomSizeDlgProc), IDOK);
  ExpectDriverDone(ok);
  EXPECT_EQ(Game.GameSettings.Columns, 29);
  EXPECT_EQ(Game.GameSettings.Rows, 6);
}

// A size the lists do not hold selects nothing; OK then gives the nearest
// size they hold, never one outside them.
TEST_F(DialogsTest, CustomSizeOutsideTheListsComesBackInside) {
  Game.GameSettings.Columns = 3;
  Game.GameSettings.Rows = 40;
  LRESULT columnSelection = 0, rowSelection = 0;
  DialogDriver driver;
  driver.Expect("", [&](HWND d) {
    // Neither 3 nor 40 is in a list, so no entry is selected and CB_GETCURSEL gives CB_ERR.
    columnSelection = SendDlgItemMessageA(d, IDC_COLUMNS_LIST, CB_GETCURSEL, 0, 0);
    rowSelection = SendDlgItemMessageA(d, IDC_ROWS_LIST, CB_GETCURSEL, 0, 0);
    Click(d, IDOK);
  });
  EXPECT_EQ(RunDialog(driver, IDD_CUSTOM_SIZE, CustomSizeDlgProc), IDOK);
  ExpectDriverDone(driver);
  EXPECT_EQ(columnSelection, CB_ERR);
  EXPECT_EQ(rowSelection, CB_ERR);
  // OK then stores the nearest size in each list: 3 becomes 6, and 40 becomes 29.
  EXPECT_EQ(Game.GameSettings.Columns, 6);
  EXPECT_EQ(Game.GameSettings.Rows, 29);
}

TEST_F(DialogsTest, AboutShowsNameVersionAndCredit) {
  std::string version, credit, contact, spare;
  bool fits[3] = {};
  DialogDriver driver;
  driver.Expect("About Marblequake", [&](HWND d) {
    // Assumes that the version, credit and contact ids follow one another.
    for (int i = 0; i < 3; ++i) fits[i] = TextFitsOneLine(GetDlgItem(d, IDC_ABOUT_VERSION + i));
    version = ItemText(d, IDC_ABOUT_VERSION);
    credit = ItemText(d, IDC_ABOUT_CREDIT);
    contact = ItemText(d, IDC_ABOUT_CONTACT);
    spare = ItemText(d, IDC_ABOUT_SPARE);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(RunDialog(driver, IDD_ABOUT, AboutDlgProc), IDOK);
  ExpectDriverDone(driver);
  EXPECT_EQ(version, "Version: 1.07");
  EXPECT_EQ(credit, "By the Marblequake project");
  EXPECT_EQ(contact, "Write to the Marblequake team");
  EXPECT_EQ(spare, "");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(fits[i]) << "line " << IDC_ABOUT_VERSION + i << " wraps or is cut";

  DialogDriver escape;
  // A posted IDCANCEL closes About with IDCANCEL as its result.
  escape.Expect("About Marblequake", [&](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(RunDialog(escape, IDD_ABOUT, AboutDlgProc), IDCANCEL);
  ExpectDriverDone(escape);
}

struct ClosingCase {
  int Resource;
  DLGPROC Procedure;
  const char* Title;
  bool EscapeKey;  // otherwise the caption's close button
};

class DialogClosingTest : public DialogsTest, public ::testing::WithParamInterface<ClosingCase> {};

// The Escape key and the caption's close button end every dialog with 2,
// and leave the game's settings alone.
TEST_P(DialogClosingTest, EndsWithCancel) {
  const ClosingCase& c = GetParam();
  // GameOver is set so that, if the High Scores dialog closed through StoreName, the player name
  // would change and the test would catch it.
  Game.GameOver = 1;
  const GameSettingsRecord before = Game.GameSettings;
  DialogDriver driver;
  driver.Expect(c.Title, [&](HWND d) {
    if (c.EscapeKey) {
      // Escape goes to the focused control. The dialog manager turns it into IDCANCEL.
      PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
    } else {
      // SC_CLOSE produces WM_CLOSE, which a dialog's default handling turns into IDCANCEL.
      PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  });
  EXPECT_EQ(RunDialog(driver, c.Resource, c.Procedure), IDCANCEL);
  ExpectDriverDone(driver);
  EXPECT_EQ(std::memcmp(&before, &Game.GameSettings, sizeof before), 0);
  EXPECT_STREQ(PlayerName, "Anonymus");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogClosingTest,
                         ::testing::Values(ClosingCase{IDD_HIGH_SCORES, ScoresDlgProc, "High Scores", true},
                                           ClosingCase{IDD_HIGH_SCORES, ScoresDlgProc, "High Scores", false},
                                           ClosingCase{IDD_CUSTOM_SIZE, CustomSizeDlgProc, "", true},
                                           ClosingCase{IDD_CUSTOM_SIZE, CustomSizeDlgProc, "", false},
                                           ClosingCase{IDD_ABOUT, AboutDlgProc, "About Marblequake", true},
                                           ClosingCase{IDD_ABOUT, AboutDlgProc, "About Marblequake", false}));

// The run's private folder, in Windows form.
std::string TempFolder() { return mqtest::TempDir() + "\\"; }

HWND SaveNameEdit(HWND dialog) {
  // cmb13 is the file-name combo of the common file dialogs. CBEM_GETEDITCONTROL gives the edit
  // inside it, whose text is the proposed name.
  return reinterpret_cast<HWND>(SendMessageA(GetDlgItem(dialog, cmb13), CBEM_GETEDITCONTROL, 0, 0));
}

std::string DatedName() {
  SYSTEMTIME today;
  GetLocalTime(&today);
  char name[16];
  // Three characters, then the year's last two digits, the month and the day, two digits each.
  // That fits in 16 bytes.
  std::snprintf(name, sizeof name, "Mqz%02d%02d%02d", today.wYear % 100, today.wMonth, today.wDay);
  return name;
}

TEST_F(DialogsTest, CancelledFileDialogsLeaveFilePathEmpty) {
  for (int save = 0; save <= 1; ++save) {
    // A leftover path, so the test shows that cancelling empties FilePath rather than leaving it
    // alone.
    std::snprintf(FilePath, sizeof FilePath, "C:\\left\\over.mqz");
    DialogDriver driver;
    // "Open" and "Save As" are the captions that ChooseGameFile's dialogs carry, as this test
    // expects.
    driver.Expect(save ? "Save As" : "Open", [&](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); });
    int chosen = -1;
    driver.Run([&] { chosen = ChooseGameFile(nullptr, save); });
    ExpectDriverDone(driver);
    EXPECT_EQ(chosen, 0) << save;
    EXPECT_STREQ(FilePath, "") << save;
  }
}

TEST_F(DialogsTest, SaveProposesTheDatedNameAndAddsTheExtension) {
  std::snprintf(FilePath, sizeof FilePath, "C:\\some\\other.mqz");
  std::string proposed;
  const std::string target = TempFolder() + "chosen";
  DialogDriver driver;
  bool readOnlyShown = true;
  driver.Expect("Save As", [&](HWND d) {
    proposed = WindowText(SaveNameEdit(d));
    // chx1 is the dialog's read-only check box. It must be hidden when saving and, as
    // OpenAcceptsAMissingFileInAnExistingFolder checks, shown when opening.
    readOnlyShown = IsWindowVisible(GetDlgItem(d, chx1));
    SetWindowTextA(SaveNameEdit(d), target.c_str());
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  int chosen = -1;
  driver.Run([&] { chosen = ChooseGameFile(nullptr, 1); });
  ExpectDriverDone(driver);
  EXPECT_EQ(proposed, DatedName());
  EXPECT_FALSE(readOnlyShown);
  EXPECT_EQ(chosen, 1);
  // The name is typed without an extension, and the chosen path comes back with ".mqz" added. The
  // comparison ignores case.
  EXPECT_EQ(lstrcmpiA(FilePath, (target + ".mqz").c_str()), 0) << FilePath;
}

TEST_F(DialogsTest, OpenAcceptsAMissingFileInAnExistingFolder) {
  const std::string target = TempFolder() + "not-there.mqz";
  DeleteFileA(target.c_str());
  bool readOnlyShown = false;
  DialogDriver driver;
  driver.Expect("Open", [&](HWND d) {
    readOnlyShown = IsWindowVisible(GetDlgItem(d, chx1));
    // CDM_SETCONTROLTEXT fills the name box of the Open dialog, which is how ChooseFile below
    // gives it a path.
    SendMessageA(d, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(target.c_str()));
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  int chosen = -1;
  driver.Run([&] { chosen = ChooseGameFile(nullptr, 0); });
  ExpectDriverDone(driver);
  // The dialog accepts a name that does not exist yet, as long as its folder does exist.
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(lstrcmpiA(FilePath, target.c_str()), 0) << FilePath;
  EXPECT_TRUE(readOnlyShown);
}

// ---- Through the real window ----------------------------------------------

// What a game is, for telling whether a command changed it.
struct GameSnapshot {
  uint8_t Board[GRID_CELLS];
  RemovedCell Log[LOG_CAPACITY];
  uint16_t MoveIndex[MOVE_INDEX_CAPACITY];
  int32_t MoveCount, MoveTotal, Score, GameOver, ActiveColumns, ActiveRows;
  GameSettingsRecord Settings;

  // The snapshot is zeroed before the copies, so padding bytes are equal and operator== can
  // compare it byte for byte.
  static GameSnapshot Take() {
    GameSnapshot s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    std::memcpy(s.Board, Game.Board, sizeof s.Board);
    std::memcpy(s.Log, Game.RemovedCellLog, sizeof s.Log);
    std::memcpy(s.MoveIndex, Game.MoveIndex, sizeof s.MoveIndex);
    s.MoveCount = Game.MoveCount;
    s.MoveTotal = Game.MoveTotal;
    s.Score = Game.Score;
    s.GameOver = Game.GameOver;
    s.ActiveColumns = Game.ActiveColumns;
    s.ActiveRows = Game.ActiveRows;
    s.Settings = Game.GameSettings;
    return s;
  }
  bool operator==(const GameSnapshot& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
  // The parts that differ, for the failure message.
  std::string Differences(const GameSnapshot& other) const {
    std::string parts;
    auto check = [&](const void* a, const void* b, size_t size, const char* name) {
      if (std::memcmp(a, b, size) != 0) parts += std::string(name) + " ";
    };
    check(Board, other.Board, sizeof Board, "board");
    check(Log, other.Log, sizeof Log, "log");
    check(MoveIndex, other.MoveIndex, sizeof MoveIndex, "move-index");
    // Compares all six counters as one block starting at MoveCount. This relies on them being
    // declared together as same-typed members in that order.
    check(&MoveCount, &other.MoveCount, 6 * sizeof(int32_t), "counters");
    check(&Settings, &other.Settings, sizeof Settings, "settings");
    return parts;
  }
};

// A cell of some group of two or more, or false when none is left.
bool FindGroup(int& column, int& row) {
  // Only the right and lower neighbours are checked. Every adjacent pair of equal tiles has one
  // member that sees the other this way. Cells past the active area must hold 0, as the
  // custom-size tests show, so the edge never gives a false match.
  for (int c = 0; c < Game.ActiveColumns; ++c) {
    for (int r = 0; r < Game.ActiveRows; ++r) {
      const uint8_t tile = BoardAt(c, r);
      if (tile != 0 && (BoardAt(c + 1, r) == tile || BoardAt(c, r + 1) == tile)) {
        column = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened gives an empty vector, which no expected size equals.
  if (file == INVALID_HANDLE_VALUE) return bytes;
  unsigned char buffer[4096];
  DWORD read = 0;
  // Reads in 4 KiB pieces until ReadFile fails or returns zero bytes, which happens at end of
  // file.
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.insert(bytes.end(), buffer, buffer + read);
  CloseHandle(file);
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // ASSERT_NE in a void helper only returns from the helper. The calling test goes on, with the
  // failure already recorded.
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class WindowDialogsTest : public mqtest::MainWindowTest {
 protected:
  void ExpectDriverDone(const DialogDriver& driver) {
    EXPECT_TRUE(driver.AllDone());
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << failure;
  }

  // A custom board whose one move ends the game with 2 + 60 points, over a
  // shared table where that score takes place 4 (record 123).
  void PrepareLastMove() {
    // Records 120 to 123 of the shared table. The game's 62 points fall between 100 and 50, so
    // they take place 4 and push the last record down to 124.
    const int points[] = {1000, 500, 100, 50};
    const char* names[] = {"Ann", "Ben", "Cid", "Dee"};
    for (int k = 0; k < 4; ++k)
      HighScoreTables[120 + k] = Record(names[k], points[k], 0x8000 | 18 << 9 | 1 << 5 | 2);
    // Removing the pair of 1s leaves two single tiles of different colours, so that one move ends
    // the game.
    mqtest::LoadBoard({"11", "23"});
  }

  // Plays the last move; `atDialog` acts on the High Scores dialog it opens.
  INT_PTR PlayLastMove(DialogDriver::Action atDialog) {
    // Set only if the High Scores dialog appeared, so a game end that opened no dialog returns 0.
    INT_PTR shown = 0;
    DialogDriver driver;
    driver.Expect("High Scores", [&](HWND d) {
      shown = 1;
      atDialog(d);
    });
    // The removal runs inside driver.Run, because the game end opens the dialog modally while the
    // removal is still running.
    driver.Run([] { mqtest::RemoveGroupAt(0, 0); });
    ExpectDriverDone(driver);
    return shown;
  }

  // Runs a menu command that opens the Open or Save dialog and gives it `path`.
  void ChooseFile(int command, const std::string& path, DialogDriver::Action more = nullptr) {
    DialogDriver driver;
    // Saving sets the name edit's text directly, while opening uses CDM_SETCONTROLTEXT. Both then
    // post IDOK.
    const bool save = command == IDM_SAVE;
    driver.Expect(save ? "Save As" : "Open", [&](HWND d) {
      if (save) {
        SetWindowTextA(SaveNameEdit(d), path.c_str());
      } else {
        SendMessageA(d, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(path.c_str()));
      }
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    // An optional box from the program, expected after the file dialog, for commands that end in a
    // report.
    if (more) driver.Expect("Marblequake", more);
    driver.Run([&] { mqtest::RunCommand(command); });
    ExpectDriverDone(driver);
  }

  // Three moves and one undo: a history with a move to redo.
  void PlaySomeMoves() {
    // Three moves, then one undo, leave a move to redo, which the round-trip test uses after
    // opening.
    for (int i = 0; i < 3; ++i) {
      int c = 0, r = 0;
      ASSERT_TRUE(FindGroup(c, r));
      mqtest::RemoveGroupAt(c, r);
    }
    mqtest::RunCommand(IDM_UNDO);
    ASSERT_EQ(Game.MoveCount, 2);
    ASSERT_EQ(Game.MoveTotal, 3);
  }
};

TEST_F(WindowDialogsTest, TheEndOfAGameShowsItsTableWithTheNameFieldOnItsRecord) {
  PrepareLastMove();
  ScoresView view;
  ASSERT_TRUE(PlayLastMove([&](HWND d) {
    view = ReadScores(d);
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Winner");
    Click(d, IDOK);
  }));
  // Record 123, the fourth place of the shared table, as PrepareLastMove arranged.
  EXPECT_EQ(NewRecordIndex, 123);
  EXPECT_EQ(view.LevelSelection, Game.GameSettings.Level);
  EXPECT_EQ(view.SizeSelection, 3);
  EXPECT_EQ(view.Lines[3].rfind("000062 - Anonymus ", 0), 0u) << view.Lines[3];
  EXPECT_EQ(view.Lines[4].rfind("000050 - Dee ", 0), 0u) << view.Lines[4];
  ASSERT_TRUE(view.NameVisible);
  EXPECT_EQ(view.NameText, "Anonymus");
  EXPECT_EQ(view.NameRect.top, view.LineRects[3].top);
  EXPECT_EQ(view.NameRect.left, view.LineRects[3].left + 46);
  EXPECT_TRUE(view.ReplayEnabled);

  EXPECT_STREQ(HighScoreTables[123].Name, "Winner");
  EXPECT_EQ(HighScoreTables[123].Points, 62);
  EXPECT_STREQ(HighScoreTables[124].Name, "Dee");
  EXPECT_STREQ(PlayerName, "Winner");
  // The name typed at the end becomes PlayerName, and status part 0 shows it.
  EXPECT_EQ(mqtest::StatusText(0), "Winner");
}

TEST_F(WindowDialogsTest, EscapeAtTheEndKeepsRecordAndPlayerName) {
  PrepareLastMove();
  ASSERT_TRUE(PlayLastMove([](HWND d) {
    SetDlgItemTextA(d, IDC_NAME_FIELD, "Nobody");
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_STREQ(HighScoreTables[123].Name, "Anonymus");
  EXPECT_STREQ(PlayerName, "Anonymus");
  // Escape ends the dialog, but the game stays over.
  EXPECT_EQ(Game.GameOver, 1);
}

TEST_F(WindowDialogsTest, NewGameFromTheDialogDealsTheChosenLevelAndSize) {
  PrepareLastMove();
  ASSERT_TRUE(PlayLastMove([](HWND d) {
    Choose(d, IDC_LEVEL_LIST, 0);
    Choose(d, IDC_SIZE_LIST, 1);
    Click(d, IDC_NEW_GAME);
  }));
  EXPECT_EQ(Game.GameSettings.Level, 0);
  EXPECT_EQ(Game.GameSettings.BoardSize, 1);
  EXPECT_EQ(Game.ActiveColumns, 16);
  EXPECT_EQ(Game.ActiveRows, 17);
  EXPECT_EQ(Game.GameOver, 0);
  EXPECT_EQ(Game.MoveCount, 0);
  EXPECT_EQ(Game.Score, 0);
  for (int c = 0; c < 16; ++c) {
    for (int r = 0; r < 17; ++r) {
      // Level 0 deals three colours, so every cell of the 16 by 17 board holds 1, 2 or 3.
      EXPECT_TRUE(BoardAt(c, r) >= 1 && BoardAt(c, r) <= 3) << c << "," << r;
    }
  }
  RECT client;
  GetClientRect(mqtest::Window(), &client);
  // The window grew to fit the new board: its client width is at least 16 cell pitches.
  EXPECT_GE(client.right, 16 * Game.CellPitch);
}

TEST_F(WindowDialogsTest, ReplayFromTheDialogRestoresTheStartingBoard) {
  PrepareLastMove();
  // Taken before the last move, so the replayed board can be compared with the board at the start.
  const GameSnapshot start = GameSnapshot::Take();
  ASSERT_TRUE(PlayLastMove([](HWND d) { Click(d, IDC_REPLAY_GAME); }));
  EXPECT_EQ(Game.GameOver, 0);
  EXPECT_EQ(Game.MoveCount, 0);
  EXPECT_EQ(Game.MoveTotal, 1);
  EXPECT_EQ(Game.Score, 0);
  EXPECT_EQ(std::memcmp(Game.Board, start.Board, sizeof start.Board), 0);
  // Replaying keeps the record the game entered.
  EXPECT_EQ(HighScoreTables[123].Points, 62) << "the record stays";
}

TEST_F(WindowDialogsTest, TheScoresCommandOpensTheDialogWithReplayDisabledBeforeAMove) {
  ScoresView view;
  DialogDriver driver;
  driver.Expect("High Scores", [&](HWND d) {
    view = ReadScores(d);
    Click(d, IDOK);
  });
  driver.Run([] { mqtest::RunCommand(IDM_SCORES); });
  ExpectDriverDone(driver);
  EXPECT_FALSE(view.ReplayEnabled);
  EXPECT_FALSE(view.NameVisible);
}

TEST_F(WindowDialogsTest, CustomSizeStartsANewGameOnOkOnly) {
  // The test relies on the 11 by 12 custom size that MainWindowTest starts with.
  ASSERT_EQ(Game.GameSettings.Columns, 11);
  ASSERT_EQ(Game.GameSettings.Rows, 12);
  const GameSnapshot before = GameSnapshot::Take();
  std::string columns, rows;
  DialogDriver cancel;
  cancel.Expect("", [&](HWND d) {
    columns = ItemText(d, IDC_COLUMNS_LIST);
    rows = ItemText(d, IDC_ROWS_LIST);
    SendDlgItemMessageA(d, IDC_COLUMNS_LIST, CB_SETCURSEL, 23, 0);
    Click(d, IDCANCEL);
  });
  cancel.Run([] { mqtest::RunCommand(IDM_SIZE_CUSTOM); });
  ExpectDriverDone(cancel);
  EXPECT_EQ(columns, "11");
  EXPECT_EQ(rows, "12");
  // Cancel leaves the whole game exactly as it was, including the board, log, counters and
  // settings.
  EXPECT_EQ(GameSnapshot::Take().Differences(before), "");

  DialogDriver ok;
  ok.Expect("", [](HWND d) {
    SendDlgItemMessageA(d, IDC_COLUMNS_LIST, CB_SETCURSEL, 23, 0);
    SendDlgItemMessageA(d, IDC_ROWS_LIST, CB_SETCURSEL, 0, 0);
    Click(d, IDOK);
  });
  ok.Run([] { mqtest::RunCommand(IDM_SIZE_CUSTOM); });
  ExpectDriverDone(ok);
  EXPECT_EQ(Game.GameSettings.BoardSize, 3);
  EXPECT_EQ(Game.ActiveColumns, 29);
  EXPECT_EQ(Game.ActiveRows, 6);
  EXPECT_NE(BoardAt(28, 5), 0);
  // Column 28 is the last of 29. Row 6 lies just past the six rows and stays empty.
  EXPECT_EQ(BoardAt(28, 6), 0);
}

TEST_F(WindowDialogsTest, AboutFromTheMenu) {
  std::string version;
  DialogDriver driver;
  driver.Expect("About Marblequake", [&](HWND d) {
    version = ItemText(d, IDC_ABOUT_VERSION);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  driver.Run([] { mqtest::RunCommand(IDM_ABOUT); });
  ExpectDriverDone(driver);
  EXPECT_EQ(version, "Version: 1.07");
}

TEST_F(WindowDialogsTest, SaveAndOpenRoundTripAGameWithItsHistory) {
  PlaySomeMoves();
  const std::string path = mqtest::TempPath("round.mqz");
  DeleteFileA(path.c_str());
  ChooseFile(IDM_SAVE, path);
  const GameSnapshot saved = GameSnapshot::Take();
  // A save always writes exactly SAVED_GAME_SIZE bytes.
  EXPECT_EQ(FileBytes(path).size(), static_cast<size_t>(SAVED_GAME_SIZE));

  mqtest::RunCommand(IDM_NEW);
  // The new game must differ from the saved one, otherwise the open would prove nothing.
  ASSERT_FALSE(GameSnapshot::Take() == saved);
  ChooseFile(IDM_OPEN, path);
  // Opening restores the whole snapshot, not only the board, and sets FilePath to the opened file.
  EXPECT_EQ(GameSnapshot::Take().Differences(saved), "");
  EXPECT_EQ(lstrcmpiA(FilePath, path.c_str()), 0) << FilePath;

  // The history came along: the undone move can be redone.
  mqtest::RunCommand(IDM_REDO);
  EXPECT_EQ(Game.MoveCount, 3);
}

// Wine titles its question "Error"; "No" returns to the Save dialog.
TEST_F(WindowDialogsTest, SavingOverAGameAsksFirst) {
  const std::string path = mqtest::TempPath("twice.mqz");
  DeleteFileA(path.c_str());
  ChooseFile(IDM_SAVE, path);
  const std::vector<unsigned char> first = FileBytes(path);
  ASSERT_EQ(first.size(), static_cast<size_t>(SAVED_GAME_SIZE));
  int c = 0, r = 0;
  ASSERT_TRUE(FindGroup(c, r));
  mqtest::RemoveGroupAt(c, r);

  // No first, then Yes. With No, the Save As dialog comes back and is cancelled, so the file keeps
  // its first bytes. With Yes, it is replaced, and the move made since then changes its bytes.
  for (int answer : {IDNO, IDYES}) {
    std::string question;
    DialogDriver driver;
    driver.Expect("Save As", [&](HWND d) {
      SetWindowTextA(SaveNameEdit(d), path.c_str());
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    driver.Expect("Error", [&](HWND box) {
      question = MessageText(box);
      PostMessageA(box, WM_COMMAND, answer, 0);
    });
    if (answer == IDNO) driver.Expect("Save As", [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); });
    driver.Run([] { mqtest::RunCommand(IDM_SAVE); });
    ExpectDriverDone(driver);
    EXPECT_NE(question.find("already exists"), std::string::npos) << question;
    EXPECT_EQ(FileBytes(path) == first, answer == IDNO);
  }
}

TEST_F(WindowDialogsTest, CancelledFileDialogsChangeNothing) {
  PlaySomeMoves();
  const GameSnapshot before = GameSnapshot::Take();
  for (int command : {IDM_SAVE, IDM_OPEN}) {
    DialogDriver driver;
    driver.Expect(command == IDM_SAVE ? "Save As" : "Open",
                  [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); });
    driver.Run([&] { mqtest::RunCommand(command); });
    ExpectDriverDone(driver);
    EXPECT_EQ(GameSnapshot::Take().Differences(before), "") << command;
    EXPECT_STREQ(FilePath, "");
  }
  // Cancelling the Save dialog must not leave a file under the proposed dated name.
  EXPECT_FALSE(FileExists(TempFolder() + DatedName() + ".mqz"));
}

struct DamagedFile {
  const char* Name;
  // Any value of 0 or more keeps that many leading bytes of a good save.
  int KeepBytes;  // of a good saved game; -1: no file at all, -2: junk
};

class DamagedOpenTest : public WindowDialogsTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedOpenTest, LeavesTheGameAsItWasAndSaysWhy) {
  const DamagedFile& damage = GetParam();
  PlaySomeMoves();
  const std::string good = mqtest::TempPath("good.mqz");
  DeleteFileA(good.c_str());
  ChooseFile(IDM_SAVE, good);
  std::vector<unsigned char> bytes = FileBytes(good);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(SAVED_GAME_SIZE));

  const std::string path = mqtest::TempPath(damage.Name);
  DeleteFileA(path.c_str());
  // Junk is written at the full saved-game size, so only the content, not the length, can reject
  // it.
  if (damage.KeepBytes == -2) {
    WriteBytes(path, std::vector<unsigned char>(SAVED_GAME_SIZE, 0xA5));
  } else if (damage.KeepBytes >= 0) {
    bytes.resize(static_cast<size_t>(damage.KeepBytes));
    WriteBytes(path, bytes);
  }
  mqtest::RunCommand(IDM_NEW);
  // A new game plus a move makes the game differ from any saved file, so a partial load would show
  // up in the snapshot.
  mqtest::RemoveGroupAt(0, 0);
  const GameSnapshot before = GameSnapshot::Take();

  std::string message;
  ChooseFile(IDM_OPEN, path, [&](HWND box) {
    message = MessageText(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(GameSnapshot::Take().Differences(before), "");
  // The box names the file and includes the text of TransferFailureReason, which must not be
  // empty.
  EXPECT_NE(message.find(path), std::string::npos) << message;
  const std::string reason = TransferFailureReason();
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(message.find(reason), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedOpenTest,
                         ::testing::Values(DamagedFile{"missing.mqz", -1}, DamagedFile{"junk.mqz", -2},
                                           DamagedFile{"cut.mqz", 2000}, DamagedFile{"empty.mqz", 0}));

TEST_F(WindowDialogsTest, ASaveThatCannotWriteSaysSo) {
  // The file itself held open: the new file beside it cannot replace it.
  const std::string path = mqtest::TempPath("blocked.mqz");
  // The file is held open without sharing during the whole save and closed only after the driver
  // is done.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string message;
  DialogDriver driver;
  driver.Expect("Save As", [&](HWND d) {
    SetWindowTextA(SaveNameEdit(d), path.c_str());
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  // The system's replace question comes first; Yes lets the save try to write.
  driver.Expect("Error", [](HWND box) { PostMessageA(box, WM_COMMAND, IDYES, 0); });  // replace it
  driver.Expect("Marblequake", [&](HWND box) {
    message = MessageText(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  driver.Run([] { mqtest::RunCommand(IDM_SAVE); });
  ExpectDriverDone(driver);
  CloseHandle(held);
  EXPECT_EQ(FileBytes(path).size(), 0u);
  WIN32_FIND_DATAA found;
  // No file whose name starts with the path followed by ".tmp" may remain after the failed save.
  EXPECT_EQ(FindFirstFileA((path + ".tmp*").c_str(), &found), INVALID_HANDLE_VALUE)
      << "temporary left behind";
  DeleteFileA(path.c_str());
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find(TransferFailureReason()), std::string::npos) << message;
}

// One whole game: real presses and releases, the real removal timer, the
// dialog at the end, and the record in the settings file after the window
// has gone.
TEST_F(WindowDialogsTest, AWholeGameEndsWithItsRecordInTheSettingsFile) {
  const int table = ScoreTableIndex(Game.GameSettings.Level, Game.GameSettings.BoardSize);
  // Five records just under 100000 at the top of the game's table. A score below theirs enters at
  // place 6, the index table plus 5.
  for (int k = 0; k < 5; ++k)
    HighScoreTables[table + k] = Record("Old", 100000 - k, 0x8000 | 18 << 9 | 1 << 5 | 1);
  ASSERT_EQ(Game.MoveCount, 0);

  std::string shownName;
  bool fieldVisible = false;
  DialogDriver driver;
  driver.Expect(
      "High Scores",
      [&](HWND d) {
        fieldVisible = IsWindowVisible(GetDlgItem(d, IDC_NAME_FIELD));
        shownName = ItemText(d, IDC_NAME_FIELD);
        TypeText(GetDlgItem(d, IDC_NAME_FIELD), "Finisher");
        Click(d, IDOK);
      },
      120000);
  int moves = 0;
  driver.Run([&] {
    int c = 0, r = 0;
    // Each pass plays the first group that FindGroup finds, with a real press and release at the
    // centre of its cell.
    while (!Game.GameOver && FindGroup(c, r)) {
      const POINT at = mqtest::CellCentre(c, r);
      mqtest::Press(at.x, at.y);
      mqtest::Release(at.x, at.y);
      const int before = Game.MoveCount;
      // The removal completes when its 200 ms timer expires.
      ASSERT_TRUE(test::PumpUntil([&] { return Game.MoveCount != before; }, 3000));
      ++moves;
    }
  });
  ExpectDriverDone(driver);
  ASSERT_EQ(Game.GameOver, 1);
  EXPECT_EQ(Game.MoveCount, moves);
  EXPECT_TRUE(fieldVisible);
  EXPECT_EQ(shownName, "Anonymus");
  ASSERT_EQ(NewRecordIndex, table + 5);
  const int32_t score = Game.Score;

  mqtest::CloseMainWindow();
  const std::vector<unsigned char> file = FileBytes(mqtest::SettingsPath());
  ASSERT_EQ(file.size(), static_cast<size_t>(SETTINGS_FILE_SIZE));
  // Records start at offset 968 in the settings file, 20 bytes each: the name at 0, the date at 14
  // and the points at 16.
  const size_t at = 968 + 20 * static_cast<size_t>(table + 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at])), "Finisher");
  uint16_t date = 0;
  int32_t points = 0;
  std::memcpy(&date, &file[at + 14], 2);
  std::memcpy(&points, &file[at + 16], 4);
  EXPECT_EQ(points, score);
  SYSTEMTIME today;
  GetLocalTime(&today);
  // Bit 15 marks the date. The year offset sits from bit 9, the month from bit 5, and the day in
  // the low bits. The mask keeps the result to 16 bits.
  EXPECT_EQ(date, (today.wDay | today.wMonth << 5 | (today.wYear - 2008) << 9 | 0x8000) & 0xFFFF);
  // The record before it is untouched, the place after it still empty.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[at - 20])), "Old");
  // The next record's first byte is 0, so that place is still empty.
  EXPECT_EQ(file[at + 20], 0);
  // The player name follows the 130 records.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[968 + 20 * HIGH_SCORE_RECORDS])), "Finisher");
}

}  // namespace
}  // namespace mq
