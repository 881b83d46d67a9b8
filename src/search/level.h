// Listing one level and ranking its candidates: which subdirectories an abbreviation admits, at
// what match position, and the order in which the search tries them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "search/search_state.h"

namespace dirhop {

class FileSystem;

// A to Z become a to z; every other byte, 128 to 255 included, stays as it is.
void lowerCase(std::string& text);

// 1 + index of the first occurrence of `abbrev` in `name`; 0 when it does not occur but `abbrev`
// begins with "*" (which admits every name); -1 when the name is not admitted.
std::int32_t matchPosition(std::string_view abbrev, std::string_view name);

// Threads `c` into the list at `head`: a smaller position displaces the head; behind the head a
// newcomer passes every member of smaller position, and of equal position with a path no longer
// than its own.
void insertCandidate(Candidate*& head, Candidate* c);

// Builds levelHead[level] from the current directory, below levelCursor[level - 1]. A candidate
// that could not be entered (`entered` false) has an empty level.
void buildLevel(SearchState& s, FileSystem& fs, bool entered);

}  // namespace dirhop
