#include "search/any_depth.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"
#include "search/globstar.h"
#include "search/name_match.h"

namespace dirhop {
namespace {

// One directory the walk found, with what orders it. The walk finds them by place, then depth,
// then rank: what is left to sort is whether it lies in a hidden directory, then the closeness of
// its last name.
struct Found {
  bool hidden;
  int closeness;
  char drive;
  std::string path;
};

// Where a walk starts: a drive (its index in the drive list; none for a search from the current
// directory) and a directory on it.
struct Start {
  std::size_t drive;
  std::string path;
};

// Keeps what the walk finds. With the first match asked for, the walk ends at the first whose
// last name is the last word itself and that lies in no hidden directory: nothing found later
// can come before it; with every match, once it holds as many of them as the list may show.
class Collector final : public ResultSink {
 public:
  Collector(const SearchState& s, char separator, std::vector<Found>& found)
      : s_(s), separator_(separator), word_(s.query.abbrevs.back()), found_(found) {}

  bool take(const SearchResult& result) override { return keep(result, false); }

  bool keep(const SearchResult& result, bool hidden) {
    std::string_view path = result.candidate.path();
    std::size_t cut = path.rfind(separator_);
    std::string_view listed = cut == std::string_view::npos ? path : path.substr(cut + 1);
    name_.assign(listed);
    lowerCase(name_);
    int close = closeness(word_, name_);
    bytes_ += path.size() + sizeof(Found);
    found_.push_back({hidden, close, result.drive, std::string(path)});
    if (bytes_ > kMostSpanBytes) {
      full = true;
      return false;
    }
    // A hidden one ranks after every visible one, which the walk may still find.
    if (hidden) return true;
    if (close > 0) return true;
    // Nothing found later comes before one whose last name is the last word itself: the walk
    // ends once it holds as many of them as are asked for.
    ++exact_;
    long wanted = s_.everyMatch ? s_.mostMatches : 1;
    return wanted == 0 || exact_ < wanted;
  }

  bool full = false;  // no more room: the walk ends as when its budget is spent

 private:
  const SearchState& s_;
  char separator_;
  const std::string& word_;
  std::vector<Found>& found_;
  std::string name_;
  std::size_t bytes_ = 0;
  long exact_ = 0;  // visible ones whose last name is the last word itself
};

// What lies in a hidden directory, or is one, for the collector.
class HiddenCollector final : public ResultSink {
 public:
  explicit HiddenCollector(Collector& collector) : collector_(collector) {}
  bool take(const SearchResult& result) override { return collector_.keep(result, true); }

 private:
  Collector& collector_;
};

// The places to walk, in order.
std::vector<Start> startsOf(const SearchState& s, FileSystem& fs, std::string_view currentDir) {
  const char separator = fs.traits().separator;
  std::vector<Start> starts;
  if (s.query.relative) {
    starts.push_back({0, separator + std::string(currentDir)});
    return starts;
  }
  // Below the current directory first, where it lies inside the first drive: what a person
  // standing in a project means is in that project. Without a drive named, the drive is the
  // current one, which holds it. A system that names drives by a line has no common root to
  // tell it by.
  std::string current = separator + std::string(currentDir);
  if (!currentDir.empty() && s.query.driveList.empty()) {
    starts.push_back({0, current});
  } else if (!currentDir.empty() && !fs.traits().hasDriveLine &&
             fs.selectDrive(s.query.driveList[0])) {
    std::string root = fs.fullPath("");
    std::string prefix = root.size() == 1 ? std::string() : root;
    if (current.size() > prefix.size() + 1 && current.compare(0, prefix.size(), prefix) == 0 &&
        current[prefix.size()] == separator) {
      starts.push_back({0, current.substr(prefix.size())});
    }
  }
  if (s.query.driveList.empty()) starts.push_back({0, ""});
  for (std::size_t d = 0; d < s.query.driveList.size(); ++d) starts.push_back({d, ""});
  return starts;
}

// Makes `start` the search's start candidate, on its drive; false when the drive is not there.
bool setUpStart(SearchState& s, FileSystem& fs, const Start& start) {
  s.currentDrive = start.drive;
  if (s.driveInUse() && !fs.selectDrive(s.driveLetter())) return false;
  clearLevels(s);
  s.candidates.rewind({});
  s.level = s.query.relative ? static_cast<int>(std::count(start.path.begin(), start.path.end(),
                                                           fs.traits().separator))
                             : 0;
  setUpLevels(s, start.path);
  s.rootEntered = start.path.empty() && fs.changeToRoot();
  return true;
}

}  // namespace

std::vector<std::string> anyDepthWords(const std::vector<std::string>& abbrevs) {
  std::vector<std::string> words;
  for (const std::string& a : abbrevs) {
    if (a != kSpanning && (words.empty() || words.back() != kSpanning)) {
      words.emplace_back(kSpanning);
    }
    words.push_back(a);
  }
  return words;
}

int closeness(std::string_view word, std::string_view name) {
  if (name == word || matchPosition(word, name) == 0 || word == kSpanning) return 0;
  return name.starts_with(word) ? 1 : 2;
}

AnyDepthEnd searchAnyDepth(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
                           std::string_view currentDir, bool hidden) {
  std::vector<std::string> words = anyDepthWords(s.query.abbrevs);
  if (words.size() > kMostSpanningAbbrevs) return AnyDepthEnd::kNotWalked;
  SpanPattern pattern(words);
  std::vector<Found> found;
  Collector collector(s, fs.traits().separator, found);
  HiddenCollector hiddenCollector(collector);
  EnteredDirectories entered;
  WalkEnd end = WalkEnd::kExhausted;
  for (const Start& start : startsOf(s, fs, currentDir)) {
    if (!setUpStart(s, fs, start)) continue;
    end = walkSpanning(s, fs, console, collector, pattern, entered,
                       hidden ? &hiddenCollector : nullptr);
    if (end != WalkEnd::kExhausted) break;
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.hidden != b.hidden ? b.hidden : a.closeness < b.closeness;
  });
  // What the walks counted were candidates; what counts now is what the sink receives.
  s.resultsFound = 0;
  char selected = '\0';
  s.candidates.rewind({});
  for (const Found& f : found) {
    if (f.drive != '\0' && f.drive != selected) {
      if (!fs.selectDrive(f.drive)) continue;
      selected = f.drive;
    }
    Arena::Mark before = s.candidates.mark();
    const Candidate* c = newCandidate(s, 1, f.path, '\0', "");
    ++s.resultsFound;
    bool more = results.take({*c, f.drive});
    s.candidates.rewind(before);
    if (!more || !s.everyMatch) break;
  }
  if (s.resultsFound > 0) return AnyDepthEnd::kFound;
  bool cut = end == WalkEnd::kBudgetSpent || collector.full;
  return cut ? AnyDepthEnd::kCut : AnyDepthEnd::kNothing;
}

}  // namespace dirhop
