#include "search/search_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "search/both_traits.h"
#include "search/program.h"

namespace dirhop {
namespace {

class SearchStepTest : public testing::BothTraits {};
DIRHOP_UNDER_BOTH_TRAITS(SearchStepTest);

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FakeFileSystem;
using ::testing::Not;
using testing::runProgram;

FakeFileSystem alphaAtlasBeta(bool posix) {
  FakeFileSystem fs(posix);
  fs.dir("C:\\alpha\\docs").dir("C:\\beta\\test").dir("C:\\atlas\\tools");
  return fs;
}

TEST_P(SearchStepTest, BacktracksToTheNextCandidateAndNeverEntersLaterOnes) {
  FakeFileSystem fs = alphaAtlasBeta(posix());
  auto r = runProgram(fs, {"a", "t"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, out("cd \\atlas\\tools"));
  EXPECT_EQ(r.screen, "");
  EXPECT_THAT(fs.calls("list"), ElementsAre("list C:\\", "list C:\\alpha", "list C:\\atlas"));
  EXPECT_THAT(fs.calls("cd"), Not(Contains("cd \\beta")));
  EXPECT_EQ(r.steps, 3);
}

TEST_P(SearchStepTest, SingleAbbreviationNamesTheBestOfTheStartDirectory) {
  FakeFileSystem fs = alphaAtlasBeta(posix());
  auto r = runProgram(fs, {"ta"});
  EXPECT_EQ(r.output, out("cd \\beta"));
  EXPECT_EQ(r.steps, 1);
}

TEST_P(SearchStepTest, ResultCommandBytes) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    std::string output;
  };
  FakeFileSystem fs(posix());
  fs.dir("C:\\program files\\editor").dir("C:\\plain").dir("C:\\a&b").drive('D');
  fs.dir("D:\\data");
  const Row rows[] = {
      {"a space: double quotes, no line end", {"gram", "edit"}, "cd \"\\program files\\editor\""},
      {"no space: bare", {"plain"}, "cd \\plain"},
      {"the interpreter's separators are quoted too", {"a&"}, "cd \"\\a&b\""},
      {"drive line first, text-mode line end", {"d:", "dat"}, "D:\r\ncd \\data"},
      {"relative search: no drive line", {"c:", ".plain"}, "cd \\plain"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    fs.current("C:");  // each run is a new process, started at the root of C
    auto r = runProgram(fs, row.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, out(row.output));
  }
}

TEST_P(SearchStepTest, NothingFoundShowsTheFailureMessage) {
  FakeFileSystem fs = alphaAtlasBeta(posix());
  auto r = runProgram(fs, {"a", "zz"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "Sorry, similar directory names not found.");
  EXPECT_EQ(r.output, "");
}

// A root whose every subdirectory matches and holds one more level of matches, many times over,
// with nothing for the last abbreviation.
FakeFileSystem wideTree(int width, bool posix) {
  FakeFileSystem fs(posix);
  for (int i = 0; i < width; ++i) {
    for (int j = 0; j < width; ++j) fs.dir("C:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
  }
  return fs;
}

TEST_P(SearchStepTest, BudgetStopsTheRunAtStep13744) {
  FakeFileSystem fs = wideTree(120, posix());  // 1 + 120 + 14,400 steps would be needed
  auto r = runProgram(fs, {"a", "b", "zz"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "Stack is limited. Be more concrete!");
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.steps, 13743);
  EXPECT_EQ(fs.calls("list").size(), 13743u);
}

TEST_P(SearchStepTest, BudgetIsNotReachedByARunOfExactly13743Steps) {
  // 1 root step + 117 steps into a*, + 13,625 into b* = 13,743: every step runs, then failure.
  FakeFileSystem fs(posix());
  for (int i = 0; i < 117; ++i) {
    int count = i < 53 ? 117 : 116;  // 53 * 117 + 64 * 116 = 13,625
    for (int j = 0; j < count; ++j) fs.dir("C:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
  }
  auto r = runProgram(fs, {"a", "b", "zz"});
  EXPECT_EQ(r.steps, 13743);
  EXPECT_EQ(r.screen, "Sorry, similar directory names not found.");
}

TEST_P(SearchStepTest, CandidateThatCannotBeEnteredHasNoChildren) {
  // alpha cannot be entered: its level is empty, not a listing of the root under its name.
  FakeFileSystem fs = alphaAtlasBeta(posix());
  fs.failEntering("C:\\alpha");
  auto r = runProgram(fs, {"a", "t"});
  EXPECT_EQ(r.output, out("cd \\atlas\\tools"));
  EXPECT_THAT(fs.calls("list"), ElementsAre("list C:\\", "list C:\\atlas"));
  EXPECT_EQ(r.steps, 3);  // the failed entry still counts

  FakeFileSystem only(posix());
  only.dir("C:\\alpha\\x").dir("C:\\beta").failEntering("C:\\alpha");
  auto none = runProgram(only, {"alpha", "beta"});  // beta is the root's child, not alpha's
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.output, "");
}

TEST_P(SearchStepTest, DeeperLevelsAreRebuiltAfterBacktracking) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\x1\\y1\\q").dir("C:\\x1\\y2\\q").dir("C:\\x2\\y3\\z");
  auto r = runProgram(fs, {"x", "y", "z"});
  EXPECT_EQ(r.output, out("cd \\x2\\y3\\z"));
  EXPECT_THAT(fs.calls("list"), ElementsAre("list C:\\", "list C:\\x1", "list C:\\x1\\y1",
                                            "list C:\\x1\\y2", "list C:\\x2", "list C:\\x2\\y3"));
}

// The read-ahead is told, after each level that the search descends into, the candidates it
// enters after the head, nearest first, and what admits their subdirectories when those are
// entered too; last-level candidates are results, never entered, never named.
TEST_P(SearchStepTest, NamesTheDirectoriesItEntersNextToTheReadAhead) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\a1\\b1\\q").dir("C:\\a1\\b2\\c2").dir("C:\\a1\\b3").dir("C:\\xa2\\b4\\c4");
  fs.dir("C:\\a3\\b5\\c5\\d");
  auto r = runProgram(fs, {"a", "b", "c"}, {{"DIRHOP_MATCHES", "all"}});
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::vector<std::string>> batches;
  std::vector<std::string> nexts;
  for (const auto& hint : fs.hints) {
    batches.push_back(hint.paths);
    nexts.push_back(hint.next);
  }
  std::vector<std::vector<std::string>> want = {
      {"\\a3", "\\xa2"}, {"\\a1\\b2", "\\a1\\b3"}};  // a3 ranks before xa2: position 1
  for (auto& batch : want) {
    for (auto& path : batch) path = out(path);
  }
  EXPECT_EQ(batches, want);
  EXPECT_THAT(nexts, ElementsAre("b", ""));
  EXPECT_EQ(fs.hints[1].admits, nullptr);  // below b come the results

  // What admits a subdirectory is the level's own rule: A to Z folded, "*" admits every name,
  // an excluded name is no candidate.
  auto admits = fs.hints[0].admits;
  ASSERT_NE(admits, nullptr);
  const std::vector<std::string> noName;
  const std::vector<std::string> skipped{"node_modules"};
  EXPECT_TRUE(admits("b", noName, "XBy"));
  EXPECT_TRUE(admits("*x", noName, "anything"));
  EXPECT_TRUE(admits("", noName, "anything"));
  EXPECT_FALSE(admits("b", noName, "xyz"));
  EXPECT_FALSE(admits("\xc3", noName, "\xe3"));  // bytes above 127 are not folded
  EXPECT_FALSE(admits("mod", skipped, "Node_Modules"));
  EXPECT_TRUE(admits("mod", skipped, "node_modules2"));

  FakeFileSystem none(posix());
  none.dir("C:\\a1\\b1");
  runProgram(none, {"a", "b"}, {{"DIRHOP_READ_AHEAD", "0"}});
  EXPECT_TRUE(none.hints.empty());  // a level of one candidate: nothing to read ahead
}

}  // namespace
}  // namespace dirhop

