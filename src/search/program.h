// One run of the program: the settings, the search the command line asks for, the results written
// in the form asked for, and the end of the screen line when asked for.
#pragma once

#include <string>
#include <vector>

#include "search/search_state.h"
#include "search/settings.h"

namespace dirhop {

class Console;
class FileSystem;

// Returns the exit code. `commandForm` is how the platform's caller runs a command; `state` is
// the search's, fresh.
int runProgram(const EnvironmentLookup& env, const std::vector<std::string>& argv, FileSystem& fs,
               Console& console, OutputForm commandForm, SearchState& state);

}  // namespace dirhop
