// The MIDI messages, recorded at the seam where they would leave for the
// output: first SendMidi and MidiDevice alone, then whole moves and game
// ends played in the real window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app.h"
#include "game/game_state.h"
#include "game/high_scores.h"
#include "resource.h"
#include "ui/tests/dialog_driver.h"
#include "ui/tests/harness.h"

namespace mq {
namespace {

using test::DialogDriver;

// Stands in for the MIDI output: remembers every call.
struct MidiRecorder {
  // Every packed message passed to ShortMsg, in call order; tests compare it with a Sequence of
  // the expected effects.
  static inline std::vector<DWORD> Messages;
  static inline int Opens = 0;
  static inline int Closes = 0;
  static inline UINT Device = 0;
  // Callback, Instance and Flags start at 1 rather than 0, so a test can tell that Open really was
  // passed zero for each; Reset restores the 1.
  static inline DWORD_PTR Callback = 1;
  static inline DWORD_PTR Instance = 1;
  static inline DWORD Flags = 1;
  static inline HMIDIOUT Closed = nullptr;
  // Snapshot of Messages.size() taken by Close, so a test can prove every note-off was sent before
  // the output closed.
  static inline size_t SentBeforeClose = 0;
  // Results that Open and ShortMsg return; a test sets them to make the output fail.
  static inline MMRESULT OpenResult = MMSYSERR_NOERROR;
  static inline MMRESULT SendResult = MMSYSERR_NOERROR;
  // The handle Open gives out on success; ShortMsg checks that every send uses it.
  static inline HMIDIOUT const Handle = reinterpret_cast<HMIDIOUT>(0x5150);
  // A slow output: Open signals Entered, then waits for Gate (at most
  // SlowOpenMs) before it returns.
  static inline HANDLE Entered = nullptr;
  static inline HANDLE Gate = nullptr;
  static inline DWORD SlowOpenMs = 0;
  // Thread id of the last Open, used to check that opening happens off the calling thread.
  static inline DWORD OpenThread = 0;

