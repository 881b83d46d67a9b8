// The listings of one run, kept so that no pass of the search and no drive lists a directory
// twice: a walk at any depth that reaches a directory the search level by level listed, or a
// drive that reaches a directory another drive listed (the home directory lies under the root),
// reads it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_system.h"

namespace dirhop {

struct IdentityHash {
  std::size_t operator()(const DirectoryIdentity& id) const noexcept;
};

// The most bytes the kept listings take, their index included. A listing that would pass it is
// not kept, nor any after it: those directories are listed again where a pass reaches them.
inline constexpr std::size_t kMostListingRecordBytes = std::size_t{2} << 20;

class ListingRecord {
 public:
  // Forgets every listing; keeps none from now on unless `on`.
  void reset(bool on);

  bool keeping() const { return on_; }

  // Lists the current directory into `sink`: from the record when it holds the directory, known
  // by `id` (nullptr: asked of `fs`), else from `fs`, keeping what the listing delivers that may be
  // a directory, with what the sink's questions about links found. A listing that did not end
  // whole is not kept.
  Listing list(FileSystem& fs, ListingSink& sink, const DirectoryIdentity* id = nullptr);

  // Whether the last call of list read the record rather than the file system.
  bool lastReplayed() const { return replayed_; }

  std::size_t directories() const { return index_.size(); }

 private:
  class Keeper;
  class Replayer;

  struct Span {
    std::size_t begin;
    std::size_t end;
  };

  bool on_ = false;
  bool full_ = false;
  bool replayed_ = false;
  // Each entry: its kind, whether it is hidden, the length of its name in two bytes, the name.
  std::string bytes_;
  std::unordered_map<DirectoryIdentity, Span, IdentityHash> index_;
};

}  // namespace dirhop
