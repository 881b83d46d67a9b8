// The rule of the time limits that every platform keeps: a call waits for the directory's limit
// from when it begins, never past the run's end.
#include "platform/limits.h"

#include <gtest/gtest.h>

#include <chrono>

namespace dirhop {
namespace {

using std::chrono::milliseconds;

TEST(LimitsTest, ACallWaitsForTheDirectoryLimitButNeverPastTheRunEnd) {
  struct Row {
    const char* rule;
    long directoryMs;
    long runMs;
    long nowMs;
    long deadlineMs;  // -1: none
  } rows[] = {
      {"should_wait_for_ever_without_a_limit", 0, 0, 500, -1},
      {"should_count_the_directory_limit_from_the_call", 2000, 0, 500, 2500},
      {"should_end_at_the_run_end_without_a_directory_limit", 0, 30000, 500, 30000},
      {"should_take_the_directory_limit_when_it_ends_first", 2000, 30000, 500, 2500},
      {"should_take_the_run_end_when_it_comes_first", 2000, 30000, 29000, 30000},
      {"should_end_at_once_once_the_run_is_spent", 2000, 30000, 31000, 30000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    Limits limits{.directoryMs = row.directoryMs, .runMs = row.runMs};
    EXPECT_EQ(limits.bounded(), row.deadlineMs >= 0);
    // The same rule on the fake's clock of milliseconds and on the system's steady clock.
    milliseconds deadline = limits.deadline(milliseconds(row.nowMs));
    auto fine = limits.deadline(std::chrono::steady_clock::duration(milliseconds(row.nowMs)));
    if (row.deadlineMs < 0) {
      EXPECT_EQ(deadline, milliseconds::max());
      EXPECT_EQ(fine, std::chrono::steady_clock::duration::max());
    } else {
      EXPECT_EQ(deadline, milliseconds(row.deadlineMs));
      EXPECT_EQ(fine, milliseconds(row.deadlineMs));
    }
  }
}

TEST(LimitsTest, TheRunIsSpentAtItsEndAndNeverWithoutALimit) {
  Limits limits{.runMs = 100};
  EXPECT_FALSE(limits.runSpent(milliseconds(99)));
  EXPECT_TRUE(limits.runSpent(milliseconds(100)));
  EXPECT_FALSE(Limits{}.runSpent(milliseconds::max()));
}

}  // namespace
}  // namespace dirhop
