// How the program's start reads the environment: one lookup, through which the settings and the
// platform read every variable.
#pragma once

#include <functional>

namespace dirhop {

// The value of an environment variable, or nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

}  // namespace dirhop
