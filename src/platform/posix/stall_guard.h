// Calls that may stall for good: entering, listing and looking at directories of network, FUSE
// and automount file systems. A request that such a file system never answers cannot be
// interrupted, not even by SIGKILL, so these calls run in a helper process that holds none of the
// caller's descriptors (standard output least of all). A helper that does not answer in time is
// abandoned, never waited for: it is killed, and ends by itself once the file system answers;
// it is reaped at the next start of a helper or when the guard ends.
//
// The helper is forked from this process, which may run read-ahead threads. On Linux the child
// makes only async-signal-safe calls (system calls on descriptors, into a buffer allocated before
// the fork), so no lock another thread held at the fork can stop it. Elsewhere it lists through
// the C library's directory stream, which allocates: should a thread hold the allocator's lock at
// the fork, the helper waits on it and is abandoned at the time limit, like one that a file system
// does not answer; the caller is never held longer.
//
// Every reply is a frame: one byte of kind, four of status (an errno value, 0 for success), four
// of length, then that many bytes. A reply cut short (the helper died, the socket closed) or of a
// form that is not one of these is a fault of the request, never part of an answer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/limits.h"

namespace dirhop {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

// How a request to the helper ended.
enum class Answer {
  kDone,
  kRefused,   // no permission, not there, not a directory: as the system would say it
  kFault,     // another error (an I/O error, too many open files), the helper is gone or cannot
              // be started, or its reply was cut short
  kNoAnswer,  // the deadline passed; the helper was abandoned
};

// Whether `error` (an errno value of a failed call) is a fault of the system rather than a
// refusal of this directory.
bool isFault(int error);

// Closes every descriptor from `first` up, in one call where the system has one.
void closeDescriptorsFrom(int first);

// The wire form of the helper's replies.
namespace frame {
inline constexpr std::size_t kHeader = 9;  // kind, status, length
inline constexpr std::uint32_t kMostPayload = 64 * 1024;
inline constexpr char kAnswer = 'A';   // the last frame of a reply
inline constexpr char kEntries = 'E';  // entries of a listing, more frames follow
// Requests: one byte of operation, four of length, the path.
inline constexpr char kChangeDir = 'C';
inline constexpr char kLookUp = 'S';
inline constexpr char kList = 'L';
inline constexpr std::size_t kMostPath = 8 * 1024;

// Appends a frame to `out`.
void append(std::string& out, char kind, std::int32_t status, std::string_view payload);
// The payload of an entry: one byte of kind (EntryKind), the name, a zero byte.
void appendEntry(std::string& out, EntryKind kind, std::string_view name);
// The payload of a look-up: whether it is a directory, and the device it lies on.
std::string lookUpPayload(bool isDirectory, std::uint64_t device);
}  // namespace frame

// What a look-up through the helper tells of a path, links followed.
struct PathFacts {
  bool isDirectory = false;
  std::uint64_t device = 0;  // st_dev of what it names
};

// A listing received whole from the helper: its entries in the order the file system listed them.
// Nothing of it reaches the caller before the helper has finished, so whatever the caller then
// asks of the guard (a look-up of each link) can never meet a listing still arriving.
class ReceivedListing {
 public:
  // Calls `take(name, kind)` for each entry in order.
  template <typename Take>
  void forEach(Take&& take) const {
    for (std::size_t at = 0; at < entries_.size();) {
      std::string_view name(entries_.data() + at + 1);
      take(name, static_cast<EntryKind>(entries_[at]));
      at += name.size() + 2;
    }
  }
  std::size_t count() const { return count_; }
  // The listing reached its cap: it was cut there, and the helper abandoned.
  bool capped() const { return capped_; }

 private:
  friend class StallGuard;
  std::string entries_;  // as the frames carry them: kind, name, zero byte
  std::size_t count_ = 0;
  std::size_t nameBytes_ = 0;
  bool capped_ = false;
};

class StallGuard {
 public:
  // What the helper runs: answers requests on `socket` until it closes. `buffer` (of `size`
  // bytes) was allocated before the fork; a server makes only async-signal-safe calls.
  using Server = void (*)(int socket, char* buffer, std::size_t size);

  // `server` for the tests; the default is the real one.
  explicit StallGuard(Server server = nullptr);
  ~StallGuard();
  StallGuard(const StallGuard&) = delete;
  StallGuard& operator=(const StallGuard&) = delete;

  // Makes the directory `path` the helper's current one, as a descriptor it holds.
  Answer changeDir(const std::string& path, Deadline deadline);

  // Follows `path` as cd does: what it names and where that lies.
  Answer lookUp(const std::string& path, Deadline deadline, PathFacts& facts);

  // Lists the helper's current directory without hidden entries into `out`, whole frames only:
  // what came before a fault or the deadline stays there. Past `cap` the helper is abandoned and
  // the listing ends as a fault, `out.capped()` set.
  Answer list(Deadline deadline, const ListingCap& cap, ReceivedListing& out);

  // The helper abandoned last (stuck in the file system, or ended by the kill); -1 if none.
  pid_t lastAbandoned() const { return lastAbandoned_; }

  // The current helper; -1 if none runs.
  pid_t helper() const { return pid_; }

  // Reaps the abandoned helpers that have ended; returns how many are still there.
  std::size_t reapAbandoned();

 private:
  bool start();
  void abandon();
  Answer request(char op, std::string_view path);
  // Receives one whole frame into kind_, status_ and payload_; abandons the helper when it is
  // late, gone, or says what no helper says.
  Answer receiveFrame(Deadline deadline);
  bool receive(char* bytes, std::size_t size, Deadline deadline, bool& late);

  Server server_;
  std::unique_ptr<char[]> childBuffer_;  // the helper's buffer, allocated before it is forked
  int socket_ = -1;
  pid_t pid_ = -1;
  pid_t lastAbandoned_ = -1;
  std::vector<pid_t> abandoned_;
  std::vector<char> received_;
  std::size_t receivedAt_ = 0;
  char kind_ = 0;
  std::int32_t status_ = 0;
  std::string payload_;
};

}  // namespace dirhop
