#include "search/level.h"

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

char lowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// Collects the subdirectories of one listing, lower-cased, in listing order.
class NameCollector final : public ListingSink {
 public:
  NameCollector(Arena& arena, bool keepListed) : arena_(arena), keepListed_(keepListed) {}

  void entry(std::string_view name, bool isDirectory) override {
    if (!isDirectory || name == "." || name == "..") return;
    std::size_t size = offsetof(NameEntry, name) + name.size() + 1;
    if (keepListed_) size += name.size() + 1;
    auto* e = static_cast<NameEntry*>(arena_.allocate(size));
    e->next = nullptr;
    e->length = static_cast<std::uint32_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) e->name[i] = lowerByte(name[i]);
    e->name[name.size()] = '\0';
    e->listed = e->name;
    if (keepListed_) {
      char* listed = e->name + name.size() + 1;
      std::memcpy(listed, name.data(), name.size());
      listed[name.size()] = '\0';
      e->listed = listed;
    }
    *tail_ = e;
    tail_ = &e->next;
  }

  NameEntry* first() const { return first_; }

 private:
  Arena& arena_;
  bool keepListed_;
  NameEntry* first_ = nullptr;
  NameEntry** tail_ = &first_;
};

}  // namespace

void lowerCase(std::string& text) {
  for (char& c : text) c = lowerByte(c);
}

std::int32_t matchPosition(std::string_view abbrev, std::string_view name) {
  std::size_t at = name.find(abbrev);
  if (at != std::string_view::npos) return static_cast<std::int32_t>(at + 1);
  return (!abbrev.empty() && abbrev[0] == '*') ? 0 : -1;
}

void insertCandidate(Candidate*& head, Candidate* c) {
  if (head == nullptr || c->position < head->position) {
    c->next = head;
    head = c;
    return;
  }
  Candidate* at = head;
  while (at->next != nullptr &&
         (at->next->position < c->position ||
          (at->next->position == c->position && at->next->pathLength <= c->pathLength))) {
    at = at->next;
  }
  c->next = at->next;
  at->next = c;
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

void buildLevel(SearchState& s, FileSystem& fs, bool entered) {
  const PlatformTraits& traits = fs.traits();
  std::string& abbrev = s.args[s.level - s.levelOffset];
  lowerCase(abbrev);

  s.names.rewind({});
  NameCollector names(s.names, traits.keepsNameCase);
  if (entered) fs.listCurrent(names);

  s.candidates.rewind(s.levelMark[s.level]);
  Candidate*& head = s.levelHead[s.level];
  head = nullptr;
  LevelRanker ranker(head);
  Candidate* parent = s.levelCursor[s.level - 1];
  for (NameEntry* e = names.first(); e != nullptr; e = e->next) {
    std::int32_t position = matchPosition(abbrev, {e->name, e->length});
    if (position < 0) continue;
    // A start directory that is the root itself: its children are "/name", not "//name".
    if (parent->pathLength == 1 && parent->path[0] == traits.separator) {
      parent->pathLength = 0;
      parent->path[0] = '\0';
    }
    ranker.insert(newCandidate(s, position, {parent->path, parent->pathLength}, traits.separator,
                               {e->listed, e->length}));
  }
  s.levelMark[s.level + 1] = s.candidates.mark();
}

}  // namespace dirhop
