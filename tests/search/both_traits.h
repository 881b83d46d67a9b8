// Runs a suite under both trait sets of the in-memory platform: a drive-letter system (the
// default) and POSIX, as shipped. Expected outputs are written for the drive-letter system.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace dirhop::testing {

class BothTraits : public ::testing::TestWithParam<bool> {
 protected:
  bool posix() const { return GetParam(); }

  // `native` as the suite's traits write it: under POSIX there is no drive line and "/" stands
  // for "\".
  std::string out(std::string native) const {
    if (!posix()) return native;
    if (native.size() >= 4 && native.compare(1, 3, ":\r\n") == 0) native.erase(0, 4);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
  }
};

inline std::string traitsName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Posix" : "DriveLetters";
}

}  // namespace dirhop::testing

#define DIRHOP_UNDER_BOTH_TRAITS(suite) \
  INSTANTIATE_TEST_SUITE_P(Traits, suite, ::testing::Bool(), ::dirhop::testing::traitsName)
