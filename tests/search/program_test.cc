/*
 * Runs the whole program against a fake file system and compares what a user or a calling shell
 * would notice: exit code, standard output, screen text, and the directories that were listed. A
 * run takes its arguments and a map of DIRHOP_ settings, and hands back a result whose fields the
 * tests read. Standard output carries the command or the paths, while progress, failures and
 * refused settings go to the screen, and the tests keep the two apart. A search moves the current
 * directory of the fake, so a test that runs twice on one file system first puts it back on drive
 * C.
 */
#include "search/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "search/both_traits.h"

namespace dirhop {
namespace {

using testing::FakeConsole;
using testing::FakeFileSystem;
using ::testing::IsEmpty;
using testing::runProgram;

using Env = std::map<std::string, std::string>;

// Tests of this suite ask posix() which traits they run under. Their expected results are written
// with backslashes and passed through out(), so one table serves both.
class SettingsTest : public testing::BothTraits {};
DIRHOP_UNDER_BOTH_TRAITS(SettingsTest);

// An empty screen text in a row means that the setting is accepted and the search goes on to its
// result. Any other text is the complete refusal, which must come with exit code 1, no output and
// no directory listed.
TEST_P(SettingsTest, ValuesAreCheckedBeforeAnySearch) {
  struct Row {
    const char* comment;
    Env env;
    std::string screen;  // empty: accepted
  };
  // Several rows sit on a limit. A shown value is cut after 64 bytes: 64 times x appears whole,
  // but 63 times x followed by a two-byte character stops at 63, since the cut would fall inside
  // that character. 86400000 milliseconds is one day and passes, one more is refused. The value
  // with more digits than an integer can hold must be refused with the same text and not wrap into
  // the range.
  const Row rows[] = {
      {"empty values count as unset", {{"DIRHOP_OUTPUT", ""}, {"DIRHOP_MATCHES", ""}}, ""},
      {"the defaults named", {{"DIRHOP_OUTPUT", "command"}, {"DIRHOP_MATCHES", "first"}}, ""},
      {"end line off", {{"DIRHOP_END_LINE", "0"}}, ""},
      {"an unknown form",
       {{"DIRHOP_OUTPUT", "json"}},
       "dirhop: DIRHOP_OUTPUT='json' is not a valid setting; use command or path."},
      {"values are case-sensitive",
       {{"DIRHOP_MATCHES", "ALL"}},
       "dirhop: DIRHOP_MATCHES='ALL' is not a valid setting; use first or all."},
      {"control bytes are not sent to the terminal",
       {{"DIRHOP_END_LINE", "\x1b[2J"}},
       "dirhop: DIRHOP_END_LINE='?[2J' is not a valid setting; use 0 or 1."},
      {"a long value is shown cut short, never inside a character",
       {{"DIRHOP_OUTPUT", std::string(63, 'x') + "\xc3\xa9" + std::string(100000, 'y')}},
       "dirhop: DIRHOP_OUTPUT='" + std::string(63, 'x') +
           "...' is not a valid setting; use command or path."},
      {"a value of the most bytes shown is shown whole",
       {{"DIRHOP_OUTPUT", std::string(64, 'x')}},
       "dirhop: DIRHOP_OUTPUT='" + std::string(64, 'x') +
           "' is not a valid setting; use command or path."},
      {"empty list entries are left out", {{"DIRHOP_SKIP", ":::"}}, ""},
      {"no limits, and the longest limit",
       {{"DIRHOP_TIMEOUT", "86400000"}, {"DIRHOP_RUN_TIMEOUT", "0"}},
       ""},
      {"an excluded path must be absolute",
       {{"DIRHOP_SKIP", "node_modules:rel/dir"}},
       "dirhop: DIRHOP_SKIP='node_modules:rel/dir' is not a valid setting; use absolute paths and "
       "names, separated by ':'."},
      {"a limit with a unit",
       {{"DIRHOP_TIMEOUT", "2s"}},
       "dirhop: DIRHOP_TIMEOUT='2s' is not a valid setting; use a whole number of milliseconds "
       "from 0 (no limit) to 86400000."},
      {"a negative limit",
       {{"DIRHOP_RUN_TIMEOUT", "-1"}},
       "dirhop: DIRHOP_RUN_TIMEOUT='-1' is not a valid setting; use a whole number of "
       "milliseconds from 0 (no limit) to 86400000."},
      {"a limit past a day",
       {{"DIRHOP_TIMEOUT", "86400001"}},
       "dirhop: DIRHOP_TIMEOUT='86400001' is not a valid setting; use a whole number of "
       "milliseconds from 0 (no limit) to 86400000."},
      {"a limit past any integer",
       {{"DIRHOP_TIMEOUT", "99999999999999999999999999"}},
       "dirhop: DIRHOP_TIMEOUT='99999999999999999999999999' is not a valid setting; use a whole "
       "number of milliseconds from 0 (no limit) to 86400000."},
      {"read-ahead off",
       {{"DIRHOP_READ_AHEAD", "0"}},
       ""},
      {"a list of at most a million",
       {{"DIRHOP_MOST_MATCHES", "1000001"}},
       "dirhop: DIRHOP_MOST_MATCHES='1000001' is not a valid setting; use a whole number of "
       "matches from 0 (no limit) to 1000000."},
      {"the most read-ahead workers", {{"DIRHOP_READ_AHEAD", "64"}}, ""},
      {"too many read-ahead workers",
       {{"DIRHOP_READ_AHEAD", "65"}},
       "dirhop: DIRHOP_READ_AHEAD='65' is not a valid setting; use a whole number of workers "
       "from 0 (none) to 64."},
      {"read-ahead as a word",
       {{"DIRHOP_READ_AHEAD", "on"}},
       "dirhop: DIRHOP_READ_AHEAD='on' is not a valid setting; use a whole number of workers "
       "from 0 (none) to 64."},
      {"the first refused setting is named",
       {{"DIRHOP_OUTPUT", "x"}, {"DIRHOP_MATCHES", "y"}},
       "dirhop: DIRHOP_OUTPUT='x' is not a valid setting; use command or path."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    // A new file system for each row keeps its log of calls free of listings made by the rows
    // before.
    FakeFileSystem fs(posix());
    // The abbreviation "ab" finds this directory, so an accepted setting has a result to show.
    fs.dir("C:\\abc");
    auto r = runProgram(fs, {"ab"}, row.env);
    if (row.screen.empty()) {
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_EQ(r.output, out("cd \\abc"));
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.screen, row.screen);
      EXPECT_EQ(r.output, "");
      // An empty log shows that the refusal came before the search and not after it.
      EXPECT_THAT(fs.calls("list"), IsEmpty());
    }
  }
  // A refused setting wins over the usage text.
  FakeFileSystem fs(posix());
  // Without arguments the run would end in the usage text, so this screen shows which of the two
  // checks comes first.
  EXPECT_EQ(runProgram(fs, {}, {{"DIRHOP_OUTPUT", "x"}}).screen,
            "dirhop: DIRHOP_OUTPUT='x' is not a valid setting; use command or path.");
}

class OutputFormTest : public testing::BothTraits {};
DIRHOP_UNDER_BOTH_TRAITS(OutputFormTest);

// The name holds both kinds of quotes, a space and a command substitution, and the path form has
// to pass them on byte for byte, since here the output is a path and not a shell command.
TEST_P(OutputFormTest, PathFormIsTheFullPathAndOneSeparatorUnquoted) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\it's a \"dir\" $(x)\\sub").dir("D:\\data");
  const Env path{{"DIRHOP_OUTPUT", "path"}};
  auto r = runProgram(fs, {"it", "s"}, path);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, posix() ? "/it's a \"dir\" $(x)/sub/" : "C:\\it's a \"dir\" $(x)\\sub\\");

