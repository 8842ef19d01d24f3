// The writer on real files of every kind: modes, owners and links kept,
// what is not a regular file refused, and the POSIX calls each doing their
// part.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "storage/file_replacement.h"
#include "storage/tests/storage_test_support.h"

namespace {
// The inodes of the files fsync was called on, so that a test can tell the
// new file reached the disk before it replaced the old one.
std::vector<ino_t> SyncedFiles;
}  // namespace

// Takes the place of the library's fsync in this program: it records the inode of each descriptor
// fstat can read, folders included, then makes the real system call, so every write still reaches
// the disk.
extern "C" int fsync(int fd) {
  struct stat s {};
  if (fstat(fd, &s) == 0) SyncedFiles.push_back(s.st_ino);
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace mq {
namespace {

using Bytes = std::vector<unsigned char>;

using testing::LoadFile;
using testing::StoreFile;

// lstat, so a link is seen as itself; a missing name gives a zeroed stat.
struct stat Lstat(const std::string& path) {
  struct stat s {};
  lstat(path.c_str(), &s);
  return s;
}

// Counts names containing .tmp, what a failed write must not leave; a folder that cannot be opened
// counts none.
int TemporariesIn(const std::string& folder) {
  int n = 0;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) n += std::string(e->d_name).find(".tmp") != std::string::npos;
  if (d) closedir(d);
  return n;
}

// Zeros of the settings file's size with the state version first, what the writer takes as
// settings.
Bytes SettingsBytes() {
  Bytes b(SETTINGS_FILE_SIZE, 0);
  b[0] = StateVersion;
  return b;
}

class FileKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetStorageState();
    char pattern[] = "/tmp/mq_kinds_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
    Game.GameSettings.Columns = Game.GameSettings.Rows = Game.ActiveColumns = Game.ActiveRows = 6;
  }
  // The size limit is lifted first: a test stopped between setting and lifting it would else leave
  // rm and the later tests under 1,024 bytes.
  void TearDown() override {
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(std::system(("rm -rf " + folder_).c_str()), 0);
    testing::ResetStorageState();
  }
  std::string At(const char* name) const { return folder_ + name; }
  int SaveGame(const std::string& path) {
    std::snprintf(FilePath, sizeof FilePath, "%s", path.c_str());
    return TransferState(TS_WRITE);
  }
  std::string folder_;
};

