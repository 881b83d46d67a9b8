// One run of the program: the settings, the search the command line asks for, the results written
// in the form asked for, and the end of the screen line when asked for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "search/search_state.h"
#include "search/settings.h"

namespace dirhop {

class Clock;
class Console;
class FileSystem;

// The file system the search runs on, asked for once the settings are read and only when they
// are valid, with what the platform takes from them (its time limits, its read-ahead).
using FileSystemFor = std::function<FileSystem&(const PlatformSettings& settings)>;

// Returns the exit code. `clock` started with the run; `commandForm` is how the platform's caller
// runs a command; `state` is the search's, fresh.
int runProgram(const EnvironmentLookup& env, const std::vector<std::string>& argv,
               const FileSystemFor& fileSystem, const Clock& clock, Console& console,
               OutputForm commandForm, SearchState& state);

}  // namespace dirhop
