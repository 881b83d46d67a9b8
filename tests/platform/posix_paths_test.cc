#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/platform.h"

namespace dirhop {
namespace {

TEST(HomeDirectoryOfTest, TakesTheFirstEntryOfTheUserFromThePasswordFile) {
  struct Row {
    const char* passwd;
    unsigned long uid;
    const char* home;
  };
  const Row rows[] = {
      {"root:x:0:0:root:/root:/bin/sh\nann:x:1000:1000:Ann:/home/ann:/bin/sh\n", 1000, "/home/ann"},
      {"root:x:0:0:root:/root:/bin/sh\nann:x:1000:1000:Ann:/home/ann:/bin/sh\n", 0, "/root"},
      {"ann:x:1000:1000::/home/ann:/bin/sh", 1000, "/home/ann"},  // no line end after the last
      {"a:x:1000:1:::\nb:x:1000:1::/b:\n", 1000, ""},             // the first entry holds none
      {"a:x:10000:1::/a:\nb:x:100:1::/b:\n", 100, "/b"},          // an id is read whole
      {"a:x:+100:1::/a:\nb:x:100x:1::/b:\nc:x::1::/c:\n", 100, ""},
      {"short:x:100\nfine:x:100:1::/fine:\n", 100, ""},  // a line cut short holds no home
      {"\n\n", 0, ""},
      {"", 0, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(homeDirectoryOf(row.passwd, row.uid), row.home) << row.passwd << " uid " << row.uid;
  }
}

TEST(NormalizeLexicallyTest, ReadsAPathAsTheShellsLogicalCd) {
  struct Row {
    const char* path;
    const char* normal;
  };
  const Row rows[] = {
      {"/a/../b", "/b"},
      {"/a/./b/", "/a/b"},
      {"//a//b", "/a/b"},
      {"/..", "/"},
      {"/a/../..", "/"},
      {"/", "/"},
      {"a/../b", "b"},
      {"./a", "a"},
      {"../a", "../a"},
      {"a/../../b", "../b"},
      {".", "."},
      {"a/..", "."},
      {"/x/y/../../z/.", "/z"},
      {"/a b/../c\nd", "/c\nd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(normalizeLexically(row.path), row.normal);
  }
}

// PWD and DIRHOP_DRIVE_X reach the platform through the lookup the settings are read through,
// never from the process's own environment, which here says otherwise.
TEST(PosixEnvironmentTest, PwdAndDrivesComeThroughTheLookup) {
  char pattern[] = "/tmp/dirhop-env-XXXXXX";
  char resolved[PATH_MAX];
  const std::string top = realpath(mkdtemp(pattern), resolved);
  ASSERT_EQ(mkdir((top + "/real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((top + "/real/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("real", (top + "/lnk").c_str()), 0);
  const std::string before = std::filesystem::current_path();
  ASSERT_EQ(chdir((top + "/lnk").c_str()), 0);
  const char* shellPwd = std::getenv("PWD");
  const std::string savedPwd = shellPwd != nullptr ? shellPwd : "";
  setenv("PWD", (top + "/real").c_str(), 1);
  setenv("DIRHOP_DRIVE_Q", "/", 1);

  std::map<std::string, std::string> env{
      {"PWD", top + "/lnk"}, {"DIRHOP_DRIVE_Q", top + "/lnk/sub"}, {"DIRHOP_DRIVE_R", "sub"}};
  PosixOptions options;
  options.env = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  auto injected = makePosixFileSystem(options);
  std::string text;
  EXPECT_TRUE(injected->currentDir(text));
  EXPECT_EQ(text, top.substr(1) + "/lnk");  // the shell's name, through the link
  ASSERT_TRUE(injected->selectDrive('Q'));
  EXPECT_EQ(injected->fullPath(""), top + "/lnk/sub");
  ASSERT_TRUE(injected->selectDrive('R'));  // relative: from the start as the shell names it
  EXPECT_EQ(injected->fullPath(""), top + "/lnk/sub");
  EXPECT_FALSE(injected->selectDrive('S'));

  auto bare = makePosixFileSystem();  // no lookup: no variable is set
  EXPECT_TRUE(bare->currentDir(text));
  EXPECT_EQ(text, top.substr(1) + "/real");
  EXPECT_FALSE(bare->selectDrive('Q'));

  unsetenv("DIRHOP_DRIVE_Q");
  setenv("PWD", savedPwd.c_str(), 1);
  ASSERT_EQ(chdir(before.c_str()), 0);
  std::filesystem::remove_all(top);
}

}  // namespace
}  // namespace dirhop
