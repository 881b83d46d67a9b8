// The memory file on a real folder: read in pieces of whole records, however the records fall
// against the size of a piece.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/memory_file.h"

namespace dirhop {
namespace {

using namespace std::string_literals;

TEST(PosixMemoryPiecesTest, PiecesAreWholeRecordsAndAddUpToTheFile) {
  char made[] = "/tmp/dirhop-memory-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string folder = std::string(made) + "/dirhop";
  // Records shorter than a piece, one of exactly a piece, one longer than two, and a last one
  // cut short (no NUL: a write still arriving).
  const std::vector<std::string> records = {"+1 1 /a", "=2 3 /bb/c", "+1 1 /" + std::string(9, 'x'),
                                            "+1 2 /" + std::string(40, 'y'), "+1 3 /d"};
  for (std::size_t piece : {std::size_t{4}, std::size_t{16}, std::size_t{1000}}) {
    SCOPED_TRACE(piece);
    std::filesystem::remove_all(folder);
    PosixMemoryFile file(folder, kMemoryWritersWait, piece);
    std::string whole;
    for (const std::string& r : records) {
      std::string record = r + '\0';
      if (&r == &records.back()) record.pop_back();
      ASSERT_TRUE(file.append(record));
      whole += record;
    }
    std::vector<std::string> pieces;
    std::int64_t changed = 0;
    std::size_t size = 0;
    ASSERT_EQ(file.readPieces([&](std::string_view p) { pieces.emplace_back(p); }, changed, size),
              MemoryFile::State::kRead);
    EXPECT_EQ(size, whole.size());
    EXPECT_GT(changed, 0);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      joined += pieces[i];
      if (i + 1 < pieces.size()) {
        EXPECT_EQ(pieces[i].back(), '\0');
      }
    }
    EXPECT_EQ(joined, whole);
    EXPECT_TRUE(pieces.back().ends_with("\0+1 3 /d"s));
    EXPECT_EQ(pieces.size() == 1, piece == 1000);
  }
  // Appended records, each with a NUL before it: a piece ends between two NULs, so that the
  // reader sees each record followed by the next one's NUL.
  for (std::size_t piece : {std::size_t{24}, std::size_t{30}}) {
    SCOPED_TRACE(piece);
    std::filesystem::remove_all(folder);
    PosixMemoryFile file(folder, kMemoryWritersWait, piece);
    for (const char* path : {"/a", "/bbbbbbbbbb", "/c", "/dddd"}) {
      ASSERT_TRUE(file.append("\0+1 1 "s + path + '\0'));
    }
    std::vector<std::string> pieces;
    std::int64_t changed = 0;
    std::size_t size = 0;
    file.readPieces([&](std::string_view p) { pieces.emplace_back(p); }, changed, size);
    ASSERT_GT(pieces.size(), 1u);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].front(), '\0');
      EXPECT_EQ(pieces[i - 1].back(), '\0');
    }
  }
  std::filesystem::remove_all(made);
  // No folder: absent, nothing handed on.
  PosixMemoryFile none(std::string(made) + "/none");
  std::int64_t changed = 0;
  std::size_t size = 1;
  EXPECT_EQ(none.readPieces([](std::string_view) { FAIL(); }, changed, size),
            MemoryFile::State::kAbsent);
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace dirhop
