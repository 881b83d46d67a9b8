// Micro-benchmarks of the hot functions of a step: ranking one level of N names, and listing a
// large directory through the POSIX file system (against the bare readdir loop).
//
// The listing benchmarks read the directory named by DIRHOP_BENCH_BIG (bench/run sets it to the
// generated directory of 100,000 subdirectories) and are skipped without it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/platform.h"
#include "search/level.h"
#include "search/search_state.h"

namespace {

using dirhop::FileSystem;
using dirhop::ListingSink;
using dirhop::PlatformTraits;

constexpr PlatformTraits kTraits{'/', true, false};

// One directory held in memory: the current directory always lists `names`.
class NamesFileSystem final : public FileSystem, dirhop::EntryResolver {
 public:
  explicit NamesFileSystem(std::vector<std::string> names) : names_(std::move(names)) {}
  const PlatformTraits& traits() const override { return kTraits; }
  dirhop::Listing listCurrent(ListingSink& sink) override {
    for (const std::string& n : names_) sink.entry(n, dirhop::EntryKind::kDirectory, *this);
    return dirhop::Listing::kListed;
  }
  bool changeDir(const char*) override { return true; }
  bool changeToRoot() override { return true; }
  bool currentDir(std::string& text) override {
    text.clear();
    return true;
  }
  bool selectDrive(char) override { return true; }
  dirhop::EntryKind resolve(std::string_view) override { return dirhop::EntryKind::kDirectory; }
  std::string resultPath(std::string_view path) const override { return std::string(path); }
  std::string fullPath(std::string_view path) const override { return std::string(path); }

 private:
  std::vector<std::string> names_;
};

// Names like those of a large folder: two words and a number, of varied lengths and cases.
std::vector<std::string> makeNames(std::size_t n) {
  static const char* const kWords[] = {
      "alpha",   "Build",  "cache", "Data",   "export", "Fonts",  "garden", "images",
      "Journal", "kernel", "labs",  "Media",  "notes",  "orders", "Photos", "queue",
      "reports", "Scans",  "tabs",  "upload", "Video",  "wiki",   "Backup", "stable"};
  constexpr std::size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  std::vector<std::string> names;
  names.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string second = kWords[next() % kCount];
    second.resize(1 + next() % second.size());
    names.push_back(std::string(kWords[next() % kCount]) + "-" + second + "-" + std::to_string(i));
  }
  return names;
}

// A root search for `abbrev` with one more abbreviation after it, so that the level below the root
// is ranked in full (the last level keeps only its head), raised to that level.
void prepareRootLevel(dirhop::SearchState& s, const char* abbrev) {
  s.query.abbrevs = {abbrev, "next"};
  s.level = 0;
  dirhop::setUpLevels(s, "");
  s.level = 1;
}

// One level below the root, as the search builds it after listing the root.
void BM_RankLevel(benchmark::State& state, const char* abbrev) {
  NamesFileSystem fs(makeNames(static_cast<std::size_t>(state.range(0))));
  dirhop::SearchState s;
  prepareRootLevel(s, abbrev);
  std::size_t ranked = 0;
  for (auto _ : state) {
    s.level = 1;
    dirhop::buildLevel(s, fs, true);
    ranked = 0;
    for (const dirhop::Candidate* c = s.slot(1).levelHead; c != nullptr; c = c->next) ++ranked;
    benchmark::DoNotOptimize(ranked);
  }
  state.counters["admitted"] = static_cast<double>(ranked);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_RankLevel, empty, "")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankLevel, star, "*")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankLevel, ab, "ab")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

const char* bigDir() {
  const char* dir = std::getenv("DIRHOP_BENCH_BIG");
  return dir != nullptr && dir[0] != '\0' ? dir : nullptr;
}

class CountingSink final : public ListingSink {
 public:
  void entry(std::string_view name, dirhop::EntryKind kind, dirhop::EntryResolver& r) override {
    bytes += name.size();
    directories +=
        kind == dirhop::EntryKind::kDirectory ||
        (kind == dirhop::EntryKind::kUnknown && r.resolve(name) == dirhop::EntryKind::kDirectory);
  }
  std::size_t bytes = 0;
  std::size_t directories = 0;
};

// The POSIX file system with the large directory as drive B, made current; skips without it.
std::unique_ptr<dirhop::FileSystem> enterBigDir(benchmark::State& state) {
  const char* dir = bigDir();
  if (dir == nullptr) {
    state.SkipWithError("DIRHOP_BENCH_BIG is not set");
    return nullptr;
  }
  dirhop::PosixOptions options;
  options.env = [dir](const char* name) {
    return std::string_view(name) == "DIRHOP_DRIVE_B" ? dir : nullptr;
  };
  auto fs = dirhop::makePosixFileSystem(options);
  if (!fs->selectDrive('B') || !fs->changeToRoot()) {
    state.SkipWithError("cannot enter DIRHOP_BENCH_BIG");
    return nullptr;
  }
  return fs;
}

// The POSIX listing of the large directory, delivering each entry to a sink that only counts.
void BM_PosixListing(benchmark::State& state) {
  auto fs = enterBigDir(state);
  if (fs == nullptr) return;
  std::size_t directories = 0;
  for (auto _ : state) {
    CountingSink sink;
    fs->listCurrent(sink);
    directories = sink.directories;
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.counters["directories"] = static_cast<double>(directories);
}
BENCHMARK(BM_PosixListing)->Unit(benchmark::kMillisecond);

// The bare loop over the same directory: opendir, readdir, closedir.
void BM_BareReaddir(benchmark::State& state) {
  const char* dir = bigDir();
  if (dir == nullptr || chdir(dir) != 0) {
    state.SkipWithError("DIRHOP_BENCH_BIG is not set or cannot be entered");
    return;
  }
  std::size_t entries = 0;
  for (auto _ : state) {
    DIR* d = opendir(".");
    entries = 0;
    while (const dirent* e = readdir(d)) entries += e->d_type != DT_UNKNOWN;
    closedir(d);
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_BareReaddir)->Unit(benchmark::kMillisecond);

// Listing and ranking together, as one step of a search for "*" in the large directory.
void BM_ListAndRank(benchmark::State& state) {
  auto fs = enterBigDir(state);
  if (fs == nullptr) return;
  dirhop::SearchState s;
  prepareRootLevel(s, "*");
  for (auto _ : state) {
    s.level = 1;
    dirhop::buildLevel(s, *fs, true);
    benchmark::DoNotOptimize(s.slot(1).levelHead);
  }
}
BENCHMARK(BM_ListAndRank)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
