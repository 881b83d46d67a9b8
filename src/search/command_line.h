// The program's entry: turns the arguments into a query (drive arguments, abbreviations, relative
// or not), answers a command line without abbreviation or with a path separator, sets up a root or
// a relative search and runs it.
#pragma once

#include <string>
#include <vector>

#include "search/search_driver.h"
#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;

// The query that `argv` (argv[0] the program's path) asks for: the unbroken run of drive
// arguments from argv[1], then one abbreviation per level, lower-cased. False when no abbreviation
// follows the drive arguments.
bool parseCommandLine(const std::vector<std::string>& argv, Query& query);

// Runs the search that `argv` asks for, handing what it finds to `results`. Returns the exit
// code: 0 after a result, 1 after any message.
int runCommandLine(SearchState& s, const std::vector<std::string>& argv, FileSystem& fs,
                   Console& console, ResultSink& results);

}  // namespace dirhop