  static MMRESULT WINAPI Open(LPHMIDIOUT out, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                              DWORD flags) {
    // Recorded before the wait, so the thread is known while Open is still blocked.
    OpenThread = GetCurrentThreadId();
    // Entered is signalled before the wait, so WaitUntilOpening can return while this Open is
    // still held at the Gate.
    if (Entered) SetEvent(Entered);
    if (Gate) WaitForSingleObject(Gate, SlowOpenMs);
    // Counted only after the wait, so Opens stays 0 until the gate is released or SlowOpenMs runs
    // out.
    ++Opens;
    Device = device;
    Callback = callback;
    Instance = instance;
    Flags = flags;
    // A failing driver may still scribble into the handle.
    *out = OpenResult == MMSYSERR_NOERROR ? Handle : reinterpret_cast<HMIDIOUT>(0xBAD);
    return OpenResult;
  }
  // Records the message even when SendResult reports a failure, so a test sees what was attempted.
  static MMRESULT WINAPI ShortMsg(HMIDIOUT out, DWORD message) {
    EXPECT_EQ(out, Handle);
    Messages.push_back(message);
    return SendResult;
  }
  static MMRESULT WINAPI Close(HMIDIOUT out) {
    ++Closes;
    Closed = out;
    // Remembers how many messages came before this close; see SentBeforeClose.
    SentBeforeClose = Messages.size();
    return MMSYSERR_NOERROR;
  }
  // Called when a seam is built and again when it is torn down, so no recorded call or failure
  // setting carries over from one test to the next.
  static void Reset() {
    Messages.clear();
    Opens = Closes = 0;
    Device = 0;
    Callback = Instance = 1;
    Flags = 1;
    Closed = nullptr;
    SentBeforeClose = 0;
    OpenResult = SendResult = MMSYSERR_NOERROR;
    SlowOpenMs = 0;
    OpenThread = 0;
    // The events are closed and cleared, so a later Open neither signals nor waits.
    for (HANDLE* event : {&Entered, &Gate}) {
      if (*event) CloseHandle(*event);
      *event = nullptr;
    }
  }
  // Makes the next Open wait until Release(), or SlowOpenMs at most.
  static void MakeSlow(DWORD ms) {
    // Both events are manual-reset and start unsignalled, so once set they stay set:
    // WaitUntilOpening still succeeds if Open signalled first, and after Release any later Open
    // passes at once.
    Entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SlowOpenMs = ms;
  }
  static void Release() { SetEvent(Gate); }
  // ASSERT fails the test if no Open has started within 10 seconds.
  static void WaitUntilOpening() { ASSERT_EQ(WaitForSingleObject(Entered, 10000), WAIT_OBJECT_0); }
};

// Puts status in the low byte, data1 in the next and data2 in the third, without masking; e.g.
// Packed(0x90, 72, 127) = 0x90 | 0x4800 | 0x7F0000 = 0x007F4890.
constexpr DWORD Packed(int status, int data1, int data2) {
  return static_cast<DWORD>(status | data1 << 8 | data2 << 16);
}

// The four effects, message by message.
const DWORD RemovalOn[] = {Packed(0xC0, 119, 0), Packed(0x90, 72, 127)};
// A note-on with velocity 0 on the same key ends the removal note.
const DWORD RemovalOff = Packed(0x90, 72, 0);
// Each effect is a program change followed by a note-on at velocity 127; its Off is the same key
// at velocity 0.
const DWORD ApplauseOn[] = {Packed(0xC0, 126, 0), Packed(0x90, 60, 127)};
const DWORD ApplauseOff = Packed(0x90, 60, 0);
const DWORD SitarOn[] = {Packed(0xC0, 104, 0), Packed(0x90, 30, 127)};
const DWORD SitarOff = Packed(0x90, 30, 0);

// Joins the listed groups of messages into one expected vector, in order.
std::vector<DWORD> Sequence(std::initializer_list<std::initializer_list<DWORD>> parts) {
  std::vector<DWORD> all;
  for (auto part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Swaps the recorder in for the Midi table for the lifetime of a test, and puts back both the
// table and MidiOut afterwards.
class MidiSeam {
 public:
  // Midi and MidiOut are saved before anything is changed, so the destructor can restore them
  // exactly.
  MidiSeam() : saved_(Midi), savedOut_(MidiOut) {
    MidiRecorder::Reset();
    Midi = {MidiRecorder::Open, MidiRecorder::ShortMsg, MidiRecorder::Close};
  }
  ~MidiSeam() {
    // The output is closed while the recorder is still installed, so Close reaches the recorder
    // and not the real output with the recorder's handle; only then is the table restored.
    MidiDevice(0);
    MidiRecorder::Reset();
    Midi = saved_;
    MidiOut = savedOut_;
  }

 private:
  MidiApi saved_;
  HMIDIOUT savedOut_;
};

class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts with no output open and default game settings, so sound is on.
    MidiOut = nullptr;
    Game = GameState{};
  }
  MidiSeam seam_;
};

// Opening is asynchronous, so AwaitMidiDevice is needed before checking it; closing is checked
// straight away, so MidiDevice(0) completes before it returns.
TEST_F(SoundDeviceTest, OpensTheMapperWithoutCallback) {
  MidiDevice(1);
  AwaitMidiDevice();
  EXPECT_EQ(MidiRecorder::Opens, 1);
  EXPECT_NE(MidiRecorder::OpenThread, GetCurrentThreadId()) << "opened off the calling thread";
  EXPECT_EQ(MidiRecorder::Device, MIDI_MAPPER);
  EXPECT_EQ(MidiRecorder::Callback, 0u);
  EXPECT_EQ(MidiRecorder::Instance, 0u);
  EXPECT_EQ(MidiRecorder::Flags, static_cast<DWORD>(CALLBACK_NULL));
  EXPECT_EQ(MidiOut, MidiRecorder::Handle);

  MidiDevice(0);
  EXPECT_EQ(MidiRecorder::Closes, 1);
  EXPECT_EQ(MidiRecorder::Closed, MidiRecorder::Handle);
  EXPECT_EQ(MidiOut, nullptr);
  MidiDevice(0);
  EXPECT_EQ(MidiRecorder::Closes, 1) << "nothing left to close";
}

// Only 1 and 0 act: 2 and -1 open nothing, and 7 after an open closes nothing.
TEST_F(SoundDeviceTest, OtherArgumentsDoNothing) {
  MidiDevice(2);
  MidiDevice(-1);
  EXPECT_EQ(MidiRecorder::Opens, 0);
  MidiDevice(1);
  MidiDevice(7);
  AwaitMidiDevice();
  EXPECT_EQ(MidiRecorder::Closes, 0);
  EXPECT_EQ(MidiOut, MidiRecorder::Handle);
}

// The failing Open still writes a handle, yet MidiOut must stay null, so SendMidi sends nothing
// and returns 0, and MidiDevice(0) has nothing to close.
TEST_F(SoundDeviceTest, AFailedOpenLeavesTheProgramSilent) {
  MidiRecorder::OpenResult = MMSYSERR_BADDEVICEID;
  MidiDevice(1);
  AwaitMidiDevice();
  EXPECT_EQ(MidiOut, nullptr);
  EXPECT_EQ(SendMidi(0x90, 72, 127), 0u);
  EXPECT_TRUE(MidiRecorder::Messages.empty());
  MidiDevice(0);
  EXPECT_EQ(MidiRecorder::Closes, 0);
}

struct PackCase {
  int Status, Data1, Data2;
  DWORD Message;
};

TEST_F(SoundDeviceTest, EachArgumentGivesOnlyItsLowByte) {
  // Each argument is cut to its low byte before packing; e.g. {0x1C0, 0x177, 0x2FF} keeps C0, 77
  // and FF, giving 0x00FF77C0, and -1 in every place gives 0x00FFFFFF, with the top byte always 0.
  const PackCase cases[] = {
      {0xC0, 119, 0, 0x000077C0},        {0x90, 72, 127, 0x007F4890}, {0x90, 30, 0, 0x00001E90},
      {0x1C0, 0x177, 0x2FF, 0x00FF77C0}, {-1, -1, -1, 0x00FFFFFF},    {0x12345690, 0x3C, 0x4000, 0x00003C90},
  };
  MidiDevice(1);
  AwaitMidiDevice();
  for (const PackCase& c : cases) SendMidi(c.Status, c.Data1, c.Data2);
  ASSERT_EQ(MidiRecorder::Messages.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(MidiRecorder::Messages[i], cases[i].Message) << i;
}

// SendMidi passes on ShortMsg's result unchanged; while SoundOff is nonzero it sends nothing and
// returns 0.
TEST_F(SoundDeviceTest, ReturnsTheOutputResultOrZeroWhenNothingWasSent) {
  MidiDevice(1);
  AwaitMidiDevice();
  MidiRecorder::SendResult = MIDIERR_NOTREADY;
  EXPECT_EQ(SendMidi(0x90, 60, 127), static_cast<MMRESULT>(MIDIERR_NOTREADY));
  Game.GameSettings.SoundOff = 1;
  EXPECT_EQ(SendMidi(0x90, 60, 0), 0u);
  EXPECT_EQ(MidiRecorder::Messages.size(), 1u);
  // The output stays open while sound is off.
  EXPECT_EQ(MidiOut, MidiRecorder::Handle);
  Game.GameSettings.SoundOff = 0;
  SendMidi(0x90, 60, 0);
  EXPECT_EQ(MidiRecorder::Messages.size(), 2u);
}

// The window before and while its output opens.
class SoundStartTest : public ::testing::Test {
 protected:
  // Each test opens its own window, so it can set up the recorder or settings first.
  void SetUp() override { mqtest::ResetProgramState(); }
  void TearDown() override { mqtest::CloseMainWindow(); }
  MidiSeam seam_;
};

// A removal must not wait for a slow open: the move completes while Open is held, and its sounds
// are simply lost.
TEST_F(SoundStartTest, TheFirstPressOpensTheOutputAndTheGameIsPlayableMeanwhile) {
  // Open is held for up to 10 seconds, until Release.
  MidiRecorder::MakeSlow(10000);
  ASSERT_NE(mqtest::OpenMainWindow(), nullptr);
  // Opening the window alone starts no open, so this returns at once with Opens still 0.
  AwaitMidiDevice();
  EXPECT_EQ(MidiRecorder::Opens, 0) << "nothing opens before the first press";
  mqtest::LoadBoard({"112", "334", "556"});
  // The first removal starts the open; WaitUntilOpening blocks until the opener thread is inside
  // Open.
  mqtest::RemoveGroupAt(0, 0);
  MidiRecorder::WaitUntilOpening();
  EXPECT_EQ(Game.MoveCount, 1);
  // Nothing is sent while the output is still opening, because MidiOut is not yet set.
  EXPECT_TRUE(MidiRecorder::Messages.empty());
  MidiDevice(1);  // already opening: no second opener
  MidiRecorder::Release();
  AwaitMidiDevice();
  EXPECT_EQ(MidiRecorder::Opens, 1);
  EXPECT_EQ(MidiRecorder::Device, MIDI_MAPPER);
  // Once the open has completed, the next removal sounds in full.
  mqtest::RemoveGroupAt(0, 2);
  EXPECT_EQ(MidiRecorder::Messages, Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff}}));
  mqtest::CloseMainWindow();
  // Closing the window closes the output and clears MidiOut.
  EXPECT_EQ(MidiOut, nullptr);
  EXPECT_EQ(MidiRecorder::Closed, MidiRecorder::Handle);
}