TEST_F(FileKindsTest, ModesLinksPipesAndSettingsNamesAreKept) {
  const Bytes old(SAVED_GAME_SIZE, 0x5A);
  // Only root may chown the file to 4321, so the owner case changes and checks it only then.
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void()> make;  // "out" and whatever it needs
    int result;
    std::function<void()> check;
  };
  // A refusal names its cause in TransferFailureReason and leaves no temporary file behind.
  const auto refused = [&](const char* part) {
    EXPECT_NE(std::string(TransferFailureReason()).find(part), std::string::npos) << TransferFailureReason();
    EXPECT_EQ(TemporariesIn(folder_), 0);
  };
  const Case cases[] = {
      {"mode 0604 kept",
       [&] {
         StoreFile(At("out"), old);
         ASSERT_EQ(chmod(At("out").c_str(), 0604), 0);
       },
       TS_DONE, [&] { EXPECT_EQ(Lstat(At("out")).st_mode & 07777, 0604u); }},
      {"owner kept, where the writer may give the file away",
       [&] {
         StoreFile(At("out"), old);
         if (root) {
           ASSERT_EQ(chown(At("out").c_str(), 4321, 4321), 0);
         }
       },
       TS_DONE,
       [&] {
         if (root) {
           EXPECT_EQ(Lstat(At("out")).st_uid, 4321u);
         }
       }},
      {"a link: its target written, the link kept",
       [&] {
         StoreFile(At("target"), old);
         ASSERT_EQ(symlink("target", At("out").c_str()), 0);
       },
       TS_DONE,
       [&] {
         // Out stays the link and target holds a full saved game, not the old bytes.
         EXPECT_TRUE(S_ISLNK(Lstat(At("out")).st_mode));
         EXPECT_EQ(LoadFile(At("target")).size(), static_cast<size_t>(SAVED_GAME_SIZE));
         EXPECT_NE(LoadFile(At("target")), old);
       }},
      {"two names: both see the new game",
       [&] {
         StoreFile(At("other"), old);
         ASSERT_EQ(link(At("other").c_str(), At("out").c_str()), 0);
       },
       TS_DONE,
       [&] {
         // One inode for both names: written in place, not replaced by a new file.
         EXPECT_EQ(Lstat(At("out")).st_ino, Lstat(At("other")).st_ino);
         EXPECT_EQ(LoadFile(At("other")), LoadFile(At("out")));
         EXPECT_EQ(LoadFile(At("other")).size(), static_cast<size_t>(SAVED_GAME_SIZE));
       }},
      {"a FIFO: refused, never read", [&] { ASSERT_EQ(mkfifo(At("out").c_str(), 0600), 0); }, TS_FAILED,
       [&] {
         EXPECT_TRUE(S_ISFIFO(Lstat(At("out")).st_mode));
         refused("not a regular file");
       }},
      {"a link to a device, as /dev/stdout is",
       [&] { ASSERT_EQ(symlink("/dev/null", At("out").c_str()), 0); }, TS_FAILED,
       [&] {
         // The link resolves to a character device, not regular; the link itself is left.
         EXPECT_TRUE(S_ISLNK(Lstat(At("out")).st_mode));
         refused("not a regular file");
       }},
      {"a folder", [&] { ASSERT_EQ(mkdir(At("out").c_str(), 0700), 0); }, TS_FAILED,
       [&] {
         EXPECT_TRUE(S_ISDIR(Lstat(At("out")).st_mode));
         refused("not a regular file");
       }},
      {"a link to nothing", [&] { ASSERT_EQ(symlink("nowhere", At("out").c_str()), 0); }, TS_FAILED,
       [&] {
         // lstat finds the link but stat finds nothing behind it: refused with its own reason.
         EXPECT_TRUE(S_ISLNK(Lstat(At("out")).st_mode));
         refused("leads to no file");
       }},
      {"a settings file under any name", [&] { StoreFile(At("out"), SettingsBytes()); }, TS_FAILED,
       [&] {
         EXPECT_EQ(LoadFile(At("out")), SettingsBytes());
         refused("settings file");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the folder but keeps it, so each case starts with no names.
    ASSERT_EQ(std::system(("rm -rf " + folder_ + "*").c_str()), 0);
    c.make();
    EXPECT_EQ(SaveGame(At("out")), c.result) << TransferFailureReason();
    c.check();
  }
}

// Each call of the POSIX back-end does its part: the exclusive create, the
// length after a write in place, the flush before the replace, the removal
// of a failed new file and a refused replace.
TEST_F(FileKindsTest, EachPosixCallDoesItsPart) {
  SystemFiles& files = Files();
  const FileFacts none;
  const Bytes longer(100, 'L'), shorter(10, 's');

  StoreFile(At("taken"), longer);
  // The exclusive create meets the taken name: Exists, the 100 bytes left as they were.
  EXPECT_EQ(files.WriteNew(At("taken").c_str(), shorter.data(), 10, none), NewFileResult::Exists);
  EXPECT_EQ(LoadFile(At("taken")), longer);

  // Ten bytes over a hundred: only the truncate brings the length to 10, so equality shows the end
  // moved.
  ASSERT_TRUE(files.Overwrite(At("taken").c_str(), shorter.data(), 10));
  EXPECT_EQ(LoadFile(At("taken")), shorter);

  // The inode now at game is the file the save left there; finding it among the synced ones shows
  // that very file was synced.
  SyncedFiles.clear();
  EXPECT_EQ(SaveGame(At("game")), TS_DONE);
  EXPECT_NE(std::find(SyncedFiles.begin(), SyncedFiles.end(), Lstat(At("game")).st_ino), SyncedFiles.end())
      << "the new file was not flushed before it replaced the old one";

  // A file size limit stops the new file at 1,024 bytes.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored a write past the limit fails instead of ending the process, so a saved
  // game over 1,024 bytes fails; the infinite hard limit lets the limit be lifted again.
  const rlimit limit{1024, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_EQ(SaveGame(At("game")), TS_FAILED);
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &unlimited);
  // The failed new file is removed; the old game keeps its full size.
  EXPECT_EQ(TemporariesIn(folder_), 0);
  EXPECT_EQ(LoadFile(At("game")).size(), static_cast<size_t>(SAVED_GAME_SIZE));

  // A folder put where the file was after it was looked at.
  class FolderAppears : public SystemFiles {
   public:
    // Reports the folder as a regular file, so the writer goes past the look and a later step
    // meets the folder.
    FileFacts Inspect(const char* path) override {
      FileFacts facts = SystemFiles::Inspect(path);
      facts.Kind = FileKind::Regular;
      return facts;
    }
  } appears;
  testing::ScopedFiles scoped(&appears);
  ASSERT_EQ(mkdir(At("folder").c_str(), 0700), 0);
  StoreFile(At("folder/inside"), shorter);
  EXPECT_EQ(SaveGame(At("folder")), TS_FAILED);
  EXPECT_EQ(TemporariesIn(folder_), 0);
}

// The lock of a settings write: held by another, the write waits a few
// seconds and fails; held by a process that died, it is free.
TEST_F(FileKindsTest, ALockHeldTooLongFailsAndADeadHoldersLockIsFree) {
  const std::string settings = At("copy.ini");
  const std::string lock = settings + ".lock";
  std::snprintf(FilePath, sizeof FilePath, "%s", settings.c_str());
  ASSERT_EQ(TransferStateFile(TS_SETTINGS | TS_WRITE), TS_DONE);

  // A lock through a separate open: flock locks belong to the open file, so the writer's own open
  // in this same process is refused.
  const int held = open(lock.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const Bytes before = LoadFile(settings);
  std::strcpy(PlayerName, "Changed");
  // Refused after its retries, the reason naming the lock, the settings file untouched.
  EXPECT_EQ(TransferStateFile(TS_SETTINGS | TS_WRITE), TS_FAILED);
  EXPECT_NE(std::string(TransferFailureReason()).find("lock"), std::string::npos) << TransferFailureReason();
  EXPECT_EQ(LoadFile(settings), before);
  close(held);

  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  // The child is killed holding the lock; the system drops a flock when the last descriptor of the
  // open closes at exit.
  if (holder == 0) {
    const int fd = open(lock.c_str(), O_RDWR);
    flock(fd, LOCK_EX);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(TransferStateFile(TS_SETTINGS | TS_WRITE), TS_DONE) << TransferFailureReason();
  EXPECT_NE(LoadFile(settings), before);
}

}  // namespace
}  // namespace mq
