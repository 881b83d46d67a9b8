#include "search/globstar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "platform/fake_platform.h"
#include "search/both_traits.h"
#include "search/level.h"
#include "search/reference_ranking.h"

namespace dirhop {
namespace {

using ::testing::ElementsAre;
using testing::FakeFileSystem;
using testing::runProgram;

using Env = std::map<std::string, std::string>;
using Paths = std::vector<std::string>;

const Env kSpan{{"DIRHOP_GLOBSTAR", "1"}};
const Env kSpanAll{{"DIRHOP_GLOBSTAR", "1"}, {"DIRHOP_MATCHES", "all"}};

Env joined(Env env, const Env& more) {
  env.insert(more.begin(), more.end());
  return env;
}

class GlobstarTest : public testing::BothTraits {
 protected:
  // A full path of the drive-letter system as the suite's traits write it: "C:\a" is "/a" under
  // POSIX.
  std::string full(std::string path) const {
    if (!posix()) return path;
    path.erase(0, 2);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }

  // The paths of an every-match list, each ended by a NUL byte, as the traits write them.
  Paths listed(const std::string& output) const {
    Paths paths;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
      paths.push_back(output.substr(start, end - start));
    }
    EXPECT_EQ(start, output.size()) << "a path without its NUL byte";
    return paths;
  }
};
DIRHOP_UNDER_BOTH_TRAITS(GlobstarTest);

// The name src at depths 1 to 5, and behind siblings that rank apart from their listing order:
// the root lists xsrc, src, myproj, proj, deep; proj lists longer, web, zz, src.
FakeFileSystem srcAtEveryDepth(bool posix) {
  FakeFileSystem fs(posix);
  fs.dir("C:\\xsrc").dir("C:\\src").dir("C:\\myproj\\src");
  fs.dir("C:\\proj\\longer\\src").dir("C:\\proj\\web\\src").dir("C:\\proj\\zz\\src\\src");
  fs.dir("C:\\proj\\src").dir("C:\\deep\\a\\b\\c\\src");
  fs.dir("D:\\x\\src").dir("D:\\src");
  return fs;
}

// Every match of "pro ** src": proj ranks ahead of myproj (position 1 against 3); below proj every
// name has position 1, so longer (listed first) heads, then the shorter zz, then web and src.
const Paths kProSrc{"C:\\proj\\src",     "C:\\myproj\\src",    "C:\\proj\\longer\\src",
                    "C:\\proj\\zz\\src", "C:\\proj\\web\\src", "C:\\proj\\zz\\src\\src"};

// Every match of "** src": the root ranked as by the empty abbreviation (xsrc, src, proj, deep,
// myproj), depth before rank.
const Paths kAnySrc{"C:\\xsrc",
                    "C:\\src",
                    "C:\\proj\\src",
                    "C:\\myproj\\src",
                    "C:\\proj\\longer\\src",
                    "C:\\proj\\zz\\src",
                    "C:\\proj\\web\\src",
                    "C:\\proj\\zz\\src\\src",
                    "C:\\deep\\a\\b\\c\\src"};

TEST_P(GlobstarTest, ShallowestFirstThenInRankedOrderEachOnce) {
  struct Row {
    const char* what;
    std::vector<std::string> args;
    Paths expected;  // every match in order; the default run's result is the first
    Env env = {};
    const char* current = nullptr;
  };
  const Row rows[] = {
      {"a word, then levels", {"pro", "**", "src"}, kProSrc},
      {"first: any depth", {"**", "src"}, kAnySrc},
      {"several in a row match each directory once", {"**", "**", "src"}, kAnySrc},
      {"several apart", {"**", "o", "**", "src"}, kProSrc},
      {"last: the directory itself, then all below it",
       {"PROJ", "**"},
       {"C:\\proj", "C:\\myproj", "C:\\proj\\longer", "C:\\proj\\zz", "C:\\proj\\web",
        "C:\\proj\\src", "C:\\myproj\\src", "C:\\proj\\longer\\src", "C:\\proj\\zz\\src",
        "C:\\proj\\web\\src", "C:\\proj\\zz\\src\\src"}},
      {"words on both sides of a span", {"d", "**", "b", "**", "src"}, {"C:\\deep\\a\\b\\c\\src"}},
      {"alone: every directory",
       {"deep", "**"},
       {"C:\\deep", "C:\\deep\\a", "C:\\deep\\a\\b", "C:\\deep\\a\\b\\c",
        "C:\\deep\\a\\b\\c\\src"}},
      {"a drive list, drive by drive",
       {"d:", "c:", "**", "src"},
       [] {
         Paths p{"D:\\src", "D:\\x\\src"};
         p.insert(p.end(), kAnySrc.begin(), kAnySrc.end());
         return p;
       }()},
      {"relative",
       {".**", "src"},
       {"C:\\proj\\src", "C:\\proj\\longer\\src", "C:\\proj\\zz\\src", "C:\\proj\\web\\src",
        "C:\\proj\\zz\\src\\src"},
       {},
       "C:\\proj"},
      {"skipped names are never spanned",
       {"pro", "**", "src"},
       {"C:\\proj\\src", "C:\\myproj\\src", "C:\\proj\\longer\\src", "C:\\proj\\web\\src"},
       {{"DIRHOP_SKIP", "zz"}}},
      {"nothing spans zero levels below the start",
       {"**"},
       {"C:\\xsrc", "C:\\src", "C:\\proj", "C:\\deep", "C:\\myproj", "C:\\proj\\longer",
        "C:\\proj\\zz", "C:\\proj\\web", "C:\\proj\\src", "C:\\deep\\a", "C:\\myproj\\src",
        "C:\\proj\\longer\\src", "C:\\proj\\zz\\src", "C:\\proj\\web\\src", "C:\\deep\\a\\b",
        "C:\\proj\\zz\\src\\src", "C:\\deep\\a\\b\\c", "C:\\deep\\a\\b\\c\\src"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeFileSystem fs = srcAtEveryDepth(posix());
    if (row.current != nullptr) fs.current(row.current);
    auto all = runProgram(fs, row.args, joined(kSpanAll, row.env));
    // Under POSIX the drives' paths have no letter: the list holds "/src" of D and C once.
    Paths expected;
    for (const std::string& p : row.expected) {
      if (std::find(expected.begin(), expected.end(), full(p)) == expected.end()) {
        expected.push_back(full(p));
      }
    }
    EXPECT_EQ(listed(all.output), expected);
    EXPECT_EQ(all.exitCode, 0);

    fs = srcAtEveryDepth(posix());
    if (row.current != nullptr) fs.current(row.current);
    auto first = runProgram(fs, row.args, joined(kSpan, row.env));
    const std::string& path = row.expected.front();
    bool driveLine = row.args.front().size() == 2 && row.args.front()[1] == ':';
    EXPECT_EQ(first.output,
              out((driveLine ? path.substr(0, 2) + "\r\n" : "") + "cd " + path.substr(2)));
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_LE(first.steps, all.steps);
  }
}

TEST_P(GlobstarTest, EntersEachDirectoryOnceAndStopsAtTheFirstMatch) {
  FakeFileSystem fs = srcAtEveryDepth(posix());
  auto r = runProgram(fs, {"**", "**", "src"}, kSpanAll);
  Paths lists = fs.calls("list");
  EXPECT_EQ(lists.size(), 19u);  // every directory of drive C, each once
  std::sort(lists.begin(), lists.end());
  EXPECT_EQ(std::adjacent_find(lists.begin(), lists.end()), lists.end());
  EXPECT_EQ(r.steps, 19);

  // Below a directory that matches "src" with nothing open, nothing can match: it is not entered.
  fs = srcAtEveryDepth(posix());
  r = runProgram(fs, {"pro", "**", "src"}, kSpanAll);
  EXPECT_THAT(fs.calls("list"), ::testing::Not(::testing::Contains("list C:\\deep")));
  EXPECT_EQ(r.steps, 12);  // the root, proj and myproj, and the 9 directories below them

  // The first match is at depth 1: only the root is listed.
  fs = srcAtEveryDepth(posix());
  r = runProgram(fs, {"**", "src"}, kSpan);
  EXPECT_THAT(fs.calls("list"), ElementsAre("list C:\\"));
  EXPECT_EQ(r.steps, 1);

  // pro ** src: the root, then proj, whose listing holds the first match.
  fs = srcAtEveryDepth(posix());
  r = runProgram(fs, {"pro", "**", "src"}, kSpan);
  EXPECT_THAT(fs.calls("list"), ElementsAre("list C:\\", "list C:\\proj"));
}

TEST_P(GlobstarTest, WithoutTheSettingTwoStarsAdmitEveryNameOfOneLevel) {
  FakeFileSystem fs = srcAtEveryDepth(posix());
  auto r = runProgram(fs, {"**", "src"}, {{"DIRHOP_MATCHES", "all"}});
  EXPECT_EQ(listed(r.output), (Paths{full("C:\\proj\\src"), full("C:\\myproj\\src")}));
  fs = srcAtEveryDepth(posix());
  r = runProgram(fs, {"**", "src"}, {{"DIRHOP_GLOBSTAR", "0"}});
  EXPECT_EQ(r.output, out("cd \\proj\\src"));
  fs = srcAtEveryDepth(posix());
  r = runProgram(fs, {"**", "src"}, {{"DIRHOP_GLOBSTAR", "yes"}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "dirhop: DIRHOP_GLOBSTAR='yes' is not a valid setting; use 0 or 1.");
}

TEST_P(GlobstarTest, NothingFoundAfterEveryDrive) {
  FakeFileSystem fs = srcAtEveryDepth(posix());
  auto r = runProgram(fs, {"d:", "c:", "**", "nothing"}, kSpanAll);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.screen, "searching D:, C:\n\rSorry, similar directory names not found.");
  EXPECT_EQ(r.steps, 23);  // every directory of both drives, each once
}

TEST_P(GlobstarTest, TheBudgetEndsTheRunAndKeepsWhatWasFound) {
  // 120 x 120 directories, with matches at depth 2 and 3; the second one at depth 3 lies in the
  // last directory of depth 2, which the budget never reaches.
  FakeFileSystem fs(posix());
  for (int i = 0; i < 120; ++i) {
    for (int j = 0; j < 120; ++j) fs.dir("C:\\a" + std::to_string(i) + "\\b" + std::to_string(j));
  }
  fs.dir("C:\\a7\\wanted").dir("C:\\a0\\b0\\wanted").dir("C:\\a119\\b119\\wanted");
  auto r = runProgram(fs, {"**", "wanted"}, kSpanAll);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(listed(r.output), (Paths{full("C:\\a7\\wanted"), full("C:\\a0\\b0\\wanted")}));
  EXPECT_EQ(r.screen, "Stack is limited. Be more concrete!");
  EXPECT_EQ(r.steps, kStepBudget);

  r = runProgram(fs, {"c:", "**", "nothing"}, kSpan);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "searching C:\n\rStack is limited. Be more concrete!");
  EXPECT_EQ(r.steps, kStepBudget);
}

TEST_P(GlobstarTest, TheRunsTimeLimitEndsItAsTheBudgetDoes) {
  FakeFileSystem fs = srcAtEveryDepth(posix());
  fs.msPerListing = 10;
  auto r = runProgram(fs, {"**", "nothing"}, joined(kSpan, {{"DIRHOP_RUN_TIMEOUT", "100"}}));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "Stack is limited. Be more concrete!");
  EXPECT_EQ(r.steps, 10);  // ten listings of 10 ms, of the 19 the tree holds
}

TEST_P(GlobstarTest, MoreAbbreviationsThanLevelSlotsEndBeforeAnySearch) {
  FakeFileSystem fs = srcAtEveryDepth(posix());
  std::vector<std::string> args(kMostSpanningAbbrevs, "**");
  auto r = runProgram(fs, args, kSpan);
  EXPECT_EQ(r.exitCode, 0);  // fourteen are allowed
  args.push_back("src");
  r = runProgram(fs, args, kSpan);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "Stack is limited. Be more concrete!");
  EXPECT_EQ(r.steps, 0);
}

