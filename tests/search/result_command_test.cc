#include "search/result_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace dirhop {
namespace {

TEST(QuotingTest, PosixShellFormByContent) {
  struct Row {
    std::string path;
    std::string quoted;
  };
  const Row rows[] = {
      // Bare: letters, digits and / . _ - + , : @ %
      {"/usr/local/bin", "/usr/local/bin"},
      {"/a-b_c.d+e,f:g@h%i", "/a-b_c.d+e,f:g@h%i"},
      // Double quotes: nothing inside is special to the shell there.
      {"/program files/editor", "\"/program files/editor\""},
      {"/a;b", "\"/a;b\""},
      {"/a&b|c<d>e", "\"/a&b|c<d>e\""},
      {"/it's", "\"/it's\""},
      {"/tab\there", "\"/tab\there\""},
      {"/new\nline", "\"/new\nline\""},
      {"/*?[~#", "\"/*?[~#\""},
      {"/caf\xc3\xa9", "\"/caf\xc3\xa9\""},
      // Single quotes: $ ` \ " ! would be special inside double quotes.
      {"/$(rm -rf ~)", "'/$(rm -rf ~)'"},
      {"/`id`", "'/`id`'"},
      {"/back\\", "'/back\\'"},
      {"/say \"hi\"", "'/say \"hi\"'"},
      {"/bang!", "'/bang!'"},
      {"/it's $HOME", "'/it'\\''s $HOME'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(quoteForPosixShell(row.path), row.quoted);
  }
}

TEST(QuotingTest, CommandInterpreterFormQuotesSpacesAndSeparators) {
  // Bare: nothing the interpreter acts on, bytes above 127 included.
  for (const char* p : {"\\plain", "\\a-b_c.d+e@f#g$h~i'j`k[l]m{n}", "\\caf\xc3\xa9"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(quoteForCommandInterpreter(p), p);
  }
  for (const char* p : {"\\with space", "\\a&b", "\\a|b", "\\a<b", "\\a>b", "\\a^b", "\\(x)",
                        "\\a,b", "\\a;b", "\\a=b", "\\%PATH%", "\\!x!"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(quoteForCommandInterpreter(p), std::string("\"") + p + "\"");
  }
}

// What the shell makes of the quoted form is the only judge: sh must read back the exact bytes.
TEST(QuotingTest, ShReadsBackEveryByteOfHostileNames) {
  const std::string names[] = {
      "/$(touch pwned)", "/`touch pwned`",
      "/a;touch pwned",  "/'; touch pwned; '",
      "/x\"y",           "/back\\",
      "/new\n",          "/\x01\x1f\x7f\xff",
      "/a b\tc",         "/!!",
      "/${HOME}",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string script = "printf '%s' " + quoteForPosixShell(name);
    std::string command = "sh -c \"$DIRHOP_SCRIPT\"";
    setenv("DIRHOP_SCRIPT", script.c_str(), 1);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string read;
    char buffer[256];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) read.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(read, name);
  }
  unsetenv("DIRHOP_SCRIPT");
}

}  // namespace
}  // namespace dirhop
