#include "search/memory_records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/number_text.h"
#include "search/jump_rank.h"

namespace dirhop {

bool appendedKind(char kind) { return kind == '+'; }

RecordRead nextRecord(std::string_view& text, MemoryRecord& record) {
  for (;;) {
    std::size_t end = text.find('\0');
    if (end == std::string_view::npos) {
      text = {};
      return RecordRead::kEnd;
    }
    std::string_view rest = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (rest.empty() || rest[0] == '#') continue;  // a header, or empty
    if (rest.size() > kMostRecordBytes) return RecordRead::kDamaged;
    // An appended record whose NUL is followed by anything but the next one's leading NUL was cut
    // short (a full disk): that NUL is the next record's, and the path is cut.
    if (appendedKind(rest[0]) && !text.empty() && text[0] != '\0') return RecordRead::kDamaged;
    if (rest[0] != '+' && rest[0] != '=') return RecordRead::kDamaged;
    record.kind = rest[0];
    rest.remove_prefix(1);
    if (!numberThenBlank(rest, record.count) || record.count == 0) return RecordRead::kDamaged;
    record.timed = !rest.empty() && rest[0] != ' ';
    if (record.timed) {
      if (!numberThenBlank(rest, record.time)) return RecordRead::kDamaged;
    } else if (!rest.empty()) {
      rest.remove_prefix(1);
    }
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

std::vector<Remembered> rememberedIn(std::string_view text, std::int64_t untimed, bool& damaged) {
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
    seen.push_back({record.path, record.count, record.timed ? record.time : untimed});
  }
  std::stable_sort(seen.begin(), seen.end(),
                   [](const Seen& a, const Seen& b) { return a.path < b.path; });
  std::vector<Remembered> entries;
  for (const Seen& one : seen) {
    if (entries.empty() || entries.back().path != one.path) {
      entries.push_back({std::string(one.path), 0, one.last});
    }
    Remembered& entry = entries.back();
    entry.count = one.count > UINT32_MAX - entry.count ? UINT32_MAX : entry.count + one.count;
    entry.last = std::max(entry.last, one.last);
  }
  return entries;
}

std::string compactedMemory(std::vector<Remembered> entries, std::int64_t now, std::size_t most) {
  rankRemembered(entries, now);
  if (entries.size() > most) entries.resize(most);
  std::string records;
  for (const Remembered& entry : entries) {
    records += memoryRecord('=', entry.count, entry.last, entry.path);
  }
  return "#1 " + std::to_string(records.size()) + '\0' + records;
}

std::string listedEntry(const Remembered& entry, std::int64_t now, char end) {
  char score[32];
  std::snprintf(score, sizeof score, "%.2f ", frecency(entry.count, entry.last, now));
  std::string line = score;
  line += entry.path;
  line += end;
  return line;
}

std::string plainPath(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string_view::npos) return "";
  std::string plain;
  while (!path.empty()) {
    std::size_t end = std::min(path.find('/'), path.size());
    std::string_view name = path.substr(0, end);
    path.remove_prefix(std::min(end + 1, path.size()));
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      plain.resize(plain.rfind('/') == std::string::npos ? 0 : plain.rfind('/'));
      continue;
    }
    plain += '/';
    plain += name;
  }
  if (plain.empty()) plain = "/";
  return plain.size() < kMostPathBytes ? plain : "";
}

std::size_t summedSize(std::string_view text) {
  std::size_t size = 0;
  if (!text.starts_with("#1 ")) return 0;
  std::from_chars(text.data() + 3, text.data() + text.size(), size);
  return size;
}

}  // namespace dirhop
