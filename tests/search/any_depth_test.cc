#include "search/any_depth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "search/both_traits.h"
#include "search/messages.h"
#include "search/screen_words.h"

namespace dirhop {
namespace {

using testing::FakeFileSystem;
using testing::runProgram;

using Env = std::map<std::string, std::string>;
using Paths = std::vector<std::string>;

Env with(Env env, const Env& more) {
  for (const auto& [name, value] : more) env[name] = value;
  return env;
}

// How the shell functions run the program.
const Env kPerson{{"DIRHOP_INTERACTIVE", "1"}, {"DIRHOP_OUTPUT", "path"}};
const Env kPersonAll = with(kPerson, {{"DIRHOP_MATCHES", "all"}});

class AnyDepthTest : public testing::BothTraits {
 protected:
  // A miss, and how to ask in the words of the suite's system, as `env` runs the search.
  std::string missed(const Env& env) const {
    auto is = [&env](const char* name, const char* value) {
      auto it = env.find(name);
      return it != env.end() && it->second == value;
    };
    return std::string("Sorry, similar directory names not found.") + msg::kLineBreak +
           wordsForAPerson(FakeFileSystem(posix()).traits(), !is("DIRHOP_ANY_DEPTH", "0"),
                           is("DIRHOP_GLOBSTAR", "1"))
               .howToAsk;
  }
  // "/a/b" as the suite's traits write a path of the current drive.
  std::string path(std::string p) const {
    if (!posix()) std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  }
  // The paths of a list, as full paths on the drives `drives` (C: for each by default).
  Paths paths(Paths ps, const std::string& drives = "") const {
    for (std::size_t i = 0; i < ps.size(); ++i) {
      ps[i] = path(ps[i]);
      if (!posix()) ps[i] = std::string{i < drives.size() ? drives[i] : 'C', ':'} + ps[i];
    }
    return ps;
  }
  // The paths of an every-match list, each ended by a NUL byte.
  static Paths listed(const std::string& output) {
    Paths out;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
      out.push_back(output.substr(start, end - start));
    }
    return out;
  }
};
DIRHOP_UNDER_BOTH_TRAITS(AnyDepthTest);

// Names that "handlers" matches at several depths, and what nobody jumps into.
FakeFileSystem projects(bool posix) {
  FakeFileSystem fs(posix);
  fs.dir("C:\\projects\\handlersold")                 // depth 2, starts with the word
      .dir("C:\\projects\\other\\handlers")           // depth 3, the name itself
      .dir("C:\\projects\\acme\\api\\handlers")       // depth 4, the name itself
      .dir("C:\\projects\\acme\\web")
      .dir("C:\\x\\y\\z\\handlers")                   // depth 4, after acme in the walk
      .dir("C:\\src\\myhandlers")                     // depth 2, holds the word
      .dir("C:\\share\\vim")
      .hiddenDir("C:\\.config")
      .dir("C:\\.config\\nvim")
      .hiddenDir("C:\\.git")
      .dir("C:\\.git\\objects");
  return fs;
}

TEST_P(AnyDepthTest, AfterAMissTheWordsGoInOrderAtAnyDepth) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    Env env;
    std::string output;  // the path, or nothing with a miss
  };
  const Row rows[] = {
      {"the name itself beats a shallower one that starts with the word, then fewer levels",
       {"c:", "handlers"}, kPerson, "/projects/other/handlers"},
      {"words in order, any levels between", {"c:", "acme", "hand"}, kPerson,
       "/projects/acme/api/handlers"},
      {"the last word names the last directory", {"c:", "acme", "api"}, kPerson,
       "/projects/acme/api"},
      {"level by level first: what it finds stands", {"c:", "pro", "oth"}, kPerson,
       "/projects/other"},
      {"a typed ** keeps its meaning", {"c:", "x", "**", "handlers"},
       with(kPerson, {{"DIRHOP_GLOBSTAR", "1"}}), "/x/y/z/handlers"},
      {"hidden directories only when nothing visible matched", {"c:", "conf", "nvim"}, kPerson,
       "/.config/nvim"},
      {"a visible match comes before a hidden one", {"c:", "vim"}, kPerson, "/share/vim"},
      {"what nobody jumps into stays out", {"c:", "objects"}, kPerson, ""},
      {"unless the usual skip list is dropped", {"c:", "objects"},
       with(kPerson, {{"DIRHOP_SKIP_USUAL", "0"}}), "/.git/objects"},
      {"DIRHOP_SKIP adds to it", {"c:", "acme", "hand"},
       with(kPerson, {{"DIRHOP_SKIP", "api"}}), ""},
      {"words out of order miss", {"c:", "handlers", "acme"}, kPerson, ""},
      {"switched off", {"c:", "handlers"},
       with(kPerson, {{"DIRHOP_ANY_DEPTH", "0"}, {"DIRHOP_HIDDEN", "0"}}), ""},
      {"hidden switched off", {"c:", "conf", "nvim"}, with(kPerson, {{"DIRHOP_HIDDEN", "0"}}),
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = projects(posix());
    auto r = runProgram(fs, row.args, row.env);
    if (row.output.empty()) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.output, "");
      EXPECT_EQ(r.screen, missed(row.env));
    } else {
      EXPECT_EQ(r.exitCode, 0);
      // The path form ends with a separator, and names the drive where drives have letters.
      EXPECT_EQ(r.output, (posix() ? "" : "C:") + path(row.output + "/"));
      EXPECT_EQ(r.screen, "");
    }
  }
}