// The gate is never released, so Open returns after 300 ms; closing the window must wait for that
// open and then close the handle it produced.
TEST_F(SoundStartTest, ClosingDuringASlowOpenWaitsForItThenClosesTheOutput) {
  MidiRecorder::MakeSlow(300);
  ASSERT_NE(mqtest::OpenMainWindow(), nullptr);
  mqtest::PressCell(0, 0);
  MidiRecorder::WaitUntilOpening();
  mqtest::CloseMainWindow();
  EXPECT_EQ(MidiRecorder::Opens, 1);
  EXPECT_EQ(MidiRecorder::Closes, 1);
  EXPECT_EQ(MidiRecorder::Closed, MidiRecorder::Handle);
  EXPECT_EQ(MidiOut, nullptr);
}

TEST_F(SoundStartTest, WithSoundsOffTheOutputOpensWhenTheyAreSwitchedOn) {
  Game.GameSettings.SoundOff = 1;
  ASSERT_NE(mqtest::OpenMainWindow(), nullptr);
  // A press while sound is off opens nothing.
  mqtest::PressCell(0, 0);
  AwaitMidiDevice();
  EXPECT_EQ(MidiRecorder::Opens, 0);
  // Switching sound on starts the open.
  mqtest::RunCommand(IDM_SOUND);
  AwaitMidiDevice();
  EXPECT_EQ(MidiRecorder::Opens, 1);
  // Switching off and on again opens nothing more, since the output stays open.
  mqtest::RunCommand(IDM_SOUND);
  mqtest::RunCommand(IDM_SOUND);
  AwaitMidiDevice();
  EXPECT_EQ(MidiRecorder::Opens, 1) << "opened once per window";
  mqtest::CloseMainWindow();
  EXPECT_EQ(MidiRecorder::Closes, 1);
}

