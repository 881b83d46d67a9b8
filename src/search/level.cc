#include "search/level.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "platform/file_system.h"

namespace dirhop {
namespace {

// Orders as the walk compares: position first, then path length.
std::uint64_t rankKey(const Candidate* c) {
  return (std::uint64_t{static_cast<std::uint32_t>(c->position)} << 32) | c->pathLength;
}

// Matches each subdirectory of a listing as it arrives and ranks the admitted ones.
class LevelBuilder final : public ListingSink {
 public:
  LevelBuilder(SearchState& s, const FileSystem& fs, Candidate*& head)
      : s_(s),
        fs_(fs),
        abbrev_(s.abbreviation(s.level)),
        parent_(s.slot(s.level - 1).levelCursor),
        separator_(fs.traits().separator),
        keepsNameCase_(fs.traits().keepsNameCase),
        headOnly_(s.level == s.lastLevel() && !s.everyMatch),
        head_(head),
        ranker_(head) {}

  void entry(std::string_view listed, EntryKind kind, EntryResolver& resolver) override {
    if (kind == EntryKind::kOther) return;
    entry_.listed = listed;
    entry_.name.resize(listed.size());
    std::transform(listed.begin(), listed.end(), entry_.name.begin(), foldCase);
    std::int32_t position = matchPosition(abbrev_, entry_.name);
    if (position < 0) return;
    // The last level's list is only ever read at its head, the first name listed at the smallest
    // position: a name that cannot displace the head need not be kept.
    if (headOnly_ && head_ != nullptr && position >= head_->position) return;
    if (isExcludedName(s_.excluded, entry_.name)) return;
    // A start directory that is the root itself: its children are "/name", not "//name".
    if (parent_->pathLength == 1 && parent_->pathBytes()[0] == separator_) {
      parent_->pathLength = 0;
      parent_->pathBytes()[0] = '\0';
    }
    std::uint32_t pathLength = static_cast<std::uint32_t>(parent_->pathLength + 1 + listed.size());
    // A cut list holds the first of the ranked order: a newcomer behind all of it would be
    // behind what was cut off.
    if (cut && ranker_.goesLast(position, pathLength)) return;
    Arena::Mark before = s_.candidates.mark();
    Candidate* c = newCandidate(s_, position, parent_->path(), separator_,
                                keepsNameCase_ ? listed : std::string_view(entry_.name));
    keepIfDirectory(s_, fs_, ranker_, c, before, kind, resolver, listed);
    if (s_.candidates.mark().used != before.used || s_.candidates.mark().block != before.block) {
      kept_ += sizeof(Candidate) + c->pathLength + 1;
      if (kept_ > kMostLevelBytes) keepTheBest();
    }
  }
  // Hidden entries are listed for the walk that may follow, which the record of listings keeps;
  // no level takes them.
  void hiddenEntry(std::string_view, EntryKind, EntryResolver&) override {}

  bool cut = false;  // the list was cut to its best part

 private:
  // Cuts the list to its first members, up to half the bound, and moves them to the start of the
  // level's memory, so that the level never takes more than the bound.
  void keepTheBest() {
    std::string kept;
    std::size_t count = 0;
    for (const Candidate* c = head_; c != nullptr; c = c->next) {
      std::size_t size = sizeof(Candidate) + c->pathLength + 1;
      if (count > 0 && kept.size() + size > kMostLevelBytes / 2) break;
      kept.append(reinterpret_cast<const char*>(&c->position), sizeof c->position);
      kept.append(reinterpret_cast<const char*>(&c->pathLength), sizeof c->pathLength);
      kept.append(c->path());
      ++count;
    }
    s_.candidates.rewind(s_.slot(s_.level).mark);
    Candidate** link = &head_;
    kept_ = 0;
    for (std::size_t at = 0; at < kept.size();) {
      std::int32_t position;
      std::uint32_t length;
      std::memcpy(&position, kept.data() + at, sizeof position);
      std::memcpy(&length, kept.data() + at + sizeof position, sizeof length);
      at += sizeof position + sizeof length;
      Candidate* c =
          newCandidate(s_, position, std::string_view(kept.data() + at, length), '\0', "");
      at += length;
      *link = c;
      link = &c->next;
      kept_ += sizeof(Candidate) + length + 1;
    }
    *link = nullptr;
    ranker_.rebuild();
    cut = true;
  }

