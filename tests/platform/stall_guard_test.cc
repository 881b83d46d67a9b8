// The stall guard on its own, with the real helper and with helpers that misbehave. SIGPIPE keeps
// its default here: a write that raised it would end the test binary.
#include "platform/posix/stall_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dirhop {
namespace {

using namespace std::chrono_literals;

Deadline in(std::chrono::milliseconds wait) { return std::chrono::steady_clock::now() + wait; }

constexpr ListingCap kNoCap{std::size_t(-1), std::size_t(-1)};

// A listing as the caller receives it, entry by entry.
struct Collected {
  std::vector<std::pair<std::string, EntryKind>> entries;
  bool capped = false;
};

Answer listInto(StallGuard& guard, Deadline deadline, Collected& got,
                const ListingCap& cap = kNoCap) {
  ReceivedListing listed;
  Answer answer = guard.list(deadline, cap, listed);
  got.entries.clear();
  listed.forEach([&](std::string_view name, EntryKind kind) {
    got.entries.emplace_back(std::string(name), kind);
  });
  got.capped = listed.capped();
  EXPECT_EQ(listed.count(), got.entries.size());
  return answer;
}

// What a test helper sends, and where it cuts it; set before the helper is forked.
std::string gReply;
std::size_t gCut = 0;

bool readRequest(int socket, char* buffer) {
  char head[5];
  std::uint32_t length = 0;
  if (recv(socket, head, sizeof head, MSG_WAITALL) != sizeof head) return false;
  std::memcpy(&length, head + 1, sizeof length);
  return length == 0 || recv(socket, buffer, length, MSG_WAITALL) == static_cast<long>(length);
}

// Answers one request with the first gCut bytes of gReply, then dies.
void cutServer(int socket, char* buffer, std::size_t) {
  if (!readRequest(socket, buffer)) return;
  if (gCut > 0) send(socket, gReply.data(), gCut, MSG_NOSIGNAL);
}

// Takes a request and never answers.
void silentServer(int socket, char* buffer, std::size_t) {
  readRequest(socket, buffer);
  for (;;) pause();
}

// A directory of its own for each test.
class StallGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/stall_guard_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(StallGuardTest, ListsAndLooksUpThroughTheRealHelper) {
  ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ + "/.hidden").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", (dir_ + "/link").c_str()), 0);
  std::system(("touch '" + dir_ + "/file'").c_str());
  StallGuard guard;
  ASSERT_EQ(guard.changeDir(dir_, in(5s)), Answer::kDone);
  Collected got;
  ASSERT_EQ(listInto(guard, in(5s), got), Answer::kDone);
  std::sort(got.entries.begin(), got.entries.end());
  // Hidden names too, but never "." and "..": the caller decides what it shows.
  std::vector<std::pair<std::string, EntryKind>> want = {{".hidden", EntryKind::kDirectory},
                                                         {"file", EntryKind::kOther},
                                                         {"link", EntryKind::kUnknown},
                                                         {"sub", EntryKind::kDirectory}};
  EXPECT_EQ(got.entries, want);
  // Listed again: the same, from the start of the directory.
  Collected again;
  ASSERT_EQ(listInto(guard, in(5s), again), Answer::kDone);
  EXPECT_EQ(again.entries.size(), 4u);

