// What a platform takes from the settings. They are read with the search's own at the program's
// start, which hands these to the platform it makes; the search never reads them.
#pragma once

#include <string>
#include <vector>

#include "platform/limits.h"

namespace dirhop {

struct PlatformSettings {
  // DIRHOP_TIMEOUT (directoryMs) and DIRHOP_RUN_TIMEOUT (runMs), in milliseconds, 0 none.
  Limits limits{.directoryMs = 2000, .runMs = 30000};
  int readAhead = 8;              // DIRHOP_READ_AHEAD (workers, 0 none)
  bool readAheadWhenCold = true;  // unset: only once the search waits for a disk
  // DIRHOP_SKIP, never read ahead: full paths (as FileSystem::fullPath names them) and names, A
  // to Z lower-cased.
  std::vector<std::string> skippedPaths;
  std::vector<std::string> skippedNames;
};

}  // namespace dirhop