  // The run before has moved the current directory, and the next one must start from drive C again
  // for D to be another drive.
  fs.current("C:");
  r = runProgram(fs, {"d:", "dat"}, path);  // no drive line: the drive is part of the path
  EXPECT_EQ(r.output, posix() ? "/data/" : "D:\\data\\");
  EXPECT_EQ(r.screen, "searching D:");
}

// Several candidates on several levels: ab1 (cd1, xcd), ab2 (cd2), xab (cd3), and on drive D
// one more.
FakeFileSystem manyMatches(bool posix) {
  // The directories are created out of rank on purpose: xab before ab1, and xcd before cd1. A
  // result in the right order therefore comes from the ranking and not from the order of creation.
  // The directory zz matches no abbreviation used with this tree and must not turn up in a list.
  FakeFileSystem fs(posix);
  fs.dir("C:\\xab\\cd3").dir("C:\\ab1\\xcd").dir("C:\\ab1\\cd1").dir("C:\\ab2\\cd2");
  fs.dir("C:\\ab2\\zz").dir("D:\\abd\\cde");
  return fs;
}

// Each path is followed by a NUL byte, the last one too, so a reader can split the list without
// regard to spaces or line breaks in names.
std::string nulList(std::initializer_list<std::string> paths) {
  std::string out;
  // The NUL is added as a character. As a string literal it would count as empty text and add
  // nothing.
  for (const std::string& p : paths) out += p + '\0';
  return out;
}

