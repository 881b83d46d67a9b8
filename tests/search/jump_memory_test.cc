// The memory of visits: its records, how it ranks, how a rewrite bounds it, and how a search asks
// it, on an in-memory file and the in-memory platform. The real file, its modes, its damage and
// writers at once are tested through the program (tests/e2e/memory.bats).
#include "search/jump_memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/memory_file.h"
#include "search/command_line.h"

namespace dirhop {
namespace {

using testing::FakeConsole;
using testing::FakeFileSystem;

using namespace std::string_literals;

constexpr std::int64_t kNow = 1'800'000'000;

// The memory as text, with a clock that stands still; records what was asked of it. What a read
// hands out is freed by the next write, as the contract allows, so that a reader who keeps it
// past a write reads freed memory (valgrind reports it; with musl's allocator it faults).
class FakeMemoryFile final : public MemoryFile {
 public:
  std::string text;
  bool present = true;
  int rewrites = 0;

  State read(std::string_view& view, std::int64_t& changed) override {
    handedOut_ = std::make_unique<std::string>(text);
    view = *handedOut_;
    changed = kNow - 10;
    return present ? State::kRead : State::kAbsent;
  }
  // As small pieces as a reader may hand: one ends between each two NULs in a row.
  State readPieces(const std::function<void(std::string_view piece)>& take, std::int64_t& changed,
                   std::size_t& size) override {
    std::string_view all;
    State state = read(all, changed);
    size = all.size();
    for (std::size_t end; state == State::kRead && !all.empty(); all.remove_prefix(end)) {
      end = std::min(all.find(std::string_view("\0\0", 2)), all.size() - 1) + 1;
      take(all.substr(0, end));
    }
    return state;
  }
  bool append(std::string_view record) override {
    handedOut_.reset();
    text += record;
    present = true;
    return true;
  }
  bool rewrite(const std::function<std::string(std::string_view)>& change) override {
    handedOut_.reset();
    ++rewrites;
    text = change(text);
    return true;
  }
  std::int64_t now() const override { return kNow; }
  std::string where() const override { return "/state/dirhop/memory"; }

