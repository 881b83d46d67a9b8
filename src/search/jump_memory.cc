#include "search/jump_memory.h"

#include <algorithm>
#include <functional>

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


// A remembered directory that the words reach, below the start directory `root`.
struct JumpMemory::Match {
  std::string_view path;  // the full path, in the text read
  std::size_t root;
  std::uint32_t count;
  std::int64_t last;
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
  MemoryFile::State state = file_.read(text_, changed_);
  const std::int64_t changed = changed_;
  read_ = state == MemoryFile::State::kRead || state == MemoryFile::State::kAbsent;
  if (state == MemoryFile::State::kRefused) note(console, msg::kMemoryRefused);
  if (state == MemoryFile::State::kMayStall) note(console, msg::kMemoryMayStall);
  if (state != MemoryFile::State::kRead) return false;
  const std::vector<std::string>& words = s.query.abbrevs;
  if (words.size() >= kMostSpanningAbbrevs) return false;  // beyond what a pattern can follow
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
  std::vector<Root> roots = rootsOf(s, fs, startPath);
  std::vector<Match> matches;
  MemoryRecord record;
  auto take = [&](std::string_view one) {
    if (nextRecord(one, record) != RecordRead::kRecord) {
      damaged_ = true;
      return;
    }
    if (excludedPath(s.excluded, record.path, separator)) return;
    for (std::size_t r = 0; r < roots.size(); ++r) {
      std::string_view rest;
      if (below(record.path, roots[r].full, separator, rest) && reaches(s, rest, separator)) {
        matches.push_back({record.path, r, record.count, record.timed ? record.time : changed});
        return;
      }
    }
  };
  if (anyLast) {
    forEachRecord(text_, take);
  } else {
    forEachHolding(text_, lastWord, separator, take);
  }
  if (damaged_) note(console, msg::kMemoryDamaged);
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
  const std::int64_t now = file_.now();
  std::sort(merged.begin(), merged.end(), [now](const Match& a, const Match& b) {
    double fa = frecency(a.count, a.last, now), fb = frecency(b.count, b.last, now);
    if (fa != fb) return fa > fb;
    if (a.last != b.last) return a.last > b.last;
    return a.path < b.path;
  });
  const char separator = fs.traits().separator;
  std::vector<std::string> gone;
  bool answered = false;
  for (const Match& m : merged) {
    const Root& root = roots[m.root];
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
    std::vector<Remembered> entries = rememberedIn(text, changed, damaged);
    std::erase_if(entries, [&](const Remembered& e) {
      return std::find(paths.begin(), paths.end(), e.path) != paths.end();
    });
    return compactedMemory(std::move(entries), now);
  });
  damaged_ = false;
  text_ = {};  // rewritten: what was read is summed up now
}

void JumpMemory::record(std::string_view fullPath, Console& console) {
  if (!read_) return;  // a memory that is not ours is never written
  const std::int64_t now = file_.now();
  // Visits are summed up once they add a quarter to what the last rewrite kept, and a damaged
  // memory is mended at once. Weighed before the append: what was read may not outlive a write.
  const std::size_t summed = summedSize(text_);
  const bool sumUp = damaged_ || text_.size() > summed + summed / 4 + kSlackBytes;
  text_ = {};
  if (!file_.append(appendedVisit(now, fullPath))) {
    note(console, msg::kMemoryUnwritable);
    return;
  }
  if (!sumUp) return;
  const std::int64_t changed = changed_;
  file_.rewrite([&](std::string_view text) {
    bool damaged = false;
    return compactedMemory(rememberedIn(text, changed, damaged), now);
  });
}

bool RememberingSink::take(const SearchResult& result) {
  if (!taken_) {
    taken_ = true;
    answer_ = fs_.fullPath(result.candidate.path());
  }
  return inner_.take(result);
}

}  // namespace dirhop