// The real window with the recorder in place of the output, opened as the
// first press opens it; WM_DESTROY closes it.
class SoundTest : public mqtest::MainWindowTest {
 protected:
  // The output is opened here, as a first press would, and the messages are cleared, so each test
  // sees only its own sounds.
  void SetUp() override {
    mqtest::MainWindowTest::SetUp();
    MidiDevice(1);  // as the first press does
    AwaitMidiDevice();
    MidiRecorder::Messages.clear();
  }
  void TearDown() override {
    mqtest::MainWindowTest::TearDown();
    // Destroying the window must close the output exactly once.
    EXPECT_EQ(MidiRecorder::Closes, 1);
  }
  std::vector<DWORD> Sent() const { return MidiRecorder::Messages; }
  // Takes the High Scores dialog that the end of a game opens.
  static void CloseScores(DialogDriver& driver) {
    // Answers the High Scores dialog with OK when it appears.
    driver.Expect("High Scores", [](HWND d) { test::Click(d, IDOK); });
  }
  // Fails the test if an expected dialog never appeared, and reports every failure the driver
  // collected.
  static void ExpectDone(const DialogDriver& driver) {
    EXPECT_TRUE(driver.AllDone());
    for (const std::string& failure : driver.Failures()) ADD_FAILURE() << failure;
  }
  MidiSeam seam_;  // constructed before SetUp opens the window
};

// The note starts when the removal is made and ends only when IDT_REMOVE fires.
TEST_F(SoundTest, ARemovalSoundsUntilItsTimerExpires) {
  mqtest::LoadBoard({"112", "334", "556"});
  mqtest::ClickCell(1, 0);
  EXPECT_EQ(Sent(), Sequence({{RemovalOn[0], RemovalOn[1]}}));
  mqtest::FireTimer(IDT_REMOVE);
  EXPECT_EQ(Sent(), Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff}}));
  EXPECT_EQ(Game.GameOver, 0);
  // A press and release on a lone tile sends nothing.
  mqtest::ClickCell(2, 2);
  // Still three messages: nothing was added by the lone tile.
  EXPECT_EQ(Sent().size(), 3u);
}

