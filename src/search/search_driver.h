// The depth-first search with backtracking and its step budget. What it finds goes to a sink that
// the caller supplies, which decides how a result is written and whether the search goes on.
#pragma once

#include <string_view>

#include "platform/file_system.h"
#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;

// One directory found: a candidate of the last level, on the drive `drive` ('\0' when no drive
// is in use).
struct SearchResult {
  const Candidate& candidate;
  char drive;
};

class ResultSink {
 public:
  // Takes one result. True to go on searching for more, false to end the search here.
  virtual bool take(const SearchResult& result) = 0;

 protected:
  ~ResultSink() = default;
};

// Runs steps from the cursor of `level` until the search ends; returns the exit code: 0 when the
// sink ended the search on a result, 1 after a message. When every match is asked for
// (s.everyMatch), each candidate of a last level goes to the sink in ranked order and the search
// goes on as if that level had been empty; the exit code is then 1, and the caller decides.
int searchStep(SearchState& s, FileSystem& fs, Console& console, ResultSink& results);

// Exit code 1 unless every match was asked for and something was found: the list may be cut,
// but what it holds is right.
int endCode(const SearchState& s);

// Whether the run's time limit has passed: the run then ends as when its budget is spent.
bool runTimeSpent(const SearchState& s);

// Ends the search with `message`, on a line of its own after a progress text; returns endCode.
int fail(SearchState& s, Console& console, const char* message);

// Ends a search that found nothing (nothing more, with every match asked for) with `message`,
// kNotFound or kBudgetExhausted, followed after kNotFound by how to ask when a person waits; or
// holds the message when s.holdMiss. Returns endCode.
int miss(SearchState& s, Console& console, const char* message);

// The notes a listing of the directory at `path` leaves: the directory itself, or links in it
// that did not answer.
void noteFaults(SearchState& s, const FileSystem& fs, Console& console, std::string_view path,
                Listing listing);

}  // namespace dirhop
