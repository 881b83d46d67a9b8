/*
 * Gathers settings, the clock's start and the environment lookup into one PosixOptions.
 */
#include "platform/posix/platform.h"

namespace dirhop {

PosixOptions posixOptions(const PlatformSettings& settings, const SteadyClock& clock,
                          const EnvironmentLookup& env) {
  PosixOptions options;
  options.limits = settings.limits;
  options.runStart = clock.start();
  // Filled by position: the order must match the fields of ReadAheadSettings.
  options.readAhead = {settings.readAhead, settings.readAheadWhenCold, settings.skippedPaths,
                       settings.skippedNames};
  options.env = env;
  return options;
}

}  // namespace dirhop
