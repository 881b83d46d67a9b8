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
// then rank: only the closeness of the last name is left to sort.
struct Found {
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
// last name is the last word itself: nothing found later can come before it.
class Collector final : public ResultSink {
 public:
  Collector(const SearchState& s, char separator, std::vector<Found>& found)
      : s_(s), separator_(separator), word_(s.query.abbrevs.back()), found_(found) {}

  bool take(const SearchResult& result) override {
    std::string_view path = result.candidate.path();
    std::size_t cut = path.rfind(separator_);
    std::string_view listed = cut == std::string_view::npos ? path : path.substr(cut + 1);
    name_.assign(listed);
    lowerCase(name_);
    int close = closeness(word_, name_);
    bytes_ += path.size() + sizeof(Found);
    found_.push_back({close, result.drive, std::string(path)});
    if (bytes_ > kMostSpanBytes) {
      full = true;
      return false;
    }
    return s_.everyMatch || close > 0;
  }

  bool full = false;  // no more room: the walk ends as when its budget is spent

 private:
  const SearchState& s_;
  char separator_;
  const std::string& word_;
  std::vector<Found>& found_;
  std::string name_;
  std::size_t bytes_ = 0;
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
  // standing in a project means is in that project. A system that names drives by a line has no
  // common root to tell it by.
  if (!currentDir.empty() && !fs.traits().hasDriveLine && !s.query.driveList.empty() &&
      fs.selectDrive(s.query.driveList[0])) {
    std::string root = fs.fullPath("");
    std::string current = separator + std::string(currentDir);
    std::string prefix = root.size() == 1 ? std::string() : root;
    if (current.size() > prefix.size() + 1 && current.compare(0, prefix.size(), prefix) == 0 &&
        current[prefix.size()] == separator) {
      starts.push_back({0, current.substr(prefix.size())});
    }
  }
  for (std::size_t d = 0; d < s.query.driveList.size(); ++d) starts.push_back({d, ""});
  return starts;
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

bool searchAnyDepth(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
                    std::string_view currentDir, bool hidden) {
  std::vector<std::string> words = anyDepthWords(s.query.abbrevs);
  if (words.size() > kMostSpanningAbbrevs) return false;
  SpanPattern pattern(words);
  std::vector<Found> found;
  Collector collector(s, fs.traits().separator, found);
  EnteredDirectories entered;
  fs.listHidden(hidden);
  s.stepsTaken = 0;  // a budget of its own
  for (const Start& start : startsOf(s, fs, currentDir)) {
    s.currentDrive = start.drive;
    if (s.driveInUse() && !fs.selectDrive(s.driveLetter())) continue;
    clearLevels(s);
    s.candidates.rewind({});
    s.level = s.query.relative ? static_cast<int>(std::count(
                                     start.path.begin(), start.path.end(), fs.traits().separator))
                               : 0;
    setUpLevels(s, start.path);
    s.rootEntered = start.path.empty() && fs.changeToRoot();
    if (walkSpanning(s, fs, console, collector, pattern, entered) != WalkEnd::kExhausted) break;
  }
  fs.listHidden(false);
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.closeness < b.closeness; });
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
  return s.resultsFound > 0;
}

}  // namespace dirhop