// Drives come in the order of the arguments, so D is first here. Within a drive the rank decides
// level by level: ab1 and ab2 match at the start and precede xab, and below ab1 the name cd1
// precedes xcd for the same reason.
TEST_P(OutputFormTest, EveryMatchInSearchOrderAcrossDrives) {
  const Env all{{"DIRHOP_MATCHES", "all"}};
  FakeFileSystem fs = manyMatches(posix());
  auto r = runProgram(fs, {"d:", "c:", "ab", "cd"}, all);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.screen, "searching D:, C:");  // no failure message after a complete list
  // Paths carry a drive letter in the list only under the other traits, so the prefix is empty for
  // POSIX.
  std::string c = posix() ? "" : "C:";
  std::string d = posix() ? "" : "D:";
  EXPECT_EQ(r.output, out(nulList({d + "\\abd\\cde", c + "\\ab1\\cd1", c + "\\ab1\\xcd",
                                   c + "\\ab2\\cd2", c + "\\xab\\cd3"})));

  // The first match is the default run's result.
  fs.current("C:");
  // The default run must stop at the head of the list above. It also writes a line that changes
  // the drive, which the list has no need of because its paths name the drive themselves.
  EXPECT_EQ(runProgram(fs, {"d:", "c:", "ab", "cd"}).output, out("D:\r\ncd \\abd\\cde"));
  fs.current("C:");
  EXPECT_EQ(runProgram(fs, {"c:", "ab", "cd"}).output, out("C:\r\ncd \\ab1\\cd1"));

  // A drive searched twice lists nothing twice.
  fs.current("C:");
  // The second pass over C finds the same two paths again and must leave them out, though the
  // screen still names the drive twice.
  r = runProgram(fs, {"c:", "c:", "ab1", "cd"}, all);
  EXPECT_EQ(r.output, out(nulList({c + "\\ab1\\cd1", c + "\\ab1\\xcd"})));
  EXPECT_EQ(r.screen, "searching C:, C:");
}

