// The same checks of the file-system seam against the in-memory platform and the real one, so
// the stand-in the search tests rely on cannot drift from the system.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/fake_platform.h"
#include "platform/file_system.h"
#include "platform/posix/platform.h"

namespace dirhop {
namespace {

using ::testing::UnorderedElementsAre;

// A small tree under a top directory: sub/inner, a hidden directory, a file, a link to sub, a link
// to the file, and a directory that cannot be listed.
class Tree {
 public:
  virtual ~Tree() = default;
  virtual FileSystem& fs() = 0;
  virtual std::string path(const std::string& relative) = 0;  // absolute, in the platform's form
  // Runs `check` with the rights of an ordinary user (root reads any directory); false if it
  // failed.
  virtual bool asOrdinaryUser(const std::function<bool()>& check) = 0;
};

class FakeTree final : public Tree {
 public:
  FakeTree() {
    fs_.dir("C:\\top\\sub\\inner").hiddenDir("C:\\top\\.hid").file("C:\\top\\f");
    fs_.link("C:\\top\\lnk", true).link("C:\\top\\flnk", false);
    fs_.dir("C:\\top\\locked\\inside").failListing("C:\\top\\locked");
  }
  FileSystem& fs() override { return fs_; }
  std::string path(const std::string& relative) override {
    std::string p = "\\top\\" + relative;
    for (char& c : p) c = c == '/' ? '\\' : c;
    return p;
  }
  bool asOrdinaryUser(const std::function<bool()>& check) override { return check(); }

