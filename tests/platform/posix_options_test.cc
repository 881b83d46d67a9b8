// What the program's start gives the POSIX platform from the settings: the limits of its waits
// and its read-ahead.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "platform/posix/platform.h"
#include "search/settings.h"

namespace dirhop {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs an environment given as a map through readSettings and posixOptions, so a test sees the
// options that those variables lead to.
PosixOptions optionsFor(const std::map<std::string, std::string>& env, const SteadyClock& clock) {
  // The map is captured by value because the options are used after this function returns, when a
  // map passed as a temporary is gone; the pointers handed out point into the closure's own copy.
  EnvironmentLookup lookup = [env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  Settings settings;
  PlatformSettings platform;
  std::string message;
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning
  // PosixOptions cannot do.
  EXPECT_TRUE(readSettings(lookup, OutputForm::kShellCommand, settings, platform, message))
      << message;
  return posixOptions(platform, clock, lookup);
}

TEST(PosixOptionsTest, TheSettingsChooseTheLimitsAndTheReadAhead) {
  struct Row {
    const char* comment;
    std::map<std::string, std::string> env;
    long directoryMs;
    long runMs;  // after the clock's start; 0 for no limit
    int workers;
    // True just where DIRHOP_READ_AHEAD is unset: naming a count, even 0, turns it off.
    bool whenCold;
  };
  const Row rows[] = {
      {"the defaults", {}, 2000, 30000, 8, true},
      {"no limits", {{"DIRHOP_TIMEOUT", "0"}, {"DIRHOP_RUN_TIMEOUT", "0"}}, 0, 0, 8, true},
      {"limits asked for",
       {{"DIRHOP_TIMEOUT", "7"}, {"DIRHOP_RUN_TIMEOUT", "86400000"}},
       7,
       86400000,
       8,
       true},
      {"workers asked for start at once", {{"DIRHOP_READ_AHEAD", "3"}}, 2000, 30000, 3, false},
      {"no workers", {{"DIRHOP_READ_AHEAD", "0"}}, 2000, 30000, 0, false},
  };
  // One clock serves all rows, as runStart is compared with this very clock's start.
  const SteadyClock clock;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    PosixOptions options = optionsFor(row.env, clock);
    EXPECT_EQ(options.limits.directoryMs, row.directoryMs);
    EXPECT_EQ(options.limits.runMs, row.runMs);
    EXPECT_EQ(options.runStart, clock.start());
    EXPECT_EQ(options.readAhead.workers, row.workers);
    EXPECT_EQ(options.readAhead.whenCold, row.whenCold);
    EXPECT_THAT(options.readAhead.skippedPaths, IsEmpty());
    EXPECT_THAT(options.readAhead.skippedNames, IsEmpty());
  }
  // The platform reads PWD and the drives through the settings' own lookup.
  PosixOptions options = optionsFor({{"DIRHOP_DRIVE_X", "/x"}}, clock);
  // Fatal, since the next lines call the lookup.
  ASSERT_TRUE(options.env);
  EXPECT_STREQ(options.env("DIRHOP_DRIVE_X"), "/x");
  EXPECT_EQ(options.env("PWD"), nullptr);
}

TEST(PosixOptionsTest, TheWorkersNeverReadWhatTheUserExcludes) {
  const SteadyClock clock;
  // Colons separate the entries: "/a//b/" becomes the path "/a/b", while "Node_Modules", having no
  // slash, becomes a name in lower case.
  PosixOptions options = optionsFor({{"DIRHOP_SKIP", "/a//b/:Node_Modules:/c"}}, clock);
  EXPECT_THAT(options.readAhead.skippedPaths, ElementsAre("/a/b", "/c"));
  EXPECT_THAT(options.readAhead.skippedNames, ElementsAre("node_modules"));
}

}  // namespace
}  // namespace dirhop
