// Read-ahead: worker threads that list the directories the search is likely to enter next, so
// that the disk reads of a cold tree overlap. A worker only reads a directory (open, read its
// entries, close) and keeps nothing: the search still enters and lists every directory itself,
// with the same calls as without workers, and finds the system's caches warm. Its results, its
// messages and its work are therefore those of a search without read-ahead.
#pragma once

#include <pthread.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace dirhop {

class ReadAhead {
 public:
  // Up to `workers` threads, started when there is work for them; 0 for none.
  explicit ReadAhead(int workers);
  // Stops the workers and waits for them: each ends at its next chunk of entries. A worker stuck
  // in a call is not waited for beyond a moment.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  bool enabled() const { return workers_ > 0; }

  // Directories at or below which no worker reads (what the user excludes, full paths as the
  // search names them), names of directories it does not read (compared with A to Z lower-cased),
  // and the mount points of the file systems that may stall (physical paths): a worker never
  // crosses into another mount on its own. Set before the first batch; the search submits no
  // path where a call may stall.
  void avoid(const std::vector<std::string>& paths, const std::vector<std::string>& names,
             const std::vector<std::string>& remotePoints);

  // A batch of full paths, nearest first: `add` each, then `submit` with the test of the
  // subdirectories that are read after each. The batch goes ahead of what is still waiting (it
  // holds the directories that come sooner); the longest-waiting paths are dropped beyond a
  // bounded number.
  void add(std::string_view path);
  void submit(const NameTest& children);

 private:
  struct Item;
  struct Shared;
  static void* runWorker(void* shared);
  static void parkUntilExit(Shared* shared);
  int workers_;
  std::vector<pthread_t> threads_;
  std::unique_ptr<Shared> shared_;
  std::vector<std::string> batch_;  // the batch being added
};

}  // namespace dirhop
