// Calls that may stall for good: entering, listing and looking at directories of network and FUSE
// file systems. A request that such a file system never answers cannot be interrupted, not even by
// SIGKILL, so these calls run in a helper process that holds none of the caller's descriptors
// (standard output least of all). A helper that does not answer in time is abandoned, never waited
// for; it ends by itself once the file system answers and it finds its socket closed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace dirhop {

using Deadline = std::chrono::steady_clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

// How a request to the helper ended.
enum class Answer {
  kDone,
  kRefused,   // no permission, not there, not a directory: as the system would say it
  kFault,     // another error (an I/O error, too many open files), or the helper is gone
  kNoAnswer,  // the deadline passed; the helper was abandoned
};

// Whether `error` (an errno value of a failed listing) is a fault of the system rather than a
// refusal of this directory.
bool isFault(int error);

// The mount points of network and FUSE file systems (and automounts), from the mount table.
std::vector<std::string> remoteMountPoints();

// Whether the full path `path` is one of `points` or lies below one.
bool liesUnder(std::string_view path, const std::vector<std::string>& points);

class ReadAhead;

class Helper {
 public:
  Helper() = default;
  ~Helper();
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;

  // Makes `path` the helper's current directory.
  Answer changeDir(const std::string& path, Deadline deadline);

  // Follows `path` as cd does: whether it is a directory, and whether that directory lies on a
  // network or FUSE file system.
  Answer lookUp(const std::string& path, Deadline deadline, bool& isDirectory, bool& remote);

  // Lists the helper's current directory without hidden entries into `entries`: for each, one
  // byte of kind (EntryKind), the name and a zero byte.
  Answer list(Deadline deadline, std::string& entries);

  // The helper is forked: `ahead`'s workers are paused meanwhile, so that no thread is inside a
  // call of the C library when the process is copied.
  void pauseWhileStarting(ReadAhead* ahead) { ahead_ = ahead; }

 private:
  bool start();
  void abandon();
  Answer request(char op, std::string_view argument);
  // Reads `size` bytes of a reply; abandons the helper when it is late or gone.
  Answer reply(void* bytes, std::size_t size, Deadline deadline);
  bool receive(void* bytes, std::size_t size, Deadline deadline, bool& late);

  int socket_ = -1;
  pid_t pid_ = -1;
  std::string received_;
  std::size_t receivedAt_ = 0;
  ReadAhead* ahead_ = nullptr;
};

}  // namespace dirhop
