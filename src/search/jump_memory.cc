#include "search/jump_memory.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory_file.h"
#include "search/globstar.h"
#include "search/jump_rank.h"
#include "search/level.h"
#include "search/memory_records.h"
#include "search/messages.h"
#include "search/name_match.h"
#include "search/settings.h"

namespace dirhop {
namespace {

// The part of `path` below `root` (both as fullPath names them); false when it lies elsewhere or
// is the root itself.
bool below(std::string_view path, std::string_view root, char separator, std::string_view& rest) {
  if (!path.starts_with(root) || path.size() <= root.size()) return false;
  rest = path.substr(root.size());
  if (root.empty() || root.back() != separator) {
    if (rest[0] != separator) return false;
    rest.remove_prefix(1);
  }
  return !rest.empty();
}

// Whether the full path `path` lies at or below a directory that the user skips.
bool excludedPath(const Exclusions& excluded, std::string_view path, char separator) {
  for (const std::string& skipped : excluded.paths) {
    std::string_view rest;
    if (path == skipped || below(path, skipped, separator, rest)) return true;
  }
  return false;
}

// Calls `take` with each record of `text`: the record, its NUL and the byte after it where there
// is one (nextRecord tells a record cut short by it).
template <typename Take>
void forEachRecord(std::string_view text, Take take) {
  for (std::size_t end; (end = text.find('\0')) != std::string_view::npos;) {
    if (end > 0) take(text.substr(0, end + 2));
    text.remove_prefix(end + 1);
  }
}

// How rare a byte of a name is: letters by how often they occur, every other byte rarer still.
int rarity(char c) {
  static constexpr std::string_view kCommonFirst = "eaitsornlcdumhpgfbyvwkxjqz";
  std::size_t at = kCommonFirst.find(foldCase(c));
  return at == std::string_view::npos ? static_cast<int>(kCommonFirst.size())
                                      : static_cast<int>(at);
}

}  // namespace

void forEachHolding(std::string_view text, std::string_view word, char separator,
                    const std::function<void(std::string_view record)>& take, std::size_t* looked) {
  std::size_t steps = 0;
  std::size_t k = 0;
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (rarity(word[i]) > rarity(word[k])) k = i;
  }
  const char lower = word[k];
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
  std::size_t nextLower = text.find(lower), nextUpper = text.find(upper);
  // The rest of the record that holds the last match, measured once however many matches it
  // holds, so that the work stays linear in the size of the text whatever one record holds: from
  // `measuredFrom` to its NUL at `end`, and the last separator there (npos when there is none).
  std::size_t measuredFrom = 0, end = 0, lastSeparator = std::string_view::npos;
  bool measured = false;
  for (std::size_t from = 0;;) {
    if (nextLower < from) nextLower = text.find(lower, from);
    if (nextUpper < from) nextUpper = text.find(upper, from);
    std::size_t hit = std::min(nextLower, nextUpper);
    if (hit == std::string_view::npos) break;
    from = hit + 1;
    ++steps;
    if (hit < k || hit - k + word.size() > text.size()) continue;
    std::size_t start = hit - k;
    std::string_view matched = text.substr(start, word.size());
    if (matchPosition(word, matched) != 1 || matched.find('\0') != std::string_view::npos) continue;
    if (!measured || hit > end) {
      measured = true;
      measuredFrom = hit;
      end = text.find('\0', hit);
      if (end == std::string_view::npos) break;  // a write still arriving, or cut short
      std::size_t separatorAt = text.substr(hit, end - hit).rfind(separator);
      lastSeparator = separatorAt == std::string_view::npos ? separatorAt : hit + separatorAt;
      steps += end - hit;
    }
    // In the last name: no separator after the match's start, in the part measured or before it.
    if (lastSeparator != std::string_view::npos && start <= lastSeparator) {
      from = std::max(from, lastSeparator + 1);
      continue;
    }
    if (start < measuredFrom &&
        text.substr(start, measuredFrom - start).find(separator) != std::string_view::npos) {
      continue;
    }
    std::size_t begin = text.rfind('\0', start);
    begin = begin == std::string_view::npos ? 0 : begin + 1;
    steps += start - begin;
    take(text.substr(begin, std::min(end + 2, text.size()) - begin));
    from = end + 1;
  }
  if (looked != nullptr) *looked = steps;
}

