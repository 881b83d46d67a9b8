/*
 * Ranks remembered directories without keeping any state: the current time and directory come in
 * as arguments. rankPlaces serves a search: keysOf turns each place into a set of keys, drawing on
 * the name and path helpers and on frecency, and the sort compares them one after another.
 * rankRemembered has no search words to go by and orders entries by frecency first.
 */
#include "search/jump_rank.h"

#include <algorithm>
#include <tuple>

#include "search/name_match.h"

namespace dirhop {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kWeek = 7 * kDay;

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether a part of `name` starts at `at`: after a byte that is no letter or digit, or where a
// capital follows a small letter.
bool startsAPart(std::string_view name, std::size_t at) {
  if (at == 0) return true;
  char before = name[at - 1], here = name[at];
  if (!isLetterOrDigit(before)) return true;
  // In "fooBar" a part starts at "B", but in "v2Beta" none does, since a digit is not a small
  // letter.
  return before >= 'a' && before <= 'z' && here >= 'A' && here <= 'Z';
}

// Whether a name of `path` after its first `from` bytes starts with ".".
bool holdsHiddenName(std::string_view path, std::size_t from, char separator) {
  std::string_view rest = path.substr(std::min(from, path.size()));
  // Needed when the skipped prefix ends with a separator, as the root "/" does; otherwise the rest
  // begins with one and the loop sees the first name.
  if (!rest.empty() && rest[0] == '.') return true;
  for (std::size_t at = rest.find(separator); at != std::string_view::npos;
       at = rest.find(separator, at + 1)) {
    if (at + 1 < rest.size() && rest[at + 1] == '.') return true;
  }
  return false;
}

// How many leading names `path` shares with `here`, and whether it lies below it.
std::size_t sharedNames(std::string_view path, std::string_view here, char separator,
                        bool& insideHere) {
  std::size_t common = 0;
  while (common < path.size() && common < here.size() && path[common] == here[common]) ++common;
  const bool pathAtEnd = common == path.size() || path[common] == separator;
  const bool hereAtEnd = common == here.size() || here[common] == separator;
  // Must be settled before common is cut back below. A here such as "/" already ends with the
  // separator, so no other one follows it in path.
  insideHere = !here.empty() && common == here.size() && path.size() > here.size() &&
               (path[common] == separator || here.back() == separator);
  // The match may stop inside a name: "/a/bcd" and "/a/bxy" agree on "/a/b", which is cut to "/a"
  // and counts as one shared name.
  if (!(pathAtEnd && hereAtEnd)) {
    std::size_t cut = path.substr(0, common).rfind(separator);
    common = cut == std::string_view::npos ? 0 : cut;
  }
  return static_cast<std::size_t>(std::count(path.begin(), path.begin() + common, separator));
}

// The keys of one place, smaller first.
struct Keys {
  bool isHere;
  bool untaught;
  std::size_t drive;
  NameQuality quality;
  bool hidden;
  bool outside;
  long shared;  // negated: more first
  double frecency;
  std::int64_t last;

  // Member order here is the priority. frecency and last stay out because larger values win there;
  // rankPlaces compares them itself.
  auto tied() const { return std::tie(isHere, untaught, drive, quality, hidden, outside, shared); }
};

Keys keysOf(const Place& p, const RankContext& c) {
  std::size_t cut = p.path.rfind(c.separator);
  std::string_view name = cut == std::string_view::npos ? p.path : p.path.substr(cut + 1);
  bool inside = false;
  std::size_t shared = c.here.empty() ? 0 : sharedNames(p.path, c.here, c.separator, inside);
  // True sorts after false, so the current directory comes last, even when taught.
  return {!c.here.empty() && p.path == c.here,
          !p.taught,
          p.drive,
          nameQuality(c.lastWord, name),
          holdsHiddenName(p.path, p.below, c.separator),
          !inside,
          -static_cast<long>(shared),
          p.count == 0 ? 0.0 : frecency(p.count, p.last, c.now),
          p.last};
}

}  // namespace

double frecency(std::uint32_t count, std::int64_t last, std::int64_t now) {
  std::int64_t age = now - last;
  // Three visits half an hour ago score 12, ten visits three days ago score 5. A last visit later
  // than now gives a negative age and the full weight.
  double weight = age < kHour ? 4.0 : age < kDay ? 2.0 : age < kWeek ? 0.5 : 0.25;
  return count * weight;
}

void rankRemembered(std::vector<Remembered>& entries, std::int64_t now) {
  std::sort(entries.begin(), entries.end(), [now](const Remembered& a, const Remembered& b) {
    double fa = frecency(a.count, a.last, now), fb = frecency(b.count, b.last, now);
    if (fa != fb) return fa > fb;
    if (a.last != b.last) return a.last > b.last;
    return a.path < b.path;
  });
}

// Only name is folded, so word must already be lower-cased.
NameQuality nameQuality(std::string_view word, std::string_view name) {
  if (word.empty() || word[0] == '*') return NameQuality::kItself;
  if (word.size() > name.size()) return NameQuality::kHolds;
  for (std::size_t at = 0; at + word.size() <= name.size(); ++at) {
    std::size_t k = 0;
    while (k < word.size() && foldCase(name[at + k]) == word[k]) ++k;
    // Later occurrences still count: "bar" in "rebar-bar" fails at the first but starts a part at
    // the second.
    if (k < word.size()) continue;
    if (word.size() == name.size()) return NameQuality::kItself;
    if (startsAPart(name, at)) return NameQuality::kStartOfPart;
  }
  return NameQuality::kHolds;
}

void rankPlaces(std::vector<Place>& places, const RankContext& context) {
  std::vector<std::pair<Keys, std::size_t>> keyed;
  keyed.reserve(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) keyed.push_back({keysOf(places[i], context), i});
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    if (a.first.tied() != b.first.tied()) return a.first.tied() < b.first.tied();
    if (a.first.frecency != b.first.frecency) return a.first.frecency > b.first.frecency;
    if (a.first.last != b.first.last) return a.first.last > b.first.last;
    return places[a.second].path < places[b.second].path;
  });
  std::vector<Place> sorted;
  sorted.reserve(places.size());
  // The path views must keep pointing at the same characters, as JumpMemory::settle recognises its
  // held directory by that address.
  for (const auto& k : keyed) sorted.push_back(places[k.second]);
  places = std::move(sorted);
}

}  // namespace dirhop
