#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace dirhop {
namespace {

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

}  // namespace
}  // namespace dirhop