namespace {

// The last name of a full path.
std::string_view lastName(std::string_view path, char separator) {
  std::size_t cut = path.rfind(separator);
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// A remembered directory that the words reach, below the start directory `root`.
struct JumpMemory::Match {
  std::string path;  // the full path
  std::size_t root;
  std::uint32_t count;
  std::int64_t last;
  bool taught = false;
};

std::vector<JumpMemory::Root> JumpMemory::rootsOf(SearchState& s, FileSystem& fs,
                                                  std::string_view startPath) {
  std::vector<Root> roots;
  if (s.query.relative) {
    roots.push_back({'\0', fs.fullPath(startPath), std::string(startPath)});
  } else if (s.query.driveList.empty()) {
    roots.push_back({'\0', fs.fullPath(""), ""});
  } else {
    for (char letter : s.query.driveList) {
      if (fs.selectDrive(letter)) roots.push_back({letter, fs.fullPath(""), ""});
    }
  }
  return roots;
}

// Whether the words reach the directory `rest` below a start directory: level by level (with "**"
// spanning levels when it does in the search), or, with anyDepth_, in order at any depth.
bool JumpMemory::reaches(const SearchState& s, std::string_view rest, char separator) {
  SpanPattern level(levelWords_);
  SpanPattern any(anyDepthWords_);
  Matched atLevel = level.start();
  Matched atAny = anyDepthWords_.empty() ? Matched{0} : any.start();
  while (!rest.empty()) {
    std::size_t end = std::min(rest.find(separator), rest.size());
    name_.assign(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (name_.empty()) return false;
    lowerCase(name_);
    if (isExcludedName(s.excluded, name_)) return false;
    std::int32_t position = 0;
    if (atLevel != 0) atLevel = level.next(atLevel, name_, position);
    if (atAny != 0) atAny = any.next(atAny, name_, position);
    if (atLevel == 0 && atAny == 0) return false;
  }
  return level.complete(atLevel) || (!anyDepthWords_.empty() && any.complete(atAny));
}

bool JumpMemory::answer(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
                        std::string_view startPath, int& code) {
  key_ = jumpKey(s.query.abbrevs, s.query.relative);
  const std::vector<std::string>& words = s.query.abbrevs;
  const bool followed = words.size() < kMostSpanningAbbrevs;  // else beyond what a pattern can
  levelWords_ = words;
  if (!s.spanLevels)
    std::replace(levelWords_.begin(), levelWords_.end(), std::string(kSpanning), std::string("*"));
  anyDepthWords_.clear();
  if (anyDepth_ && 2 * words.size() <= kMostSpanningAbbrevs) {
    for (const std::string& word : words) {
      anyDepthWords_.emplace_back(kSpanning);
      anyDepthWords_.push_back(word);
    }
  }
  const std::string& lastWord = words.back();
  const bool anyLast = lastWord.empty() || lastWord[0] == '*';
  const char separator = fs.traits().separator;
  separator_ = separator;
  lastWord_ = lastWord;
  here_.clear();
  if (std::string current; fs.currentDir(current)) here_ = fs.fullPath(separator + current);
  std::vector<Root> roots = rootsOf(s, fs, startPath);
  std::vector<Match> matches;
  constexpr std::size_t kRefused = SIZE_MAX;
  std::unordered_map<std::string, std::size_t> seen;  // each path read: its match, or kRefused
  MemoryRecord record;
  std::string taught;  // the teachings of these words found, as records
  std::string tail;    // what follows the records the last rewrite summed up
  std::int64_t changed = 0;
  auto take = [&](std::string_view one) {
    const std::string_view whole = one;
    if (nextRecord(one, record) != RecordRead::kRecord) {
      damaged_ = true;
      return;
    }
    if (record.kind == '~') {  // a teaching, no visit
      if (record.key == key_) taught.append(whole.substr(0, whole.find('\0') + 1));
      return;
    }
    // The visits of one directory since the last rewrite are many records of one path: it is
    // matched once, and its records add up as they come.
    const std::int64_t time = record.timed ? record.time : changed;
    auto [at, added] = seen.try_emplace(std::string(record.path), matches.size());
    if (!added) {
      if (at->second == kRefused) return;
      Match& kept = matches[at->second];
      kept.count = record.count > UINT32_MAX - kept.count ? UINT32_MAX : kept.count + record.count;
      kept.last = kept.last == 0 || time == 0 ? 0 : std::max(kept.last, time);
      return;
    }
    if (excludedPath(s.excluded, record.path, separator)) {
      at->second = kRefused;
      return;
    }
    for (std::size_t r = 0; r < roots.size(); ++r) {
      std::string_view rest;
      if (below(record.path, roots[r].full, separator, rest) && reaches(s, rest, separator)) {
        matches.push_back({at->first, r, record.count, time});
        return;
      }
    }
    at->second = kRefused;
  };
  // The file in pieces of whole records: what a jump needs of each is copied.
  std::size_t offset = 0, summedEnd = 0;
  auto piece = [&](std::string_view text) {
    if (offset == 0) {
      summed_ = summedSize(text);
      std::size_t header = text.find('\0');
      summedEnd = summed_ == 0 || header == std::string_view::npos ? 0 : header + 1 + summed_;
    }
    if (offset + text.size() > summedEnd) {
      tail.append(text.substr(summedEnd > offset ? summedEnd - offset : 0));
    }
    offset += text.size();
    if (!followed) return;
    if (anyLast) {
      forEachRecord(text, take);
    } else {
      forEachHolding(text, lastWord, separator, take);
    }
  };
  MemoryFile::State state = file_.readPieces(piece, changed_, bytes_);
  changed = changed_;
  read_ = state == MemoryFile::State::kRead || state == MemoryFile::State::kAbsent;
  if (state == MemoryFile::State::kRefused) note(console, msg::kMemoryRefused);
  if (state == MemoryFile::State::kMayStall) note(console, msg::kMemoryMayStall);
  if (state != MemoryFile::State::kRead || !followed) return false;
  // Records without a time are taken as made when the file last changed, known once it is read:
  // the time of a directory with such a record is that, or a later one of its own.
  for (Match& m : matches) m.last = m.last == 0 ? changed : m.last;
  if (damaged_) note(console, msg::kMemoryDamaged);
  // What the jumps taught, and the visits that do not count: read in order, from a bounded part.
  Corrections corrections{file_.now(), separator};
  readCorrections(taught, changed, corrections, tail);
  const std::string_view landing = corrections.awaiting.path;
  fromLanding_ = !landing.empty() && here_.starts_with(landing) &&
                 (here_.size() == landing.size() || here_[landing.size()] == separator);
  for (std::string_view path : corrections.uncounted) {
    for (Match& m : matches) {
      if (m.path == path && m.count > 0) {
        --m.count;
        break;
      }
    }
  }
  for (const Taught& t : corrections.taught) {
    if (t.key != key_) continue;
    bool held = false;
    for (Match& m : matches) held = (m.path == t.path && (m.taught = true)) || held;
    if (excludedPath(s.excluded, t.path, separator)) continue;
    for (std::size_t r = 0; r < roots.size() && !held; ++r) {
      std::string_view rest;
      if (below(t.path, roots[r].full, separator, rest)) {
        matches.push_back({std::string(t.path), r, 0, t.time, true});
        held = true;
      }
    }
  }
  return offer(s, fs, results, roots, matches, code);
}

bool JumpMemory::offer(SearchState& s, FileSystem& fs, ResultSink& results,
                       const std::vector<Root>& roots, std::vector<Match>& matches, int& code) {
  // The records of one directory add up.
  std::sort(matches.begin(), matches.end(),
            [](const Match& a, const Match& b) { return a.path < b.path; });
  std::vector<Match> merged;
  for (const Match& m : matches) {
    if (merged.empty() || merged.back().path != m.path) {
      merged.push_back(m);
      continue;
    }
    Match& kept = merged.back();
    kept.count = m.count > UINT32_MAX - kept.count ? UINT32_MAX : kept.count + m.count;
    kept.last = std::max(kept.last, m.last);
  }
  std::vector<Place> places;
  places.reserve(merged.size());
  for (const Match& m : merged) {
    if (m.count == 0 && !m.taught) continue;  // every visit was a jump corrected at once
    places.push_back({m.path, m.root, roots[m.root].full.size(), m.count, m.last, m.taught});
  }
  const char separator = fs.traits().separator;
  const std::int64_t now = file_.now();
  rankPlaces(places, {lastWord_, here_, separator, now});
  std::vector<std::string> gone;
  bool answered = false;
  std::size_t entered = 0;
  for (const Place& m : places) {
    // A jump from where its first answer already is goes to the next; a list shows no more than
    // a chooser or a completion takes.
    if (!s.everyMatch && m.path == here_) continue;
    if (s.everyMatch && ++entered > kMostListed) break;
    const Root& root = roots[m.drive];
    if (root.drive != '\0' && !fs.selectDrive(root.drive)) continue;
    std::string_view rest;
    below(m.path, root.full, separator, rest);
    std::string path = root.path;
    if (path.empty() || path.back() != separator) path += separator;
    path += rest;
    // Each remembered directory tried is a step of the run's budget, and the run's time limit
    // holds here as in the search.
    if (s.stepsTaken == kStepBudget || runTimeSpent(s)) break;
    ++s.stepsTaken;
    FileSystem::Reached reached = fs.enterRemembered(path.c_str());
    // Forgotten only once it is really gone, or has been kept out for long: a drive away for a
    // moment, a permission changed for a moment or a skipped directory are kept.
    if (reached == FileSystem::Reached::kGone ||
        (reached == FileSystem::Reached::kNotNow && now - m.last > kLongAbsence)) {
      gone.emplace_back(m.path);
    }
    if (reached != FileSystem::Reached::kEntered) continue;
    if (!s.everyMatch && !m.taught &&
        nameQuality(lastWord_, lastName(m.path, separator)) == NameQuality::kHolds) {
      // A name that merely holds the word: the live search may find one named so; ranked with
      // its first answer once it has run (settle).
      std::size_t driveIndex = s.query.driveList.find(root.drive);
      held_ = {std::string(m.path),
               driveIndex == std::string::npos ? 0 : driveIndex,
               std::move(path),
               root.drive,
               m.count,
               m.last};
      break;
    }
    Candidate* c = newCandidate(s, 1, path, '\0', "");
    // A list goes on with the search's own matches, which decide as if the list began there.
    if (s.everyMatch) {
      ++listed_;
    } else {
      ++s.resultsFound;
    }
    if (!results.take({*c, root.drive}) || !s.everyMatch) {
      code = 0;
      answered = true;
      break;
    }
  }
  forget(gone);
  return answered;
}

void JumpMemory::note(Console& console, const char* reason) {
  if (noted_) return;
  noted_ = true;
  std::string text = msg::kMemoryNote;
  text.replace(text.find("REASON"), 6, reason);
  text.replace(text.find("PATH"), 4, shownOnScreen(file_.where()));
  console.screen(text);
}

void JumpMemory::forget(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  const std::int64_t now = file_.now();
  const std::int64_t changed = changed_;
  file_.rewrite([&](std::string_view text) {
    bool damaged = false;
    Corrections corrections{now, separator_};
    std::vector<Remembered> entries = rememberedIn(text, changed, damaged, &corrections);
    std::erase_if(entries, [&](const Remembered& e) {
      return std::find(paths.begin(), paths.end(), e.path) != paths.end();
    });
    if (std::find(paths.begin(), paths.end(), corrections.awaiting.path) != paths.end()) {
      corrections.awaiting = {};
    }
    return compactedMemory(std::move(entries), now, kMostRemembered, &corrections);
  });
  damaged_ = false;
  bytes_ = summed_ = 0;  // rewritten: what was read is summed up now
}

void JumpMemory::record(std::string_view fullPath, Console& console) {
  if (!read_) return;  // a memory that is not ours is never written
  const std::int64_t now = file_.now();
  // Visits are summed up once they add kSlackBytes to what the last rewrite kept, and a damaged
  // memory is mended at once: every jump reads what was appended record by record, so a rewrite
  // now and then (a few milliseconds for 10,000 directories) costs less than a long tail.
  const bool sumUp = damaged_ || bytes_ > summed_ + kSlackBytes;
  if (!file_.append(appendedJump(now, key_, fullPath, fromLanding_))) {
    note(console, msg::kMemoryUnwritable);
    return;
  }
  if (!sumUp) return;
  const std::int64_t changed = changed_;
  file_.rewrite([&](std::string_view text) {
    bool damaged = false;
    Corrections corrections{now, separator_};
    std::vector<Remembered> entries = rememberedIn(text, changed, damaged, &corrections);
    return compactedMemory(std::move(entries), now, kMostRemembered, &corrections);
  });
}

int JumpMemory::settle(SearchState& s, FileSystem& fs, ResultSink& results,
                       const FirstAnswer& live) {
  const char separator = fs.traits().separator;
  std::vector<Place> places = {{held_.full, held_.driveIndex, 0, held_.count, held_.last}};
  if (!live.full.empty()) {
    places.push_back({live.full, live.driveIndex, 0, 0, 0});
  }
  rankPlaces(places, {lastWord_, here_, separator, file_.now()});
  const bool remembered = places.front().path.data() == held_.full.data();
  const char drive = remembered ? held_.drive : live.drive;
  const std::string& path = remembered ? held_.path : live.path;
  held_ = {};
  s.resultsFound = 0;
  if (drive != '\0' && !fs.selectDrive(drive)) return 1;
  s.candidates.rewind({});
  Candidate* c = newCandidate(s, 1, path, '\0', "");
  ++s.resultsFound;
  results.take({*c, drive});
  return 0;
}

bool FirstAnswer::take(const SearchResult& result) {
  if (full.empty()) {
    path.assign(result.candidate.path());
    full = fs_.fullPath(path);
    drive = result.drive;
    driveIndex = drive == '\0' ? 0 : driveList_.find(drive);
    if (driveIndex == std::string_view::npos) driveIndex = 0;
  }
  return false;
}

bool RememberingSink::take(const SearchResult& result) {
  if (!taken_) {
    taken_ = true;
    answer_ = fs_.fullPath(result.candidate.path());
  }
  return inner_.take(result);
}

}  // namespace dirhop
