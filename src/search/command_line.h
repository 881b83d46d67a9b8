// The program's entry: sorts the arguments into drive arguments and abbreviations, answers a
// command line without abbreviation or with a path separator, sets up a root or a relative search
// and runs it.
#pragma once

#include <string>
#include <vector>

#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;

// `argv[0]` is the program's path. Returns the exit code: 0 after the result command, 1 after any
// message. Never writes to standard output except the result command.
int runCommandLine(SearchState& s, std::vector<std::string> argv, FileSystem& fs, Console& console);

}  // namespace dirhop