TEST_P(GlobstarTest, EachDirectoryIsListedOnceWhateverPathLeadsToIt) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\a\\b\\c").linkTo("C:\\a\\loop", "C:\\").linkTo("C:\\a\\b\\back", "C:\\a");
  fs.linkTo("C:\\side", "C:\\a\\b");  // a second way to b, as shallow as a
  auto r = runProgram(fs, {"**", "b"}, kSpanAll);
  EXPECT_EQ(r.exitCode, 0);
  // side is b, listed at depth 1: a\b is the same directory, and side\back leads to a.
  EXPECT_EQ(listed(r.output), (Paths{full("C:\\a\\b"), full("C:\\side\\back")}));
  // The ways back and the second ways are entered, each one step, but never listed.
  EXPECT_THAT(fs.calls("list"),
              ElementsAre("list C:\\", "list C:\\a", "list C:\\side", "list C:\\side\\c"));
  EXPECT_THAT(fs.calls("cd"), ::testing::Contains("cd \\a\\loop"));
  EXPECT_EQ(r.steps, 7);
}

// The reference: every path of the tree whose levels match the query, found by matching whole
// paths against the abbreviations (a "**" any number of levels), sorted by depth and then by the
// ranks of its levels, each level ranked by the literal walk from the head.
struct TreeNode {
  std::string name;
  std::vector<TreeNode> children;
};

