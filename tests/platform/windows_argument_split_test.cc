#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/argument_split.h"

namespace dirhop {
namespace {

TEST(SplitCommandLineTest, SplitsByTheInterpretersOwnRule) {
  struct Row {
    const char* line;
    std::vector<std::string> args;
  };
  const Row rows[] = {
      // The program's name: a word, or a quoted stretch that may hold blanks; no escapes in it.
      {"z_subprg.exe", {"z_subprg.exe"}},
      {"  z_subprg ab", {"z_subprg", "ab"}},
      {"\"C:\\Program Files\\dirhop\\z_subprg.exe\" ab",
       {"C:\\Program Files\\dirhop\\z_subprg.exe", "ab"}},
      {"\"C:\\dir\\\"ab", {"C:\\dir\\", "ab"}},
      // Runs of spaces and tabs split; blanks at either end make nothing.
      {"z  c: \t ab\tgh  ", {"z", "c:", "ab", "gh"}},
      // Wildcards arrive as typed.
      {"z * a?c [x]", {"z", "*", "a?c", "[x]"}},
      // Double quotes: blanks inside belong to the argument; an empty pair is an empty argument.
      {"z \"a b\" \"\" c", {"z", "a b", "", "c"}},
      {"z \"\"", {"z", ""}},
      {"z a\"b c\"d e", {"z", "ab cd", "e"}},
      {"z \"open to the end", {"z", "open to the end"}},
      // A backslash right before a double quote gives the quote; elsewhere it stays.
      {"z a\\\"b \"x\\\"y z\"", {"z", "a\"b", "x\"y z"}},
      {"z a\\b c\\\\ d\\", {"z", "a\\b", "c\\\\", "d\\"}},
      // UTF-8 passes byte for byte.
      {"z caf\xc3\xa9 \"\xe6\x97\xa5 \xe6\x9c\xac\"",
       {"z", "caf\xc3\xa9", "\xe6\x97\xa5 \xe6\x9c\xac"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(splitCommandLine(row.line), row.args);
  }
}

TEST(EchoedArgumentsTest, TakesTheTextBetweenTheFirstAndTheLastHashAsData) {
  struct Row {
    const char* shown;
    bool valid;
    std::vector<std::string> args;  // after "c:", which the command line gave
  };
  const Row rows[] = {
      // As the interpreter shows "rem * #%*#" after the prompt "-", with a blank at the end.
      {"-rem * #ab gh# ", true, {"c:", "ab", "gh"}},
      {"-rem * ## ", true, {"c:"}},
      // Every character the interpreter would act on arrives as it is; "#" inside too.
      {"-rem * #a&b | c<d>e ^f (x86) %PATH% !x! ,;= g#h# ",
       true,
       {"c:", "a&b", "|", "c<d>e", "^f", "(x86)", "%PATH%", "!x!", ",;=", "g#h"}},
      // Quotes keep blanks, as on the command line.
      {"-rem * #\"a b\" \"\" \"& x\"# ", true, {"c:", "a b", "", "& x"}},
      // Anything else is no such line.
      {"", false, {"c:"}},
      {"-rem * #ab", false, {"c:"}},
      {"no marks at all", false, {"c:"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    std::vector<std::string> args{"c:"};
    EXPECT_EQ(echoedArguments(row.shown, args), row.valid);
    EXPECT_EQ(args, row.args);
  }
}

}  // namespace
}  // namespace dirhop
