#include "platform/windows/argument_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      {"\"C:\\Program Files\\dirhop\\z_subprg.exe\" ab", {"C:\\Program Files\\dirhop\\z_subprg.exe", "ab"}},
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
      {"z caf\xc3\xa9 \"\xe6\x97\xa5 \xe6\x9c\xac\"", {"z", "caf\xc3\xa9", "\xe6\x97\xa5 \xe6\x9c\xac"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(splitCommandLine(row.line), row.args);
  }
}

}  // namespace
}  // namespace dirhop
