// The record of stalls across runs: each StallRecord stands for one run. Live child processes
// stand for helpers still stuck in a file system.
#include "platform/posix/stall_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dirhop {
namespace {

using Skip = StallRecord::Skip;
using namespace std::chrono_literals;

TEST(StartTimeOfTest, ReadsField22WhateverTheCommandNameHolds) {
  // Fields 3 to 21, then 22 (the start time), then 23 (the virtual size) and more.
  std::string middle = "S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18";
  struct Case {
    const char* what;
    std::string stat;
    std::uint64_t start;
  };
  const Case cases[] = {
      {"a plain name", "42 (sleep) " + middle + " 9876 123456789 77\n", 9876},
      {"blanks and parentheses in the name", "42 (a) b (c)) " + middle + " 9876 123456789 77",
       9876},
      {"the name alone is ')'", "42 ()) " + middle + " 5 6", 5},
      {"cut before field 22", "42 (sleep) " + middle, 0},
      {"field 22 is no number", "42 (sleep) " + middle + " x 1", 0},
      {"no name", "42 sleep " + middle + " 9876", 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(startTimeOf(c.stat), c.start);
  }
}

TEST(StartTimeOfTest, AProcessStartedLaterHasALaterStartTime) {
  std::uint64_t own = processStart(getpid());
  ASSERT_GT(own, 0u);
  EXPECT_EQ(processStart(getpid()), own);
  usleep(30000);  // more than a clock tick
  pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  std::uint64_t later = processStart(child);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_GT(later, own);
}

TEST(StallRecordFolderTest, TheRuntimeDirectoryElseAFolderOfTheUsersOwn) {
  EXPECT_EQ(StallRecord::folderFor("/run/user/7", 7, "/tmp"), "/run/user/7/dirhop");
  EXPECT_EQ(StallRecord::folderFor("", 7, "/tmp"), "/tmp/dirhop-7");
  EXPECT_EQ(StallRecord::folderFor("relative/dir", 7, "/var/tmp"), "/var/tmp/dirhop-7");
}

class StallRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/stall_record_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    folder_ = dir_ + "/dirhop";
  }
  void TearDown() override {
    for (pid_t pid : helpers_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  // A process that stays, standing for a helper stuck in a file system.
  pid_t stuckHelper() {
    pid_t pid = fork();
    if (pid == 0) {
      for (;;) pause();
    }
    helpers_.push_back(pid);
    return pid;
  }
  StallRecord run() { return StallRecord(folder_, nullptr); }
  std::string file() const { return folder_ + "/stalls"; }
  std::string text() const {
    std::ifstream in(file());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void write(const std::string& text) {
    mkdir(folder_.c_str(), 0700);
    std::ofstream(file()) << text;
    chmod(file().c_str(), 0600);
  }

  std::string dir_;
  std::string folder_;
  std::vector<pid_t> helpers_;
};

TEST_F(StallRecordTest, ALaterRunSkipsWhatStalledAndWhatLiesBelowWhileItsHelperIsStuck) {
  {
    StallRecord first = run();
    EXPECT_EQ(first.skip(7, "/net/a"), Skip::kNo);
    first.add(7, "/net/a", stuckHelper());
    EXPECT_EQ(first.skip(7, "/net/a/b"), Skip::kThisRun);
  }
  struct stat st;
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  StallRecord second = run();
  EXPECT_EQ(second.skip(7, "/net/a"), Skip::kEarlierRun);
  EXPECT_EQ(second.skip(7, "/net/a/b/c"), Skip::kEarlierRun);
  EXPECT_EQ(second.skip(7, "/net/ab"), Skip::kNo);  // a sibling, not below
  EXPECT_EQ(second.skip(8, "/net/a"), Skip::kNo);   // another mount
  // Once the helper has ended, the directory is asked again.
  kill(helpers_.back(), SIGKILL);
  waitpid(helpers_.back(), nullptr, 0);
  helpers_.pop_back();
  EXPECT_EQ(run().skip(7, "/net/a"), Skip::kNo);
}

TEST_F(StallRecordTest, NamesWithAnyBytesComeBackExactly) {
  const std::string names[] = {"/n/line\nfeed", "/n/back\\slash",      "/n/\\134 as text",
                               "/n/\\012",      "/n/blank and \t tab", "/n/\x01\x7f\xff"};
  // Each on a mount of its own: more on one would make the whole mount skipped.
  {
    StallRecord first = run();
    std::uint64_t device = 0;
    for (const std::string& name : names) first.add(++device, name, stuckHelper());
  }
  StallRecord second = run();
  std::uint64_t device = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(second.skip(++device, name), Skip::kEarlierRun);
    EXPECT_EQ(second.skip(device, name + "x"), Skip::kNo);
  }
}

TEST_F(StallRecordTest, AReusedProcessIdIsNoStuckHelper) {
  pid_t live = stuckHelper();
  std::uint64_t start = processStart(live);
  write(std::to_string(live) + " " + std::to_string(start + 1) + " 7 /net/reused\n" +
        std::to_string(live) + " " + std::to_string(start) + " 7 /net/stuck\n");
  StallRecord later = run();
  EXPECT_EQ(later.skip(7, "/net/reused"), Skip::kNo);
  EXPECT_EQ(later.skip(7, "/net/stuck"), Skip::kEarlierRun);
}

TEST_F(StallRecordTest, DamagedLinesArePassedOverAndTheRestStands) {
  pid_t live = stuckHelper();
  std::string good =
      std::to_string(live) + " " + std::to_string(processStart(live)) + " 7 /net/good\n";
  const std::pair<const char*, std::string> cases[] = {
      {"garbage", std::string("not a record at all\n") + '\0' + "\xff\n"},
      {"a cut line", std::to_string(live) + " 12"},
      {"no path", std::to_string(live) + " " + std::to_string(processStart(live)) + " 7 \n"},
      {"a relative path",
       std::to_string(live) + " " + std::to_string(processStart(live)) + " 7 net\n"},
      {"a negative pid", "-1 0 7 /net/bad\n"},
      {"numbers too large", "99999999999999999999 1 7 /net/bad\n"},
      {"a huge line", std::string(200 * 1024, 'x') + "\n"},
  };
  for (const auto& [what, damage] : cases) {
    SCOPED_TRACE(what);
    write(damage + "\n" + good);
    StallRecord later = run();
    bool huge = damage.size() > 64 * 1024;  // read no further than a record can be
    EXPECT_EQ(later.skip(7, "/net/good"), huge ? Skip::kNo : Skip::kEarlierRun);
    EXPECT_EQ(later.skip(7, "/net/bad"), Skip::kNo);
    EXPECT_EQ(later.skip(7, "/"), Skip::kNo);
  }
}

TEST_F(StallRecordTest, AFolderPlantedInItsPlaceIsNeverUsedYetTheRecordKeepsAcrossRuns) {
  // Anyone may make the folder's name in /tmp before the first run: another user's folder (as
  // root only), a link. The record goes to a folder beside it of the user's own, which the next
  // runs find again; nothing is written through what was planted.
  const bool root = geteuid() == 0;
  for (const char* planted : {"another's folder", "a link"}) {
    SCOPED_TRACE(planted);
    if (std::string(planted) == "another's folder") {
      if (!root) continue;  // only root can make a folder another user's own
      ASSERT_EQ(mkdir(folder_.c_str(), 0777), 0);
      ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
    } else {
      ASSERT_EQ(mkdir((dir_ + "/elsewhere").c_str(), 0700), 0);
      ASSERT_EQ(symlink("elsewhere", folder_.c_str()), 0);
    }
    run().add(7, "/net/a", stuckHelper());
    EXPECT_EQ(run().skip(7, "/net/a"), Skip::kEarlierRun);
    EXPECT_NE(access(file().c_str(), F_OK), 0);
    EXPECT_NE(access((dir_ + "/elsewhere/stalls").c_str(), F_OK), 0);
    std::system(("rm -rf '" + dir_ + "'/dirhop*  '" + dir_ + "/elsewhere'").c_str());
  }

  // The user's own folder open to others is closed, and used.
  ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
  run().add(7, "/net/a", stuckHelper());
  EXPECT_EQ(run().skip(7, "/net/a"), Skip::kEarlierRun);
  struct stat st;
  ASSERT_EQ(stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  unlink(file().c_str());

  // A link in place of the file is refused, and nothing is written through it.
  ASSERT_EQ(mkdir((dir_ + "/elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink("../elsewhere/target", file().c_str()), 0);
  run().add(7, "/net/a", stuckHelper());
  EXPECT_NE(access((dir_ + "/elsewhere/target").c_str(), F_OK), 0);
}

TEST_F(StallRecordTest, AFolderWhereACallMayStallIsNeverTouched) {
  std::vector<std::string> asked;
  StallRecord record(folder_, [&](const std::string& path) {
    asked.push_back(path);
    return false;
  });
  record.add(7, "/net/a", stuckHelper());
  EXPECT_EQ(record.skip(7, "/net/a"), Skip::kThisRun);
  EXPECT_EQ(asked, std::vector<std::string>{dir_});
  EXPECT_NE(access(folder_.c_str(), F_OK), 0);
}

TEST_F(StallRecordTest, TwoRunsAtOnceKeepEachOthersStalls) {
  StallRecord one = run();
  StallRecord two = run();
  EXPECT_EQ(one.skip(7, "/x"), Skip::kNo);
  EXPECT_EQ(two.skip(7, "/x"), Skip::kNo);
  for (int i = 0; i < 5; ++i) {
    one.add(7, "/one/" + std::to_string(i), stuckHelper());
    two.add(8, "/two/" + std::to_string(i), stuckHelper());
  }
  StallRecord later = run();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(later.skip(7, "/one/" + std::to_string(i)), Skip::kEarlierRun) << i;
    EXPECT_EQ(later.skip(8, "/two/" + std::to_string(i)), Skip::kEarlierRun) << i;
  }
}

TEST_F(StallRecordTest, ALockHeldByAStoppedRunIsWaitedForBrieflyThenThisRunKeepsItsOwn) {
  pid_t live = stuckHelper();
  write(std::to_string(live) + " " + std::to_string(processStart(live)) + " 7 /net/old\n");
  pid_t helper = stuckHelper();  // forked before the lock is taken, which it would share
  int held = ::open(file().c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);  // another open file: as another process's lock
  auto started = std::chrono::steady_clock::now();
  StallRecord blocked = run();
  EXPECT_EQ(blocked.skip(7, "/net/old"), Skip::kNo);  // not read
  blocked.add(7, "/net/new", helper);
  EXPECT_EQ(blocked.skip(7, "/net/new"), Skip::kThisRun);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4 * StallRecord::kLockWait + 2s);
  close(held);
  StallRecord later = run();
  EXPECT_EQ(later.skip(7, "/net/old"), Skip::kEarlierRun);  // untouched by the blocked run
  EXPECT_EQ(later.skip(7, "/net/new"), Skip::kNo);
}

// A mount counts as not answering within the run that saw it stall twice; a later run asks its
// other directories again, but a first stall there is then enough, and past the most stuck
// helpers kept it asks nothing more on that mount.
TEST_F(StallRecordTest, AWholeMountIsPassedOverOnlyWithinTheRunThatSawItStall) {
  {
    StallRecord first = run();
    first.add(7, "/net/a", stuckHelper());
    EXPECT_EQ(first.skip(7, "/net/c"), Skip::kNo);
    first.add(7, "/net/b", stuckHelper());
    EXPECT_EQ(first.skip(7, "/net/c"), Skip::kThisRun);
    EXPECT_EQ(first.skip(8, "/other"), Skip::kNo);
  }
  {
    StallRecord second = run();
    EXPECT_EQ(second.skip(7, "/net/c"), Skip::kNo);  // asked: it may answer
    EXPECT_EQ(second.skip(7, "/net/a"), Skip::kEarlierRun);
    second.add(7, "/net/d", stuckHelper());
    EXPECT_EQ(second.skip(7, "/net/e"), Skip::kThisRun);
  }
  run().add(7, "/net/f", stuckHelper());
  StallRecord fourth = run();  // four helpers stuck on the mount: it is not asked
  EXPECT_EQ(fourth.skip(7, "/net/g"), Skip::kEarlierRun);
  EXPECT_EQ(fourth.skip(8, "/other"), Skip::kNo);
}

TEST_F(StallRecordTest, AStallWithoutAStuckHelperIsKeptForTheRunOnly) {
  StallRecord first = run();
  first.add(7, "/net/a", -1);
  EXPECT_EQ(first.skip(7, "/net/a"), Skip::kThisRun);
  EXPECT_EQ(run().skip(7, "/net/a"), Skip::kNo);
}

}  // namespace
}  // namespace dirhop
