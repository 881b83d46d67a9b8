// The state of one search: the arguments, the drive list, the level slots and the records they
// reach. Everything a run changes lives here, so one process can run many searches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/arena.h"

namespace dirhop {

// Work one run may do: the 13,744th step stops it.
inline constexpr long kStepBudget = 13743;

// One candidate directory of one level. The path is the full path from the root of the drive
// being searched, held right behind the record.
struct Candidate {
  Candidate* next;
  std::int32_t position;  // 1 + index of the abbreviation in the name; 0 when admitted by "*"
  std::uint32_t pathLength;
  char path[1];  // pathLength bytes and a terminating zero
};

// One listed subdirectory while it is matched and ranked: the names of a listing are taken one at
// a time, as the listing delivers them, and only admitted names are kept, as candidates.
struct NameEntry {
  std::string_view listed;  // as the file system listed it
  std::string name;         // lower-cased; its memory is reused from name to name
};

struct SearchState {
  SearchState() = default;
  explicit SearchState(BlockSource* blocks) : candidates(blocks) {}

  int argCount = 0;
  std::vector<std::string>
      args;               // args[i] is argument i; the abbreviations are lower-cased in place
  std::string driveList;  // upper-cased drive letters in command-line order
  std::size_t currentDrive = 0;  // position in driveList of the drive being searched
  int firstAbbrevIndex = 0;
  int level = 0;
  int startLevel = 0;
  int levelOffset = 0;
  std::vector<Candidate*> levelHead;    // ranked list of each level
  std::vector<Candidate*> levelCursor;  // the candidate each level is trying
  bool rootEntered = false;             // whether the change to the drive's root succeeded
  long stepsTaken = 0;

  // Candidates live in `candidates`, a stack by level: building level L reuses the memory of the
  // lists of L and deeper, which nothing can reach any more.
  Arena candidates;
  std::vector<Arena::Mark> levelMark;  // where each level's list begins in `candidates`

  bool driveInUse() const { return currentDrive < driveList.size(); }
  int lastLevel() const { return argCount + levelOffset - 1; }
};

// Empties every level slot.
void clearLevels(SearchState& s);

// Sizes the level slots for every level a search from `level` can reach with the abbreviations
// from firstAbbrevIndex on, and places a start candidate with `startPath` at `level`.
void setUpLevels(SearchState& s, std::string_view startPath);

// Places a start candidate with `path`, alone in its list, at `level`.
void placeStartCandidate(SearchState& s, std::string_view path);

// A candidate with `path`, allocated from the candidate arena.
Candidate* newCandidate(SearchState& s, std::int32_t position, std::string_view parentPath,
                        char separator, std::string_view name);

}  // namespace dirhop
