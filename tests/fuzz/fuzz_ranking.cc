// The ranking of a level: LevelRanker, which buildLevel uses, against the literal walk from the
// head (insertCandidate), on key sequences with many ties and on listings of the in-memory
// platform through buildLevel.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "byte_reader.h"
#include "platform/fake_platform.h"
#include "search/level.h"
#include "search/reference_ranking.h"

namespace {

using dirhop::Candidate;
using dirhop::SearchState;
using dirhop::fuzz::ByteReader;
using dirhop::fuzz::require;
using dirhop::testing::FakeFileSystem;

using Ranked = std::vector<std::pair<std::string, std::int32_t>>;

Ranked listOf(const Candidate* head) {
  Ranked out;
  for (const Candidate* c = head; c != nullptr; c = c->next) {
    out.emplace_back(std::string(c->path()), c->position);
  }
  return out;
}

// Keys with few distinct values, so that equal keys and displaced heads are common.
void rankKeys(ByteReader& in) {
  SearchState s;
  std::vector<std::pair<std::int32_t, std::size_t>> keys;
  for (std::size_t n = in.pick(65); n > 0; --n) keys.emplace_back(in.pick(4), 1 + in.pick(5));
  Candidate* walked = nullptr;
  Candidate* ranked = nullptr;
  dirhop::LevelRanker ranker(ranked);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::string name = std::to_string(i);
    name.resize(name.size() + keys[i].second, '.');  // the same length for both copies
    dirhop::testing::insertCandidate(walked,
                                     dirhop::newCandidate(s, keys[i].first, "", '\0', name));
    ranker.insert(dirhop::newCandidate(s, keys[i].first, "", '\0', name));
  }
  require(listOf(ranked) == listOf(walked), "LevelRanker differs from the walk from the head");
}

class Recorder final : public dirhop::ListingSink {
 public:
  std::vector<std::string> directories;
  void entry(std::string_view name, dirhop::EntryKind kind, dirhop::EntryResolver& r) override {
    if (name == "." || name == "..") return;
    if (kind == dirhop::EntryKind::kUnknown) kind = r.resolve(name);
    if (kind == dirhop::EntryKind::kDirectory) directories.emplace_back(name);
  }
};

// A listing of the root of drive C through buildLevel, against the walk over the same listing.
void rankListing(ByteReader& in) {
  std::string abbrev = in.text(3, "abAB*x& ");
  FakeFileSystem fs;
  for (std::size_t n = in.pick(41); n > 0; --n) {
    std::string path = "C:\\" + in.text(5, "abAB*x& ");
    if (path.size() == 3) continue;
    if (in.chance(1)) {
      fs.file(path);
    } else {
      fs.dir(path);
    }
  }

  // The level of the first abbreviation; with `more` another abbreviation follows, else it is the
  // last level, which keeps only its head.
  auto build = [&](bool more) {
    SearchState s;
    std::vector<std::string> abbrevs{abbrev};
    if (more) abbrevs.emplace_back("next");
    dirhop::testing::prepareLevel(s, abbrevs);
    fs.changeToRoot();
    dirhop::buildLevel(s, fs, true);
    return listOf(s.slot(1).levelHead);
  };
  Ranked built = build(true);
  Ranked last = build(false);

  Recorder listing;
  fs.changeToRoot();
  fs.listCurrent(listing);
  dirhop::lowerCase(abbrev);
  SearchState literal;
  Candidate* head = nullptr;
  std::size_t admitted = 0;
  for (std::string name : listing.directories) {
    dirhop::lowerCase(name);  // this platform lists names in lower case
    bool admits = name.find(abbrev) != std::string::npos || (!abbrev.empty() && abbrev[0] == '*');
    std::int32_t position = dirhop::matchPosition(abbrev, name);
    require(admits == (position >= 0), "admission differs from the substring rule");
    if (!admits) continue;
    ++admitted;
    dirhop::testing::insertCandidate(head, dirhop::newCandidate(literal, position, "", '\\', name));
  }
  require(built.size() == admitted, "a level does not hold every admitted name once");
  require(built == listOf(head), "buildLevel differs from the walk over the same listing");
  Ranked walked = listOf(head);
  require(walked.empty() ? last.empty() : !last.empty() && last.front() == walked.front(),
          "the last level's head differs from the head of the walk");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  if (in.byte() & 1) {
    rankKeys(in);
  } else {
    rankListing(in);
  }
  return 0;
}
