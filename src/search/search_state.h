// The state of one search: the query, the drive being searched, the level slots and the records
// they reach. Everything a run changes lives here, so one process can run many searches.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "search/arena.h"
#include "search/listing_record.h"
#include "search/screen_words.h"

namespace dirhop {

class Clock;
class JumpMemory;
class MemoryFile;

// Work one run may do: the 13,744th step stops it.
inline constexpr long kStepBudget = 13743;

// One candidate directory of one level. Its path, the full path from the root of the drive being
// searched, follows the record in the same block, ended by a zero byte.
struct Candidate {
  Candidate* next = nullptr;
  std::int32_t position = 0;  // 1 + index of the abbreviation in the name; 0 when admitted by "*"
  std::uint32_t pathLength = 0;

  char* pathBytes() { return reinterpret_cast<char*>(this + 1); }
  const char* pathBytes() const { return reinterpret_cast<const char*>(this + 1); }
  std::string_view path() const { return {pathBytes(), pathLength}; }
};

// One listed subdirectory while it is matched and ranked: the names of a listing are taken one at
// a time, as the listing delivers them, and only admitted names are kept, as candidates.
struct NameEntry {
  std::string_view listed;  // as the file system listed it
  std::string name;         // lower-cased; its memory is reused from name to name
};

// The command line turned into what it asks for.
struct Query {
  std::string driveList;             // upper-cased drive letters in command-line order
  std::vector<std::string> abbrevs;  // one per level below the start, lower-cased
  bool relative = false;             // from the current directory; the drive list is then empty
};

// What the user excludes from every search.
struct Exclusions {
  std::vector<std::string> paths;  // full paths, as FileSystem::fullPath names them
  std::vector<std::string> names;  // lower-cased as abbreviations are

  bool empty() const { return paths.empty() && names.empty(); }
};

// One level of the search: its ranked list, the candidate it is trying, and where its records
// begin in the candidate arena.
struct LevelSlot {
  Candidate* levelHead = nullptr;
  Candidate* levelCursor = nullptr;
  Arena::Mark mark;
  bool cut = false;  // the list holds the first of the level's ranked order only
};

struct SearchState {
  SearchState() = default;
  explicit SearchState(BlockSource* blocks) : candidates(blocks) {}

  Query query;
  std::size_t currentDrive = 0;  // position in query.driveList of the drive being searched
  int level = 0;
  int startLevel = 0;
  std::vector<LevelSlot> levels;  // levels[L] for L from 0 to lastLevel()
  bool rootEntered = false;       // whether the change to the drive's root succeeded
  bool everyMatch = false;        // every candidate of the last level is a result, not its head
  long mostMatches = 0;           // with everyMatch: the list ends once it holds this many (0 none)
  bool spanLevels = false;        // an abbreviation "**" stands for any number of levels
  // After a miss, the words in order at any depth, hidden directories in the walk too.
  bool anyDepth = false;
  bool hiddenLast = false;
  Exclusions excluded;  // never candidates, never entered
  // Links of the last listing that did not answer, with what the resolver said of them.
  std::vector<std::pair<std::string, EntryKind>> stalledLinks;
  std::vector<std::string_view> nextDirs;  // handed to the read-ahead; its memory is reused
  bool screenLineOpen = false;             // a progress text waits for the rest of its line
  // How the run talks to a person waiting at a terminal: whether each drive's "searching X:"
  // text is shown, whether a miss is followed by how to ask, and in which words.
  bool drivesShown = true;
  bool missExplained = false;
  ScreenWords words;
  std::string drivesPassedOver;  // drive letters left out of the drive list without a word
  // Drive letters left out of the drive list without a word when their drive is not present.
  std::string drivesPassedOverWhenAbsent;
  // Directories listed in the run, by every pass and drive: the step budget counts them.
  long stepsTaken = 0;
  long resultsFound = 0;  // handed to the result sink
  // The run's listings, kept when more than one pass may reach a directory (see ListingRecord).
  ListingRecord listed;
  // A search that another may follow ends a miss without a word: the message is held here, and
  // shown once no search follows.
  bool holdMiss = false;
  const char* heldMiss = nullptr;
  std::vector<std::string> notedPaths;  // each directory is noted once a run, however often tried
  // The run ends once `clock` has passed `runMs` (0: no limit), as when the budget is spent.
  const Clock* clock = nullptr;
  long runMs = 0;
  // Where the platform keeps the memory of visits (none: nowhere), and the run's use of it, asked
  // before the search (none: the search alone answers).
  MemoryFile* memoryFile = nullptr;
  JumpMemory* memory = nullptr;

  // Candidates live in `candidates`, a stack by level: building level L reuses the memory of the
  // lists of L and deeper, which nothing can reach any more.
  Arena candidates;

  bool driveInUse() const { return currentDrive < query.driveList.size(); }
  char driveLetter() const { return driveInUse() ? query.driveList[currentDrive] : '\0'; }
  int lastLevel() const { return startLevel + static_cast<int>(query.abbrevs.size()); }
  // The abbreviation that level L (below the start level) is matched against.
  const std::string& abbreviation(int L) const {
    return query.abbrevs[static_cast<std::size_t>(L - startLevel - 1)];
  }
  LevelSlot& slot(int L) { return levels[static_cast<std::size_t>(L)]; }
  const LevelSlot& slot(int L) const { return levels[static_cast<std::size_t>(L)]; }
};

// Empties every level slot.
void clearLevels(SearchState& s);

// Sizes the level slots for every level a search from `level` can reach with the query's
// abbreviations, and places a start candidate with `startPath` at `level`, the start level.
void setUpLevels(SearchState& s, std::string_view startPath);

// Places a start candidate with `path`, alone in its list, at `level`.
void placeStartCandidate(SearchState& s, std::string_view path);

// A candidate whose path is `parentPath`, `separator` (none when zero) and `name`, allocated from
// the candidate arena.
Candidate* newCandidate(SearchState& s, std::int32_t position, std::string_view parentPath,
                        char separator, std::string_view name);

}  // namespace dirhop