// An empty list is not a success: a caller gets exit code 1 and the usual message, the same as
// without the setting.
TEST_P(OutputFormTest, EveryMatchWithoutAResultEndsAsTheDefaultRun) {
  FakeFileSystem fs = manyMatches(posix());
  auto r = runProgram(fs, {"ab", "nothing"}, {{"DIRHOP_MATCHES", "all"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.screen, "Sorry, similar directory names not found.");
}

TEST_P(OutputFormTest, EveryMatchCutByTheBudgetKeepsWhatItFound) {
  // 120 x 120 directories, one of which holds a match for the last level.
  FakeFileSystem fs(posix());
  // This makes 14,400 directories on the second level, more than the 13,743 steps expected below,
  // so the search cannot get through all of them.
  for (int i = 0; i < 120; ++i) {
    for (int j = 0; j < 120; ++j) fs.dir("C:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
  }
  // The match lies below a0, which is tried early, so it is found well before the budget is spent.
  fs.dir("C:\\a0\\b7\\c");
  auto r = runProgram(fs, {"a", "b", "c"}, {{"DIRHOP_MATCHES", "all"}});
  // One match is enough for exit code 0 although the list was cut. The screen text is then the
  // sign that more may exist.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.screen, "Stack is limited. Be more concrete!");
  EXPECT_EQ(r.output, out(nulList({(posix() ? "" : "C:") + std::string("\\a0\\b7\\c")})));
  // The exact number pins down what counts as a step, so a change to the counting or to the order
  // of the search shows up here.
  EXPECT_EQ(r.steps, 13743);
}

// The setting adds "\n\r" when the last line on the screen is still open. A screen that stayed
// empty, or whose text already ended its line, must get nothing more.
TEST_P(OutputFormTest, EndLineClosesWhateverLineWasLeftOpen) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    Env env;
    std::string screen;
  };
  // The usage text is long, so its last words stand for it and the rows are compared with the end
  // of the screen.
  const std::string kUsageEnd = "see z_englsh.doc or z_german.doc !";
  const Row rows[] = {
      {"the progress line after a result", {"c:", "ab", "cd"}, {}, "searching C:\n\r"},
      {"the failure message", {"zz"}, {}, "Sorry, similar directory names not found.\n\r"},
      {"the usage", {}, {}, kUsageEnd + "\n\r"},
      {"nothing shown, nothing added", {"ab", "cd"}, {}, ""},
      {"a line already ended", {"q:", "ab"}, {}, "drive Q: not found. Edit z.cmd and y.cmd!\n\r"},
      {"a refused setting",
       {"ab"},
       {{"DIRHOP_OUTPUT", "x"}},
       "dirhop: DIRHOP_OUTPUT='x' is not a valid setting; use command or path.\n\r"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = manyMatches(posix());
    // The setting goes into a copy, because row.env is needed unchanged for the second run.
    Env env = row.env;
    env["DIRHOP_END_LINE"] = "1";
    auto r = runProgram(fs, row.args, env);
    // The smaller of the two sizes is subtracted, since a screen shorter than the expected text
    // would otherwise give a start far beyond its end and make substr throw.
    std::string tail =
        r.screen.substr(r.screen.size() - std::min(r.screen.size(), row.screen.size()));
    EXPECT_EQ(tail, row.screen);
    // Without the setting, the line stays as it was.
    fs.current("C:");
    auto plain = runProgram(fs, row.args, row.env);
    // Whatever the plain run shows must come back unchanged, with at most one line end behind it.
    // This covers the beginning of the screen, which the comparison of the tail leaves out.
    EXPECT_EQ(plain.screen + (r.screen.size() > plain.screen.size() ? "\n\r" : ""), r.screen);
  }
}

// Exclusions name full paths, so they are checked under the POSIX traits that ship.
TEST(ExclusionTest, SkippedPathsAndNamesAreNeverCandidatesNorEntered) {
  struct Row {
    const char* comment;
    std::string skip;
    std::vector<std::string> args;
    std::string output;  // empty: not found
    std::vector<std::string> neverListed;
  };
  // The empty second word admits both node_modules and src, and node_modules is tried first. A
  // working exclusion therefore shows as a result that moves on to /app/src/lib, and one that does
  // not apply leaves /app/node_modules/lib. The directory app2 has lib one level too high for the
  // three words, so it cannot stand in when both are excluded.
  const Row rows[] = {
      {"unset: nothing is skipped", "", {"app", "", "lib"}, "cd /app/node_modules/lib", {}},
      {"a name", "node_modules", {"app", "", "lib"}, "cd /app/src/lib",
       {"list C:\\app\\node_modules"}},
      {"a name, A to Z folded", "Node_MODULES", {"app", "", "lib"}, "cd /app/src/lib", {}},
      {"a name must be whole", "node", {"app", "", "lib"}, "cd /app/node_modules/lib", {}},
      {"a name at the last level", "lib", {"app", "", "lib"}, "", {}},
      {"a path", "/app/node_modules", {"app", "", "lib"}, "cd /app/src/lib",
       {"list C:\\app\\node_modules"}},
      {"a path with doubled and closing separators", "//app//node_modules/", {"app", "", "lib"},
       "cd /app/src/lib", {}},
      {"a path is never entered", "/app", {"app"}, "cd /app2", {"list C:\\app"}},
      {"a path and a name", "node_modules:/app/src", {"app", "", "lib"}, "",
       {"list C:\\app\\src", "list C:\\app\\node_modules"}},
      {"empty entries around", "::node_modules:", {"app", "", "lib"}, "cd /app/src/lib", {}},
      {"the root of the search", "/", {"app"}, "", {"list C:\\"}},
      {"the start of a relative search", "/app", {".src"}, "", {"list C:\\app"}},
      {"a name does not apply to the start", "app", {".src"}, "cd /app/src", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    // The traits are POSIX, yet the fake logs its calls with drive and backslashes, which is why
    // the skip values and the expected listings are spelled differently.
    FakeFileSystem fs(true);
    fs.dir("C:\\app\\node_modules\\lib").dir("C:\\app\\src\\lib").dir("C:\\app2\\lib");
    // A first word with a leading dot searches from the current directory, so these rows have to
    // start inside app.
    if (row.args.front()[0] == '.') fs.current("C:\\app");
    auto r = runProgram(fs, row.args, {{"DIRHOP_SKIP", row.skip}});
    EXPECT_EQ(r.exitCode, row.output.empty() ? 1 : 0);
    EXPECT_EQ(r.output, row.output);
    for (const std::string& call : row.neverListed) {
      // The output alone could be right even if an excluded directory had been read and its
      // matches dropped, so the log is checked as well.
      EXPECT_THAT(fs.calls("list"), ::testing::Not(::testing::Contains(call)));
    }
  }
}

TEST_P(OutputFormTest, QuietShowsNothingAndWritesTheSame) {
  // The four runs cover a result with progress text, a failed search, the usage, and a drive that
  // does not exist.
  const std::vector<std::vector<std::string>> runs = {{"c:", "ab", "cd"}, {"zz"}, {}, {"q:", "ab"}};
  for (const auto& args : runs) {
    SCOPED_TRACE(::testing::PrintToString(args));
    FakeFileSystem fs = manyMatches(posix());
    auto plain = runProgram(fs, args, {{"DIRHOP_MATCHES", "all"}});
    fs.current("C:");
    auto quiet = runProgram(fs, args, {{"DIRHOP_MATCHES", "all"}, {"DIRHOP_QUIET", "1"}});
    EXPECT_EQ(quiet.screen, "");
    // Output and exit code are compared with the plain run and not with fixed text, because quiet
    // may change nothing but the screen.
    EXPECT_EQ(quiet.output, plain.output);
    EXPECT_EQ(quiet.exitCode, plain.exitCode);
  }
  // A refused value of the quiet setting is itself reported, so it does not silence its own
  // message.
  FakeFileSystem fs(posix());
  EXPECT_EQ(runProgram(fs, {"ab"}, {{"DIRHOP_QUIET", "yes"}}).screen,
            "dirhop: DIRHOP_QUIET='yes' is not a valid setting; use 0 or 1.");
}

// Standard output on the terminal: the command changes no directory, so a line tells how the
// shell functions are loaded; captured output never shows it. The screen's texts and the result
// share that terminal, each on lines of its own.
TEST_P(OutputFormTest, LoadHintOnlyWhenStandardOutputIsTheTerminal) {
  const std::string kHint =
      "dirhop: z_subprg only prints the command; load the shell functions z and y to jump (man "
      "dirhop).\n\r";  // the next prompt starts on a line of its own
  // The expected screen is before and after joined, while the terminal has the result between
  // them. Splitting the text this way pins down where the result appears, not just what was shown.
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    Env env;
    std::string before;  // on the terminal before the result, then after it
    std::string after;
  };
  const Row rows[] = {
      {"after the command, on a line of its own", {"ab", "cd"}, {}, "", "\n\r" + kHint},
      {"the drive's text ends its line before the command",
       {"c:", "ab", "cd"},
       {},
       "searching C:\n\r",
       "\n\r" + kHint},
      {"after a failure", {"zz"}, {}, "Sorry, similar directory names not found.\n\r" + kHint, ""},
      {"no empty line after an ended line", {"q:", "ab"}, {},
       "drive Q: not found. Edit z.cmd and y.cmd!\n\r" + kHint, ""},
      {"ended when asked, once", {"ab", "cd"}, {{"DIRHOP_END_LINE", "1"}}, "", "\n\r" + kHint},
      {"not when quiet", {"ab", "cd"}, {{"DIRHOP_QUIET", "1"}}, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = manyMatches(posix());
    // The last argument puts standard output on the terminal. It is left off for the captured run
    // further down, which must give the same bytes without the hint.
    auto r = runProgram(fs, row.args, row.env, true);
    EXPECT_EQ(r.screen, row.before + row.after);
    EXPECT_EQ(r.terminal, row.before + r.output + row.after);
    fs.current("C:");
    auto captured = runProgram(fs, row.args, row.env);
    EXPECT_EQ(r.output, captured.output);  // standard output keeps every byte
    EXPECT_EQ(captured.screen.find("man dirhop"), std::string::npos);
  }
  // Every match: the next drive's text starts a line after the first drive's results, and its
  // own results start the next.
  FakeFileSystem fs = manyMatches(posix());
  // The screen's list of drives is interrupted by the results: ", D:" continues "searching C:" but
  // has to start on a new line, and the results of D again start on the next.
  auto r = runProgram(fs, {"c:", "d:", "ab", "cd"}, {{"DIRHOP_MATCHES", "all"}}, true);
  std::string c = posix() ? "" : "C:";
  std::string d = posix() ? "" : "D:";
  EXPECT_EQ(r.terminal, "searching C:\n\r" +
                            out(nulList({c + "\\ab1\\cd1", c + "\\ab1\\xcd", c + "\\ab2\\cd2",
                                         c + "\\xab\\cd3"})) +
                            "\n\r, D:\n\r" + out(nulList({d + "\\abd\\cde"})) + "\n\r" + kHint);
}

// `--help` and `--version` as the only argument answer on standard output, whatever the
// settings say; with anything beside them they are abbreviations as any other word.
TEST_P(OutputFormTest, HelpAndVersionAsTheOnlyArgument) {
  // The text is built from the same macro the build defines, so a new version number needs no
  // change here. Standard output ends the line with "\r\n", while the screen texts use "\n\r".
  const std::string kVersion = std::string("dirhop ") + DIRHOP_VERSION + "\r\n";
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    Env env;
    int exitCode;
    std::string output;  // empty: a search's, checked by its screen
    std::string screen;
  };
  const Row rows[] = {
      {"the version", {"--version"}, {}, 0, kVersion, ""},
      {"a refused setting changes nothing",
       {"--version"},
       {{"DIRHOP_OUTPUT", "x"}},
       0,
       kVersion,
       ""},
      {"nor does quiet or the end of line",
       {"--version"},
       {{"DIRHOP_QUIET", "1"}, {"DIRHOP_END_LINE", "1"}},
       0,
       kVersion,
       ""},
      {"with a drive it is an abbreviation",
       {"c:", "--version"},
       {},
       1,
       "",
       "searching C:\n\rSorry, similar directory names not found."},
      {"with another word too",
       {"--help", "x"},
       {},
       1,
       "",
       "Sorry, similar directory names not found."},
      {"a single dash is an abbreviation",
       {"-help"},
       {},
       1,
       "",
       "Sorry, similar directory names not found."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = manyMatches(posix());
    // Standard output is the terminal here, the one case in which the load hint could appear, so
    // its absence after the version means something.
    auto r = runProgram(fs, row.args, row.env, true);
    EXPECT_EQ(r.exitCode, row.exitCode);
    EXPECT_EQ(r.output, row.output);
    if (row.output.empty()) {
      // Only the start is compared, because a failed search on the terminal is followed by the end
      // of its line and the hint.
      EXPECT_EQ(r.screen.substr(0, row.screen.size()), row.screen);  // the load hint follows
    } else {
      EXPECT_EQ(r.screen, row.screen);  // no load hint: nothing was to be jumped to
      // Zero steps shows that the answer was given without starting a search.
      EXPECT_EQ(r.steps, 0);
    }
  }
}

TEST_P(OutputFormTest, HelpNamesEverySettingAndTheManual) {
  FakeFileSystem fs(posix());
  // This value of DIRHOP_MATCHES would be refused in a search, so exit code 0 and an empty screen
  // show that help is answered before the settings are checked.
  auto r = runProgram(fs, {"--help"}, {{"DIRHOP_MATCHES", "nonsense"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.screen, "");
  // Searching backwards from position 0 can match there and nowhere else, so this tests that the
  // text begins with the usage line.
  EXPECT_EQ(r.output.rfind("Usage: z_subprg [DRIVE: ...] ABBREVIATION ...\r\n", 0), 0u);
  for (const char* name :
       {"DIRHOP_DRIVE_X", "DIRHOP_OUTPUT", "DIRHOP_MATCHES", "DIRHOP_END_LINE", "DIRHOP_QUIET",
        "DIRHOP_SKIP", "DIRHOP_TIMEOUT", "DIRHOP_RUN_TIMEOUT", "DIRHOP_READ_AHEAD",
        "DIRHOP_GLOBSTAR", "DIRHOP_INTERACTIVE", "DIRHOP_PROGRESS_DELAY_MS"}) {
    // The line break and the two spaces require the name to begin an entry of its own. A mention
    // within another setting's description does not satisfy this.
    EXPECT_THAT(r.output, ::testing::HasSubstr(std::string("\n  ") + name)) << name;
  }
  EXPECT_THAT(r.output, ::testing::HasSubstr("The manual: man dirhop"));
}

TEST_P(OutputFormTest, HelpThatCannotBeWrittenFails) {
  FakeFileSystem fs(posix());
  FakeConsole console;
  console.outputFails = true;
  SearchState state;
  // The program's own function is called by its qualified name, since this test needs to hand in a
  // console that fails. The first lambda returns null for each name, which leaves the settings
  // unset.
  int code = dirhop::runProgram(
      [](const char*) -> const char* { return nullptr; }, {"z_subprg", "--help"},
      [&fs](const PlatformSettings&) -> FileSystem& { return fs; }, fs.clock, console,
      OutputForm::kShellCommand, state);
  // Lost output must not look like success to a caller, so the exit code is 1 and the reason goes
  // to the screen, which can still be written.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(console.screenText, "Cannot write the result command to standard output.");
}

}  // namespace
}  // namespace dirhop
