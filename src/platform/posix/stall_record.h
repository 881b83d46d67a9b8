// What stalled, kept so that nothing piles up. Within a run: a directory that stalled is not asked
// again, and a second stall on one mount marks the whole mount as not answering. Across runs: a
// small file in the user's runtime directory names each stuck helper (its process id and start
// time), its mount and the directory it holds, so that the next search skips them at once while
// that helper is still stuck, instead of starting another one. With no runtime directory the
// record lasts the run only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dirhop {

class StallRecord {
 public:
  // `runtimeDir`: $XDG_RUNTIME_DIR, or empty for a record of this run only; `mostStuck`: helpers
  // stuck on one mount beyond which it counts as not answering (Limits::mostStuck). Nothing is
  // read or written before a stall is asked about.
  StallRecord(std::string runtimeDir, int mostStuck)
      : runtimeDir_(std::move(runtimeDir)), mostStuck_(mostStuck) {}

  // Whether `path` (a full path on the mount whose device is `device`) is to be skipped at once:
  // it or a directory above it stalled, or the mount does not answer.
  bool skip(std::uint64_t device, std::string_view path);

  // `path` on `device` stalled; `helper` is the process left stuck on it (-1 if none).
  void add(std::uint64_t device, std::string_view path, pid_t helper);

  // The file of the record under `runtimeDir`, created if need be: only a directory of 0700 and a
  // file of 0600 owned by this user, neither of them a link. -1 if there is none such.
  static int open(const std::string& runtimeDir);

 private:
  struct Stall {
    pid_t pid = -1;
    std::uint64_t start = 0;  // the helper's start time, so that a reused process id is no match
    std::uint64_t device = 0;
    std::string path;
  };
  void load();
  // The stalls of earlier runs whose helper is still stuck, merged with this run's, written back.
  void save();
  static bool stillStuck(const Stall& stall);
  static std::vector<Stall> readStuck(int fd);

  std::string runtimeDir_;
  int mostStuck_;
  bool loaded_ = false;
  std::vector<Stall> earlier_;  // of earlier runs, their helper still stuck when read
  std::vector<Stall> run_;      // of this run
};

// The start time of process `pid` (in clock ticks since boot; 0 where unknown).
std::uint64_t processStart(pid_t pid);

}  // namespace dirhop