 private:
  testing::FakeFileSystem fs_;
};

class PosixTree final : public Tree {
 public:
  PosixTree() : fs_(makePosixFileSystem()) {
    char templ[] = "/tmp/dirhop-contract-XXXXXX";
    char resolved[PATH_MAX];
    top_ = realpath(mkdtemp(templ), resolved);
    mkdir((top_ + "/sub").c_str(), 0755);
    mkdir((top_ + "/sub/inner").c_str(), 0755);
    mkdir((top_ + "/.hid").c_str(), 0755);
    close(open((top_ + "/f").c_str(), O_CREAT | O_WRONLY, 0644));
    symlink("sub", (top_ + "/lnk").c_str());
    symlink("f", (top_ + "/flnk").c_str());
    mkdir((top_ + "/locked").c_str(), 0755);
    mkdir((top_ + "/locked/inside").c_str(), 0755);
    chmod((top_ + "/locked").c_str(), 0311);  // can be entered, not read
  }
  ~PosixTree() override {
    chdir("/");
    std::system(("chmod -R u+rwx '" + top_ + "' && rm -rf '" + top_ + "'").c_str());
  }
  FileSystem& fs() override { return *fs_; }
  std::string path(const std::string& relative) override { return top_ + "/" + relative; }
  bool asOrdinaryUser(const std::function<bool()>& check) override {
    if (geteuid() != 0) return check();
    chmod(top_.c_str(), 0755);
    pid_t child = fork();
    if (child == 0) {
      bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
      _exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  std::unique_ptr<FileSystem> fs_;
  std::string top_;
};

// Every entry as delivered, a directory with "/" after its name.
class Entries final : public ListingSink {
 public:
  std::vector<std::string> names;
  void entry(std::string_view name, EntryKind kind, EntryResolver& resolver) override {
    if (kind == EntryKind::kUnknown) kind = resolver.resolve(name);
    names.push_back(std::string(name) + (kind == EntryKind::kDirectory ? "/" : ""));
  }
};

class PlatformContractTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "InMemory") {
      tree_ = std::make_unique<FakeTree>();
    } else {
      tree_ = std::make_unique<PosixTree>();
    }
  }
  std::unique_ptr<Tree> tree_;
};

// Neither hidden entries nor "." and "..", each name once; a link to a directory counts as one,
// as cd follows it, and a link to a file does not.
TEST_P(PlatformContractTest, ListingSkipsHiddenAndMarksDirectories) {
  FileSystem& fs = tree_->fs();
  ASSERT_TRUE(fs.changeDir(tree_->path("").c_str()));
  Entries listing;
  EXPECT_EQ(fs.listCurrent(listing), Listing::kListed);
  EXPECT_THAT(listing.names, UnorderedElementsAre("f", "flnk", "lnk/", "locked/", "sub/"));
  // Below the top too: a directory with one subdirectory and nothing else.
  ASSERT_TRUE(fs.changeDir(tree_->path("sub").c_str()));
  Entries sub;
  EXPECT_EQ(fs.listCurrent(sub), Listing::kListed);
  EXPECT_THAT(sub.names, UnorderedElementsAre("inner/"));
}

TEST_P(PlatformContractTest, ChangeDirectoryAndReadItBack) {
  FileSystem& fs = tree_->fs();
  std::string sub = tree_->path("sub/inner");
  ASSERT_TRUE(fs.changeDir(sub.c_str()));
  std::string text;
  ASSERT_TRUE(fs.currentDir(text));
  EXPECT_EQ(text, sub.substr(1));  // without the leading separator

  EXPECT_FALSE(fs.changeDir(tree_->path("missing").c_str()));
  ASSERT_TRUE(fs.currentDir(text));
  EXPECT_EQ(text, sub.substr(1));  // a failed change leaves the directory where it was
}

TEST_P(PlatformContractTest, UnlistableDirectoryListsEmpty) {
  EXPECT_TRUE(tree_->asOrdinaryUser([&] {
    FileSystem& fs = tree_->fs();
    if (!fs.changeDir(tree_->path("locked").c_str())) return false;
    Entries listing;
    fs.listCurrent(listing);
    return listing.names.empty();
  }));
}

// Listed with hidden entries, those come through hiddenEntry; a link of a listing is told after
// it too, by its name in the current directory, as its resolver told it.
TEST_P(PlatformContractTest, HiddenEntriesApartAndLinksToldAfterTheListing) {
  class Apart final : public ListingSink {
   public:
    std::vector<std::string> names;
    void entry(std::string_view name, EntryKind, EntryResolver&) override {
      names.emplace_back(name);
    }
    void hiddenEntry(std::string_view name, EntryKind, EntryResolver&) override {
      names.push_back(std::string(name) + " (hidden)");
    }
  };
  FileSystem& fs = tree_->fs();
  ASSERT_TRUE(fs.changeDir(tree_->path("").c_str()));
  fs.listHidden(true);
  Apart listing;
  EXPECT_EQ(fs.listCurrent(listing), Listing::kListed);
  fs.listHidden(false);
  EXPECT_THAT(listing.names,
              UnorderedElementsAre("f", "flnk", "lnk", "locked", "sub", ".hid (hidden)"));
  EXPECT_EQ(fs.resolveEntry("lnk"), EntryKind::kDirectory);
  EXPECT_EQ(fs.resolveEntry("flnk"), EntryKind::kOther);
}

// A directory of a local disk ends, however large: it is listed whole, past the cap that a
// listing that may never end is cut at.
TEST(PosixListingTest, ALocalDirectoryIsListedWholePastTheCap) {
  char templ[] = "/tmp/dirhop-cap-XXXXXX";
  std::string top = mkdtemp(templ);
  for (int i = 0; i < 5; ++i) mkdir((top + "/d" + std::to_string(i)).c_str(), 0755);
  PosixOptions options;
  options.limits.listingCap = {2, 4};
  options.limits.runMs = 60000;
  auto fs = makePosixFileSystem(options);
  ASSERT_TRUE(fs->changeDir(top.c_str()));
  Entries listing;
  EXPECT_EQ(fs->listCurrent(listing), Listing::kListed);
  EXPECT_THAT(listing.names, UnorderedElementsAre("d0/", "d1/", "d2/", "d3/", "d4/"));
  chdir("/");
  std::system(("rm -rf '" + top + "'").c_str());
}

INSTANTIATE_TEST_SUITE_P(Platforms, PlatformContractTest, ::testing::Values("InMemory", "Posix"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace dirhop
