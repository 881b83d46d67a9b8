// The depth-first search with backtracking, its step budget, and the result command.
#pragma once

#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;

// Runs steps from levelCursor[level] until the search ends; returns the exit code: 0 after the
// result command, 1 after a message.
int searchStep(SearchState& s, FileSystem& fs, Console& console);

// Writes the command that changes to `c`; returns exit code 0.
int writeResultCommand(const SearchState& s, const Candidate& c, FileSystem& fs, Console& console);

}  // namespace dirhop
