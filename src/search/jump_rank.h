// The one place that decides which directory a jump takes and in what order every match is
// listed, when the memory of visits is in use: remembered directories and those the live search
// finds are ranked together, by these keys in turn (see "The memory" in the manual):
//
//   1. not the current directory: the same words typed where their first answer already is go to
//      the next one;
//   2. taught: the words were corrected once to this directory (memory_records.h);
//   3. the drive, in the order the run lists them: anything under the home directory before
//      anything found only elsewhere under "/";
//   4. how the last word matches the last name, A to Z without case: the name itself, then a name
//      that starts with it or has it at the start of a part ("api-gateway", "apiGateway" for
//      "gate"), then a name that merely holds it;
//   5. visible before hidden (a name below the drive that starts with ".");
//   6. closeness to the current directory: below it first, then the most leading names shared;
//   7. frecency (visits weighted by how long ago the last one was), then the later visit;
//   8. the path's bytes (for the live search's own answer: its place in the walk).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "search/memory_records.h"

namespace dirhop {

// How a directory ranks: its visits, weighted by how long ago the last one was (four times within
// the hour, twice within the day, half within the week, a quarter after that).
double frecency(std::uint32_t count, std::int64_t last, std::int64_t now);

// Best first: greater frecency, then the later visit, then the path's bytes.
void rankRemembered(std::vector<Remembered>& entries, std::int64_t now);

// How the last word matches a last name that it admits (key 4 above).
enum class NameQuality { kItself, kStartOfPart, kHolds };

// The quality of `name` for the lower-cased `word`; a word that admits every name ("", "*...")
// finds every name alike (kItself).
NameQuality nameQuality(std::string_view word, std::string_view name);

// A directory to rank: remembered (count > 0), or found by the live search (count 0).
struct Place {
  std::string_view path;  // the full path
  std::size_t drive = 0;  // the index of its drive in the run's order
  std::size_t below = 0;  // the bytes of `path` that name the drive's own directory
  std::uint32_t count = 0;
  std::int64_t last = 0;
  bool taught = false;
};

// What the order depends on beyond the places themselves.
struct RankContext {
  std::string_view lastWord;  // lower-cased
  std::string_view here;      // the current directory, as full paths name it (empty: unknown)
  char separator = '/';
  std::int64_t now = 0;
};

// Sorts `places` best first by the keys above.
void rankPlaces(std::vector<Place>& places, const RankContext& context);

}  // namespace dirhop
