/*
 * Runs whole argument lists against an in-memory file system and compares the exit code, the
 * screen text and the command written out. The call log of that file system shows what was touched
 * on the way, which is how the tests prove that a bad command line is turned down before a drive
 * is tried or a directory listed. Each test runs under drive-letter and POSIX traits; expected
 * commands are written in drive-letter form and pass through `out`, while screen texts are the
 * same for both.
 */
#include "search/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "search/both_traits.h"
#include "search/result_command.h"

namespace dirhop {
namespace {

class CommandLineTest : public testing::BothTraits {};
DIRHOP_UNDER_BOTH_TRAITS(CommandLineTest);

using ::testing::ElementsAre;
using testing::FakeFileSystem;
using ::testing::IsEmpty;
using testing::runProgram;

// Compared with the whole screen, so the order "\n\r" and the missing line end after the last line
// count too.
const std::string kUsage =
    "dirhop: jump to a directory by abbreviating each level of its path\n\r"
    "dirhop 2.03: changing to \\abcdef\\ghijklm enter:  z ab gh  or  z a jkl\n\r"
    "see z_englsh.doc or z_german.doc !";
const std::string kSeparator = "Use blank instead of backslash or slash!";

TEST_P(CommandLineTest, UsageAndSeparatorChecksComeFirst) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    std::string screen;
  };
  // Some rows break two rules at once to show which check wins: `c:\` alone has no abbreviation
  // and holds a backslash, and gives the usage text; with `ab` added only the separator complaint
  // is left.
  const Row rows[] = {
      {"no argument", {}, kUsage},
      {"drive arguments only", {"c:", "d:"}, kUsage},
      {"c:\\ is a drive argument: usage beats the separator", {"c:\\"}, kUsage},
      {"separator in a drive argument", {"c:\\", "ab"}, kSeparator},
      {"slash in an abbreviation", {"ab/cd"}, kSeparator},
      {"backslash in a later abbreviation", {"ab", "cd\\"}, kSeparator},
      {"separator beats an absent drive, which is never tried", {"q:", "a/b"}, kSeparator},
      {"separator in a relative search", {".ab", "c/d"}, kSeparator},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs(posix());
    auto r = runProgram(fs, row.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.screen, row.screen);
    EXPECT_EQ(r.output, "");
    EXPECT_THAT(fs.calls("drive"), IsEmpty());
    EXPECT_THAT(fs.calls("list"), IsEmpty());
  }
}

TEST_P(CommandLineTest, SortsDriveArgumentsFromAbbreviations) {
  FakeFileSystem fs(posix());
  // Both `c` and `c:x` lie below `ab`, so the row with `c:` can tell a colon that is kept from one
  // that is dropped.
  fs.dir("C:\\ab\\c").dir("C:\\d\\ab").dir("C:\\ab\\c:x").dir("C:\\ab\\x.cd").drive('D');
  fs.dir("D:\\abd");
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    std::string screen;
    std::string output;
  };
  const Row rows[] = {
      {"lower-case drive letter is upper-cased", {"d:", "ab"}, "searching D:", "D:\r\ncd \\abd"},
      {"text after the colon is ignored", {"c:xyz", "ab"}, "searching C:", "C:\r\ncd \\ab"},
      {"no colon: two abbreviations", {"d", "ab"}, "", "cd \\d\\ab"},
      {"after the first abbreviation a colon is ordinary", {"ab", "c:"}, "", "cd \\ab\\c:x"},
      {"a later .cd is an ordinary abbreviation", {"ab", ".cd"}, "", "cd \\ab\\x.cd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    auto r = runProgram(fs, row.args);
    EXPECT_EQ(r.screen, row.screen);
    // Under POSIX `out` cuts the four characters of the drive line: "D:\r\ncd \abd" is expected as
    // "cd /abd".
    EXPECT_EQ(r.output, out(row.output));
  }
}

TEST_P(CommandLineTest, RelativeSearchForms) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\OS2\\APPS\\abc\\x").dir("C:\\OS2\\APPS\\tabs").current("C:\\OS2\\APPS");
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    std::string output;
  };
  const Row rows[] = {
      {".ab: first abbreviation ab, start keeps its case", {".ab"}, "cd \\OS2\\APPS\\abc"},
      {". alone admits every subdirectory", {"."}, "cd \\OS2\\APPS\\abc"},
      {". ab: the empty text, then ab", {".", "x"}, "cd \\OS2\\APPS\\abc\\x"},
      {"drive arguments are ignored", {"c:", "d:", ".tab"}, "cd \\OS2\\APPS\\tabs"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    fs.current("C:\\OS2\\APPS");  // each run is a new process, started there
    auto r = runProgram(fs, row.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.screen, "");
    EXPECT_EQ(r.output, out(row.output));
  }
  // The last row names two drives, yet neither is tried.
  EXPECT_THAT(fs.calls("drive"), IsEmpty());
}

TEST_P(CommandLineTest, RelativeSearchAtTheRootStartsAtLevelOne) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\abc").current("C:");
  // Calls `runCommandLine` itself because the start level is read from the state afterwards; the
  // program's name must then lead the arguments.
  SearchState s;
  testing::FakeConsole console;
  ResultWriter writer(OutputForm::kInterpreterCommand, fs, console);
  EXPECT_EQ(runCommandLine(s, {"z", ".ab"}, fs, console, writer), 0);
  EXPECT_EQ(s.startLevel, 1);
  EXPECT_EQ(console.output, out(out("cd \\abc")));  // never a doubled separator
  EXPECT_THAT(fs.calls("cd"), ElementsAre("cd \\"));
}

TEST_P(CommandLineTest, ManyArgumentsAndDeepStartsHaveNoFixedLimit) {
  FakeFileSystem fs(posix());
  std::string deep = "C:";
  for (int i = 0; i < 20; ++i) deep += "\\d" + std::to_string(i);
  std::string target = deep;
  std::vector<std::string> args;
  // Only the first argument carries the dot that makes the search relative: `.e0`, `e1` up to
  // `e15`. With 20 levels above the start, the path found is 36 levels deep.
  for (int i = 0; i < 16; ++i) {
    target += "\\e" + std::to_string(i);
    args.push_back((i == 0 ? ".e" : "e") + std::to_string(i));
  }
  fs.dir(target).current(deep);
  auto r = runProgram(fs, args);
  EXPECT_EQ(r.exitCode, 0);
  // `substr(2)` drops "C:", since a relative search writes no drive line.
  EXPECT_EQ(r.output, out("cd " + target.substr(2)));
}

TEST_P(CommandLineTest, UnreadableCurrentDirectoryComesAfterTheSeparatorCheck) {
  FakeFileSystem fs(posix());
  fs.failCurrentDir = true;
  auto r = runProgram(fs, {".a"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen,
            "Cannot read the current directory (was it removed?). Change to an existing directory "
            "first.");
  EXPECT_THAT(fs.calls("list"), IsEmpty());
  // The current directory still cannot be read here, but the slash in the second argument is
  // reported first.
  EXPECT_EQ(runProgram(fs, {".a", "b/"}).screen, kSeparator);
}

}  // namespace
}  // namespace dirhop