TEST_F(SoundTest, ANewHighScoreGetsApplause) {
  // Removing the pair of 1s leaves only a 2 and a 3 with no group, so the game ends; the score
  // makes the table, so applause plays.
  mqtest::LoadBoard({"11", "23"});
  DialogDriver driver;
  CloseScores(driver);
  driver.Run([] { mqtest::RemoveGroupAt(0, 0); });
  ExpectDone(driver);
  EXPECT_EQ(Game.GameOver, 1);
  EXPECT_EQ(Sent(), Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff, ApplauseOn[0], ApplauseOn[1]}}));
  // The applause note ends only when its own timer fires.
  mqtest::FireTimer(IDT_HIGH_SCORE);
  EXPECT_EQ(Sent().back(), ApplauseOff);
  // Exactly six messages, so the note-off was sent once.
  EXPECT_EQ(Sent().size(), 6u);
}

TEST_F(SoundTest, AScoreBelowTheTableGetsTheSitar) {
  // The ten entries from this board's table index are set to 1000 points, so the score of this
  // short game falls below all of them.
  const int table = ScoreTableIndex(2, 3);
  for (int k = 0; k < 10; ++k) HighScoreTables[table + k].Points = 1000;
  mqtest::LoadBoard({"11", "23"});
  DialogDriver driver;
  CloseScores(driver);
  driver.Run([] { mqtest::RemoveGroupAt(0, 0); });
  ExpectDone(driver);
  // The sitar's note is ended by its own timer, IDT_NO_HIGH_SCORE.
  mqtest::FireTimer(IDT_NO_HIGH_SCORE);
  EXPECT_EQ(Sent(), Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff, SitarOn[0], SitarOn[1], SitarOff}}));
}

// The end timers run in real time too: their expiry while the dialog is
// open ends the note.
TEST_F(SoundTest, TheEndNoteEndsWhileTheDialogIsOpen) {
  mqtest::LoadBoard({"11", "23"});
  DialogDriver driver;
  driver.Expect("High Scores", [](HWND d) {
    // The messages are pumped inside the dialog for up to 4 s, until the real IDT_HIGH_SCORE timer
    // has sent the sixth message, the applause note-off.
    test::PumpUntil([] { return MidiRecorder::Messages.size() >= 6; }, 4000);
    test::Click(d, IDOK);
  });
  driver.Run([] { mqtest::RemoveGroupAt(0, 0); });
  ExpectDone(driver);
  EXPECT_EQ(Sent(),
            Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff, ApplauseOn[0], ApplauseOn[1], ApplauseOff}}));
}

// After Undo, ending the game again plays only the removal: no end note and no dialog.
TEST_F(SoundTest, AGameFinishedAgainAfterUndoPlaysNoEndSound) {
  mqtest::LoadBoard({"11", "23"});
  DialogDriver driver;
  CloseScores(driver);
  driver.Run([] { mqtest::RemoveGroupAt(0, 0); });
  ExpectDone(driver);
  mqtest::FireTimer(IDT_HIGH_SCORE);
  // Only the sounds after the first game's end are checked.
  MidiRecorder::Messages.clear();

  mqtest::RunCommand(IDM_UNDO);
  DialogDriver none;  // no dialog may open
  none.Run([] {
    mqtest::RemoveGroupAt(0, 0);
    // Gives any end timer or dialog 400 ms to show up.
    test::PumpFor(400);
  });
  ExpectDone(none);
  EXPECT_EQ(Game.GameOver, 1);
  EXPECT_EQ(Sent(), Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff}}));
}

// Sound is switched off before anything plays; the removal, the end of the game and the end timer
// then send nothing.
TEST_F(SoundTest, SoundOffSendsNothingAtAll) {
  mqtest::RunCommand(IDM_SOUND);
  ASSERT_EQ(Game.GameSettings.SoundOff, 1);
  mqtest::LoadBoard({"112", "113", "224"});
  mqtest::ClickCell(0, 0);
  mqtest::FireTimer(IDT_REMOVE);
  DialogDriver driver;
  CloseScores(driver);
  driver.Run([] { mqtest::RemoveGroupAt(0, 2); });
  ExpectDone(driver);
  EXPECT_EQ(Game.GameOver, 1);
  mqtest::FireTimer(IDT_HIGH_SCORE);
  EXPECT_TRUE(Sent().empty());
}

// A note started with sound on gets no note-off if sound is off when its timer fires.
TEST_F(SoundTest, ANoteStartedBeforeSoundWentOffGetsNoNoteOff) {
  mqtest::LoadBoard({"112", "334", "556"});
  mqtest::ClickCell(0, 0);
  mqtest::RunCommand(IDM_SOUND);
  mqtest::FireTimer(IDT_REMOVE);
  EXPECT_EQ(Sent(), Sequence({{RemovalOn[0], RemovalOn[1]}}));
}

