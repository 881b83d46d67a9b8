#include "search/listing_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace dirhop {
namespace {

using ::testing::ElementsAre;
using testing::FakeFileSystem;

// Every entry as delivered: hidden ones marked, a link with what the sink's look found.
class Seen final : public ListingSink {
 public:
  std::vector<std::string> names;
  void entry(std::string_view name, EntryKind kind, EntryResolver& resolver) override {
    take(name, kind, resolver, "");
  }
  void hiddenEntry(std::string_view name, EntryKind kind, EntryResolver& resolver) override {
    take(name, kind, resolver, " (hidden)");
  }

 private:
  void take(std::string_view name, EntryKind kind, EntryResolver& resolver, const char* mark) {
    if (kind == EntryKind::kUnknown) kind = resolver.resolve(name);
    names.push_back(std::string(name) + (kind == EntryKind::kDirectory ? "/" : "") + mark);
  }
};

// A directory listed once is read back from the record as it was listed, hidden entries apart and
// files left out; what a look at a link found is not asked again. A directory reached by another
// path (a link to it) is the same directory.
TEST(ListingRecordTest, ADirectoryListedOnceIsReadBackAsListed) {
  FakeFileSystem fs;
  fs.dir("C:\\top\\sub").hiddenDir("C:\\top\\.hid").file("C:\\top\\f");
  fs.link("C:\\top\\lnk", true).linkTo("C:\\again", "C:\\top");
  fs.listHidden(true);
  ListingRecord record;
  record.reset(true);
  ASSERT_TRUE(fs.changeDir("\\top"));
  Seen first;
  EXPECT_EQ(record.list(fs, first), Listing::kListed);
  EXPECT_FALSE(record.lastReplayed());
  ASSERT_TRUE(fs.changeDir("\\again"));
  fs.log.clear();
  Seen again;
  EXPECT_EQ(record.list(fs, again), Listing::kListed);
  EXPECT_TRUE(record.lastReplayed());
  EXPECT_THAT(first.names, ElementsAre("sub/", ".hid/ (hidden)", "f", "lnk/"));
  EXPECT_THAT(again.names, ElementsAre("sub/", ".hid/ (hidden)", "lnk/"));
  EXPECT_TRUE(fs.calls("list").empty());
  EXPECT_TRUE(fs.calls("stat").empty());
}

// A link that the first sink did not look at is looked at when a later one asks, from the
// directory itself; a record that is off, or full, passes every listing to the file system.
TEST(ListingRecordTest, WhatItDoesNotHoldIsAskedOfTheFileSystem) {
  class Names final : public ListingSink {
   public:
    std::vector<std::string> names;
    void entry(std::string_view name, EntryKind, EntryResolver&) override {
      names.emplace_back(name);
    }
  };
  FakeFileSystem fs;
  fs.link("C:\\top\\lnk", true);
  ListingRecord record;
  record.reset(true);
  ASSERT_TRUE(fs.changeDir("\\top"));
  Names unlooked;
  record.list(fs, unlooked);
  Seen looking;
  record.list(fs, looking);
  EXPECT_THAT(looking.names, ElementsAre("lnk/"));
  EXPECT_THAT(fs.calls("stat"), ElementsAre("stat C:\\top\\lnk"));

  // More than the record holds (40 names of 60,000 bytes): listed again each time, whole.
  FakeFileSystem big;
  std::string name(60000, 'n');
  for (int i = 0; i < 40; ++i) big.dir("C:\\" + std::to_string(i) + name);
  record.reset(true);
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(big.changeToRoot());
    Names all;
    record.list(big, all);
    EXPECT_FALSE(record.lastReplayed());
    EXPECT_EQ(all.names.size(), 40u);
  }
  EXPECT_EQ(big.calls("list").size(), 2u);
  record.reset(false);
  record.list(fs, unlooked);
  EXPECT_FALSE(record.lastReplayed());
}

}  // namespace
}  // namespace dirhop
