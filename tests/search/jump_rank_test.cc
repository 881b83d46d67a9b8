// The one order of a jump's candidates, remembered and live together: each rule as a row, two or
// three places that only it tells apart.
#include "search/jump_rank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dirhop {
namespace {

// Visit times are this instant minus an age in seconds, so the expected orders do not depend on
// the day the test runs.
constexpr std::int64_t kRankNow = 1'800'000'000;

// Drive 0 is the home directory, drive 1 the root.
constexpr std::string_view kRankDrives[] = {"/home/u", "/"};

// The rows fill these fields by position and leave off trailing defaults, so reordering them
// changes the meaning of the rows: {path, 9, 0, 1} is count 9, age 0, drive 1.
struct Offered {
  std::string path;
  std::uint32_t count = 1;  // 0: found by the live search
  std::int64_t ago = 0;
  std::size_t drive = 0;
  bool taught = false;
};

// The candidates stand in the order they are handed to the ranking, while order is the complete
// list expected back, best first.
struct RankRow {
  const char* what;
  std::string lastWord;
  std::string here;
  std::vector<Offered> candidates;
  std::vector<std::string> order;
};

std::vector<std::string> rankedPaths(const RankRow& row) {
  std::vector<Place> places;
  for (const Offered& c : row.candidates) {
    // The third value is the length of the drive's directory, 7 for "/home/u" and 1 for "/". An
    // age of 30 * 86400 turns into the visit time 1'797'408'000.
    places.push_back(
        {c.path, c.drive, kRankDrives[c.drive].size(), c.count, kRankNow - c.ago, c.taught});
  }
  // The ranking reorders the vector itself, which is why the paths are read from places afterwards
  // and not from the row.
  rankPlaces(places, {row.lastWord, row.here, '/', kRankNow});
  std::vector<std::string> paths;
  for (const Place& p : places) paths.emplace_back(p.path);
  return paths;
}

// In each row the candidate offered first is not the one expected first, so a ranking that left
// its input alone would fail them all. The frecency row steps through its ties: d/doc wins with
// two visits although its last one is 100 seconds older, a/doc and c/doc agree in count and age so
// that the path decides, and b/doc comes last with its visit of 30 days ago.
TEST(JumpRankTest, TheWordsFirstThenWhatIsNearThenFrecency) {
  const RankRow rows[] = {
      {"the name itself over a frecent name that holds it",
       "ice",
       "/home/u",
       {{"/home/u/work/acme/billing-service", 68}, {"/home/u/x/ice", 1, 30 * 86400}},
       {"/home/u/x/ice", "/home/u/work/acme/billing-service"}},
      {"a live directory named so over a remembered one that holds the word",
       "ice",
       "/home/u",
       {{"/home/u/work/billing-service", 68}, {"/home/u/y/Ice", 0}},
       {"/home/u/y/Ice", "/home/u/work/billing-service"}},
      {"the name itself in any case, over a name that starts with it",
       "code",
       "/home/u",
       {{"/home/u/code3", 50}, {"/home/u/src/CODE", 1}},
       {"/home/u/src/CODE", "/home/u/code3"}},
      {"starts with it, or starts a part, over merely holding it",
       "gate",
       "/home/u",
       {{"/home/u/a/navigate", 40},
        {"/home/u/b/apiGateway", 1},
        {"/home/u/c/api-gateway", 2},
        {"/home/u/d/gateway", 1, 7200}},
       {"/home/u/c/api-gateway", "/home/u/b/apiGateway", "/home/u/d/gateway",
        "/home/u/a/navigate"}},
      {"the sibling in this year's folder over a busier one of another year",
       "taxes",
       "/home/u/years/2024/receipts",
       {{"/home/u/years/2023/taxes", 30}, {"/home/u/years/2024/taxes", 1, 30 * 86400}},
       {"/home/u/years/2024/taxes", "/home/u/years/2023/taxes"}},
      {"a subdirectory of the current directory over a busier one elsewhere",
       "api",
       "/home/u/proj",
       {{"/home/u/other/api", 30}, {"/home/u/proj/src/api", 1, 30 * 86400}},
       {"/home/u/proj/src/api", "/home/u/other/api"}},
      {"the same words where their first answer is: the next one",
       "posts",
       "/home/u/blog/public/posts",
       {{"/home/u/blog/public/posts", 12}, {"/home/u/blog/content/posts", 6}},
       {"/home/u/blog/content/posts", "/home/u/blog/public/posts"}},
      {"what a correction taught over anything else the words reach",
       "posts",
       "/home/u",
       {{"/home/u/blog/public/posts", 12}, {"/home/u/blog/content/posts", 1, 0, 0, true}},
       {"/home/u/blog/content/posts", "/home/u/blog/public/posts"}},
      {"hidden after visible at equal quality; a hidden one that is the name itself still first",
       "vim",
       "/home/u",
       {{"/home/u/.config/vim", 20}, {"/home/u/src/vim", 1}, {"/home/u/src/neovim", 5}},
       {"/home/u/src/vim", "/home/u/.config/vim", "/home/u/src/neovim"}},
      {"home before the root, whatever the quality",
       "frontend",
       "/home/u",
       {{"/usr/share/perl5/Debconf/FrontEnd", 9, 0, 1}, {"/home/u/work/acme/web-frontend", 1}},
       {"/home/u/work/acme/web-frontend", "/usr/share/perl5/Debconf/FrontEnd"}},
      {"within one quality and place: frecency, then the later visit, then the path",
       "doc",
       "/home/u",
       {{"/home/u/b/doc", 1, 30 * 86400},
        {"/home/u/c/doc", 1, 7200},
        {"/home/u/a/doc", 1, 7200},
        {"/home/u/d/doc", 2, 7300}},
       {"/home/u/d/doc", "/home/u/a/doc", "/home/u/c/doc", "/home/u/b/doc"}},
      {"a word that admits every name tells none apart: frecency decides",
       "**",
       "/somewhere",
       {{"/home/u/a", 1}, {"/home/u/b", 3}},
       {"/home/u/b", "/home/u/a"}},
  };
  for (const RankRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Comparing whole lists also catches a path that was lost or doubled, not just a wrong winner.
    EXPECT_EQ(rankedPaths(row), row.order);
  }
}

// A part starts behind a separator such as "_" or "-", or at a capital that follows a small
// letter. So "gate" starts a part of "apiGate" but is merely held by "APIGATE", where no change of
// case marks the place.
TEST(JumpRankTest, NameQualityOfEachKind) {
  struct Q {
    const char* word;
    const char* name;
    NameQuality quality;
  };
  // The pair "*x" and "anything" shows that a leading star rates a name as the name itself, so
  // such a word cannot tell candidates apart by quality.
  for (Q q : {Q{"ice", "ICE", NameQuality::kItself}, Q{"ice", "iceberg", NameQuality::kStartOfPart},
              Q{"gate", "api_gate.d", NameQuality::kStartOfPart},
              Q{"gate", "apiGate", NameQuality::kStartOfPart},
              Q{"gate", "APIGATE", NameQuality::kHolds}, Q{"ice", "service", NameQuality::kHolds},
              Q{"ice", "service-ice", NameQuality::kStartOfPart},
              Q{"*x", "anything", NameQuality::kItself}}) {
    SCOPED_TRACE(std::string(q.word) + " " + q.name);
    EXPECT_EQ(nameQuality(q.word, q.name), q.quality);
  }
}

}  // namespace
}  // namespace dirhop