namespace dirhop {
namespace {

using ::testing::ElementsAre;
using testing::FakeFileSystem;
using testing::runProgram;

TEST_P(SearchStepTest, DirectoryRemovedBetweenListingAndEnteringIsADeadEnd) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    int exitCode;
    std::string output;
  };
  const Row rows[] = {
      {"the search backtracks to the next candidate", {"a", "t"}, 0, "cd \\atlas\\tools"},
      {"nothing else matches", {"alp", "d"}, 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs(posix());
    fs.dir("C:\\alpha\\docs").dir("C:\\atlas\\tools").vanishAfterListing("C:\\alpha");
    auto r = runProgram(fs, row.args);
    EXPECT_EQ(r.exitCode, row.exitCode);
    EXPECT_EQ(r.output, out(row.output));
    EXPECT_EQ(fs.calls("cd").front(), "cd \\alpha");  // tried, and never listed
    EXPECT_THAT(fs.calls("list"), ::testing::Not(::testing::Contains("list C:\\alpha")));
  }
}

}  // namespace
}  // namespace dirhop

namespace dirhop {
namespace {

using testing::FakeFileSystem;
using testing::runProgram;

const char kNoAnswer[] = "dirhop: skipped C:\\alpha: no answer within the time limit\n\r";

TEST(TimeLimitTest, DirectoriesThatStallOrFailAreSkippedWithANote) {
  struct Row {
    const char* comment;
    std::map<std::string, std::string> env;
    void (*arrange)(FakeFileSystem&);
    std::vector<std::string> args;
    std::string output;
    std::string screen;
  };
  const Row rows[] = {
      {"a directory slower than its limit: an empty level, one note, the search goes on",
       {{"DIRHOP_TIMEOUT", "2000"}},
       [](FakeFileSystem& fs) { fs.slow("C:\\alpha", 5000); },
       {"a", "t"},
       "cd \\atlas\\tools",
       kNoAnswer},
      {"the default limit is two seconds",
       {},
       [](FakeFileSystem& fs) { fs.slow("C:\\alpha", 2001); },
       {"a", "t"},
       "cd \\atlas\\tools",
       kNoAnswer},
      {"a directory within its limit is listed",
       {{"DIRHOP_TIMEOUT", "2000"}},
       [](FakeFileSystem& fs) { fs.slow("C:\\alpha", 2000); },
       {"a", "t"},
       "cd \\alpha\\tools",
       ""},
      {"no limit: the search waits",
       {{"DIRHOP_TIMEOUT", "0"}},
       [](FakeFileSystem& fs) { fs.slow("C:\\alpha", 20000); },
       {"a", "t"},
       "cd \\alpha\\tools",
       ""},
      {"a fault of the system: what was listed stands, with a note",
       {},
       [](FakeFileSystem& fs) { fs.faultListing("C:\\alpha"); },
       {"a", "t"},
       "cd \\atlas\\tools",
       "dirhop: skipped C:\\alpha: the system reported a fault\n\r"},
      {"the note ends the progress line first",
       {},
       [](FakeFileSystem& fs) { fs.slow("C:\\alpha", 5000); },
       {"c:", "a", "t"},
       "C:\r\ncd \\atlas\\tools",
       std::string("searching C:\n\r") + kNoAnswer},
      {"the last level is empty too, then nothing is found",
       {},
       [](FakeFileSystem& fs) { fs.slow("C:\\", 5000); },
       {"a"},
       "",
       "dirhop: skipped C:\\: no answer within the time limit\n\r"
       "Sorry, similar directory names not found."},
      {"a link that does not answer is no candidate",
       {},
       [](FakeFileSystem& fs) { fs.link("C:\\alink", true).slow("C:\\alink", 5000); },
       {"alin"},
       "",
       "dirhop: skipped C:\\alink: no answer within the time limit\n\r"
       "Sorry, similar directory names not found."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs;
    fs.dir("C:\\alpha\\tools").dir("C:\\atlas\\tools");
    row.arrange(fs);
    auto r = runProgram(fs, row.args, row.env);
    EXPECT_EQ(r.exitCode, row.output.empty() ? 1 : 0);
    EXPECT_EQ(r.output, row.output);
    EXPECT_EQ(r.screen, row.screen);
  }
}

TEST(TimeLimitTest, TheRunsLimitEndsItAsTheBudgetDoes) {
  struct Row {
    const char* comment;
    std::map<std::string, std::string> env;
    std::string last;  // the last abbreviation
    int exitCode;
    std::string output;
    long steps;
  };
  const Row rows[] = {
      {"ten listings of 10 ms fit in 100 ms", {{"DIRHOP_RUN_TIMEOUT", "100"}}, "zz", 1, "", 10},
      {"no limit: the budget", {{"DIRHOP_RUN_TIMEOUT", "0"}}, "zz", 1, "", 13743},
      {"the default limit is 30 s", {}, "zz", 1, "", 3000},
      {"every match keeps what it found",
       {{"DIRHOP_RUN_TIMEOUT", "100"}, {"DIRHOP_MATCHES", "all"}},
       "c",
       0,
       std::string("C:\\a0\\b1\\c") + '\0',
       10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs;
    for (int i = 0; i < 120; ++i) {
      for (int j = 0; j < 120; ++j) fs.dir("C:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
    }
    fs.dir("C:\\a0\\b1\\c");
    fs.msPerListing = 10;
    auto r = runProgram(fs, {"a", "b", row.last}, row.env);
    EXPECT_EQ(r.exitCode, row.exitCode);
    EXPECT_EQ(r.output, row.output);
    EXPECT_EQ(r.screen, "Stack is limited. Be more concrete!");
    EXPECT_EQ(r.steps, row.steps);
  }
}

// The run's limit is the search's own, kept on the run's clock: a platform that cuts none of its
// waits (the drive-letter system's) ends the run at the same step, with the same message, as one
// that cuts its listings at the limit (the POSIX platform's). Under both traits.
TEST_P(SearchStepTest, TheRunsLimitHoldsWhetherThePlatformCutsItsWaitsOrNot) {
  struct Row {
    const char* comment;
    long slowMs;  // what listing \a0 takes
    long steps;
    long cutAtMs;    // the clock at the end, on a platform that cuts its waits
    long uncutAtMs;  // on one that does not
  };
  const Row rows[] = {
      {"ten listings of 10 ms fill 100 ms", 0, 10, 100, 100},
      {"a listing that outlasts the limit is the last", 5000, 2, 100, 5020},
  };
  for (const Row& row : rows) {
    for (bool platformCuts : {true, false}) {
      SCOPED_TRACE(std::string(row.comment) + (platformCuts ? ", cut" : ", not cut"));
      FakeFileSystem fs(posix());
      for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 30; ++j)
          fs.dir("C:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
      }
      fs.msPerListing = 10;
      if (row.slowMs > 0) fs.slow("C:\\a0", row.slowMs);
      auto fileSystem = [&](const PlatformSettings& settings) -> FileSystem& {
        if (platformCuts) fs.limits = settings.limits;
        return fs;
      };
      auto env = [](const char* name) -> const char* {
        std::string_view asked = name;
        return asked == "DIRHOP_RUN_TIMEOUT" ? "100" : asked == "DIRHOP_TIMEOUT" ? "0" : nullptr;
      };
      testing::FakeConsole console;
      SearchState state;
      int code = dirhop::runProgram(env, {"z", "a", "b", "zz"}, fileSystem, fs.clock, console,
                                    OutputForm::kShellCommand, state);
      EXPECT_EQ(code, 1);
      EXPECT_EQ(console.screenText, "Stack is limited. Be more concrete!");
      EXPECT_EQ(console.output, "");
      EXPECT_EQ(state.stepsTaken, row.steps);
      EXPECT_EQ(fs.clock.nowMs, platformCuts ? row.cutAtMs : row.uncutAtMs);
    }
  }
}

}  // namespace
}  // namespace dirhop