TEST_P(AnyDepthTest, EveryMatchComesInRankOrder) {
  FakeFileSystem fs = projects(posix());
  auto r = runProgram(fs, {"c:", "handlers"}, kPersonAll);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(listed(r.output),
            paths({"/projects/other/handlers", "/projects/acme/api/handlers", "/x/y/z/handlers",
                   "/projects/handlersold", "/src/myhandlers"}));
}

// A list that may hold only so many ends the search once it holds them: the first of the whole
// list, level by level and at any depth, with fewer listings.
TEST_P(AnyDepthTest, EveryMatchEndsOnceItHoldsWhatItShows) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    const char* most;
    Paths expected;
  };
  const Row rows[] = {
      {"level by level", {"c:", "*", "*"}, "2", paths({"/projects/handlersold", "/projects/acme"})},
      {"at any depth", {"c:", "handlers"}, "2",
       paths({"/projects/other/handlers", "/projects/acme/api/handlers"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = projects(posix());
    auto whole = runProgram(fs, row.args, kPersonAll);
    std::size_t allListings = fs.listedDirs.size();
    fs.listedDirs.clear();
    auto r = runProgram(fs, row.args, with(kPersonAll, {{"DIRHOP_MOST_MATCHES", row.most}}));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(listed(r.output), row.expected);
    Paths first = listed(whole.output);
    first.resize(row.expected.size());
    EXPECT_EQ(first, row.expected);
    EXPECT_LT(fs.listedDirs.size(), allListings);
  }
}

// Without a person's run, a miss is a miss, as always: nothing more is tried.
TEST_P(AnyDepthTest, OnlyInAPersonsRun) {
  FakeFileSystem fs = projects(posix());
  auto r = runProgram(fs, {"c:", "handlers"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.screen, "searching C:\n\rSorry, similar directory names not found.");
  EXPECT_EQ(fs.calls("pwd").size(), 0u);
  EXPECT_FALSE(fs.hiddenListed);
}

// Standing in a project, its own directory of that name comes first; a system that names drives
// by a line has no common root to tell it by, and ranks as from anywhere.
TEST_P(AnyDepthTest, BelowTheCurrentDirectoryFirst) {
  FakeFileSystem fs = projects(posix());
  fs.current("C:\\projects\\acme");
  auto r = runProgram(fs, {"c:", "handlers"}, kPersonAll);
  Paths inside = paths({"/projects/acme/api/handlers", "/projects/other/handlers",
                        "/x/y/z/handlers", "/projects/handlersold", "/src/myhandlers"});
  EXPECT_EQ(listed(r.output), posix() ? inside : paths({"/projects/other/handlers",
                                                        "/projects/acme/api/handlers",
                                                        "/x/y/z/handlers", "/projects/handlersold",
                                                        "/src/myhandlers"}));
  // A search from the current directory looks below it only.
  fs.current("C:\\projects\\acme");
  r = runProgram(fs, {".", "hand"}, kPersonAll);
  EXPECT_EQ(listed(r.output), paths({"/projects/acme/api/handlers"}));
}

// Drive by drive in list order: the first drive's match, however deep, before the next drive's.
TEST_P(AnyDepthTest, DrivesInListOrder) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\a\\handlers").dir("D:\\deep\\er\\handlers");
  auto r = runProgram(fs, {"d:", "c:", "handlers"}, kPersonAll);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(listed(r.output), paths({"/deep/er/handlers", "/a/handlers"}, "DC"));
}

// Twenty-five levels, each with a second way down to the next: every directory is listed once,
// whatever way leads to it, and the budget holds plenty.
TEST_P(AnyDepthTest, EachDirectoryIsListedOnce) {
  FakeFileSystem fs(posix());
  std::string at = "C:";
  for (int level = 1; level <= 25; ++level) {
    std::string next = at + "\\d" + std::to_string(level);
    fs.dir(next);
    fs.linkTo(at + "\\l" + std::to_string(level), next);
    at = next;
  }
  for (const Env& env : {kPerson, with(kPerson, {{"DIRHOP_GLOBSTAR", "1"}})}) {
    fs.log.clear();
    auto r = runProgram(fs, {"c:", "**", "zz"}, env);
    EXPECT_EQ(r.screen, missed(env));
    // The root and its 25 levels, whether the search level by level or the walk lists them.
    std::vector<std::string> listings = fs.calls("list");
    EXPECT_EQ(listings.size(), 26u);
    std::sort(listings.begin(), listings.end());
    EXPECT_EQ(std::adjacent_find(listings.begin(), listings.end()), listings.end());
    EXPECT_LE(r.steps, 80);
  }
}

// Whatever pass, drive or path reaches a directory, a run lists it once: the search level by
// level, the walk at any depth and its hidden directories, on drive H: that lies inside drive C:,
// and through a link. A walk that would list more ends within the run's one budget, and says so.
TEST_P(AnyDepthTest, AMissListsEachDirectoryOnceWithinOneBudget) {
  auto listedOnce = [](const FakeFileSystem& fs) {
    Paths listed = fs.listedDirs;
    std::sort(listed.begin(), listed.end());
    return std::adjacent_find(listed.begin(), listed.end()) == listed.end();
  };
  FakeFileSystem small(posix());
  small.dir("C:\\home\\me\\projects\\acme\\api")
      .hiddenDir("C:\\home\\me\\.config")
      .dir("C:\\home\\me\\.config\\tool")
      .dir("C:\\usr\\share\\doc")
      .linkTo("C:\\home\\me\\again", "C:\\home\\me\\projects")
      .driveAt('H', "C:\\home\\me");
  // Level by level, "*" lists both roots and every directory below them; "me" lists the home
  // directory a third time (C:\home\me) before the walk comes to it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"h:", "c:", "zzqx"}, {"h:", "c:", "*", "zzqx"},
        {"h:", "c:", "home", "me", "zzqx"}}) {
    SCOPED_TRACE(args[2]);
    small.listedDirs.clear();
    auto r = runProgram(small, args, kPerson);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.screen, missed(kPerson));
    EXPECT_TRUE(listedOnce(small));
    // Every directory, the hidden ones too: C:\, home, me, projects, acme, api, .config, tool,
    // usr, share, doc.
    EXPECT_EQ(small.listedDirs.size(), 11u);
  }

  // 120 x 120 directories and more: more than one budget.
  FakeFileSystem big(posix());
  for (int i = 0; i < 120; ++i) {
    for (int j = 0; j < 120; ++j) {
      big.dir("C:\\d" + std::to_string(i) + "\\e" + std::to_string(j));
    }
  }
  big.driveAt('H', "C:\\d7");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"h:", "c:", "zzqx"}, {"h:", "c:", "*", "*", "zzqx"}}) {
    SCOPED_TRACE(args.size());
    big.listedDirs.clear();
    auto r = runProgram(big, args, kPerson);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.screen, msg::kBudgetExhausted);
    EXPECT_EQ(r.steps, kStepBudget);
    // A directory entered again through another drive is a step, not a listing.
    EXPECT_LE(big.listedDirs.size(), static_cast<std::size_t>(kStepBudget));
    EXPECT_TRUE(listedOnce(big));
  }
}

