#include "search/level.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "search/messages.h"
#include "search/program.h"

#include "platform/fake_platform.h"
#include "search/reference_ranking.h"

namespace dirhop {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeFileSystem;

struct Ranked {
  std::vector<std::string> paths;
  std::vector<int> positions;
};

// Builds the level below the root of drive C for `abbrev` and reads the ranked list back. The
// level is the last one when `last`, else one more abbreviation follows it.
Ranked rankRoot(FakeFileSystem& fs, std::string abbrev, bool last = false) {
  SearchState s;
  std::vector<std::string> abbrevs{std::move(abbrev)};
  if (!last) abbrevs.emplace_back("next");
  testing::prepareLevel(s, abbrevs);
  fs.changeToRoot();
  buildLevel(s, fs, true);
  Ranked r;
  for (Candidate* c = s.slot(1).levelHead; c != nullptr; c = c->next) {
    r.paths.emplace_back(c->path());
    r.positions.push_back(c->position);
  }
  return r;
}

Ranked rankNames(const std::string& abbrev, const std::vector<std::string>& listing,
                 bool last = false) {
  FakeFileSystem fs;
  for (const std::string& name : listing) fs.dir("C:\\" + name);
  return rankRoot(fs, abbrev, last);
}

std::vector<std::string> withRoot(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back("\\" + n);
  return paths;
}

TEST(RankingTest, WorkedOrderingsKeepTheInsertionRuleExactly) {
  struct Row {
    const char* comment;
    std::string abbrev;
    std::vector<std::string> listing;
    std::vector<std::string> ranked;
  };
  const Row rows[] = {
      {"positions then length",
       "ab",
       {"lab", "abc", "ab", "tab", "able", "slab"},
       {"abc", "ab", "able", "lab", "tab", "slab"}},
      {"mixed positions",
       "doc",
       {"mydocs", "docs", "documents", "doc", "olddoc", "xdoc"},
       {"docs", "doc", "documents", "xdoc", "mydocs", "olddoc"}},
      {"the head keeps its place against a shorter equal",
       "ab",
       {"abcd", "abc", "ab"},
       {"abcd", "ab", "abc"}},
      {"equal lengths keep listing order behind the head",
       "ab",
       {"abx", "ab", "aby", "abz"},
       {"abx", "ab", "aby", "abz"}},
      {"a displaced head stays ahead of later equals",
       "b",
       {"abcdef", "ab", "b", "xb"},
       {"b", "xb", "abcdef", "ab"}},
      {"star admits everything at position 0",
       "*",
       {"beta", "al", "gamma", "pi"},
       {"beta", "al", "pi", "gamma"}},
      {"overlapping abbreviation, non-match dropped",
       "aab",
       {"aaab", "aaabaab", "ab"},
       {"aaab", "aaabaab"}},
      {"star with more text orders as star alone",
       "*ab",
       {"beta", "al", "gamma", "pi"},
       {"beta", "al", "pi", "gamma"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    EXPECT_THAT(rankNames(row.abbrev, row.listing).paths, ElementsAreArray(withRoot(row.ranked)));
    // The last level keeps only what the result command reads: the same head.
    EXPECT_EQ(rankNames(row.abbrev, row.listing, true).paths.front(), "\\" + row.ranked.front());
  }
}

TEST(RankingTest, PositionIsOfTheFirstOccurrence) {
  EXPECT_THAT(rankNames("ab", {"lab", "abc", "ab", "tab", "able", "slab"}).positions,
              ElementsAre(1, 1, 1, 2, 2, 3));
  EXPECT_THAT(rankNames("aab", {"aaab", "aaabaab"}).positions, ElementsAre(2, 2));
  EXPECT_THAT(rankNames("", {"x", "yy"}).positions, ElementsAre(1, 1));
  EXPECT_THAT(rankNames("*", {"x", "a*b"}).positions, ElementsAre(0, 2));
}

TEST(RankingTest, MatchIgnoresCaseOfAToZOnly) {
  Ranked r = rankNames("PRO", {"Projects"});
  EXPECT_THAT(r.paths, ElementsAre("\\projects"));
  EXPECT_THAT(r.positions, ElementsAre(1));
  // 0xC4 and 0xE4 (A and a with diaeresis in Latin-1) are no A to Z: they never match each other.
  EXPECT_TRUE(rankNames("\xe4", {"\xc4rger"}).paths.empty());
  EXPECT_THAT(rankNames("\xc4", {"\xc4rger"}).paths, ElementsAre("\\\xc4rger"));
}

TEST(RankingTest, OnlySubdirectoriesBecomeCandidates) {
  FakeFileSystem fs;
  fs.dir("C:\\sub\\inner").file("C:\\subfile").hiddenDir("C:\\subhidden").dir("C:\\other");
  fs.changeDir("\\sub");
  // An empty abbreviation admits all names, but only of directories.
  SearchState s;
  testing::prepareLevel(s, {"sub", ""}, 1, "\\sub");
  buildLevel(s, fs, true);
  ASSERT_NE(s.slot(2).levelHead, nullptr);
  EXPECT_EQ(s.slot(2).levelHead->path(), "\\sub\\inner");
  EXPECT_EQ(s.slot(2).levelHead->next, nullptr);

  FakeFileSystem files;
  files.dir("C:\\sub").file("C:\\subfile").hiddenDir("C:\\subhidden");
  EXPECT_THAT(rankRoot(files, "sub").paths, ElementsAre("\\sub"));
}

TEST(RankingTest, LinksAreLookedAtOnlyWhenTheirNameCanMatter) {
  struct Row {
    const char* comment;
    std::string abbrev;
    bool last;
    std::vector<std::string> ranked;
    std::vector<std::string> looked;  // the links resolved, in listing order
  };
  const Row rows[] = {
      {"a name the abbreviation does not admit is never looked at",
       "do",
       false,
       {"\\docs", "\\dolink"},
       {"stat C:\\dolink", "stat C:\\dofile"}},
      {"a link to a file is no candidate", "dof", false, {}, {"stat C:\\dofile"}},
      {"the last level: a link that cannot displace the head is never looked at",
       "o",
       true,
       {"\\docs"},
       {}},
      {"the last level: a link that can displace the head is looked at",
       "l",
       true,
       {"\\dolink"},
       {"stat C:\\dolink", "stat C:\\lfile"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs;
    fs.dir("C:\\docs").link("C:\\dolink", true).link("C:\\dofile", false);
    fs.link("C:\\lfile", false).link("C:\\xyz", true);
    EXPECT_THAT(rankRoot(fs, row.abbrev, row.last).paths, ElementsAreArray(row.ranked));
    EXPECT_THAT(fs.calls("stat"), ElementsAreArray(row.looked));
  }
}

TEST(RankingTest, UnlistableDirectoryGivesAnEmptyLevel) {
  FakeFileSystem fs;
  fs.dir("C:\\abc").failListing("C:");
  EXPECT_TRUE(rankRoot(fs, "a").paths.empty());
}

TEST(RankingTest, LiteralInsertionMatchesTheRuleOnEdgeShapes) {
  // Equal positions never displace the head, whatever the lengths.
  Candidate a{nullptr, 1, 5}, b{nullptr, 1, 2}, c{nullptr, 0, 9};
  Candidate* head = nullptr;
  testing::insertCandidate(head, &a);
  testing::insertCandidate(head, &b);
  EXPECT_EQ(head, &a);
  EXPECT_EQ(a.next, &b);
  testing::insertCandidate(head, &c);
  EXPECT_EQ(head, &c);
  EXPECT_EQ(c.next, &a);
}

}  // namespace
}  // namespace dirhop

namespace dirhop {
namespace {

std::vector<int> order(const Candidate* head, const Candidate* base) {
  std::vector<int> ids;
  for (const Candidate* c = head; c != nullptr; c = c->next)
    ids.push_back(static_cast<int>(c - base));
  return ids;
}

// The fast ranking must give exactly the list of the walk from the head, for any sequence of
// positions and lengths: few distinct values make ties and displaced heads common.
TEST(LevelRankerTest, EqualsTheLiteralWalkOnRandomSequences) {
  std::mt19937 random(20261215);
  for (int trial = 0; trial < 3000; ++trial) {
    int count = static_cast<int>(random() % 60);
    int positions = 1 + static_cast<int>(random() % 5);
    int lengths = 1 + static_cast<int>(random() % 6);
    std::vector<Candidate> literal(static_cast<std::size_t>(count));
    for (Candidate& c : literal) {
      c.position = static_cast<std::int32_t>(random() % static_cast<unsigned>(positions));
      c.pathLength = 1 + static_cast<std::uint32_t>(random() % static_cast<unsigned>(lengths));
      c.next = nullptr;
    }
    std::vector<Candidate> fast = literal;
    Candidate* literalHead = nullptr;
    Candidate* fastHead = nullptr;
    LevelRanker ranker(fastHead);
    for (int i = 0; i < count; ++i) {
      testing::insertCandidate(literalHead, &literal[static_cast<std::size_t>(i)]);
      ranker.insert(&fast[static_cast<std::size_t>(i)]);
      ASSERT_EQ(order(fastHead, fast.data()), order(literalHead, literal.data()))
          << "trial " << trial << " after " << i + 1 << " insertions";
    }
  }
}

// The runs read anew from a list must rank every later newcomer as the runs kept all along do.
TEST(LevelRankerTest, RebuiltRunsRankAsTheKeptOnes) {
  std::mt19937 random(20261218);
  for (int trial = 0; trial < 1000; ++trial) {
    int count = 2 + static_cast<int>(random() % 60);
    int rebuildAt = static_cast<int>(random() % static_cast<unsigned>(count));
    std::vector<Candidate> kept(static_cast<std::size_t>(count));
    for (Candidate& c : kept) {
      c.position = static_cast<std::int32_t>(random() % 4);
      c.pathLength = 1 + static_cast<std::uint32_t>(random() % 5);
    }
    std::vector<Candidate> rebuilt = kept;
    Candidate* keptHead = nullptr;
    Candidate* rebuiltHead = nullptr;
    LevelRanker keptRanker(keptHead);
    LevelRanker rebuiltRanker(rebuiltHead);
    for (int i = 0; i < count; ++i) {
      if (i == rebuildAt) rebuiltRanker.rebuild();
      keptRanker.insert(&kept[static_cast<std::size_t>(i)]);
      rebuiltRanker.insert(&rebuilt[static_cast<std::size_t>(i)]);
    }
    ASSERT_EQ(order(rebuiltHead, rebuilt.data()), order(keptHead, kept.data())) << trial;
  }
}

// A file system of one directory, the root, that lists `names`; every subdirectory can be entered
// and lists nothing.
class GeneratedListing final : public FileSystem {
 public:
  explicit GeneratedListing(std::vector<std::string> names) : names_(std::move(names)) {}
  const PlatformTraits& traits() const override { return traits_; }
  Listing listCurrent(ListingSink& sink) override {
    if (!atRoot_) return Listing::kListed;
    for (const std::string& name : names_) sink.entry(name, EntryKind::kDirectory, resolver_);
    return Listing::kListed;
  }
  bool changeDir(const char*) override {
    atRoot_ = false;
    return true;
  }
  bool changeToRoot() override {
    atRoot_ = true;
    return true;
  }
  bool currentDir(std::string& text) override {
    text.clear();
    return true;
  }
  bool selectDrive(char) override { return false; }
  std::string resultPath(std::string_view path) const override { return std::string(path); }
  std::string fullPath(std::string_view path) const override {
    return path.empty() ? "/" : std::string(path);
  }

 private:
  struct NoLinks final : EntryResolver {
    EntryKind resolve(std::string_view) override { return EntryKind::kOther; }
  };
  PlatformTraits traits_{'/', true, false};
  std::vector<std::string> names_;
  NoLinks resolver_;
  bool atRoot_ = true;
};

// `count` names of 200 to 245 bytes, "ab" at any place in them, in an order of their own.
std::vector<std::string> longNames(int count) {
  std::mt19937 random(20261218);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name = "n" + std::to_string(i) + "-";
    name.resize(200 + random() % 46, 'x');
    name.replace(random() % (name.size() - 2), 2, "ab");
    names.push_back(name);
  }
  return names;
}

// A level of names far beyond its bound holds the first of its ranked order, no more than the
// bound, and says it was cut; one within it holds everything.
TEST(LevelBoundTest, ALevelHoldsTheBestOfItsOrderWithinItsBound) {
  for (int count : {20000, 2000}) {
    SCOPED_TRACE(count);
    std::vector<std::string> names = longNames(count);
    // The whole order, as the ranking gives it without a bound.
    std::vector<Candidate*> all;
    SearchState whole;
    whole.query.abbrevs = {"ab"};
    Candidate* wholeHead = nullptr;
    LevelRanker ranker(wholeHead);
    for (const std::string& name : names) {
      Candidate* c = newCandidate(whole, matchPosition("ab", name), "", '/', name);
      ranker.insert(c);
    }
    std::vector<std::string> expected;
    for (const Candidate* c = wholeHead; c != nullptr; c = c->next)
      expected.emplace_back(c->path());

    GeneratedListing fs(names);
    SearchState s;
    testing::prepareLevel(s, {"ab", "next"});
    buildLevel(s, fs, true);
    std::vector<std::string> kept;
    std::size_t bytes = 0;
    for (const Candidate* c = s.slot(1).levelHead; c != nullptr; c = c->next) {
      kept.emplace_back(c->path());
      bytes += sizeof(Candidate) + c->pathLength + 1;
    }
    EXPECT_LE(bytes, kMostLevelBytes);
    EXPECT_EQ(s.slot(1).cut, count == 20000);
    ASSERT_LE(kept.size(), expected.size());
    EXPECT_GT(kept.size(), count == 20000 ? 1000u : expected.size() - 1);
    expected.resize(kept.size());
    EXPECT_EQ(kept, expected);
  }
}

// A search that has tried all that a cut level holds ends as a spent budget does: the rest was
// never tried. One whose level was whole has tried everything.
TEST(LevelBoundTest, ACutLevelEndsTheSearchAsASpentBudget) {
  for (auto [count, message] : {std::pair{5000, msg::kBudgetExhausted}, {2000, msg::kNotFound}}) {
    SCOPED_TRACE(count);
    GeneratedListing fs(longNames(count));
    testing::FakeConsole console;
    testing::FakeClock clock;
    SearchState state;
    auto fileSystem = [&fs](const PlatformSettings&) -> FileSystem& { return fs; };
    int code =
        runProgram([](const char*) -> const char* { return nullptr; }, {"z_subprg", "*", "zz"},
                   fileSystem, clock, console, OutputForm::kPath, state);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console.screenText, message);
    // The root and the level at most: no budget ended it.
    EXPECT_LE(state.stepsTaken, count + 1);
  }
}

}  // namespace
}  // namespace dirhop
