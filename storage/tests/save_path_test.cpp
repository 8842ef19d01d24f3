// The writer on real files: the new file beside the old one is never
// someone else's, and a write in place never costs the old file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "storage/file_replacement.h"
#include "storage/tests/storage_test_support.h"

namespace mq {
namespace {

using Bytes = std::vector<unsigned char>;

using testing::LoadFile;
using testing::StoreFile;

// Returns the file's inode number, or 0 when stat fails because s starts zeroed. After a write, a
// changed number means a new file took the name; the same number means the file was written in
// place.
ino_t Inode(const std::string& path) {
  struct stat s {};
  stat(path.c_str(), &s);
  return s.st_ino;
}

// Counts which of the three names the cases create exist under folder. The tests pass "" because
// the fixture has made the temporary folder the working directory.
int FilesIn(const std::string& folder) {
  int n = 0;
  for (const char* name : {"o.mqz", "o.mqz.tmp", "victim"}) n += access((folder + name).c_str(), F_OK) == 0;
  return n;
}

// Every name the first attempts draw is taken by another writer.
class TakenNamesFiles : public SystemFiles {
 public:
  // How many of the next WriteNew calls answer Exists before the real write runs; each such answer
  // uses one up.
  int Taken = 0;
  NewFileResult WriteNew(const char* path, const unsigned char* data, long size,
                         const FileFacts& like) override {
    if (Taken > 0) {
      --Taken;
      return NewFileResult::Exists;
    }
    return SystemFiles::WriteNew(path, data, size, like);
  }
};

// Each test runs in its own fresh folder under /tmp as the working directory, with the storage
// state reset before and after and the old directory restored.
class SavePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetStorageState();
    char pattern[] = "/tmp/mq_save_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = std::string(pattern) + "/";
    ASSERT_EQ(getcwd(home_, sizeof home_), home_);
    ASSERT_EQ(chdir(folder_.c_str()), 0);  // short relative names leave room for long ones
    Game.GameSettings.Columns = Game.GameSettings.Rows = Game.ActiveColumns = Game.ActiveRows = 6;
  }
  void TearDown() override {
    EXPECT_EQ(chdir(home_), 0);
    EXPECT_EQ(std::system(("rm -rf " + folder_).c_str()), 0);
    testing::ResetStorageState();
  }
  std::string folder_;
  char home_[4096];
  // Declared before scoped_, so it already exists when scoped_ takes its address and is destroyed
  // after it.
  TakenNamesFiles platform_;
  testing::ScopedFiles scoped_{&platform_};
};

TEST_F(SavePathTest, NoOneElsesFileIsTouchedAndTheOldFileSurvivesAFailure) {
  const Bytes old(SAVED_GAME_SIZE, 0x5A);
  const Bytes theirs = {'d', 'a', 't', 'a'};
  // 250 letters plus ".mqz" make 254 characters; adding ".tmp" would make 258, past the 255-byte
  // name limit common to Linux file systems.
  const std::string longName = std::string(250, 'n') + ".mqz";  // no room for a suffix
  ino_t oldFile = 0;
  struct Case {
    const char* what;
    std::string file;
    std::function<void()> before;
    int result;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a stranger's file at the old fixed name", "o.mqz", [&] { StoreFile("o.mqz.tmp", theirs); }, TS_DONE,
       [&] {
         EXPECT_EQ(LoadFile("o.mqz.tmp"), theirs);
         EXPECT_EQ(FilesIn(""), 2) << "no temporary left behind";
       }},
      {"a link where the temporary would go", "o.mqz",
       [&] {
         StoreFile("victim", theirs);
         ASSERT_EQ(symlink("victim", "o.mqz.tmp"), 0);
       },
       TS_DONE,
       [&] {
         EXPECT_EQ(LoadFile("victim"), theirs);
         struct stat s {};
         ASSERT_EQ(lstat("o.mqz", &s), 0);
         EXPECT_TRUE(S_ISREG(s.st_mode));
       }},
      {"names taken by other writers: still replaced", "o.mqz",
       [&] {
         platform_.Taken = 5;
         // The inode before the write, compared in the check to show the file was replaced even
         // after five refused names.
         oldFile = Inode("o.mqz");
       },
       TS_DONE,
       [&] {
         EXPECT_EQ(FilesIn(""), 1);
         EXPECT_NE(Inode("o.mqz"), oldFile) << "written in place";
       }},
      {"no room for a new name: written in place", longName, [] {}, TS_DONE, [] {}},
      {"in place, the longest file written over", longName,
       [&] { StoreFile(longName, Bytes(IN_PLACE_LIMIT - 1, 0x5A)); }, TS_DONE, [] {}},
      {"in place, a file too long to be put back", longName,
       [&] { StoreFile(longName, Bytes(IN_PLACE_LIMIT, 0x5A)); }, TS_FAILED,
       [&] { EXPECT_EQ(LoadFile(longName), Bytes(IN_PLACE_LIMIT, 0x5A)); }},
      {"in place, failing part-way", longName,
       [] {
         // A file size limit stops the write at 1,024 bytes.
         std::signal(SIGXFSZ, SIG_IGN);
         // A soft limit of 1,024 bytes under an unlimited hard limit, so the loop can raise it
         // again without privileges. With SIGXFSZ ignored, the write fails instead of ending the
         // process.
         const rlimit limit{1024, RLIM_INFINITY};
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
       },
       TS_FAILED, [&] { EXPECT_EQ(LoadFile(longName), old) << "the old game, whole"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty folder holding only the old game under the case's own name.
    ASSERT_EQ(std::system(("rm -f " + folder_ + "*").c_str()), 0);
    StoreFile(c.file, old);
    c.before();
    // A relative name, resolved against the temporary folder.
    std::snprintf(FilePath, sizeof FilePath, "%s", c.file.c_str());
    const int result = TransferState(TS_WRITE);
    // The limit holds for the whole process, so it is lifted at once, before the checks read files
    // and before the next case writes.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_EQ(result, c.result) << TransferFailureReason();
    // Only a finished write leaves a whole saved game to measure; failing cases check their file
    // in c.check.
    if (result == TS_DONE) {
      EXPECT_EQ(LoadFile(c.file).size(), static_cast<size_t>(SAVED_GAME_SIZE));
    }
    c.check();
  }
}

}  // namespace
}  // namespace mq
