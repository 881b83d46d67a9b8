// The memory of visits on POSIX: the file "memory" in $XDG_STATE_HOME/dirhop (by default
// ~/.local/state/dirhop), a folder of 0700 and a file of 0600 of the user's own, neither a link.
//
// Appends are single writes to a file opened with O_APPEND, which the system makes whole: records
// of runs and shells that jump at once never mix. A rewrite takes the lock (flock, waited for at
// most kMemoryLockWait), writes the new text to a file of its own beside it, locked, and renames
// that into place: the lock goes over with the name. An append by this program holds a shared
// lock and goes to the file the name leads to once it holds it, so none is lost. What a shell (or
// this program, past the wait) appends without the lock is never lost either: the rewrite reads
// whole records only (up to the last NUL), and after the rename it waits until no other process
// holds the old file open (at most kMemoryWritersWait), then copies over all that follows what it
// read.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/limits.h"
#include "platform/memory_file.h"

namespace dirhop {

class PosixMemoryFile final : public MemoryFile {
 public:
  // A memory of 10,000 directories is well under a megabyte; a larger file is not one this
  // program wrote.
  static constexpr std::size_t kMostBytes = std::size_t{16} << 20;
  static constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

  // `writersWait`: how long a rewrite waits for the shells that hold the old file open after its
  // rename (kMemoryWritersWait; the tests set their own). `pieceBytes`: the pieces readPieces
  // hands on (the tests set their own).
  explicit PosixMemoryFile(std::string folder,
                           std::chrono::milliseconds writersWait = kMemoryWritersWait,
                           std::size_t pieceBytes = kPieceBytes)
      : folder_(std::move(folder)), pieceBytes_(pieceBytes), writersWait_(writersWait) {}

  // Tells whether a call on the way to a full path may stall. Where it says so of the folder,
  // nothing there is read or written, and read says kMayStall. Asked once, at the first use.
  using MayStall = std::function<bool(const std::string& path)>;
  void setMayStall(MayStall mayStall) { mayStall_ = std::move(mayStall); }
  ~PosixMemoryFile() override { unmap(); }
  PosixMemoryFile(const PosixMemoryFile&) = delete;
  PosixMemoryFile& operator=(const PosixMemoryFile&) = delete;

  // The folder of the memory: $XDG_STATE_HOME/dirhop when `stateHome` is a full path, else
  // HOME/.local/state/dirhop; empty when neither is a full path.
  static std::string folderFor(const std::string& stateHome, const std::string& home);

  // The file is copied into memory of this object's own: whatever another process does to the
  // file meanwhile, the text stays whole.
  State read(std::string_view& text, std::int64_t& changed) override;
  // Pieces of at most kPieceBytes (more for a record that long) in one buffer, reused: a jump
  // reads a large memory without memory of its size to populate and free.
  State readPieces(const std::function<void(std::string_view piece)>& take, std::int64_t& changed,
                   std::size_t& size) override;
  bool append(std::string_view record) override;
  bool rewrite(const std::function<std::string(std::string_view text)>& change) override;
  std::int64_t now() const override;
  std::string where() const override { return folder_ + "/memory"; }

 private:
  // The file opened with `flags` and locked with `lock`, the one its name leads to once locked;
  // -1 when there is none such. `dir` receives the folder, open, for the caller to close.
  int openLocked(int flags, int lock, int& dir);

  void unmap();
  // Whether the folder lies where a call may stall, as mayStall_ tells.
  bool stallsHere();

  // The file opened for reading, its status in `st`; -1 with the state to return in `state`.
  int openForReading(struct stat& st, State& state);

  std::string folder_;
  std::size_t pieceBytes_;
  MayStall mayStall_;
  enum class Place { kUnknown, kSafe, kMayStall } place_ = Place::kUnknown;
  std::chrono::milliseconds writersWait_;
  void* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
};

}  // namespace dirhop