  SearchState& s_;
  const FileSystem& fs_;
  const std::string& abbrev_;
  Candidate* parent_;
  char separator_;
  bool keepsNameCase_;
  bool headOnly_;
  Candidate*& head_;
  LevelRanker ranker_;
  NameEntry entry_;
  std::size_t kept_ = 0;  // bytes of the list
};

}  // namespace

bool isExcludedName(const Exclusions& excluded, std::string_view lowered) {
  return isOneOf(excluded.names, lowered);
}

bool isExcludedPath(const Exclusions& excluded, const FileSystem& fs, std::string_view path) {
  if (excluded.paths.empty()) return false;
  std::string full = fs.fullPath(path);
  return std::find(excluded.paths.begin(), excluded.paths.end(), full) != excluded.paths.end();
}

void LevelRanker::insert(Candidate* c) {
  if (head_ == nullptr) {
    c->next = nullptr;
    head_ = c;
    return;
  }
  if (c->position < head_->position) {
    Candidate* displaced = head_;
    c->next = displaced;
    head_ = c;
    std::uint64_t key = rankKey(displaced);
    auto absorbed = runs_.upper_bound(key);
    Candidate* last = absorbed == runs_.begin() ? displaced : std::prev(absorbed)->second.last;
    runs_.erase(runs_.begin(), absorbed);
    runs_.emplace_hint(runs_.begin(), key, Run{displaced, last});
    return;
  }
  std::uint64_t key = rankKey(c);
  auto greater = runs_.upper_bound(key);
  if (greater == runs_.begin()) {  // in front of every member behind the head
    c->next = head_->next;
    head_->next = c;
    runs_.emplace_hint(greater, key, Run{c, c});
    return;
  }
  auto run = std::prev(greater);
  c->next = run->second.last->next;
  run->second.last->next = c;
  if (key > run->first) {
    runs_.emplace_hint(greater, key, Run{c, c});
  } else {
    run->second.last = c;
  }
}

bool LevelRanker::goesLast(std::int32_t position, std::uint32_t pathLength) const {
  if (head_ == nullptr || position < head_->position) return false;
  std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(position)} << 32) | pathLength;
  return runs_.empty() || key >= runs_.rbegin()->first;
}

void LevelRanker::rebuild() {
  runs_.clear();
  if (head_ == nullptr) return;
  for (Candidate* c = head_->next; c != nullptr; c = c->next) {
    std::uint64_t key = rankKey(c);
    if (runs_.empty() || key > runs_.rbegin()->first) {
      runs_.emplace_hint(runs_.end(), key, Run{c, c});
    } else {
      runs_.rbegin()->second.last = c;
    }
  }
}

void keepIfDirectory(SearchState& s, const FileSystem& fs, LevelRanker& ranker, Candidate* c,
                     Arena::Mark before, EntryKind kind, EntryResolver& resolver,
                     std::string_view listed) {
  bool kept = !isExcludedPath(s.excluded, fs, c->path());
  if (kept && kind == EntryKind::kUnknown) {
    kind = resolver.resolve(listed);
    if (kind == EntryKind::kUnknown || kind == EntryKind::kStalledBefore) {
      s.stalledLinks.emplace_back(c->path(), kind);
    }
    kept = kind == EntryKind::kDirectory;
  }
  if (kept) {
    ranker.insert(c);
  } else {
    s.candidates.rewind(before);
  }
}

Listing buildLevel(SearchState& s, FileSystem& fs, bool entered) {
  LevelSlot& slot = s.slot(s.level);
  s.candidates.rewind(slot.mark);
  slot.levelHead = nullptr;
  LevelBuilder builder(s, fs, slot.levelHead);
  s.stalledLinks.clear();
  Listing listing = entered ? s.listed.list(fs, builder) : Listing::kUnreadable;
  slot.cut = builder.cut;
  if (endsAsStall(listing)) {  // an empty level, as if it could not be entered
    s.candidates.rewind(slot.mark);
    slot.levelHead = nullptr;
    slot.cut = false;
  }
  s.slot(s.level + 1).mark = s.candidates.mark();
  return listing;
}

}  // namespace dirhop
