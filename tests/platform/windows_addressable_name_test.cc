#include <gtest/gtest.h>

#include "platform/windows/addressable_name.h"

namespace dirhop {
namespace {

TEST(AddressableNameTest, NamesThePathRulesWouldChangeOrReadAsADeviceAreNotAddressable) {
  struct Row {
    const char* name;
    bool addressable;
  };
  const Row rows[] = {
      {"ab", true},
      {"a.b", true},
      {".ab", true},
      {"a b", true},
      // A trailing dot or blank is stripped: "ab." and "ab " would name "ab".
      {"ab.", false},
      {"ab ", false},
      {"ab..", false},
      {"ab. ", false},
      {"...", false},
      // Device names in any case, alone, before an extension or before blanks and an extension.
      {"con", false},
      {"CON", false},
      {"Com1", false},
      {"lpt9", false},
      {"PRN", false},
      {"aux", false},
      {"nul.x", false},
      {"nul.x.y", false},
      {"con.txt", false},
      {"con .txt", false},
      {"CONIN$", false},
      {"conout$.log", false},
      {"com\xc2\xb9", false},      // COM with a superscript one
      {"LPT\xc2\xb3.txt", false},  // and three
      // Near misses are plain names.
      {"cons", true},
      {"xcon", true},
      {"con_x", true},
      {"com0", true},
      {"com10", true},
      {"lpt", true},
      {"com\xc2\xb4", true},  // an acute accent, not a superscript
      {"nulx.txt", true},
      {"a.con", true},
      {"conin", true},
      {" con", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(isAddressableName(row.name), row.addressable);
  }
}

}  // namespace
}  // namespace dirhop
