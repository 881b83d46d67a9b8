#include "search/globstar.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/drive_list.h"
#include "search/level.h"
#include "search/messages.h"

namespace dirhop {
namespace {

// One directory the search has admitted and may enter: its name below its parent, what its path
// has matched, and, once entered, its identity. The name follows the record, ended by a zero byte.
struct SpanNode {
  SpanNode* parent = nullptr;
  SpanNode* next = nullptr;  // the following directory of the same depth, in search order
  Matched matched = 0;
  bool hidden = false;  // a hidden directory, or one below it
  std::uint32_t nameLength = 0;

  const char* nameBytes() const { return reinterpret_cast<const char*>(this + 1); }
  std::string_view name() const { return {nameBytes(), nameLength}; }
};

// What a listing of the walk does with hidden entries.
enum class HiddenEntries {
  kPassedOver,  // the walk takes no hidden directory
  kApart,       // ranked in a list of their own, after the visible ones
  kAlike,       // below a hidden directory, where everything is hidden
};

// Lists the directory of one node and ranks the subdirectories that an open abbreviation admits,
// as candidates: the same tests of names, paths and links as any level's. What it keeps of one
// listing is bounded as the walk's directories are: past it, the walk ends as when its budget is
// spent.
class SpanLevelBuilder final : public ListingSink {
 public:
  SpanLevelBuilder(SearchState& s, const FileSystem& fs, const SpanPattern& pattern,
                   Matched parentMatched, std::string_view parentPath, HiddenEntries hidden,
                   Candidate*& head, Candidate*& hiddenHead)
      : s_(s),
        fs_(fs),
        pattern_(pattern),
        parentMatched_(parentMatched),
        parentPath_(parentPath),
        separator_(fs.traits().separator),
        keepsNameCase_(fs.traits().keepsNameCase),
        hidden_(hidden),
        ranker_(head),
        hiddenRanker_(hiddenHead) {}

  void entry(std::string_view listed, EntryKind kind, EntryResolver& resolver) override {
    take(listed, kind, resolver, ranker_);
  }
  void hiddenEntry(std::string_view listed, EntryKind kind, EntryResolver& resolver) override {
    if (hidden_ == HiddenEntries::kPassedOver) return;
    take(listed, kind, resolver, hidden_ == HiddenEntries::kApart ? hiddenRanker_ : ranker_);
  }

  bool full = false;  // the listing kept all it may

 private:
  void take(std::string_view listed, EntryKind kind, EntryResolver& resolver, LevelRanker& ranker) {
    if (kind == EntryKind::kOther || listed == "." || listed == ".." || full) return;
    name_.resize(listed.size());
    std::transform(listed.begin(), listed.end(), name_.begin(), foldCase);
    std::int32_t position = 0;
    pattern_.next(parentMatched_, name_, position);
    if (position < 0 || isExcludedName(s_.excluded, name_)) return;
    std::size_t size = sizeof(Candidate) + parentPath_.size() + listed.size() + 2;
    if (kept_ + size > kMostSpanBytes) {
      full = true;
      return;
    }
    kept_ += size;
    Arena::Mark before = s_.candidates.mark();
    Candidate* c = newCandidate(s_, position, parentPath_, separator_,
                                keepsNameCase_ ? listed : std::string_view(name_));
    keepIfDirectory(s_, fs_, ranker, c, before, kind, resolver, listed);
  }

  SearchState& s_;
  const FileSystem& fs_;
  const SpanPattern& pattern_;
  Matched parentMatched_;
  std::string_view parentPath_;
  char separator_;
  bool keepsNameCase_;
  HiddenEntries hidden_;
  LevelRanker ranker_;
  LevelRanker hiddenRanker_;
  std::string name_;  // lower-cased; its memory is reused from name to name
  std::size_t kept_ = 0;
};

// The level-by-level search of the drive in use, from the start candidate.
class SpanSearch {
 public:
  SpanSearch(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
             const SpanPattern& pattern, EnteredDirectories& entered, ResultSink* hiddenResults)
      : s_(s),
        fs_(fs),
        console_(console),
        results_(results),
        hiddenResults_(hiddenResults),
        pattern_(pattern),
        entered_(entered) {}

  WalkEnd searchDrive() {
    std::string_view start = s_.slot(s_.startLevel).levelHead->path();
    // A start directory that is the root itself: its children are "/name", not "//name".
    if (start.size() == 1 && start[0] == fs_.traits().separator) start = {};
    SpanNode* depth = newNode(nullptr, start, pattern_.start());
    listings_ = s_.candidates.mark();  // behind the start candidate, which a result may follow
    return walkFrom(depth);
  }

