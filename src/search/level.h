// Listing one level and ranking its candidates: which subdirectories an abbreviation admits, at
// what match position, and the order in which the search tries them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "search/name_match.h"
#include "search/search_state.h"

namespace dirhop {

// Whether a directory of the (lower-cased) name is excluded: it is never a candidate.
bool isExcludedName(const Exclusions& excluded, std::string_view lowered);

// Whether the directory at `path` (from the root of the current drive) is excluded: it is never a
// candidate and never entered.
bool isExcludedPath(const Exclusions& excluded, const FileSystem& fs, std::string_view path);

// Threads candidates into a level's list, best first: a smaller position displaces the head;
// behind the head a newcomer passes every member of smaller position, and of equal position with
// a path no longer than its own. Each insertion takes O(log R) instead of a walk from the head (R:
// the runs described below).
//
// Behind the head a walk from the head would stop at the first member whose key (position, path
// length) is greater than the newcomer's. That member is always a record: a member greater than
// every member before it. So the members behind the head fall into runs, each a record followed by
// the members up to the next record, and records only grow along the list: the newcomer goes at the
// end of the run of the greatest record not greater than its key, and starts a run of its own when
// it is greater than that record. A displaced head becomes the first member behind the new head, a
// record that absorbs the runs of records not greater than itself.
class LevelRanker {
 public:
  explicit LevelRanker(Candidate*& head) : head_(head) {}
  void insert(Candidate* c);

  // Whether a newcomer of `position` and path length `pathLength` would go behind every member.
  bool goesLast(std::int32_t position, std::uint32_t pathLength) const;

  // Reads the runs anew from the list, after it was cut or moved from outside.
  void rebuild();

 private:
  struct Run {
    Candidate* first;
    Candidate* last;
  };
  Candidate*& head_;
  std::map<std::uint64_t, Run> runs_;  // by the key of their record
};

// Keeps candidate `c`, the last made since `before`, in `ranker` unless its path is excluded or,
// for an entry of unknown kind, `resolver` finds no directory (no answer: the path is noted in
// s.stalledLinks); else takes it back. Only here is a link looked at: one that the name already
// rules out costs nothing, even when its target would never answer.
void keepIfDirectory(SearchState& s, const FileSystem& fs, LevelRanker& ranker, Candidate* c,
                     Arena::Mark before, EntryKind kind, EntryResolver& resolver,
                     std::string_view listed);

// The most bytes a level's list takes before it is cut to its best half: a level holds the first
// of its ranked order, never more than this. A level that was cut (LevelSlot::cut) ends the
// search as a spent budget does once the search has tried all it holds.
inline constexpr std::size_t kMostLevelBytes = std::size_t{1} << 20;

// Builds the list of `level` from the current directory, below the cursor of `level - 1`. A
// candidate that could not be entered (`entered` false) has an empty level.
Listing buildLevel(SearchState& s, FileSystem& fs, bool entered);

}  // namespace dirhop
