// The search for a query in which the abbreviation "**" stands for zero or more levels of any
// directory the search may enter (with DIRHOP_GLOBSTAR=1).
//
// Order: shallowest first. Every match that lies fewer levels below the start comes before any
// that lies deeper; at an equal depth, matches come in the order of a depth-first search whose
// levels are ranked as every level is. The search therefore goes level by level (breadth first),
// keeping the directories of each level in that order: a directory's children follow it in the
// ranked order of its own listing. Each directory is entered and listed at most once per drive.
//
// Ranking: a level may be matched against several abbreviations at once ("pro ** src" matches
// the level below a "pro" directory against "**" and against "src"). A name's position is the
// smallest that any of them gives it; "**" gives every name position 1, as the empty abbreviation
// does. With one abbreviation per level (no "**" in play) this is the ranking of every search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "search/search_driver.h"
#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;

// The abbreviation that spans levels.
inline constexpr std::string_view kSpanning = "**";

// A query that spans levels holds at most this many abbreviations, "**" each counting as one:
// the level slots below a drive's root. The levels a "**" spans take no slot.
inline constexpr std::size_t kMostSpanningAbbrevs = 14;

// The most bytes that the records of the directories still to be entered, and of the directories
// above them, may take; beyond it the run ends as when its step budget is spent.
inline constexpr std::size_t kMostSpanBytes = std::size_t{2} << 20;

// Whether one of the query's abbreviations is "**".
bool spansLevels(const Query& query);

// Which abbreviations a path of directories has matched so far: bit p when the first p
// abbreviations match it exactly (a "**" matching any number of its levels).
using Matched = std::uint16_t;

// The abbreviations of a query as a matcher of paths, one level at a time.
class SpanPattern {
 public:
  explicit SpanPattern(const std::vector<std::string>& abbrevs);

  // What the start directory has matched: nothing, or the leading "**"s.
  Matched start() const { return closure(1); }

  // What a path that has matched `before` matches with one more level, a directory of the
  // (lower-cased) name `name`. `position` receives the name's rank position: the smallest that
  // any abbreviation open at that level gives it, or -1 when none admits it.
  Matched next(Matched before, std::string_view name, std::int32_t& position) const;

  // Whether the path matches the whole query.
  bool complete(Matched m) const { return (m & (1u << count_)) != 0; }
  // Whether a deeper directory could still match: some abbreviation is open.
  bool open(Matched m) const { return (m & ((1u << count_) - 1)) != 0; }

 private:
  // Adds what follows every matched "**" when it matches no level.
  Matched closure(Matched m) const;

  const std::vector<std::string>& abbrevs_;
  unsigned count_;
  Matched spanning_ = 0;  // bit p: abbreviation p is "**"
};

// The directories a search has listed, by identity: each is listed once, whatever paths lead
// to it.
using EnteredDirectories = std::unordered_set<DirectoryIdentity, IdentityHash>;

// How a walk of one drive ended.
enum class WalkEnd {
  kExhausted,    // every directory that could hold a match was entered
  kTaken,        // the sink ended it
  kBudgetSpent,  // the step budget, the run's time or the memory for the walk; nothing shown
};

// Walks the drive in use from the start candidate of the search's start level, shallowest first,
// and hands every complete match to `results` until it declines more. A directory in `entered` is
// not listed, and each one listed is added; every directory listed (not read from the run's
// record of listings) is a step of the budget. With `hiddenResults`, hidden directories are walked
// too, each at its depth, and what matches in them or below them goes to `hiddenResults`; without
// it, hidden entries are passed over.
WalkEnd walkSpanning(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
                     const SpanPattern& pattern, EnteredDirectories& entered,
                     ResultSink* hiddenResults = nullptr);

// Runs the search from the start level on each drive of the query in turn; returns the exit code
// as searchStep does. Every directory entered is a step of the budget.
int searchSpanningLevels(SearchState& s, FileSystem& fs, Console& console, ResultSink& results);

}  // namespace dirhop
