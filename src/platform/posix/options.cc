#include <chrono>

#include "platform/posix/platform.h"

namespace dirhop {

PosixOptions posixOptions(const Settings& settings, const SteadyClock& clock,
                          const EnvironmentLookup& env) {
  PosixOptions options;
  options.directoryMs = settings.directoryMs;
  if (settings.runMs > 0) {
    options.runEnds = clock.start() + std::chrono::milliseconds(settings.runMs);
  }
  options.readAhead = {settings.readAhead, settings.readAheadWhenCold, settings.excluded.paths,
                       settings.excluded.names};
  options.env = env;
  return options;
}

}  // namespace dirhop