bool levelsMatch(const std::vector<std::string>& abbrevs, std::size_t a,
                 const std::vector<std::string>& names, std::size_t n) {
  if (a == abbrevs.size()) return n == names.size();
  if (abbrevs[a] == "**") {
    for (std::size_t m = n; m <= names.size(); ++m) {
      if (levelsMatch(abbrevs, a + 1, names, m)) return true;
    }
    return false;
  }
  return n < names.size() && matchPosition(abbrevs[a], names[n]) >= 0 &&
         levelsMatch(abbrevs, a + 1, names, n + 1);
}

// Which abbreviations may take the level below `names`: a word whose predecessors match the path
// exactly, a "**" whose predecessors match the path or a part of it from the start (it spans the
// rest), that is, which matches it together with them. The rank position of `name` is the
// smallest they give it ("**" gives 1); -1 when none admits it.
std::int32_t referencePosition(const std::vector<std::string>& abbrevs,
                               const std::vector<std::string>& names, const std::string& name) {
  std::int32_t best = -1;
  for (std::size_t a = 0; a < abbrevs.size(); ++a) {
    bool spans = abbrevs[a] == "**";
    std::vector<std::string> before(abbrevs.begin(),
                                    abbrevs.begin() + static_cast<long>(a + spans));
    if (!levelsMatch(before, 0, names, 0)) continue;
    std::int32_t at = spans ? 1 : matchPosition(abbrevs[a], name);
    if (at >= 0 && (best < 0 || at < best)) best = at;
  }
  return best;
}

