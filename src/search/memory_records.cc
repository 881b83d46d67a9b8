/*
 * Turns the byte text of the visit memory into summed directory entries and learned corrections,
 * and turns those back into a shorter text. nextRecord peels one record at a time off a view;
 * readCorrections and rememberedIn both loop over it, and rememberedIn runs readCorrections first
 * because it must take off the visits listed there. compactedMemory then ranks, trims and writes
 * the entries, given the Corrections of the same text. Parsed keys and paths are views into the
 * caller's text, which must outlive them, while Remembered owns its path.
 */
#include "search/memory_records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <unordered_set>
#include <utility>

#include "platform/number_text.h"
#include "search/jump_rank.h"
#include "search/name_match.h"

namespace dirhop {
namespace {

// The rest of a jump's or a teaching's record after its kind: "TIME KEY PATH".
bool readKeyed(std::string_view rest, MemoryRecord& record) {
  record.count = 1;
  // An empty TIME leaves rest starting with the blank that would have ended it. time then keeps
  // what an earlier record left, so readers must test timed first.
  record.timed = !rest.empty() && rest[0] != ' ';
  if (record.timed) {
    if (!numberThenBlank(rest, record.time)) return false;
  } else if (!rest.empty()) {
    rest.remove_prefix(1);
  }
  record.fromLanding = !rest.empty() && rest[0] == '^';
  if (record.fromLanding) rest.remove_prefix(1);
  // Starts after the "^" but before the ".", so the dot belongs to the KEY and the mark does not.
  // "100 ^2 ab/gh//abcdef/ghijklm" gives the key "2 ab/gh/" and the path "/abcdef/ghijklm".
  const std::string_view key = rest;
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  std::size_t words = 0;
  if (!numberThenBlank(rest, words) || words == 0 || words > kMostKeyWords) return false;
  // The word count tells where the path begins; slashes alone could not, as the path holds them
  // too.
  for (std::size_t i = 0; i < words; ++i) {
    std::size_t end = rest.find('/');
    if (end == std::string_view::npos) return false;
    rest.remove_prefix(end + 1);
  }
  if (rest.empty() || rest.size() >= kMostPathBytes || key.size() - rest.size() > kMostKeyBytes) {
    return false;
  }
  record.key = key.substr(0, key.size() - rest.size());
  record.path = rest;
  return true;
}

// The last word of a KEY.
std::string_view lastWordOf(std::string_view key) {
  // Needs a KEY ending in "/". "2 ab/gh/" is cut after its last inner "/", giving "gh"; "1 ab/"
  // has none left and is cut after the blank, giving "ab".
  key.remove_suffix(1);
  std::size_t cut = key.rfind('/');
  if (cut == std::string_view::npos) cut = key.find(' ');
  return key.substr(cut + 1);
}

// Whether a visit of `path` corrects a jump to `landing` made with `key`.
bool corrects(std::string_view key, std::string_view landing, std::string_view path,
              char separator) {
  if (path == landing) return false;
  // The byte after the common part must be a separator, so /abcd is not inside /abc. A root
  // landing already ends in one. back() needs a landing that is not empty.
  if (path.size() > landing.size() && path.starts_with(landing) &&
      (path[landing.size()] == separator || landing.back() == separator)) {
    return false;  // further in, not elsewhere
  }
  std::size_t cut = path.rfind(separator);
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return matchPosition(lastWordOf(key), name) >= 0;
}

std::string keyedRecord(char kind, std::int64_t time, std::string_view key, std::string_view path) {
  std::string record(1, kind);
  record += std::to_string(time);
  record += ' ';
  record += key;
  record += path;
  record += '\0';
  return record;
}

// Takes one visit off the entry of `path` in `entries` (sorted by path); an entry left without
// visits goes.
void takeOffAVisit(std::vector<Remembered>& entries, std::string_view path) {
  // A binary search: entries must be in byte order with one entry for each path.
  auto at = std::lower_bound(entries.begin(), entries.end(), path,
                             [](const Remembered& e, std::string_view p) { return e.path < p; });
  if (at == entries.end() || at->path != path) return;
  if (--at->count == 0) entries.erase(at);
}

}  // namespace

bool appendedKind(char kind) { return kind == '+' || kind == '@'; }

RecordRead nextRecord(std::string_view& text, MemoryRecord& record) {
  for (;;) {
    std::size_t end = text.find('\0');
    if (end == std::string_view::npos) {
      text = {};
      return RecordRead::kEnd;
    }
    std::string_view rest = text.substr(0, end);
    // Taken off before the checks, so a caller that continues after kDamaged still moves forward.
    text.remove_prefix(end + 1);
    if (rest.empty() || rest[0] == '#') continue;  // a header, or empty
    if (rest.size() > kMostRecordBytes) return RecordRead::kDamaged;
    // An appended record whose NUL is followed by anything but the next one's leading NUL was cut
    // short (a full disk): that NUL is the next record's, and the path is cut.
    if (appendedKind(rest[0]) && !text.empty() && text[0] != '\0') return RecordRead::kDamaged;
    // Callers reuse one MemoryRecord; without this a "+" or "=" record would carry the key and
    // mark of an earlier jump.
    record.key = {};
    record.fromLanding = false;
    record.kind = rest[0];
    if (rest[0] == '@' || rest[0] == '~') {
      return readKeyed(rest.substr(1), record) ? RecordRead::kRecord : RecordRead::kDamaged;
    }
    if (rest[0] != '+' && rest[0] != '=') return RecordRead::kDamaged;
    rest.remove_prefix(1);
    if (!numberThenBlank(rest, record.count) || record.count == 0) return RecordRead::kDamaged;
    record.timed = !rest.empty() && rest[0] != ' ';
    if (record.timed) {
      if (!numberThenBlank(rest, record.time)) return RecordRead::kDamaged;
    } else if (!rest.empty()) {
      rest.remove_prefix(1);
    }
    // An empty path must not get through: readCorrections takes it to mean that no jump waits.
    if (rest.empty() || rest.size() >= kMostPathBytes) return RecordRead::kDamaged;
    record.path = rest;
    return RecordRead::kRecord;
  }
}

std::string memoryRecord(char kind, std::uint32_t count, std::int64_t time, std::string_view path) {
  std::string record(1, kind);
  record += std::to_string(count);
  record += ' ';
  record += std::to_string(time);
  record += ' ';
  record += path;
  record += '\0';
  return record;
}

std::string appendedVisit(std::int64_t time, std::string_view path) {
  return '\0' + memoryRecord('+', 1, time, path);
}

std::string jumpKey(const std::vector<std::string>& words, bool relative) {
  if (words.empty() || words.size() > kMostKeyWords) return "";
  // For the words ab and gh, relative, this builds ".2 ab/gh/".
  std::string key = relative ? "." : "";
  key += std::to_string(words.size());
  key += ' ';
  for (const std::string& word : words) {
    // The length 3 keeps the NUL in the set, where the literal alone would end at it. A "/" inside
    // a word would shift the split readKeyed makes.
    if (word.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) return "";
    key += word;
    key += '/';
  }
  return key.size() > kMostKeyBytes ? "" : key;
}

// The 32 bytes of margin cover two NULs, the kind, up to 20 characters of time, a blank and the
// "^": 25 at most.
std::string appendedJump(std::int64_t time, std::string_view key, std::string_view path,
                         bool fromLanding) {
  // The whole record within what a record may take, else a plain visit.
  if (key.empty() || key.size() + path.size() + 32 > kMostRecordBytes) {
    return appendedVisit(time, path);
  }
  return '\0' + keyedRecord('@', time, fromLanding ? "^" + std::string(key) : key, path);
}

void readCorrections(std::string_view text, std::int64_t untimed, Corrections& corrections,
                     std::string_view more) {
  std::map<std::string_view, std::size_t> taughtAt;  // where each KEY's teaching is
  Taught waiting{};
  std::size_t repeats = 0;  // visits of the landing that followed the waiting jump
  auto teach = [&](std::string_view key, std::string_view path, std::int64_t time) {
    auto [at, added] = taughtAt.try_emplace(key, corrections.taught.size());
    if (added) {
      corrections.taught.push_back({key, path, time});
    } else {
      // Replacing in place keeps one entry for each KEY taught in this call. The stored indexes
      // hold only until the sort after the loop.
      corrections.taught[at->second] = {key, path, time};
    }
  };
  MemoryRecord record;
  // When text ends, more takes its place once: exchange empties it, so the second end stops the
  // loop. A waiting jump carries over.
  for (RecordRead r; (r = nextRecord(text, record)) != RecordRead::kEnd ||
                     (!more.empty() && (r = nextRecord(text = std::exchange(more, {}), record)) !=
                                           RecordRead::kEnd);) {
    if (r == RecordRead::kDamaged) continue;
    const std::int64_t time = record.timed ? record.time : untimed;
    if (record.kind == '~') {
      teach(record.key, record.path, time);
      continue;
    }
    if (!waiting.path.empty()) {
      // The window is two-sided: a jump at 100 waits for times 70 to 130. A record outside it ends
      // the wait but is still handled below, so it can begin its own.
      if (time > waiting.time + kCorrectionSeconds || time < waiting.time - kCorrectionSeconds) {
        waiting = {};
      } else if (record.path == waiting.path) {
        ++repeats;
      } else if ((record.kind != '@' || record.fromLanding) &&
                 corrects(waiting.key, waiting.path, record.path, corrections.separator)) {
        // With key "1 gh/", a jump to /a/xgh at 100, a visit there at 101 and one of /b/gh at 105
        // list /a/xgh twice and teach /b/gh.
        corrections.uncounted.insert(corrections.uncounted.end(), repeats + 1, waiting.path);
        teach(waiting.key, record.path, time);
        waiting = {};
      }
    }
    // Comes after the check above, so a marked jump can correct the earlier one and then wait
    // itself.
    if (record.kind == '@') {
      waiting = {record.key, record.path, time};
      repeats = 0;
    }
  }
  // With now left at 0, no waiting jump is reported.
  if (!waiting.path.empty() && corrections.now > 0 &&
      corrections.now - waiting.time <= kCorrectionSeconds) {
    corrections.awaiting = waiting;
  }
  // The latest last.
  std::stable_sort(corrections.taught.begin(), corrections.taught.end(),
                   [](const Taught& a, const Taught& b) { return a.time < b.time; });
}

std::string_view taughtRecords(std::string_view text) {
  if (!text.starts_with("#1 ")) return {};
  std::size_t start = text.find('\0');
  if (start == std::string_view::npos) return {};
  std::size_t end = ++start;
  while (end < text.size() && text[end] == '~') {
    end = text.find('\0', end);
    // A last "~" record without its NUL is handed on; nextRecord passes it over.
    if (end == std::string_view::npos) return text.substr(start);
    ++end;
  }
  return text.substr(start, end - start);
}

std::string_view appendedRecords(std::string_view text) {
  if (!text.starts_with("#1 ")) return text;
  std::size_t start = text.find('\0');
  if (start == std::string_view::npos) return {};
  // In "#1 20" the NUL is at 5, so the appended part starts at 5 + 1 + 20 = 26.
  start += 1 + summedSize(text);
  return start >= text.size() ? std::string_view() : text.substr(start);
}

std::vector<Remembered> rememberedIn(std::string_view text, std::int64_t untimed, bool& damaged,
                                     Corrections* corrections) {
  Corrections own;
  if (corrections == nullptr) corrections = &own;
  // Works on its own copy of the view, so the loop below can consume text again.
  readCorrections(text, untimed, *corrections);
  struct Seen {
    std::string_view path;
    std::uint32_t count;
    std::int64_t last;
  };
  std::vector<Seen> seen;
  damaged = false;
  MemoryRecord record;
  for (RecordRead r; (r = nextRecord(text, record)) != RecordRead::kEnd;) {
    if (r == RecordRead::kDamaged) {
      damaged = true;
      continue;
    }
    if (record.kind == '~') continue;  // no visit
    seen.push_back({record.path, record.count, record.timed ? record.time : untimed});
  }
  // Brings the records of one path together for summing in one pass, and leaves entries sorted as
  // takeOffAVisit needs.
  std::stable_sort(seen.begin(), seen.end(),
                   [](const Seen& a, const Seen& b) { return a.path < b.path; });
  std::vector<Remembered> entries;
  for (const Seen& one : seen) {
    if (entries.empty() || entries.back().path != one.path) {
      entries.push_back({std::string(one.path), 0, one.last});
    }
    Remembered& entry = entries.back();
    // Stays at the maximum instead of wrapping.
    entry.count = one.count > UINT32_MAX - entry.count ? UINT32_MAX : entry.count + one.count;
    entry.last = std::max(entry.last, one.last);
  }
  // Must follow the summing, or a count could reach 0 and lose its entry while visits are still to
  // be added.
  for (std::string_view path : corrections->uncounted) takeOffAVisit(entries, path);
  return entries;
}

std::string compactedMemory(std::vector<Remembered> entries, std::int64_t now, std::size_t most,
                            const Corrections* corrections) {
  // The jump still waiting stays a jump: its visit is not summed up.
  const bool waits = corrections != nullptr && !corrections->awaiting.path.empty();
  // rememberedIn has counted this jump already, and it is written again below. A count of 3
  // becomes "=2" plus the "@" record, which read back as 3.
  if (waits) {
    std::sort(entries.begin(), entries.end(),
              [](const Remembered& a, const Remembered& b) { return a.path < b.path; });
    takeOffAVisit(entries, corrections->awaiting.path);
  }
  rankRemembered(entries, now);
  if (entries.size() > most) entries.resize(most);
  std::string records;
  if (corrections != nullptr) {
    // Holds views into the paths of entries, which must stay unchanged while it is used.
    std::unordered_set<std::string_view> kept;
    for (const Remembered& entry : entries) kept.insert(entry.path);
    std::size_t taught = 0;
    const std::vector<Taught>& all = corrections->taught;
    // Goes from the latest back, so the limit drops the oldest; teachings of places not kept do
    // not use it up.
    for (auto t = all.rbegin(); t != all.rend() && taught < kMostTaught; ++t) {
      if (!kept.contains(t->path)) continue;
      records += keyedRecord('~', t->time, t->key, t->path);
      ++taught;
    }
  }
  for (const Remembered& entry : entries) {
    records += memoryRecord('=', entry.count, entry.last, entry.path);
  }
  // SIZE leaves out the header and the jump added below, so appendedRecords returns that jump.
  std::string text = "#1 " + std::to_string(records.size()) + '\0' + records;
  if (waits) {
    const Taught& jump = corrections->awaiting;
    // The "^" is not written back: it matters only while an earlier jump waits, and none does
    // here.
    text += keyedRecord('@', jump.time, jump.key, jump.path);
  }
  return text;
}

std::string listedEntry(const Remembered& entry, std::int64_t now, char end) {
  char score[32];
  std::snprintf(score, sizeof score, "%.2f ", frecency(entry.count, entry.last, now));
  std::string line = score;
  line += entry.path;
  line += end;
  return line;
}

std::string plainPath(std::string_view path, char separator) {
  if (path.find('\0') != std::string_view::npos) return "";
  // The root: "/", or a drive's "X:\" where the separator is a backslash (which takes "/" too).
  std::string root;
  if (separator == '/') {
    if (path.empty() || path[0] != '/') return "";
    root = "/";
  } else {
    const bool letter = path.size() >= 3 &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!letter || path[1] != ':' || (path[2] != '\\' && path[2] != '/')) return "";
    root = path.substr(0, 2);
    if (root[0] >= 'a') root[0] = static_cast<char>(root[0] - 'a' + 'A');  // as full paths name it
    root += separator;
    path.remove_prefix(3);
  }
  std::string plain = root;
  auto isSeparator = [separator](char c) { return c == separator || c == '/'; };
  while (!path.empty()) {
    std::size_t end = std::find_if(path.begin(), path.end(), isSeparator) - path.begin();
    std::string_view name = path.substr(0, end);
    // The last name has no separator after it; min keeps the cut within path.
    path.remove_prefix(std::min(end + 1, path.size()));
    // The leading "/" of a POSIX path, still in path, also arrives here as an empty name.
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      std::size_t last = plain.rfind(separator);
      // "/a/b/c" is cut at its last separator to "/a/b". "/a" would become empty and "C:\a" become
      // "C:", so the next line restores the root; ".." at the root stays there.
      plain.resize(std::max(last, root.size() - 1));
      if (plain.size() < root.size()) plain = root;
      continue;
    }
    if (plain.back() != separator) plain += separator;
    plain += name;
  }
  return plain.size() < kMostPathBytes ? plain : "";
}

std::size_t summedSize(std::string_view text) {
  std::size_t size = 0;
  if (!text.starts_with("#1 ")) return 0;
  // Stops at the first byte that is no digit; size stays 0 when no number is there or it does not
  // fit.
  std::from_chars(text.data() + 3, text.data() + text.size(), size);
  return size;
}

}  // namespace dirhop
