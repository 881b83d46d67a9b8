/*
 * Runs the whole program against a fake file system, once per set of path traits, to pin down how
 * a list of drive arguments is searched. Each test builds its own tree, passes the arguments to
 * runProgram, and compares screen text, output and exit code. Where the order or number of system
 * calls matters, it also reads the calls the fake logged.
 */
#include "search/drive_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "search/both_traits.h"

namespace dirhop {
namespace {

// Adds nothing of its own: posix() and out(), used throughout the tests, come from the base.
class DriveListTest : public testing::BothTraits {};
DIRHOP_UNDER_BOTH_TRAITS(DriveListTest);

using ::testing::ElementsAre;
using testing::FakeFileSystem;
using testing::runProgram;

// Drives C, E and F; the directory proj\src only on F, proj alone on E.
FakeFileSystem threeDrives(bool posix) {
  FakeFileSystem fs(posix);
  fs.dir("C:\\other").dir("E:\\proj").dir("F:\\proj\\src");
  return fs;
}

TEST_P(DriveListTest, DrivesAreSearchedInTurn) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    int exitCode;
    // Compared as it stands under both traits, whereas output goes through out() first.
    std::string screen;
    std::string output;
  };
  // A drive joins the progress text only once it is selected, so an absent one leaves no
  // separator: "searching E:" runs straight into "drive 1: not found". An absent first drive
  // leaves no "searching" at all.
  const Row rows[] = {
      {"only on the second drive",
       {"e:", "f:", "proj", "src"},
       0,
       "searching E:, F:",
       "F:\r\ncd \\proj\\src"},
      {"found on the first: a later absent drive is never tested",
       {"f:", "q:", "proj", "src"},
       0,
       "searching F:",
       "F:\r\ncd \\proj\\src"},
      {"first drive absent",
       {"q:", "proj"},
       1,
       "drive Q: not found. Edit z.cmd and y.cmd!\n\r",
       ""},
      {"later drive absent after vain searches",
       {"c:", "e:", "q:", "proj", "src"},
       1,
       "searching C:, E:drive Q: not found. Edit z.cmd and y.cmd!\n\r",
       ""},
      {"a non-letter names no drive",
       {"e:", "1:", "proj", "src"},
       1,
       "searching E:drive 1: not found. Edit z.cmd and y.cmd!\n\r",
       ""},
      {"a control byte as the letter is shown as every message shows it",
       {"\a:", "proj"},
       1,
       "drive ?: not found. Edit z.cmd and y.cmd!\n\r",
       ""},
      {"the same drive twice is searched twice",
       {"e:", "e:", "proj", "src"},
       1,
       "searching E:, E:\n\rSorry, similar directory names not found.",
       ""},
      {"last drive exhausted: line break, then the failure",
       {"c:", "e:", "zz"},
       1,
       "searching C:, E:\n\rSorry, similar directory names not found.",
       ""},
      {"relative search ignores drive arguments", {"e:", "f:", ".oth"}, 0, "", "cd \\other"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    // A new tree for each row, so no state or logged call carries over from the row before.
    FakeFileSystem fs = threeDrives(posix());
    auto r = runProgram(fs, row.args);
    EXPECT_EQ(r.exitCode, row.exitCode);
    EXPECT_EQ(r.screen, row.screen);
    EXPECT_EQ(r.output, out(row.output));
  }
}

TEST_P(DriveListTest, LaterDrivesAreSelectedOnlyWhenReached) {
  FakeFileSystem fs = threeDrives(posix());
  runProgram(fs, {"e:", "f:", "q:", "proj", "src"});
  // Q is absent, yet the match on F ends the run first. ElementsAre demands the exact sequence, so
  // an early check of Q would fail here.
  EXPECT_THAT(fs.calls("drive"), ElementsAre("drive E", "drive F"));
}

TEST_P(DriveListTest, DriveWhoseRootCannotBeReadListsEmptyAndTheSearchMovesOn) {
  FakeFileSystem fs = threeDrives(posix());
  // E:\proj would match "proj", so without this failure the run would end on E. Unlike an absent
  // drive, an unreadable root does not end the run.
  fs.failListing("E:");
  auto r = runProgram(fs, {"e:", "f:", "proj"});
  EXPECT_EQ(r.screen, "searching E:, F:");
  EXPECT_EQ(r.output, out("F:\r\ncd \\proj"));
}

TEST_P(DriveListTest, BudgetCountsAcrossDrives) {
  // Drive C spends 1 + 100 * 101 = 10,101 steps; drive D has 3,642 left of 13,743.
  FakeFileSystem fs(posix());
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 100; ++j) {
      fs.dir("C:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
      fs.dir("D:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
    }
  }
  // "zz" matches nothing, so every b directory is entered. Either drive alone fits the budget; a
  // count restarted for D would end in the "not found" message instead.
  auto r = runProgram(fs, {"c:", "d:", "a", "b", "zz"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "searching C:, D:\n\rStack is limited. Be more concrete!");
  EXPECT_EQ(r.steps, 13743);
  // Each step lists one directory, so the log must agree with the step count.
  EXPECT_EQ(fs.calls("list").size(), 13743u);
}

TEST_P(DriveListTest, NoDriveArgumentsShowNoProgressAndNoLineBreak) {
  FakeFileSystem fs = threeDrives(posix());
  auto r = runProgram(fs, {"zz"});
  EXPECT_EQ(r.screen, "Sorry, similar directory names not found.");
  EXPECT_THAT(fs.calls("drive"), ElementsAre());
}

}  // namespace
}  // namespace dirhop
