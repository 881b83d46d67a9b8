// The read-ahead changes nothing but when a listing arrives: random trees on the real file system
// (hidden names, links to directories, to files, to nowhere and back up the tree, directories
// that cannot be listed or cannot be entered), each searched with no workers and with workers
// from the start, must give the same bytes, exit code and step count. Run without the
// permission capabilities when root, so that modes are obeyed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/file_system.h"
#include "platform/posix/platform.h"
#include "search/program.h"

namespace dirhop {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out;
  std::string screen;
  long steps;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "code " << o.code << ", steps " << o.steps << ", out " << ::testing::PrintToString(o.out)
      << ", screen " << ::testing::PrintToString(o.screen);
}

Outcome search(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env) {
  EnvironmentLookup lookup = [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  std::unique_ptr<FileSystem> files;
  SteadyClock clock;
  auto fileSystem = [&](const PlatformSettings& settings) -> FileSystem& {
    files = makePosixFileSystem(posixOptions(settings, clock, lookup));
    return *files;
  };
  testing::FakeConsole console;
  SearchState state;
  std::vector<std::string> argv{"z_subprg"};
  argv.insert(argv.end(), args.begin(), args.end());
  int code = runProgram(lookup, argv, fileSystem, clock, console, OutputForm::kShellCommand, state);
  return {code, console.output, console.screenText, state.stepsTaken};
}

class RandomTree {
 public:
  RandomTree(unsigned seed) : random_(seed) {
    char pattern[] = "/tmp/dirhop-ahead-XXXXXX";
    root_ = mkdtemp(pattern);
    grow(root_, 0);
    // Modes last: a directory that cannot be entered cannot be filled either.
    for (const auto& [path, mode] : modes_) chmod(path.c_str(), mode);
  }
  ~RandomTree() {
    for (const auto& [path, mode] : modes_) chmod(path.c_str(), 0755);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

  // One to three abbreviations that the tree's names can match.
  std::vector<std::string> query() {
    static const char* const kAbbrevs[] = {"a", "b", "c", "ab", "ba", "*", "*a", "x", "B"};
    std::vector<std::string> args{"t:"};
    int levels = pick(1, 3);
    for (int i = 0; i < levels; ++i) args.push_back(kAbbrevs[pick(0, 8)]);
    return args;
  }

 private:
  // The engine's numbers are the same with every C++ library; a distribution's are not, and the
  // trees must be.
  int pick(int low, int high) {
    return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1));
  }

  std::string name() {
    static const char kLetters[] = "abcAB";
    std::string text = pick(0, 7) == 0 ? "." : "";
    for (int n = pick(1, 3); n > 0; --n) text += kLetters[pick(0, 4)];
    return text;
  }

  void grow(const std::string& dir, int depth) {
    dirs_.push_back(dir);
    // Wide near the top, so that searches have levels of several candidates to walk.
    int entries = depth >= 5 || dirs_.size() > 300 ? 0 : depth < 2 ? pick(3, 8) : pick(0, 5);
    for (int i = 0; i < entries; ++i) {
      std::string path = dir + "/" + name();
      if (fs::exists(fs::symlink_status(path))) continue;
      switch (pick(0, 9)) {
        case 0:
          close(creat(path.c_str(), 0644));
          break;
        case 1: {  // a link: to a directory made so far (an ancestor: a loop), a file, nowhere
          int to = pick(0, static_cast<int>(dirs_.size()));
          std::string target = to < static_cast<int>(dirs_.size()) ? dirs_[to] : dir + "/nowhere";
          symlink(target.c_str(), path.c_str());
          break;
        }
        default:
          mkdir(path.c_str(), 0755);
          grow(path, depth + 1);
          // No reading, no entering, or neither: as an ordinary user meets them.
          static const mode_t kModes[] = {0, 0111, 0311, 0555, 0666};
          if (pick(0, 9) == 0) modes_[path] = kModes[pick(0, 4)];
      }
    }
  }

  std::mt19937 random_;
  std::string root_;
  std::vector<std::string> dirs_;
  std::map<std::string, mode_t> modes_;
};

// Whether the modes of directories are obeyed: root with its capabilities reads any directory.
bool modesObeyed() {
  char pattern[] = "/tmp/dirhop-mode-XXXXXX";
  std::string dir = mkdtemp(pattern);
  chmod(dir.c_str(), 0);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) close(fd);
  rmdir(dir.c_str());
  return fd < 0;
}

TEST(ReadAheadTest, WorkersChangeNoByteAndNoStep) {
  if (!modesObeyed()) GTEST_SKIP() << "run as an ordinary user: tests/platform/unprivileged.sh";
  int found = 0;
  long mostSteps = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    RandomTree tree(seed);
    for (int q = 0; q < 6; ++q) {
      std::vector<std::string> args = tree.query();
      for (const char* matches : {"first", "all"}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", DIRHOP_MATCHES=" + matches + ", query " +
                     ::testing::PrintToString(args));
        std::map<std::string, std::string> env{{"DIRHOP_DRIVE_T", tree.root()},
                                               {"DIRHOP_MATCHES", matches}};
        env["DIRHOP_READ_AHEAD"] = "0";
        Outcome without = search(args, env);
        env["DIRHOP_READ_AHEAD"] = "8";
        Outcome with = search(args, env);
        ASSERT_EQ(with, without);
        found += without.code == 0;
        mostSteps = std::max(mostSteps, without.steps);
      }
    }
  }
  // The trees, drawn from the seeds alone, are such that searches find, fail and walk: of the 720
  // searches, these many find a directory, and the longest takes these many steps, whatever order
  // the file system lists in (the same on ext4 and tmpfs).
  EXPECT_EQ(found, 412);
  EXPECT_EQ(mostSteps, 29);
}

}  // namespace
}  // namespace dirhop