struct Found {
  std::vector<int> ranks;
  std::string path;
};

void walk(const TreeNode& dir, const std::vector<std::string>& abbrevs,
          std::vector<std::string>& names, std::vector<int>& ranks, const std::string& path,
          std::vector<Found>& found) {
  // Rank the admitted children as a level is ranked.
  std::vector<Candidate> records(dir.children.size());
  Candidate* head = nullptr;
  for (std::size_t i = 0; i < dir.children.size(); ++i) {
    std::int32_t position = referencePosition(abbrevs, names, dir.children[i].name);
    if (position < 0) continue;
    records[i].position = position;
    records[i].pathLength = static_cast<std::uint32_t>(dir.children[i].name.size());
    testing::insertCandidate(head, &records[i]);
  }
  int rank = 0;
  for (Candidate* c = head; c != nullptr; c = c->next, ++rank) {
    const TreeNode& child = dir.children[static_cast<std::size_t>(c - records.data())];
    names.push_back(child.name);
    ranks.push_back(rank);
    std::string childPath = path + "\\" + child.name;
    if (levelsMatch(abbrevs, 0, names, 0)) found.push_back({ranks, childPath});
    walk(child, abbrevs, names, ranks, childPath, found);
    names.pop_back();
    ranks.pop_back();
  }
}

TEST(GlobstarDifferentialTest, EveryMatchEqualsTheSortedWalkOfRandomTrees) {
  std::mt19937 random(20261216);
  const char* syllables[] = {"a", "b", "ab", "ba", "c", "abc", "bc"};
  auto pick = [&](std::size_t n) { return random() % n; };
  for (int trial = 0; trial < 300; ++trial) {
    // A random tree of up to five levels, names from a few syllables so that abbreviations match
    // at several positions and ties of position and length are common.
    TreeNode root;
    FakeFileSystem fs(true);
    std::function<void(TreeNode&, const std::string&, int)> grow =
        [&](TreeNode& dir, const std::string& path, int depth) {
          std::size_t count = depth == 0 ? 3 + pick(3) : pick(depth < 4 ? 4 : 2);
          for (std::size_t i = 0; i < count; ++i) {
            std::string name = std::string(syllables[pick(7)]) + syllables[pick(7)];
            if (std::any_of(dir.children.begin(), dir.children.end(),
                            [&](const TreeNode& c) { return c.name == name; })) {
              continue;
            }
            dir.children.push_back({name, {}});
            fs.dir(path + "\\" + name);
          }
          for (TreeNode& child : dir.children) grow(child, path + "\\" + child.name, depth + 1);
        };
    grow(root, "C:", 0);
    std::vector<std::string> abbrevs;
    std::size_t length = 1 + pick(4);
    for (std::size_t i = 0; i < length; ++i) {
      abbrevs.push_back(pick(3) == 0 ? "**"
                                     : std::string(syllables[pick(7)]).substr(0, 1 + pick(2)));
    }
    if (std::find(abbrevs.begin(), abbrevs.end(), "**") == abbrevs.end()) abbrevs.push_back("**");
    if (pick(2) == 0) std::shuffle(abbrevs.begin(), abbrevs.end(), random);

    std::vector<Found> found;
    std::vector<std::string> names;
    std::vector<int> ranks;
    walk(root, abbrevs, names, ranks, "", found);
    std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
      if (x.ranks.size() != y.ranks.size()) return x.ranks.size() < y.ranks.size();
      return x.ranks < y.ranks;
    });
    std::string expected;
    for (const Found& f : found) {
      std::string p = f.path;
      std::replace(p.begin(), p.end(), '\\', '/');
      expected += p + '\0';
    }
    auto r = runProgram(fs, abbrevs, kSpanAll);
    std::string query;
    for (const std::string& a : abbrevs) query += a + " ";
    ASSERT_EQ(r.output, expected) << "trial " << trial << ": " << query;
    ASSERT_EQ(r.exitCode, found.empty() ? 1 : 0);
  }
}

}  // namespace
}  // namespace dirhop