// A removal that started with sound off still gets its note-off when sound is back on by the time
// its timer fires.
TEST_F(SoundTest, SoundSwitchedOnDuringARemovalSendsItsNoteOff) {
  mqtest::RunCommand(IDM_SOUND);
  mqtest::LoadBoard({"112", "334", "556"});
  mqtest::ClickCell(0, 0);
  EXPECT_TRUE(Sent().empty());
  mqtest::RunCommand(IDM_SOUND);
  mqtest::FireTimer(IDT_REMOVE);
  EXPECT_EQ(Sent(), Sequence({{RemovalOff}}));
}

// A removal dropped before its timer expires still ends its note, so no
// note is left sounding on the output.
TEST_F(SoundTest, ARemovalDroppedByNewGameEndsItsNote) {
  // Starting a new game sends the removal's note-off at once, without waiting for the timer.
  mqtest::LoadBoard({"112", "334", "556"});
  mqtest::ClickCell(0, 0);
  mqtest::RunCommand(IDM_NEW);
  EXPECT_EQ(Sent(), Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff}}));
  test::PumpFor(300);  // its timer is gone as well
  EXPECT_EQ(Sent().size(), 3u);
}

// Every note that may still sound ends before the output closes: the
// removal's, and the end-of-game note whose timer has not yet expired.
TEST_F(SoundTest, ClosingTheWindowEndsEverySoundingNoteBeforeClosingTheOutput) {
  struct Case {
    bool Finish, FireEndTimer;
    std::vector<DWORD> Expected;
  };
  // A pending removal; a finished game with the applause timer still pending; and one whose timer
  // already fired. The last two expect the same messages, so ApplauseOff is sent once either way.
  const Case cases[] = {
      {false, false, Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff}})},
      {true, false,
       Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff, ApplauseOn[0], ApplauseOn[1], ApplauseOff}})},
      {true, true,
       Sequence({{RemovalOn[0], RemovalOn[1], RemovalOff, ApplauseOn[0], ApplauseOn[1], ApplauseOff}})},
  };
  for (const Case& c : cases) {
    // Each case closes the window, so every case after the first opens a new window and its
    // output.
    if (!mqtest::Window()) {
      mqtest::ResetProgramState();
      ASSERT_NE(mqtest::OpenMainWindow(), nullptr);
      MidiDevice(1);
      AwaitMidiDevice();
    }
    MidiRecorder::Messages.clear();
    // Closes is reset so that each case checks exactly one close of its own.
    MidiRecorder::Closes = 0;
    if (c.Finish) {
      // Empty tables make the finished game a new high score, so applause is the end note.
      std::memset(HighScoreTables, 0, sizeof HighScoreTables);
      mqtest::LoadBoard({"11", "23"});
      DialogDriver driver;
      CloseScores(driver);
      driver.Run([] { mqtest::RemoveGroupAt(0, 0); });
      ExpectDone(driver);
      if (c.FireEndTimer) mqtest::FireTimer(IDT_HIGH_SCORE);
    } else {
      mqtest::LoadBoard({"112", "334", "556"});
      mqtest::ClickCell(0, 0);
    }
    mqtest::CloseMainWindow();
    EXPECT_EQ(Sent(), c.Expected);
    EXPECT_EQ(MidiRecorder::Closes, 1);
    // A count equal to the expected size proves that every note-off went out before the output
    // closed.
    EXPECT_EQ(MidiRecorder::SentBeforeClose, c.Expected.size());
    EXPECT_EQ(MidiOut, nullptr);
  }
}

// A file may hold any value: the switch turns it on, and then off again.
TEST_F(SoundTest, TheSwitchFromAnyOtherValueTurnsSoundOn) {
  // A SoundOff value other than 0 or 1 shows as unchecked; the switch then sets 0, and the next
  // switch sets 1.
  Game.GameSettings.SoundOff = 2;
  EXPECT_FALSE(mqtest::IsChecked(IDM_SOUND));
  mqtest::RunCommand(IDM_SOUND);
  EXPECT_EQ(Game.GameSettings.SoundOff, 0);
  EXPECT_TRUE(mqtest::IsChecked(IDM_SOUND));
  mqtest::RunCommand(IDM_SOUND);
  EXPECT_EQ(Game.GameSettings.SoundOff, 1);
}

}  // namespace
}  // namespace mq