 private:
  std::unique_ptr<std::string> handedOut_;
};

class Collect final : public ResultSink {
 public:
  const FileSystem& fs;
  std::vector<std::string> paths;
  explicit Collect(const FileSystem& f) : fs(f) {}
  bool take(const SearchResult& result) override {
    paths.push_back(fs.fullPath(result.candidate.path()));
    return everyMatch;
  }
  bool everyMatch = false;
};

std::string visit(std::string_view path, std::int64_t ago = 0, std::uint32_t count = 1) {
  return memoryRecord('=', count, kNow - ago, path);
}

TEST(MemoryRecordTest, ReadsEachFormAndPassesOverTheRest) {
  struct Row {
    const char* what;
    std::string text;
    RecordRead read;
    char kind;
    std::uint32_t count;
    std::int64_t time;
    bool timed;
    std::string path;
  };
  const Row rows[] = {
      {"a visit", "+1 1700 /a b\0"s, RecordRead::kRecord, '+', 1, 1700, true, "/a b"},
      {"kept", "=12 5 /x\ny\0"s, RecordRead::kRecord, '=', 12, 5, true, "/x\ny"},
      {"no time (fish)", "+1  /a\0"s, RecordRead::kRecord, '+', 1, 0, false, "/a"},
      {"after the NUL of an append and a header", "\0#1 9\0+1 2 /c\0"s, RecordRead::kRecord, '+', 1,
       2, true, "/c"},
      {"no NUL yet: a write arriving", "+1 2 /a", RecordRead::kEnd, 0, 0, 0, false, ""},
      {"another kind", "x1 2 /a\0"s, RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a count of 0", "+0 2 /a\0"s, RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"no path", "+1 2 \0"s, RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a time that is no number", "+1 x /a\0"s, RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a jump", "@7 .2 a b/c//x/y\0"s, RecordRead::kRecord, '@', 1, 7, true, "/x/y"},
      {"a jump from the landing", "@7 ^1 c//x\0"s, RecordRead::kRecord, '@', 1, 7, true, "/x"},
      {"a teaching", "~7 1 a//x\0"s, RecordRead::kRecord, '~', 1, 7, true, "/x"},
      {"a jump without its path", "@7 2 a/b/\0"s, RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a jump with fewer words than it counts", "@7 3 a/b\0"s, RecordRead::kDamaged, 0, 0, 0,
       false, ""},
      {"a jump of no words", "@7 0 /x\0"s, RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a jump of too many words", "@7 33 " + std::string(33 * 2, '/') + "x\0"s,
       RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a key longer than a jump writes", "@7 1 " + std::string(1100, 'a') + "//x\0"s,
       RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a teaching without a count of words", "~7 a//x\0"s, RecordRead::kDamaged, 0, 0, 0, false,
       ""},
      {"a jump whose NUL is followed by no NUL", "@7 1 p//home/u/pr\0+1 3 /x\0"s,
       RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a path as long as a path may be", "+1 2 /" + std::string(kMostPathBytes - 2, 'p') + "\0"s,
       RecordRead::kRecord, '+', 1, 2, true, "/" + std::string(kMostPathBytes - 2, 'p')},
      {"a path longer than a path may be", "+1 2 /" + std::string(kMostPathBytes - 1, 'p') + "\0"s,
       RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a record of 2 MiB", "=1 2 /" + std::string(2 << 20, 'p') + "\0"s, RecordRead::kDamaged, 0,
       0, 0, false, ""},
      // A visit cut short by a full disk: the NUL that seems to end it is the next one's leading
      // NUL, so its path is cut ("/home/u/proj/src" as "/home/u/pr").
      {"a visit whose NUL is followed by no NUL", "+1 2 /home/u/pr\0+1 3 /x\0"s,
       RecordRead::kDamaged, 0, 0, 0, false, ""},
      {"a visit followed by the next one's NUL", "+1 2 /a\0\0+1 3 /x\0"s, RecordRead::kRecord, '+',
       1, 2, true, "/a"},
      {"a kept record followed by another", "=1 2 /a\0=1 3 /x\0"s, RecordRead::kRecord, '=', 1, 2,
       true, "/a"},
      // Read in a loop, not one call deep for each.
      {"16 MiB of empty records", std::string(16 << 20, '\0') + "+1 2 /a\0"s, RecordRead::kRecord,
       '+', 1, 2, true, "/a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string_view text = row.text;
    MemoryRecord record;
    ASSERT_EQ(nextRecord(text, record), row.read);
    if (row.read != RecordRead::kRecord) continue;
    EXPECT_EQ(record.kind, row.kind);
    EXPECT_EQ(record.count, row.count);
    EXPECT_EQ(record.timed, row.timed);
    if (row.timed) {
      EXPECT_EQ(record.time, row.time);
    }
    EXPECT_EQ(record.path, row.path);
  }
}

std::string jumped(std::string_view key, std::string_view path, std::int64_t ago = 0,
                   bool fromLanding = false) {
  return appendedJump(kNow - ago, key, path, fromLanding);
}

std::string shellVisit(std::string_view path, std::int64_t ago = 0) {
  return appendedVisit(kNow - ago, path);
}

TEST(MemoryRecordTest, AJumpCorrectedAtOnceIsNoVisitAndTeachesItsWords) {
  const std::string posts = "1 posts/";
  const std::string wrong = "/b/public/posts", right = "/b/content/posts";
  struct Row {
    const char* what;
    std::string text;
    std::uint32_t wrongVisits;  // of `wrong`
    std::string taught;         // what `posts` now means ("": nothing)
  };
  const Row rows[] = {
      {"a cd elsewhere within 30 s", jumped(posts, wrong, 40) + shellVisit(right, 11), 0, right},
      {"the shell's record of the jump itself, then the correction",
       jumped(posts, wrong, 40) + shellVisit(wrong, 40) + shellVisit("/tmp", 30) +
           shellVisit(right, 10),
       0, right},
      {"another jump from the landing",
       jumped(posts, wrong, 40) + jumped("2 co/po/", right, 20, true), 0, right},
      {"another shell's jump", jumped(posts, wrong, 40) + jumped("2 co/po/", right, 20), 1, ""},
      {"too late", jumped(posts, wrong, 40) + shellVisit(right, 9), 1, ""},
      {"further in: no correction", jumped(posts, wrong, 40) + shellVisit(wrong + "/posts", 30), 1,
       ""},
      {"a name the word does not admit", jumped(posts, wrong, 40) + shellVisit("/b/blog", 30), 1,
       ""},
      {"a later jump ends the wait",
       jumped(posts, wrong, 40) + jumped("1 x/", "/x", 35) + shellVisit(right, 30), 1, ""},
      {"the latest teaching stands",
       jumped(posts, wrong, 90) + shellVisit("/old/posts", 80) + jumped(posts, wrong, 40) +
           shellVisit(right, 30),
       0, right},
      {"a teaching survives damage around it",
       "~1 1 posts//c\0"s + "@x\0"s + jumped(posts, wrong, 40) + "\0+1\0"s + shellVisit(right, 30),
       0, right},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Corrections corrections{kNow, '/'};
    bool damaged = false;
    std::vector<Remembered> entries = rememberedIn(row.text, kNow, damaged, &corrections);
    std::uint32_t visits = 0;
    for (const Remembered& e : entries) visits += e.path == wrong ? e.count : 0;
    EXPECT_EQ(visits, row.wrongVisits);
    std::string taught;
    for (const Taught& t : corrections.taught)
      taught = t.key == posts ? std::string(t.path) : taught;
    EXPECT_EQ(taught, row.taught);
  }
}

TEST(MemoryRecordTest, ARewriteKeepsWhatWasTaughtAndTheJumpStillWaiting) {
  std::string text = jumped("1 posts/", "/b/public/posts", 100) +
                     shellVisit("/b/content/posts", 90) + jumped("1 gone/", "/x/gone", 100) +
                     shellVisit("/y/gone", 95) + jumped("1 api/", "/p/api", 5);
  Corrections corrections{kNow, '/'};
  bool damaged = false;
  std::vector<Remembered> entries = rememberedIn(text, kNow, damaged, &corrections);
  std::erase_if(entries, [](const Remembered& e) { return e.path == "/y/gone"; });  // forgotten
  std::string rewritten = compactedMemory(entries, kNow, kMostRemembered, &corrections);
  // The teaching before the visits, the waiting jump after them, outside what the header counts.
  EXPECT_EQ(taughtRecords(rewritten),
            "~" + std::to_string(kNow - 90) + " 1 posts//b/content/posts\0"s);
  EXPECT_EQ(appendedRecords(rewritten), "@" + std::to_string(kNow - 5) + " 1 api//p/api\0"s);
  // A correction of the waiting jump still counts after the rewrite.
  rewritten += shellVisit("/q/api");
  Corrections again{kNow, '/'};
  entries = rememberedIn(rewritten, kNow, damaged, &again);
  EXPECT_FALSE(damaged);
  std::vector<std::string> paths;
  for (const Remembered& e : entries) paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/b/content/posts", "/q/api"}));
  ASSERT_EQ(again.taught.size(), 2u);
  EXPECT_EQ(again.taught[1].path, "/q/api");
}

TEST(MemoryRecordTest, APathIsKeptPlainAndFullOrNotAtAll) {
  struct Row {
    std::string given, kept;
  };
  const Row rows[] = {
      {"/a/b", "/a/b"},
      {"/a/./b//c/../", "/a/b"},
      {"//q", "/q"},
      {"/a/../../..", "/"},
      {"/", "/"},
      {"/e\x1b[31m", "/e\x1b[31m"},  // any bytes but NUL: the list shows them as the screen does
      {"relative/path", ""},
      {"", ""},
      {"/a\0/b"s, ""},
      {"/" + std::string(kMostPathBytes - 2, 'p'), "/" + std::string(kMostPathBytes - 2, 'p')},
      {"/" + std::string(kMostPathBytes - 1, 'p'), ""},
      {"/x/.." + std::string(kMostPathBytes, '/') + "y", "/y"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.given.substr(0, 40));
    EXPECT_EQ(plainPath(row.given), row.kept);
  }
  // On a system of drives a full path names its drive; "/" separates names too.
  const Row drives[] = {
      {"C:\\a\\b", "C:\\a\\b"},
      {"c:/a\\.\\b\\\\c\\..\\", "C:\\a\\b"},
      {"Z:\\..\\..", "Z:\\"},
      {"Z:\\", "Z:\\"},
      {"\\a\\b", ""},
      {"/a/b", ""},
      {"C:a", ""},
      {"1:\\a", ""},
  };
  for (const Row& row : drives) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(plainPath(row.given, '\\'), row.kept);
  }
}

TEST(MemoryRecordTest, TheRecordsThatHoldAWordAreFoundInWorkLinearInTheText) {
  // The word in every name of a path of 2 MiB but its last, beside records of every kind: the
  // work stays a small multiple of the text, where looking at each place afresh was quadratic
  // (2 MiB then cost every jump seconds, 16 MiB minutes).
  std::string path;
  while (path.size() < (std::size_t{2} << 20)) path += "/Target";
  const std::string text = appendedVisit(1, path + "/x") + appendedVisit(1, "/a/target") +
                           appendedVisit(1, "/b/targets/y") + appendedVisit(1, path + "/target") +
                           visit("/c/TARGET") + "\0+1 1 /d/target"s;  // the last still arriving
  std::vector<std::string> taken;
  std::size_t looked = 0;
  forEachHolding(
      text, "target", '/',
      [&](std::string_view record) {
        MemoryRecord r;
        if (nextRecord(record, r) == RecordRead::kRecord) taken.emplace_back(r.path);
      },
      &looked);
  EXPECT_EQ(taken, (std::vector<std::string>{"/a/target", "/c/TARGET"}));
  EXPECT_LE(looked, 4 * text.size());
}

TEST(MemoryRecordTest, WeighsVisitsByHowLongAgoTheLastWas) {
  struct Row {
    std::int64_t ago;
    double weight;
  };
  for (Row row : {Row{0, 4}, Row{3599, 4}, Row{3600, 2}, Row{86399, 2}, Row{86400, 0.5},
                  Row{7 * 86400 - 1, 0.5}, Row{7 * 86400, 0.25}, Row{-60, 4}}) {
    SCOPED_TRACE(row.ago);
    EXPECT_EQ(frecency(3, kNow - row.ago, kNow), 3 * row.weight);
  }
}

TEST(MemoryRecordTest, RecordsOfOnePathAddUpAndTheLatestTimeStands) {
  std::string text = visit("/a", 100, 2) + appendedVisit(kNow - 5, "/b") +
                     appendedVisit(kNow, "/a") + "\0+1  /b\0"s + "\0garbage\0"s;
  bool damaged = false;
  std::vector<Remembered> entries = rememberedIn(text, kNow - 1, damaged);
  EXPECT_TRUE(damaged);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "/a");
  EXPECT_EQ(entries[0].count, 3u);
  EXPECT_EQ(entries[0].last, kNow);
  EXPECT_EQ(entries[1].path, "/b");
  EXPECT_EQ(entries[1].count, 2u);
  EXPECT_EQ(entries[1].last, kNow - 1);  // the untimed visit: when the file last changed
}

TEST(MemoryRecordTest, ARewriteKeepsTheMostFrecentTheOldestAndRarestGoFirst) {
  std::vector<Remembered> entries = {
      {"/rare-old", 1, kNow - 30 * 86400},   // 0.25
      {"/often-old", 9, kNow - 30 * 86400},  // 2.25
      {"/rare-new", 1, kNow},                // 4
      {"/tie-older", 1, kNow - 7200},        // 2, older
      {"/tie-newer", 1, kNow - 3600},        // 2, newer
  };
  std::string text = compactedMemory(entries, kNow, 3);
  EXPECT_EQ(summedSize(text), text.size() - text.find('\0') - 1);
  bool damaged = false;
  std::vector<Remembered> kept = rememberedIn(text, 0, damaged);
  EXPECT_FALSE(damaged);
  rankRemembered(kept, kNow);
  std::vector<std::string> paths;
  for (const Remembered& e : kept) paths.push_back(e.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/rare-new", "/often-old", "/tie-newer"}));
}

// A search that the memory answers, on a POSIX-like fake from "/".
class JumpMemoryTest : public ::testing::Test {
 protected:
  FakeFileSystem fs{true};
  FakeMemoryFile file;
  FakeConsole console;
  Exclusions excluded;
  long runMs = 0;

  std::vector<std::string> jump(std::vector<std::string> words, bool every = false,
                                bool anyDepth = true) {
    JumpMemory memory(file, anyDepth);
    SearchState s;
    s.memory = &memory;
    s.everyMatch = every;
    s.excluded = excluded;
    s.clock = &fs.clock;
    s.runMs = runMs;
    Collect sink(fs);
    sink.everyMatch = every;
    words.insert(words.begin(), "z_subprg");
    fs.changeToRoot();  // each jump from the root, as a new run
    runCommandLine(s, words, fs, console, sink);
    return sink.paths;
  }
};

TEST_F(JumpMemoryTest, TheMostFrecentRememberedMatchAnswersAheadOfTheLiveSearch) {
  fs.dir("C:\\proj\\a\\target").dir("C:\\proj\\beta\\target").dir("C:\\work\\Target-x");
  file.text = visit("/proj/beta/target", 10, 2) + visit("/work/Target-x", 10, 1);
  EXPECT_EQ(jump({"proj", "a", "targ"}), (std::vector<std::string>{"/proj/beta/target"}));
  // Entered, not listed, and the live search never ran.
  EXPECT_EQ(fs.calls("enter"), std::vector<std::string>{"enter \\proj\\beta\\target"});
  EXPECT_EQ(fs.calls("list"), std::vector<std::string>{});
  // The words in order at any depth, and only with them.
  EXPECT_EQ(jump({"targ"}), (std::vector<std::string>{"/proj/beta/target"}));
  EXPECT_EQ(jump({"wo", "tar"}), (std::vector<std::string>{"/work/Target-x"}));
  EXPECT_EQ(jump({"tar"}, false, false).size(), 0u);  // level by level: nothing at the top
  // Every match: the remembered ones first, best first.
  EXPECT_EQ(jump({"**", "tar"}, true).front(), "/proj/beta/target");
}

TEST_F(JumpMemoryTest, TheLastWordMustHoldTheLastNameInAnyCaseWhereverItsRarestByteIs_NameFirst) {
  fs.dir("C:\\x\\TAX")
      .dir("C:\\tax\\b")
      .dir("C:\\q\\taxes")
      .dir("C:\\tx\\a")
      .dir("C:\\mix\\sYntax");
  file.text = visit("/tax/b") + visit("/tx/a") + visit("/x/TAX", 99) + visit("/mix/sYntax", 99, 2) +
              visit("/q/taxes", 99, 3) + "=1 1 /cut/tax"s;
  std::vector<std::string> listed = jump({"**", "tax"}, true);
  listed.resize(3);  // then the live search's own
  EXPECT_EQ(listed, (std::vector<std::string>{"/x/TAX", "/q/taxes", "/mix/sYntax"}));
}

TEST_F(JumpMemoryTest, ACorrectedJumpIsNotRepeatedAndTheSameWordsWhereTheyLedGoOn) {
  fs.dir("C:\\b\\public\\posts").dir("C:\\b\\content\\posts").dir("C:\\x");
  file.text = visit("/b/public/posts", 10, 12) + visit("/b/content/posts", 10, 6);
  EXPECT_EQ(jump({"posts"}), (std::vector<std::string>{"/b/public/posts"}));
  // Typed again there: the next one.
  fs.changeDir("/b/public/posts");
  JumpMemory memory(file, true);
  SearchState s;
  s.memory = &memory;
  Collect sink(fs);
  runCommandLine(s, {"z_subprg", "posts"}, fs, console, sink);
  EXPECT_EQ(sink.paths, (std::vector<std::string>{"/b/content/posts"}));
  // A jump remembered with its words, corrected by a cd: the words are taught.
  memory.record("/b/public/posts", console);
  file.text += appendedVisit(kNow, "/b/content/posts");
  EXPECT_EQ(jump({"posts"}), (std::vector<std::string>{"/b/content/posts"}));
  EXPECT_EQ(jump({"posts"}, true).front(), "/b/content/posts");
  // Still after a rewrite, which keeps it as a teaching.
  file.rewrite([](std::string_view text) {
    Corrections corrections{kNow, '/'};
    bool damaged = false;
    std::vector<Remembered> entries = rememberedIn(text, kNow, damaged, &corrections);
    return compactedMemory(std::move(entries), kNow, kMostRemembered, &corrections);
  });
  ASSERT_NE(file.text.find("~"), std::string::npos);
  EXPECT_EQ(jump({"posts"}), (std::vector<std::string>{"/b/content/posts"}));
}

TEST_F(JumpMemoryTest, ALiveDirectoryNamedSoBeatsARememberedOneThatHoldsTheWord) {
  fs.dir("C:\\work\\billing-service").dir("C:\\ice").dir("C:\\work\\iceberg");
  file.text = visit("/work/billing-service", 0, 68);
  EXPECT_EQ(jump({"ice"}), (std::vector<std::string>{"/ice"}));
  EXPECT_EQ(console.screenText, "");
  // Nothing named so: the remembered one.
  EXPECT_EQ(jump({"serv"}), (std::vector<std::string>{"/work/billing-service"}));
  EXPECT_EQ(console.screenText, "");
  // A remembered name that starts with the word answers alone: one look, no live search.
  file.text += visit("/work/iceberg", 0, 1);
  fs.log.clear();
  EXPECT_EQ(jump({"ice"}), (std::vector<std::string>{"/work/iceberg"}));
  EXPECT_EQ(fs.calls("enter"), std::vector<std::string>{"enter \\work\\iceberg"});
  EXPECT_EQ(fs.calls("list"), std::vector<std::string>{});
}

TEST_F(JumpMemoryTest, AListEntersNoMoreRememberedDirectoriesThanItShows) {
  for (int i = 0; i < 150; ++i) {
    std::string name = "d" + std::to_string(1000 + i);
    fs.dir("C:\\m\\" + name);
    file.text += visit("/m/" + name, 0, 1 + i % 7);
  }
  std::vector<std::string> listed = jump({"m", "d"}, true);
  EXPECT_EQ(listed.size(), 150u + JumpMemory::kMostListed);  // the live search's own follow
  EXPECT_EQ(fs.calls("enter").size(), JumpMemory::kMostListed);
}

// A remembered directory that cannot be entered now is passed over; it is forgotten only when it
// is gone from a directory that is there, or after 90 days of being kept out.
TEST_F(JumpMemoryTest, OnlyWhatIsGoneIsForgotten) {
  constexpr std::int64_t kDay = 24 * 3600;
  struct Row {
    const char* what;
    std::function<void(FakeFileSystem&)> place;  // what the tree holds of /proj/x/target
    std::int64_t ago;                            // of the last visit
    bool kept;
  };
  const Row rows[] = {
      {"gone, its parent there", [](FakeFileSystem& f) { f.dir("C:\\proj\\x"); }, 0, false},
      {"a file in its place", [](FakeFileSystem& f) { f.file("C:\\proj\\x\\target"); }, 0, false},
      {"its parent away too (a drive not mounted)", [](FakeFileSystem&) {}, 0, true},
      {"no permission for now", [](FakeFileSystem& f) { f.failEntering("C:\\proj\\x\\target"); }, 0,
       true},
      {"no answer in time", [](FakeFileSystem& f) { f.slow("C:\\proj\\x\\target", 10'000); }, 0,
       true},
      {"kept out for 91 days", [](FakeFileSystem& f) { f.failEntering("C:\\proj\\x\\target"); },
       91 * kDay, false},
      {"away for 91 days, parent too", [](FakeFileSystem&) {}, 91 * kDay, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs = FakeFileSystem(true);
    fs.limits.directoryMs = 500;
    fs.dir("C:\\proj\\a\\target");
    row.place(fs);
    file.text = visit("/proj/x/target", row.ago, 50) + visit("/proj/a/target", 0, 1);
    file.rewrites = 0;
    EXPECT_EQ(jump({"targ"}), (std::vector<std::string>{"/proj/a/target"}));
    EXPECT_EQ(file.text.find("/proj/x/target") != std::string::npos, row.kept);
    EXPECT_EQ(file.rewrites, row.kept ? 0 : 1);
  }
}

// The user's skipped directories hold no answer, whatever the memory says of what lies below.
TEST_F(JumpMemoryTest, ASkippedDirectoryAndWhatLiesBelowIsNoAnswer) {
  fs.dir("C:\\skip\\target").dir("C:\\skip\\deep\\target").dir("C:\\ok\\target");
  file.text = visit("/skip/target", 0, 9) + visit("/skip/deep/target", 0, 9) + visit("/ok/target");
  excluded.paths = {"/skip"};
  EXPECT_EQ(jump({"targ"}), (std::vector<std::string>{"/ok/target"}));
  EXPECT_EQ(fs.calls("enter"), std::vector<std::string>{"enter \\ok\\target"});
  EXPECT_NE(file.text.find("/skip/deep/target"), std::string::npos);  // kept
}

// Trying remembered directories is work of the run: each is a step of its budget, and they are
// tried no longer than its time limit.
TEST_F(JumpMemoryTest, RememberedDirectoriesAreTriedWithinTheBudgetAndTheTimeLimit) {
  // More remembered matches than the budget, none there: the budget ends the run.
  std::string text;
  for (long i = 0; i < kStepBudget + 10; ++i)
    text += (visit)("/d" + std::to_string(i) + "/target");  // (visit): not std::visit
  file.text = text;
  EXPECT_EQ(jump({"targ"}).size(), 0u);
  EXPECT_EQ(fs.calls("enter").size(), static_cast<std::size_t>(kStepBudget));
  EXPECT_EQ(fs.calls("list").size(), 0u);
  // a to e refuse at once; f, g and h do not answer within the 40 ms a directory is waited for.
  // The run may take 70 ms: f and g take 40 each, h is not tried.
  fs.log.clear();
  fs.limits.directoryMs = 40;
  text.clear();
  for (char c = 'a'; c <= 'h'; ++c) {
    std::string dir = std::string("C:\\") + c + "\\target";
    if (c <= 'e') {
      fs.failEntering(dir);
    } else {
      fs.slow(dir, 10'000);
    }
    text += (visit)(std::string("/") + c + "/target", 0, static_cast<std::uint32_t>(200 - c));
  }
  file.text = text;
  runMs = 70;
  EXPECT_EQ(jump({"targ"}).size(), 0u);
  EXPECT_EQ(fs.calls("enter").size(), 7u);
}

TEST_F(JumpMemoryTest, NothingRememberedThatTheWordsReach_TheSearchAnswers) {
  fs.dir("C:\\proj\\a\\target");
  file.text = visit("/elsewhere/target") + visit("/proj/a/other");
  EXPECT_EQ(jump({"proj", "a", "targ"}), (std::vector<std::string>{"/proj/a/target"}));
  EXPECT_EQ(console.screenText, "");
  file.present = false;
  EXPECT_EQ(jump({"proj", "a", "targ"}), (std::vector<std::string>{"/proj/a/target"}));
}

TEST_F(JumpMemoryTest, TheAnswerIsRememberedAndVisitsAreSummedUpOnceTheyAdd16KiB) {
  fs.dir("C:\\proj\\a\\target");
  file.present = false;
  file.text.clear();
  for (int i = 0; i < 1000; ++i) {
    JumpMemory memory(file, true);
    SearchState s;
    s.memory = &memory;
    Collect sink(fs);
    RememberingSink remembering(sink, fs);
    fs.changeToRoot();
    ASSERT_EQ(runCommandLine(s, {"z_subprg", "targ"}, fs, console, remembering), i == 0 ? 1 : 0);
    if (i == 0) {
      file.present = true;
      file.text = visit("/proj/a/target");
      continue;
    }
    memory.record(remembering.answer(), console);
  }
  EXPECT_GE(file.rewrites, 1);
  EXPECT_LT(file.text.size(), 16 * 1024 + 200u);
  bool damaged = false;
  std::vector<Remembered> entries = rememberedIn(file.text, kNow, damaged);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].count, 1000u);
}

}  // namespace
}  // namespace dirhop
