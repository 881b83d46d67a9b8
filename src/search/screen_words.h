// The texts whose words depend on who reads them: as the program has always shown them, or, in a
// person's run (DIRHOP_INTERACTIVE=1), in the terms of the system it runs on.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "search/messages.h"

namespace dirhop {

struct ScreenWords {
  const char* usageExample = msg::kUsageExample;
  const char* usageSeeAlso = msg::kUsageSeeAlso;
  const char* separator = msg::kSeparator;
  const char* driveNotFound = msg::kDriveNotFound;  // every X stands for the drive letter
  std::string howToAsk;                             // after a miss; empty: nothing
};

// A person's words on a system with `traits`. `skipsLevels`: words that find nothing level by
// level are tried at any depth; `spansLevels`: an argument ** spans levels. The hint after a miss
// tells what works there and never a setting that is already set.
ScreenWords wordsForAPerson(const PlatformTraits& traits, bool skipsLevels, bool spansLevels);

}  // namespace dirhop
