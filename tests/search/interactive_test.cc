// A person waiting at a terminal (DIRHOP_INTERACTIVE=1): the progress line paced on the run's
// clock, the hint after a miss, and the drives the program names itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "search/both_traits.h"
#include "search/progress_line.h"
#include "search/screen_words.h"
#include "search/settings.h"

namespace dirhop {
namespace {

using testing::FakeFileSystem;
using testing::runProgram;

using Env = std::map<std::string, std::string>;

// The line as drawn after `entered` directories of drive C, padded to `width`.
std::string drawn(long entered, std::size_t width = 0, const char* drive = "C: ") {
  std::string text =
      std::string("dirhop: searching ") + drive + std::to_string(entered) + " directories entered";
  if (text.size() < width) text.append(width - text.size(), ' ');
  return "\r" + text + "\r";
}
// The line taken back: spaces over its widest drawing, the cursor back at its start.
std::string takenBack(std::size_t width) { return std::string(width, ' ') + "\r"; }

const std::size_t kWidth1 = drawn(1).size() - 2;    // "... 1 directories entered"
const std::size_t kWidth10 = drawn(10).size() - 2;  // two digits

// The root holds x1 to x`count`, each empty, and x`count`\zz when `found`: "x zz" enters the root
// and then each of them in turn, one step each.
FakeFileSystem siblings(bool posix, int count, bool found) {
  FakeFileSystem fs(posix);
  for (int i = 1; i <= count; ++i) fs.dir("C:\\x" + std::to_string(i));
  if (found) fs.dir("C:\\x" + std::to_string(count) + "\\zz");
  return fs;
}

class InteractiveTest : public testing::BothTraits {
 protected:
  // A miss, and how to ask, in the words of the system (the words level by level only,
  // DIRHOP_GLOBSTAR unset).
  std::string miss() const {
    return posix() ? "Sorry, similar directory names not found.\n\r"
                     "dirhop: each word abbreviates one level from the root (z ab gh: "
                     "/abcdef/ghijklm); ** spans levels with DIRHOP_GLOBSTAR=1; man dirhop"
                   : "Sorry, similar directory names not found.\n\r"
                     "dirhop: each word abbreviates one level from the root (z ab gh: "
                     "\\abcdef\\ghijklm); ** spans levels with DIRHOP_GLOBSTAR=1; README.txt "
                     "beside z_subprg.exe";
  }
};
DIRHOP_UNDER_BOTH_TRAITS(InteractiveTest);

TEST_P(InteractiveTest, ProgressOnlyWhenSlowTakenBackBeforeAnythingElse) {
  // One search: a miss ends the run.
  const Env on = {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_ANY_DEPTH", "0"}, {"DIRHOP_HIDDEN", "0"}};
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    Env env;
    long msPerListing;
    int dirs;
    bool found;
    bool screenTerminal;
    std::string screen;
  };
  const Row rows[] = {
      {"a quick jump leaves the screen as it was", {"c:", "x", "zz"}, on, 1, 12, true, true, ""},
      {"a quick miss: the message and how to ask",
       {"c:", "x", "zz"},
       on,
       1,
       12,
       false,
       true,
       miss()},
      {"nothing during the first 0.3 s", {"c:", "x", "zz"}, on, 50, 5, true, true, ""},
      // Step k enters its directory at 40 (k - 1) ms: steps 9 (320 ms) and 12 (440 ms) draw.
      {"from 0.3 s on, at most ten drawings a second, taken back before the result",
       {"c:", "x", "zz"},
       on,
       40,
       12,
       true,
       true,
       drawn(9) + drawn(12) + takenBack(kWidth10)},
      {"a search that spans levels draws the same line",
       {"c:", "**", "zz"},
       {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_GLOBSTAR", "1"}},
       40,
       12,
       true,
       true,
       drawn(9) + drawn(12) + takenBack(kWidth10)},
      {"taken back before the miss",
       {"c:", "x", "zz"},
       on,
       40,
       12,
       false,
       true,
       drawn(9) + drawn(12) + takenBack(kWidth10) + miss()},
      {"without a drive, the count alone",
       {"x", "zz"},
       on,
       40,
       12,
       true,
       true,
       drawn(9, 0, "") + drawn(12, 0, "") + takenBack(kWidth10 - 3)},
      {"a threshold set by a test",
       {"c:", "x", "zz"},
       {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_PROGRESS_DELAY_MS", "0"}},
       0,
       3,
       true,
       true,
       drawn(1) + takenBack(kWidth1)},
      {"no drawing where the screen is no terminal",
       {"c:", "x", "zz"},
       on,
       40,
       12,
       false,
       false,
       miss()},
      {"quiet: nothing at all",
       {"c:", "x", "zz"},
       {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_QUIET", "1"}},
       40,
       12,
       false,
       true,
       ""},
      {"the end of the line when asked",
       {"c:", "x", "zz"},
       {{"DIRHOP_INTERACTIVE", "1"},
        {"DIRHOP_ANY_DEPTH", "0"},
        {"DIRHOP_HIDDEN", "0"},
        {"DIRHOP_END_LINE", "1"}},
       1,
       3,
       false,
       true,
       miss() + "\n\r"},
      {"without the switch, as always",
       {"c:", "x", "zz"},
       {},
       40,
       12,
       false,
       true,
       "searching C:\n\rSorry, similar directory names not found."},
      {"switched off",
       {"c:", "x", "zz"},
       {{"DIRHOP_INTERACTIVE", "0"}},
       40,
       12,
       true,
       true,
       "searching C:"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = siblings(posix(), row.dirs, row.found);
    fs.msPerListing = row.msPerListing;
    auto r = runProgram(fs, row.args, row.env, false, row.screenTerminal);
    EXPECT_EQ(r.screen, row.screen);
    EXPECT_EQ(r.exitCode, row.found ? 0 : 1);
    FakeFileSystem plain = siblings(posix(), row.dirs, row.found);
    EXPECT_EQ(r.output, runProgram(plain, row.args).output);  // standard output keeps every byte
  }
}

// A note in the middle of a run is written where the line was, on a line of its own; the line
// comes back at the next drawing due.
TEST_P(InteractiveTest, NotesTakeTheLineBackFirst) {
  FakeFileSystem fs = siblings(posix(), 12, false);
  fs.faultListing("C:\\x10");
  fs.msPerListing = 40;
  Env oneSearch = {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_ANY_DEPTH", "0"}, {"DIRHOP_HIDDEN", "0"}};
  auto r = runProgram(fs, {"c:", "x", "zz"}, oneSearch, false, true);
  std::string skipped = posix() ? "/x10" : "C:\\x10";
  EXPECT_EQ(r.screen, drawn(9) + takenBack(kWidth1) + "dirhop: skipped " + skipped +
                          ": the system reported a fault\n\r" + drawn(12) + takenBack(kWidth10) +
                          miss());
}

TEST_P(InteractiveTest, TheBudgetEndsTheLineToo) {
  FakeFileSystem fs(posix());  // 120 by 120 directories: more than the budget
  for (int i = 0; i < 120; ++i) {
    for (int j = 0; j < 120; ++j) fs.dir("C:\\x" + std::to_string(i) + "\\x" + std::to_string(j));
  }
  auto r =
      runProgram(fs, {"c:", "x", "x", "zz"},
                 {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_PROGRESS_DELAY_MS", "0"}}, false, true);
  EXPECT_EQ(r.screen, drawn(1) + takenBack(kWidth1) + "Stack is limited. Be more concrete!");
}

// Drive H: is the home directory; where drives are directories the environment names, a list's
// H: that names nothing, or names a home directory that does not exist, is passed over without a
// word and the rest of the list searched. A drive H: the caller set is reported when absent, as
// is a drive-letter system's H:, which is a real drive.
TEST_P(InteractiveTest, AHomeDriveThatNamesNothingIsPassedOver) {
  struct Row {
    const char* comment;
    Env env;
    std::string screenPosix;
    int homeLooks;  // on POSIX: how often drive H is asked for
  };
  const Env on = {{"DIRHOP_INTERACTIVE", "1"}};
  const std::string kNoH =
      "dirhop: drive H: not found: DIRHOP_DRIVE_H names no directory (z searches the drives in "
      "DIRHOP_Z_DRIVES, y those in DIRHOP_Y_DRIVES; man dirhop)\n\r";
  const std::string kNoHSpecified = "drive H: not found. Edit z.cmd and y.cmd!\n\r";
  const Row rows[] = {
      {"no home: passed over", on, "", 0},
      {"an empty home: passed over", {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_DRIVE_H", ""}}, "", 0},
      {"a home that does not exist: passed over, looked at once",
       {{"DIRHOP_INTERACTIVE", "1"}, {"HOME", "/gone"}},
       "",
       1},
      {"a drive H set, absent here: reported",
       {{"DIRHOP_INTERACTIVE", "1"}, {"HOME", "/gone"}, {"DIRHOP_DRIVE_H", "/h"}},
       kNoH,
       1},
      {"without the switch: reported as always", {{"HOME", "/gone"}}, kNoHSpecified, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs(posix());
    fs.dir("C:\\abc");
    auto r = runProgram(fs, {"h:", "c:", "ab"}, row.env);
    EXPECT_EQ(r.screen, posix() ? row.screenPosix : kNoHSpecified);
    bool passedOver = r.screen.empty();
    EXPECT_EQ(r.exitCode, passedOver ? 0 : 1);
    EXPECT_EQ(r.output, passedOver ? out("C:\r\ncd \\abc") : "");
    EXPECT_THAT(fs.log, ::testing::Contains("drive H").Times(posix() ? row.homeLooks : 1));
  }
  // Alone in the list, a home that does not exist leaves no drive: the search runs from the root.
  FakeFileSystem fs(posix());
  fs.dir("C:\\abc");
  auto r = runProgram(fs, {"h:", "ab"}, {{"DIRHOP_INTERACTIVE", "1"}, {"HOME", "/gone"}});
  EXPECT_EQ(r.screen, posix() ? "" : kNoHSpecified);
  EXPECT_EQ(r.output, posix() ? out("cd \\abc") : "");
}

// A person reads the texts in the terms of the system at hand; without the switch they stay as
// they always were.
TEST_P(InteractiveTest, APersonsWords) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    std::string posix;  // with DIRHOP_INTERACTIVE=1 and DIRHOP_GLOBSTAR=1
    std::string driveLetters;
    std::string specified;  // without the switch, on either system
  };
  const std::string kBanner =
      "dirhop: jump to a directory by abbreviating each level of its path\n\r";
  const Row rows[] = {
      {"the usage",
       {"c:"},
       kBanner + "dirhop 2.03: changing to /abcdef/ghijklm enter:  z ab gh  or  z a jkl\n\r"
                 "see man dirhop",
       kBanner + "dirhop 2.03: changing to \\abcdef\\ghijklm enter:  z ab gh  or  z a jkl\n\r"
                 "see README.txt beside z_subprg.exe",
       kBanner + "dirhop 2.03: changing to \\abcdef\\ghijklm enter:  z ab gh  or  z a jkl\n\r"
                 "see z_englsh.doc or z_german.doc !"},
      {"a word with a separator",
       {"ab/cd"},
       "dirhop: each word is one name, without a /: z ab gh, not z ab/gh; the path of a directory "
       "goes alone, as in z PATH, or to cd",
       "dirhop: each word is one name, without \\ or /: z ab gh, not z ab\\gh; to go to a path, "
       "cd /d PATH",
       "Use blank instead of backslash or slash!"},
      {"an absent drive",
       {"q:", "ab"},
       "dirhop: drive Q: not found: DIRHOP_DRIVE_Q names no directory (z searches the drives in "
       "DIRHOP_Z_DRIVES, y those in DIRHOP_Y_DRIVES; man dirhop)\n\r",
       "drive Q: not found. Edit z.cmd and y.cmd!\n\r",
       "drive Q: not found. Edit z.cmd and y.cmd!\n\r"},
      {"a miss: how to ask, never the setting already set",
       {"qq"},
       "Sorry, similar directory names not found.\n\r"
       "dirhop: each word abbreviates a directory of the path, in order, and may skip levels "
       "(z ab gh: /abcdef/ghijklm or /x/abcdef/y/ghijklm); quote ** as '**' to span levels; "
       "man dirhop",
       "Sorry, similar directory names not found.\n\r"
       "dirhop: each word abbreviates a directory of the path, in order, and may skip levels "
       "(z ab gh: \\abcdef\\ghijklm or \\x\\abcdef\\y\\ghijklm); ** spans levels; "
       "README.txt beside z_subprg.exe",
       "Sorry, similar directory names not found."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = siblings(posix(), 2, true);
    auto r = runProgram(fs, row.args, {{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_GLOBSTAR", "1"}});
    EXPECT_EQ(r.screen, posix() ? row.posix : row.driveLetters);
    EXPECT_EQ(r.exitCode, 1);
    fs.current("C:");
    EXPECT_EQ(runProgram(fs, row.args, {{"DIRHOP_GLOBSTAR", "1"}}).screen, row.specified);
  }
}

// The hint after a miss: what a word abbreviates, how ** is typed, where the rest is told.
TEST(ScreenWordsTest, HowToAskTellsWhatWorksAndNoSettingAlreadySet) {
  const PlatformTraits posix{'/', true, false};
  const PlatformTraits driveLetters{'\\', false, true};
  struct Row {
    const PlatformTraits* traits;
    bool skipsLevels;
    bool spansLevels;
    std::string howToAsk;
  };
  const std::string kLevels = "dirhop: each word abbreviates one level from the root (z ab gh: ";
  const std::string kAnyDepth =
      "dirhop: each word abbreviates a directory of the path, in order, and may skip levels (z ab "
      "gh: ";
  const Row rows[] = {
      {&posix, false, false,
       kLevels + "/abcdef/ghijklm); ** spans levels with DIRHOP_GLOBSTAR=1; man dirhop"},
      {&posix, false, true,
       kLevels + "/abcdef/ghijklm); quote ** as '**' to span levels; man dirhop"},
      {&posix, true, true,
       kAnyDepth + "/abcdef/ghijklm or /x/abcdef/y/ghijklm); quote ** as '**' to span levels; "
                   "man dirhop"},
      {&driveLetters, false, false,
       kLevels + "\\abcdef\\ghijklm); ** spans levels with DIRHOP_GLOBSTAR=1; README.txt beside "
                 "z_subprg.exe"},
      {&driveLetters, true, true,
       kAnyDepth + "\\abcdef\\ghijklm or \\x\\abcdef\\y\\ghijklm); ** spans levels; "
                   "README.txt beside z_subprg.exe"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.howToAsk);
    EXPECT_EQ(wordsForAPerson(*row.traits, row.skipsLevels, row.spansLevels).howToAsk,
              row.howToAsk);
  }
}

// The progress line is cut to the screen's width, one column short, as it is at each drawing: it
// never wraps, so no drawing leaves a line behind.
TEST(ProgressLineTest, NeverWiderThanTheScreen) {
  const std::string kFull = "dirhop: searching C: 12 directories entered";  // 43 columns
  struct Row {
    const char* comment;
    std::vector<std::size_t> columns;  // at each drawing, 12 directories in
    std::string screen;
  };
  const Row rows[] = {
      {"a screen that does not tell: 80 columns", {0}, "\r" + kFull + "\r" + takenBack(43)},
      {"a wide one", {200}, "\r" + kFull + "\r" + takenBack(43)},
      {"one column to spare", {44}, "\r" + kFull + "\r" + takenBack(43)},
      {"as wide as the line: cut by one", {43}, "\r" + kFull.substr(0, 42) + "\r" + takenBack(42)},
      {"narrow", {20}, "\r" + kFull.substr(0, 19) + "\r" + takenBack(19)},
      {"one column: nothing drawn", {1}, ""},
      {"narrowed between drawings: no blanks beyond the width",
       {80, 30},
       "\r" + kFull + "\r\r" + kFull.substr(0, 29) + "\r" + takenBack(29)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    testing::FakeConsole console;
    console.screenTerminal = true;
    testing::FakeClock clock;
    ProgressLine line(console, clock, 0);
    for (std::size_t columns : row.columns) {
      console.columns = columns;
      clock.nowMs += kProgressRedrawMs;
      line.progress('C', 12);
    }
    line.takeBack();
    EXPECT_EQ(console.screenText, row.screen);
  }
}

TEST(DriveDefaultsTest, HomeAndRootUnlessSet) {
  struct Row {
    const char* comment;
    Env env;
    const char* name;
    const char* value;  // nullptr: unset
    int passwordReads;
  };
  const Env on = {{"DIRHOP_INTERACTIVE", "1"}};
  auto with = [&](Env more) {
    more.insert(on.begin(), on.end());
    return more;
  };
  const Row rows[] = {
      {"H: the home directory", with({{"HOME", "/home/me"}}), "DIRHOP_DRIVE_H", "/home/me", 0},
      {"H: an empty setting counts as unset", with({{"HOME", "/home/me"}, {"DIRHOP_DRIVE_H", ""}}),
       "DIRHOP_DRIVE_H", "/home/me", 0},
      {"H: as set", with({{"HOME", "/home/me"}, {"DIRHOP_DRIVE_H", "/data"}}), "DIRHOP_DRIVE_H",
       "/data", 0},
      {"H: no HOME, the password database", on, "DIRHOP_DRIVE_H", "/from/passwd", 1},
      {"H: an empty HOME, the password database", with({{"HOME", ""}}), "DIRHOP_DRIVE_H",
       "/from/passwd", 1},
      {"C: the root", on, "DIRHOP_DRIVE_C", "/", 0},
      {"C: as set", with({{"DIRHOP_DRIVE_C", "/mnt"}}), "DIRHOP_DRIVE_C", "/mnt", 0},
      {"another drive has no default", on, "DIRHOP_DRIVE_D", nullptr, 0},
      {"other names as they are", with({{"HOME", "/home/me"}}), "HOME", "/home/me", 0},
      {"without the switch, nothing", {{"HOME", "/home/me"}}, "DIRHOP_DRIVE_H", nullptr, 0},
      {"switched off, nothing", {{"DIRHOP_INTERACTIVE", "0"}}, "DIRHOP_DRIVE_C", nullptr, 0},
      {"an empty setting stays empty without the switch",
       {{"DIRHOP_DRIVE_C", ""}},
       "DIRHOP_DRIVE_C",
       "",
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    int reads = 0;
    EnvironmentLookup env = withDriveDefaults(
        [&row](const char* name) -> const char* {
          auto it = row.env.find(name);
          return it == row.env.end() ? nullptr : it->second.c_str();
        },
        [&reads] {
          ++reads;
          return std::string("/from/passwd");
        });
    for (int time = 0; time < 2; ++time) {  // the password database is read once
      const char* value = env(row.name);
      if (row.value == nullptr) {
        EXPECT_EQ(value, nullptr);
      } else {
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, row.value);
      }
    }
    EXPECT_EQ(reads, row.passwordReads);
  }
}

TEST(DriveDefaultsTest, NoHomeAnywhereNamesNothing) {
  EnvironmentLookup env = withDriveDefaults(
      [](const char* name) -> const char* {
        return std::string_view(name) == "DIRHOP_INTERACTIVE" ? "1" : nullptr;
      },
      [] { return std::string(); });
  ASSERT_NE(env("DIRHOP_DRIVE_H"), nullptr);
  EXPECT_STREQ(env("DIRHOP_DRIVE_H"), "");
}

}  // namespace
}  // namespace dirhop