 private:
  // Walks depth by depth from the directories `depth`, of one depth.
  WalkEnd walkFrom(SpanNode* depth) {
    while (depth != nullptr) {
      SpanNode* nextDepth = nullptr;
      SpanNode** tail = &nextDepth;
      for (SpanNode* node = depth; node != nullptr; node = node->next) {
        if (WalkEnd end = expand(*node, tail); end != WalkEnd::kExhausted) return end;
      }
      depth = nextDepth;
    }
    return WalkEnd::kExhausted;
  }

  // Enters `node`, lists it (a step, unless the run's record holds it), hands each complete match
  // among its subdirectories to the sink and appends those still open to the next depth at
  // `tail`. kExhausted when the walk goes on.
  WalkEnd expand(SpanNode& node, SpanNode**& tail) {
    if (s_.stepsTaken >= kStepBudget || runTimeSpent(s_) || nodeBytes_ > kMostSpanBytes) {
      return WalkEnd::kBudgetSpent;
    }
    ++s_.stepsTaken;
    console_.progress(s_.driveLetter(), s_.stepsTaken);
    pathOf(node, path_);
    DirectoryIdentity identity;
    bool known = false;
    bool entered = enter(node, identity, known);
    s_.candidates.rewind(listings_);
    Candidate* head = nullptr;
    Candidate* hiddenHead = nullptr;
    HiddenEntries hidden = hiddenResults_ == nullptr ? HiddenEntries::kPassedOver
                           : node.hidden             ? HiddenEntries::kAlike
                                                     : HiddenEntries::kApart;
    SpanLevelBuilder builder(s_, fs_, pattern_, node.matched, path_, hidden, head, hiddenHead);
    s_.stalledLinks.clear();
    Listing listing = Listing::kUnreadable;
    if (entered) listing = s_.listed.list(fs_, builder, known ? &identity : nullptr);
    if (entered && s_.listed.lastReplayed()) --s_.stepsTaken;  // listed before in the run
    if (runTimeSpent(s_) || builder.full) return WalkEnd::kBudgetSpent;
    noteFaults(s_, fs_, console_, path_, listing);
    if (endsAsStall(listing)) head = hiddenHead = nullptr;  // as if it could not be entered
    for (const Candidate* c = head; c != nullptr; c = c->next) {
      if (!admit(node, *c, node.hidden, tail)) return WalkEnd::kTaken;
    }
    for (const Candidate* c = hiddenHead; c != nullptr; c = c->next) {
      if (!admit(node, *c, true, tail)) return WalkEnd::kTaken;
    }
    return WalkEnd::kExhausted;
  }

  // Hands the subdirectory `c` of `node` to the sink when it matches (the sink of hidden ones when
  // `hidden`), and appends it at `tail` when a deeper directory may. False when the sink ends the
  // walk.
  bool admit(SpanNode& node, const Candidate& c, bool hidden, SpanNode**& tail) {
    ResultSink& results = hidden ? *hiddenResults_ : results_;
    std::string_view name = c.path().substr(path_.size() + 1);
    name_.assign(name);
    std::transform(name_.begin(), name_.end(), name_.begin(), foldCase);
    std::int32_t position = 0;
    Matched matched = pattern_.next(node.matched, name_, position);
    if (pattern_.complete(matched)) {
      ++s_.resultsFound;
      if (!results.take({c, s_.driveLetter()})) return false;
    }
    if (pattern_.open(matched)) {
      *tail = newNode(&node, name, matched);
      (*tail)->hidden = hidden;
      tail = &(*tail)->next;
    }
    return true;
  }

  // Makes the node's directory current, with its identity when the system tells it. A directory
  // entered before, whatever path led to it (a link back up the tree, a second link to it), is
  // entered (a step) but not listed again.
  bool enter(SpanNode& node, DirectoryIdentity& identity, bool& known) {
    bool entered;
    if (node.parent == nullptr) {
      bool excluded = isExcludedPath(s_.excluded, fs_, path_);
      entered = !excluded && (path_.empty() ? s_.rootEntered : fs_.changeDir(path_.c_str()));
    } else {
      entered = fs_.changeDir(path_.c_str());
    }
    if (!entered) return false;
    known = fs_.currentIdentity(identity);
    return !known || entered_.insert(identity).second;
  }

