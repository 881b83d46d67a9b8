// The memory's file on POSIX beside a shell that appends without the lock: what the shell writes
// while a rewrite runs reaches the file that remains, whole. Writers at once, modes, links and
// damage through the program: tests/e2e/memory.bats.
#include "platform/posix/memory_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "search/memory_records.h"

namespace dirhop {
namespace {

using namespace std::string_literals;

class PosixMemoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/memory_file_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    folder_ = dir_ + "/dirhop";
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string file() const { return folder_ + "/memory"; }
  std::string text() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  ino_t inode() const {
    struct stat st;
    return stat(file().c_str(), &st) == 0 ? st.st_ino : 0;
  }

  std::string dir_, folder_;
};

TEST_F(PosixMemoryFileTest, AVisitThatARewriteMeetsHalfwayGoesOverWholeOnceItsShellIsDone) {
  // A shell opened the file and its visit is half written when the rewrite reads: the rewrite
  // takes only the whole records, renames, and waits for the shell (the wait is long here, so
  // that only a shell that never lets go could end it) before it copies over the rest.
  PosixMemoryFile memory(folder_, std::chrono::seconds(30));
  ASSERT_TRUE(memory.append(appendedVisit(1, "/kept")));
#ifdef F_SETLEASE
  int probe = open(file().c_str(), O_RDONLY);
  const bool leases = fcntl(probe, F_SETLEASE, F_RDLCK) == 0;
  fcntl(probe, F_SETLEASE, F_UNLCK);
  close(probe);
  if (!leases)
    GTEST_SKIP()
        << "this file system grants no lease: a rewrite cannot tell when the shells are done";
#else
  GTEST_SKIP() << "no leases on this system: a rewrite cannot tell when the shells are done";
#endif
  const ino_t before = inode();
  int shell = open(file().c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(shell, 0);
  ASSERT_EQ(write(shell, "\0+1 5 /ha", 9), 9);
  std::string seen;
  std::thread rewrite([&] {
    memory.rewrite([&](std::string_view whole) {
      seen = whole;
      bool damaged = false;
      return compactedMemory(rememberedIn(whole, 0, damaged), 10);
    });
  });
  // (Not a bound on time: only a rewrite that never renames ends the wait, as a failure.)
  for (int waited = 0; inode() == before && waited < 20'000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (inode() == before) {
    close(shell);
    rewrite.join();
    FAIL() << "the rewrite did not rename";
  }
  // Renamed over: the rest of the visit, and one more, to the file that has no name now.
  ASSERT_EQ(write(shell, "lf\0\0+1 6 /late\0", 15), 15);
  close(shell);
  rewrite.join();
  EXPECT_EQ(seen, appendedVisit(1, "/kept") + '\0');

  bool damaged = false;
  std::vector<Remembered> kept = rememberedIn(text(), 0, damaged);
  EXPECT_FALSE(damaged);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].path, "/half");
  EXPECT_EQ(kept[0].last, 5);
  EXPECT_EQ(kept[1].path, "/kept");
  EXPECT_EQ(kept[2].path, "/late");
  // A visit appended now stays whole after the copied ones.
  ASSERT_TRUE(memory.append(appendedVisit(7, "/next")));
  EXPECT_EQ(rememberedIn(text(), 0, damaged).size(), 4u);
  EXPECT_FALSE(damaged);
}

}  // namespace
}  // namespace dirhop