  PathFacts facts;
  struct stat st;
  ASSERT_EQ(stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(guard.lookUp(dir_ + "/link", in(5s), facts), Answer::kDone);
  EXPECT_TRUE(facts.isDirectory);
  EXPECT_EQ(facts.device, static_cast<std::uint64_t>(st.st_dev));
  EXPECT_EQ(guard.lookUp(dir_ + "/file", in(5s), facts), Answer::kDone);
  EXPECT_FALSE(facts.isDirectory);
  EXPECT_EQ(guard.lookUp(dir_ + "/none", in(5s), facts), Answer::kRefused);
  EXPECT_EQ(guard.changeDir(dir_ + "/file", in(5s)), Answer::kRefused);
  EXPECT_EQ(guard.lastAbandoned(), -1);
}

TEST_F(StallGuardTest, AListingOfManyNamesComesInWholeFrames) {
  for (int i = 0; i < 1500; ++i) {
    ASSERT_EQ(mkdir((dir_ + "/" + std::string(60, 'n') + std::to_string(i)).c_str(), 0755), 0);
  }
  StallGuard guard;
  ASSERT_EQ(guard.changeDir(dir_, in(5s)), Answer::kDone);
  Collected got;
  ASSERT_EQ(listInto(guard, in(5s), got), Answer::kDone);
  ASSERT_EQ(got.entries.size(), 1500u);
  for (const auto& [name, kind] : got.entries) {
    ASSERT_EQ(name.size(), 60 + std::to_string(std::stoi(name.substr(60))).size()) << name;
    ASSERT_EQ(kind, EntryKind::kDirectory);
  }
}

// A reply cut at every byte is a fault of the request, and no part of it is an entry: only the
// frames that came whole are.
TEST(StallGuardCutTest, AReplyCutAtEveryByteIsAFaultNeverAPartialName) {
  std::string entries;
  frame::appendEntry(entries, EntryKind::kDirectory, "project");
  frame::appendEntry(entries, EntryKind::kOther, "notes");
  std::string first;
  frame::append(first, frame::kEntries, 0, entries);
  std::string more;
  frame::appendEntry(more, EntryKind::kDirectory, "proj");
  std::string listing = first;
  frame::append(listing, frame::kEntries, 0, more);
  frame::append(listing, frame::kAnswer, 0, "");
  std::string changed;
  frame::append(changed, frame::kAnswer, 0, "");
  std::string looked;
  frame::append(looked, frame::kAnswer, 0, frame::lookUpPayload(true, 42));

  for (gCut = 0; gCut <= listing.size(); ++gCut) {
    SCOPED_TRACE("listing cut at " + std::to_string(gCut));
    gReply = listing;
    StallGuard guard(cutServer);
    Collected got;
    Answer answer = listInto(guard, in(5s), got);
    EXPECT_EQ(answer, gCut == listing.size() ? Answer::kDone : Answer::kFault);
    std::vector<std::string> names;
    for (const auto& entry : got.entries) names.push_back(entry.first);
    std::vector<std::string> want;
    if (gCut >= first.size()) want = {"project", "notes"};
    if (gCut >= listing.size() - frame::kHeader) want.push_back("proj");
    EXPECT_EQ(names, want);
  }
  for (gCut = 0; gCut <= changed.size(); ++gCut) {
    SCOPED_TRACE("change of directory cut at " + std::to_string(gCut));
    gReply = changed;
    StallGuard guard(cutServer);
    EXPECT_EQ(guard.changeDir("/", in(5s)),
              gCut == changed.size() ? Answer::kDone : Answer::kFault);
  }
  for (gCut = 0; gCut <= looked.size(); ++gCut) {
    SCOPED_TRACE("look-up cut at " + std::to_string(gCut));
    gReply = looked;
    StallGuard guard(cutServer);
    PathFacts facts;
    EXPECT_EQ(guard.lookUp("/", in(5s), facts),
              gCut == looked.size() ? Answer::kDone : Answer::kFault);
    EXPECT_EQ(facts.isDirectory, gCut == looked.size());
  }
}

TEST(StallGuardCutTest, AReplyOfAnotherFormIsAFault) {
  const std::pair<const char*, std::string> cases[] = {
      {"an unknown kind of frame", std::string("X") + std::string(8, '\0')},
      {"a length beyond any frame",
       [] {
         std::string s;
         frame::append(s, frame::kEntries, 0, "");
         s[5] = s[6] = s[7] = s[8] = '\x7f';
         return s;
       }()},
      {"an entry of an unknown kind",
       [] {
         std::string s;
         frame::append(s, frame::kEntries, 0, std::string("\x07name\0", 6));
         frame::append(s, frame::kAnswer, 0, "");
         return s;
       }()},
      {"a name without its end",
       [] {
         std::string s;
         frame::append(s, frame::kEntries, 0, std::string("\x00name", 5));
         frame::append(s, frame::kAnswer, 0, "");
         return s;
       }()},
      {"an empty name",
       [] {
         std::string s;
         frame::append(s, frame::kEntries, 0, std::string("\x00\x00", 2));
         frame::append(s, frame::kAnswer, 0, "");
         return s;
       }()},
  };
  for (const auto& [what, reply] : cases) {
    SCOPED_TRACE(what);
    gReply = reply;
    gCut = reply.size();
    StallGuard guard(cutServer);
    Collected got;
    EXPECT_EQ(listInto(guard, in(5s), got), Answer::kFault);
    EXPECT_TRUE(got.entries.empty());
  }
}

TEST_F(StallGuardTest, AHelperKilledBetweenRequestsIsAFaultAndTheNextRequestStartsAnother) {
  StallGuard guard;
  ASSERT_EQ(guard.changeDir(dir_, in(5s)), Answer::kDone);
  pid_t first = guard.helper();
  ASSERT_GT(first, 0);
  ASSERT_EQ(kill(first, SIGKILL), 0);
  ASSERT_EQ(waitpid(first, nullptr, 0), first);
  // Its current directory is gone with it: the listing is a fault, and no signal ends this test.
  Collected got;
  EXPECT_EQ(listInto(guard, in(5s), got), Answer::kFault);
  EXPECT_TRUE(got.entries.empty());
  EXPECT_EQ(guard.helper(), -1);
  ASSERT_EQ(guard.changeDir(dir_, in(5s)), Answer::kDone);
  EXPECT_NE(guard.helper(), first);
  EXPECT_EQ(listInto(guard, in(5s), got), Answer::kDone);
}

TEST(StallGuardSilentTest, AHelperThatNeverAnswersIsAbandonedAndReaped) {
  StallGuard guard(silentServer);
  Collected got;
  EXPECT_EQ(listInto(guard, in(100ms), got), Answer::kNoAnswer);
  pid_t abandoned = guard.lastAbandoned();
  ASSERT_GT(abandoned, 0);
  EXPECT_EQ(guard.helper(), -1);
  // Killed at once (it waits in no file system): reaped, no zombie stays.
  std::size_t left = 1;
  for (int i = 0; i < 500 && left > 0; ++i) {
    left = guard.reapAbandoned();
    if (left > 0) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(left, 0u);
  EXPECT_NE(kill(abandoned, 0), 0);
  // The next request starts another helper, which does not answer either.
  PathFacts facts;
  EXPECT_EQ(guard.lookUp("/", in(50ms), facts), Answer::kNoAnswer);
  EXPECT_NE(guard.lastAbandoned(), abandoned);
}

TEST(StallGuardSilentTest, AHelperThatNeverStopsSendingIsAsLateAsASilentOne) {
  // Entries without end, each frame whole.
  std::string one;
  std::string entries;
  for (int i = 0; i < 1000; ++i)
    frame::appendEntry(entries, EntryKind::kOther, "e" + std::to_string(i));
  frame::append(one, frame::kEntries, 0, entries);
  gReply = one;
  StallGuard guard([](int socket, char* buffer, std::size_t) {
    readRequest(socket, buffer);
    while (send(socket, gReply.data(), gReply.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  Collected got;
  EXPECT_EQ(listInto(guard, in(200ms), got), Answer::kNoAnswer);
  EXPECT_GT(got.entries.size(), 0u);
  EXPECT_EQ(got.entries.size() % 1000, 0u);  // whole frames only
}

// The listing is whole before the caller sees any entry: a look-up of each link, as the search
// makes while it takes the entries, goes to a helper that has finished listing. Before, the look-up
// met the listing's next frame, and the helper was abandoned.
TEST_F(StallGuardTest, EachLinkOfAListingCanBeLookedUpThroughTheSameHelper) {
  for (int i = 0; i < 3000; ++i) {  // enough frames that the listing is still arriving at the first
    std::string name = dir_ + "/" + std::string(40, 'd') + std::to_string(i);
    ASSERT_EQ(i % 2 == 0 ? mkdir(name.c_str(), 0755) : symlink(".", name.c_str()), 0);
  }
  StallGuard guard;
  ASSERT_EQ(guard.changeDir(dir_, in(5s)), Answer::kDone);
  pid_t helper = guard.helper();
  ReceivedListing listed;
  ASSERT_EQ(guard.list(in(5s), kNoCap, listed), Answer::kDone);
  int links = 0;
  listed.forEach([&](std::string_view name, EntryKind kind) {
    if (kind != EntryKind::kUnknown) return;
    PathFacts facts;
    ASSERT_EQ(guard.lookUp(dir_ + "/" + std::string(name), in(5s), facts), Answer::kDone);
    EXPECT_TRUE(facts.isDirectory);
    ++links;
  });
  EXPECT_EQ(links, 1500);
  EXPECT_EQ(guard.helper(), helper);
  EXPECT_EQ(guard.lastAbandoned(), -1);
}

// Past its cap, in entries or in bytes of names, a listing is cut at a whole frame and the helper
// abandoned: what it sent beyond is never kept.
TEST(StallGuardCapTest, AListingPastItsCapIsCutAndTheHelperAbandoned) {
  std::string entries;
  for (int i = 0; i < 100; ++i)
    frame::appendEntry(entries, EntryKind::kDirectory, "name" + std::to_string(i % 10));
  std::string one;
  frame::append(one, frame::kEntries, 0, entries);
  gReply = one;
  struct Case {
    const char* what;
    ListingCap cap;
    std::size_t kept;
  };
  const Case cases[] = {
      {"entries", {250, std::size_t(-1)}, 200},
      {"bytes", {std::size_t(-1), 3 * 500 - 1}, 200},  // 500 bytes of names a frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StallGuard guard([](int socket, char* buffer, std::size_t) {
      readRequest(socket, buffer);
      while (send(socket, gReply.data(), gReply.size(), MSG_NOSIGNAL) > 0) {
      }
    });
    Collected got;
    EXPECT_EQ(listInto(guard, in(5s), got, c.cap), Answer::kFault);
    EXPECT_TRUE(got.capped);
    EXPECT_EQ(got.entries.size(), c.kept);
    EXPECT_GT(guard.lastAbandoned(), 0);
    EXPECT_EQ(guard.helper(), -1);
  }
}

}  // namespace
}  // namespace dirhop