// No drive named: the walk at any depth still runs, from the current drive, below the current
// directory first.
TEST_P(AnyDepthTest, NoDriveNamedWalksTheCurrentDrive) {
  FakeFileSystem fs(posix());
  fs.dir("C:\\other\\handlers").dir("C:\\work\\proj\\src\\deep\\handlers");
  fs.current("C:\\work\\proj");
  auto r = runProgram(fs, {"handlers"}, kPerson);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, (posix() ? "" : "C:") + path("/work/proj/src/deep/handlers/"));
  fs.current("C:\\other");
  r = runProgram(fs, {"deep", "handlers"}, kPersonAll);
  EXPECT_EQ(listed(r.output), Paths{(posix() ? "" : "C:") + path("/work/proj/src/deep/handlers")});
}

// The hint after a miss speaks of levels skipped only when the words were walked at any depth.
TEST_P(AnyDepthTest, TheHintSaysWhatTheRunDid) {
  struct Row {
    const char* comment;
    std::vector<std::string> args;
    Env env;
    bool skipsLevels;
  };
  const Row rows[] = {
      {"walked", {"c:", "zzqx"}, kPerson, true},
      {"walked from the current drive", {"zzqx"}, kPerson, true},
      {"more words than a walk takes", {"c:", "a", "b", "c", "d", "e", "f", "g", "zzqx"}, kPerson,
       false},
      {"only the walk with hidden directories", {"c:", "zzqx"},
       with(kPerson, {{"DIRHOP_ANY_DEPTH", "0"}}), true},
      {"no walk", {"c:", "zzqx"},
       with(kPerson, {{"DIRHOP_ANY_DEPTH", "0"}, {"DIRHOP_HIDDEN", "0"}}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.comment);
    FakeFileSystem fs = projects(posix());
    auto r = runProgram(fs, row.args, row.env);
    EXPECT_EQ(r.screen, std::string(msg::kNotFound) + msg::kLineBreak +
                            wordsForAPerson(fs.traits(), row.skipsLevels, false).howToAsk);
  }
}

TEST(AnyDepthWordsTest, SpanningAheadOfEachWordOnce) {
  using V = std::vector<std::string>;
  EXPECT_EQ(anyDepthWords(V{"a", "b"}), (V{"**", "a", "**", "b"}));
  EXPECT_EQ(anyDepthWords(V{"**", "a", "*", "**"}), (V{"**", "a", "**", "*", "**"}));
  EXPECT_EQ(closeness("hand", "hand"), 0);
  EXPECT_EQ(closeness("hand", "handlers"), 1);
  EXPECT_EQ(closeness("hand", "shorthand"), 2);
  EXPECT_EQ(closeness("*", "anything"), 0);
}

}  // namespace
}  // namespace dirhop
