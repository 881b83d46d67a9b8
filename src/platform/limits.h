// The limits a run keeps wherever a call may stall: how long one call is waited for, when the run
// ends, how much one listing may deliver and how many stalls of one mount make the whole mount
// count as not answering. One value, made from the settings at the program's start; every
// platform, and the in-memory one of the tests, keeps it by the same rules.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

namespace dirhop {

// The longest path the memory of visits holds, and the longest line an import takes, in bytes:
// the system's own limit (PATH_MAX, its NUL included). A longer one is no directory a jump reached.
inline constexpr std::size_t kMostPathBytes = 4096;

// How long a run waits for a lock of the files that are kept between runs: a run that holds one
// and was stopped (Ctrl-Z) or starved on a busy machine must not hold the next.
// The memory of visits: an append or a rewrite waits this long for the lock, then goes on
// without it (an append) or is not done (a rewrite).
inline constexpr std::chrono::milliseconds kMemoryLockWait{250};
// After the rename of a rewrite: how long it waits for the shells that still hold the old file
// open to write their visit and let go of it, before it copies over what they appended.
inline constexpr std::chrono::milliseconds kMemoryWritersWait{250};
// The record of stalls: past this wait a run keeps a record of its own.
inline constexpr std::chrono::milliseconds kStallRecordLockWait{250};

// What one listing that may never end (one through the helper, or on a file system that may
// stall) delivers at most, in entries and in bytes of names: it must not fill the memory with
// what a helper sends or a thread left waiting keeps. One that reaches either is taken as not
// answering (an empty level). A directory of a local disk ends, and is listed whole: what the
// search keeps of a listing is bounded where it keeps it.
struct ListingCap {
  std::size_t entries = 0;
  std::size_t bytes = 0;  // of names
};

struct Limits {
  // How long a call that may stall (entering or listing one directory, looking at one link) is
  // waited for, in milliseconds; 0 for no limit.
  long directoryMs = 0;
  // When the run ends, in milliseconds from its start; 0 for no limit. No wait goes beyond it.
  long runMs = 0;
  ListingCap listingCap{std::size_t{1} << 20, std::size_t{32} << 20};
  // Directories of one mount (or network drive) that stall in one run before the whole mount
  // counts as not answering for the rest of that run: each stall may leave a call stuck there for
  // good.
  int mostStuck = 2;

  // Whether anything is cut short: without a limit, calls that may stall are made directly.
  bool bounded() const { return directoryMs > 0 || runMs > 0; }

  // When a call begun at `now` must have answered, both counted from the run's start: the
  // directory's limit from now, never later than the run's end. Duration::max() when neither
  // limit is set.
  template <class Rep, class Period>
  std::chrono::duration<Rep, Period> deadline(std::chrono::duration<Rep, Period> now) const {
    using Duration = std::chrono::duration<Rep, Period>;
    Duration ends = Duration::max();
    if (runMs > 0) ends = std::chrono::milliseconds(runMs);
    if (directoryMs > 0) {
      ends = std::min(ends, now + Duration(std::chrono::milliseconds(directoryMs)));
    }
    return ends;
  }

  // Whether the run's time is spent at `now`, counted from its start.
  template <class Rep, class Period>
  bool runSpent(std::chrono::duration<Rep, Period> now) const {
    return runMs > 0 && now >= std::chrono::milliseconds(runMs);
  }
};

}  // namespace dirhop