  // The full path of `node`, as changeDir takes it.
  void pathOf(const SpanNode& node, std::string& path) {
    chain_.clear();
    for (const SpanNode* n = &node; n != nullptr; n = n->parent) chain_.push_back(n);
    path.assign(chain_.back()->name());
    for (auto it = chain_.rbegin() + 1; it != chain_.rend(); ++it) {
      path += fs_.traits().separator;
      path += (*it)->name();
    }
  }

  SpanNode* newNode(SpanNode* parent, std::string_view name, Matched matched) {
    std::size_t size = sizeof(SpanNode) + name.size() + 1;
    nodeBytes_ += size;
    auto* node = new (nodes_.allocate(size)) SpanNode;
    node->parent = parent;
    node->matched = matched;
    node->nameLength = static_cast<std::uint32_t>(name.size());
    char* out = reinterpret_cast<char*>(node + 1);
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = '\0';
    return node;
  }

  SearchState& s_;
  FileSystem& fs_;
  Console& console_;
  ResultSink& results_;
  ResultSink* hiddenResults_;
  const SpanPattern& pattern_;
  EnteredDirectories& entered_;
  Arena nodes_;  // the directories of this drive that the search holds
  std::size_t nodeBytes_ = 0;
  Arena::Mark listings_;  // where the candidates of each listing begin
  std::string path_;      // of the directory being entered; its memory is reused
  std::string name_;
  std::vector<const SpanNode*> chain_;
};

}  // namespace

bool spansLevels(const Query& query) {
  return std::find(query.abbrevs.begin(), query.abbrevs.end(), kSpanning) != query.abbrevs.end();
}

SpanPattern::SpanPattern(const std::vector<std::string>& abbrevs)
    : abbrevs_(abbrevs), count_(static_cast<unsigned>(abbrevs.size())) {
  for (unsigned p = 0; p < count_; ++p) {
    if (abbrevs[p] == kSpanning) spanning_ |= static_cast<Matched>(1u << p);
  }
}

Matched SpanPattern::closure(Matched m) const {
  for (unsigned p = 0; p < count_; ++p) {
    if ((m & spanning_ & (1u << p)) != 0) m |= static_cast<Matched>(1u << (p + 1));
  }
  return m;
}

Matched SpanPattern::next(Matched before, std::string_view name, std::int32_t& position) const {
  Matched after = 0;
  std::int32_t best = std::numeric_limits<std::int32_t>::max();
  for (unsigned p = 0; p < count_; ++p) {
    if ((before & (1u << p)) == 0) continue;
    if ((spanning_ & (1u << p)) != 0) {  // "**" takes one more level, and stays open
      after |= static_cast<Matched>(1u << p);
      best = std::min(best, std::int32_t{1});
      continue;
    }
    std::int32_t at = matchPosition(abbrevs_[p], name);
    if (at < 0) continue;
    after |= static_cast<Matched>(1u << (p + 1));
    best = std::min(best, at);
  }
  position = after == 0 ? -1 : best;
  return closure(after);
}

WalkEnd walkSpanning(SearchState& s, FileSystem& fs, Console& console, ResultSink& results,
                     const SpanPattern& pattern, EnteredDirectories& entered,
                     ResultSink* hiddenResults) {
  SpanSearch search(s, fs, console, results, pattern, entered, hiddenResults);
  return search.searchDrive();
}

namespace {

// Passes results on; ends the search at the first unless every match is asked for.
class FirstOrEvery final : public ResultSink {
 public:
  FirstOrEvery(ResultSink& results, bool everyMatch) : results_(results), every_(everyMatch) {}
  bool take(const SearchResult& result) override { return results_.take(result) && every_; }

 private:
  ResultSink& results_;
  bool every_;
};

}  // namespace

int searchSpanningLevels(SearchState& s, FileSystem& fs, Console& console, ResultSink& results) {
  if (s.query.abbrevs.size() > kMostSpanningAbbrevs) return miss(s, console, msg::kBudgetExhausted);
  SpanPattern pattern(s.query.abbrevs);
  FirstOrEvery sink(results, s.everyMatch);
  EnteredDirectories entered;
  for (;;) {
    switch (walkSpanning(s, fs, console, sink, pattern, entered)) {
      case WalkEnd::kTaken:
        return 0;
      case WalkEnd::kBudgetSpent:
        return miss(s, console, msg::kBudgetExhausted);
      case WalkEnd::kExhausted:
        break;
    }
    if (anotherDriveFollows(s)) {
      if (!switchDrive(s, fs, console)) return endCode(s);
      continue;
    }
    if (s.resultsFound > 0) return 0;  // every match was asked for, and the list is complete
    return miss(s, console, msg::kNotFound);
  }
}

}  // namespace dirhop
