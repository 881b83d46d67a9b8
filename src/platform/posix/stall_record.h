// What stalled, kept so that nothing piles up. Within a run: a directory that stalled is not asked
// again, and a second stall on one mount marks the whole mount as not answering for the rest of
// the run. Across runs: a small file names each stuck helper (its process id and start time), its
// mount and the directory it holds, so that the next search skips that directory at once while the
// helper is still stuck, instead of starting another one; the mount's other directories are asked
// again. The file lives in the user's runtime directory ($XDG_RUNTIME_DIR/dirhop/stalls), else in
// a folder of the user's own ($TMPDIR/dirhop-UID/stalls, /tmp by default). Where another user (or
// a link) holds that folder's name, as anyone may in /tmp before the first run, a folder beside it
// of the user's own is used instead (dirhop-UID.XXXXXX, made once with a name nobody can foresee).
// Where the file is not safe to use (another's, a link, or where a call may stall), the record
// lasts the run only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/limits.h"

namespace dirhop {

class StallRecord {
 public:
  // Helpers of earlier runs still stuck on one mount beyond which a run asks nothing more there:
  // each directory that stalls again leaves one more process that cannot be ended.
  static constexpr int kMostStuckKept = 4;
  // How long a run waits for another run's lock on the file before it keeps a record of its own.
  static constexpr std::chrono::milliseconds kLockWait = kStallRecordLockWait;

  // Why a directory is skipped at once.
  enum class Skip {
    kNo,
    kThisRun,     // it, a directory above it, or its whole mount stalled in this run
    kEarlierRun,  // it or a directory above it has not answered since an earlier run, or the
                  // mount holds the most stuck helpers that are kept
  };

  // Whether a folder may hold the record: it lies where no call can stall. Asked of the folder
  // that holds the record's folder, before anything there is touched.
  using SafePlace = std::function<bool(const std::string& path)>;

  // `folder`: where the file is kept (see folderFor); empty for a record of this run only.
  // `mostStuck`: directories of one mount that stall in one run before the whole mount counts as
  // not answering for the rest of that run. Nothing is read or written before a stall is asked
  // about.
  StallRecord(std::string folder, SafePlace safe, int mostStuck = Limits{}.mostStuck)
      : folder_(std::move(folder)), safe_(std::move(safe)), mostStuck_(mostStuck) {}

  // The folder of the record: $XDG_RUNTIME_DIR/dirhop when `runtimeDir` is a full path, else
  // TMP/dirhop-UID with TMP the system's folder for temporary files.
  static std::string folderFor(const std::string& runtimeDir, uid_t uid, const std::string& tmp);

  // Whether `path` (a full path on the mount whose device is `device`) is to be skipped at once.
  Skip skip(std::uint64_t device, std::string_view path);

  // `path` on `device` stalled; `helper` is the process left stuck on it (-1 if none).
  void add(std::uint64_t device, std::string_view path, pid_t helper);

  // The file of the record in `folder`, created if need be: only a folder of 0700 and a file of
  // 0600 owned by this user, neither of them a link, and a lock on it taken within `lockWait`.
  // -1 if there is none such; the caller unlocks by closing it.
  static int open(const std::string& folder, int lockOperation,
                  std::chrono::milliseconds lockWait = kLockWait);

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
  bool usable();
  // `folder`, or where another holds its name, the folder beside it that is kept instead; empty
  // when there is none.
  static std::string ownFolder(const std::string& folder);
  static bool stillStuck(const Stall& stall);
  static std::vector<Stall> readStuck(int fd);
  int countOn(const std::vector<Stall>& stalls, std::uint64_t device) const;

  std::string folder_;
  SafePlace safe_;
  int mostStuck_;
  bool checked_ = false;  // whether the folder was checked with safe_
  bool usable_ = false;
  bool loaded_ = false;
  std::vector<Stall> earlier_;  // of earlier runs, their helper still stuck when read
  std::vector<Stall> run_;      // of this run
};

// The start time of process `pid` (in clock ticks since boot; 0 where unknown).
std::uint64_t processStart(pid_t pid);

// The start time in `stat`, the text of /proc/PID/stat: field 22, counted after the command name,
// which is in parentheses and may itself hold blanks and parentheses. 0 where it has no such field.
std::uint64_t startTimeOf(std::string_view stat);

}  // namespace dirhop
