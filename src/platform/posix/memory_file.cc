#include "platform/posix/memory_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

#include "platform/limits.h"
#include "platform/posix/private_file.h"
#include "platform/posix/text_file.h"

namespace dirhop {
namespace {

constexpr const char* kMemoryName = "memory";

// How far before the end of a piece its reader looks for two NULs in a row.
constexpr std::size_t kPairLook = 8192;

// Whether `fd` is the file that `name` in `dir` leads to now: a rewrite may have renamed another
// into place since it was opened.
bool stillNamed(int dir, int fd) {
  struct stat named, opened;
  return fstatat(dir, kMemoryName, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Removes what rewrites ended before their rename left beside the file (memory.newPID). Called
// under the lock of the file: no other rewrite is writing one then.
void removeLeftovers(int dir) {
  int copy = dup(dir);
  DIR* folder = copy < 0 ? nullptr : fdopendir(copy);
  if (folder == nullptr) {
    if (copy >= 0) close(copy);
    return;
  }
  rewinddir(folder);
  const std::string leftover = std::string(kMemoryName) + ".new";
  while (const dirent* entry = readdir(folder)) {
    if (std::string_view(entry->d_name).starts_with(leftover)) unlinkat(dir, entry->d_name, 0);
  }
  closedir(folder);
}

// Waits, at most `wait`, until no other process holds the file `fd` open. After a
// rewrite's rename the file has no name, so none opens it anew; a shell that opened it before
// writes its visit there still. Linux grants a lease for writing only while no other process
// holds the file open: held for no time, it tells that they are done. Where no lease is granted
// (another system, a file system without leases), the records are copied over at once.
void awaitOtherWriters(int fd, std::chrono::milliseconds wait) {
#ifdef F_SETLEASE
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
      fcntl(fd, F_SETLEASE, F_UNLCK);
      return;
    }
    if ((errno != EAGAIN && errno != EBUSY) || std::chrono::steady_clock::now() >= until) return;
    usleep(1000);
  }
#else
  (void)fd;
  (void)wait;
#endif
}

}  // namespace

std::string PosixMemoryFile::folderFor(const std::string& stateHome, const std::string& home) {
  if (!stateHome.empty() && stateHome[0] == '/') return stateHome + "/dirhop";
  if (!home.empty() && home[0] == '/') {
    return (home == "/" ? "" : home) + "/.local/state/dirhop";
  }
  return "";
}

void PosixMemoryFile::unmap() {
  if (mapped_ != nullptr) munmap(mapped_, mappedSize_);
  mapped_ = nullptr;
  mappedSize_ = 0;
}

bool PosixMemoryFile::stallsHere() {
  if (place_ == Place::kUnknown) {
    place_ = mayStall_ && mayStall_(folder_) ? Place::kMayStall : Place::kSafe;
  }
  return place_ == Place::kMayStall;
}

int PosixMemoryFile::openForReading(struct stat& st, State& state) {
  if (stallsHere()) {
    state = State::kMayStall;
    return -1;
  }
  int dir = openPrivateFolder(folder_, false);
  if (dir < 0) {
    state = errno == ENOENT ? State::kAbsent : State::kRefused;
    return -1;
  }
  int fd = openPrivateFile(dir, kMemoryName, O_RDONLY | O_NONBLOCK);
  int error = errno;
  close(dir);
  if (fd < 0) {
    state = error == ENOENT ? State::kAbsent : State::kRefused;
    return -1;
  }
  if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) > kMostBytes) {
    close(fd);
    state = State::kRefused;
    return -1;
  }
  return fd;
}

MemoryFile::State PosixMemoryFile::readPieces(
    const std::function<void(std::string_view piece)>& take, std::int64_t& changed,
    std::size_t& size) {
  size = 0;
  struct stat st;
  State state = State::kRead;
  int fd = openForReading(st, state);
  if (fd < 0) return state;
  // What was appended after the size was taken is the next run's; a file cut short meanwhile
  // reads as far as it goes.
  const std::size_t total = static_cast<std::size_t>(st.st_size);
  // Not filled first: every byte handed on was read into it.
  std::size_t capacity = std::min(total, pieceBytes_);
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t held = 0;  // bytes at the start of the buffer not handed on yet
  while (size < total) {
    if (held == capacity) {  // a record longer than a piece
      std::unique_ptr<char[]> larger(new char[2 * capacity]);
      std::memcpy(larger.get(), buffer.get(), held);
      buffer = std::move(larger);
      capacity *= 2;
    }
    std::size_t want = std::min(capacity - held, total - size);
    ssize_t n = pread(fd, buffer.get() + held, want, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
    held += static_cast<std::size_t>(n);
    const char* at = buffer.get();
    // A piece ends between two NULs where it can: an appended record is whole only when the next
    // one's leading NUL follows its own, which the reader of the piece must see. Looked for near
    // the end only, NUL by NUL: a record is far shorter than kPairLook, and where there is none
    // (records a rewrite wrote, none appended) the piece ends after its last NUL.
    std::size_t end = held;
    if (size != total) {
      const void* last = memrchr(at, '\0', held);
      end = last == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(last) - at) + 1;
      const std::size_t stop = end > kPairLook ? end - kPairLook : 0;
      for (std::size_t nul = end; nul > stop + 1;) {  // at[nul - 1] is a NUL
        if (at[nul - 2] == '\0') {
          end = nul - 1;
          break;
        }
        const void* before = memrchr(at + stop, '\0', nul - 1 - stop);
        if (before == nullptr) break;
        nul = static_cast<std::size_t>(static_cast<const char*>(before) - at) + 1;
      }
    }
    if (end == 0) continue;
    take(std::string_view(at, end));
    std::memmove(buffer.get(), at + end, held - end);
    held -= end;
  }
  if (held > 0) take(std::string_view(buffer.get(), held));  // cut short meanwhile
  close(fd);
  changed = st.st_mtim.tv_sec;
  return State::kRead;
}

MemoryFile::State PosixMemoryFile::read(std::string_view& text, std::int64_t& changed) {
  unmap();
  text = {};
  struct stat st;
  State state = State::kRefused;
  int fd = openForReading(st, state);
  if (fd < 0) return state;
  state = State::kRefused;
  {
    // Copied, not mapped: a mapping of the file would end the run with SIGBUS when another
    // process cuts the file short meanwhile. The copy goes to pages populated in one call, not
    // faulted in one by one. What is appended after the size was taken is the next run's; a file
    // cut short meanwhile reads as far as it goes.
    std::size_t size = static_cast<std::size_t>(st.st_size);
    void* at = size == 0 ? nullptr
                         : mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (at != MAP_FAILED) {
      mapped_ = at;
      mappedSize_ = size;
      std::size_t got = 0;
      while (got < size) {
        ssize_t n = pread(fd, static_cast<char*>(at) + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      text = {static_cast<const char*>(at), got};
      changed = st.st_mtim.tv_sec;
      state = State::kRead;
    }
  }
  close(fd);
  return state;
}

int PosixMemoryFile::openLocked(int flags, int lock, int& dir) {
  dir = openPrivateFolder(folder_, true);
  if (dir < 0) return -1;
  for (int tries = 0; tries < 8; ++tries) {
    int fd = openPrivateFile(dir, kMemoryName, flags | O_CREAT);
    if (fd < 0) break;
    if (!lockWithin(fd, lock, kMemoryLockWait)) {
      close(fd);
      break;
    }
    if (stillNamed(dir, fd)) return fd;
    close(fd);  // renamed over while this run waited: the new file is the one
  }
  close(dir);
  dir = -1;
  return -1;
}

bool PosixMemoryFile::append(std::string_view record) {
  if (stallsHere()) return false;
  int dir = -1;
  int fd = openLocked(O_WRONLY | O_APPEND, LOCK_SH, dir);
  if (fd < 0) {
    // A rewrite held the lock too long (stopped, or a machine under load): the visit goes in
    // without it, as a shell's does, and the rewrite copies it over after its rename.
    dir = openPrivateFolder(folder_, true);
    fd = dir < 0 ? -1 : openPrivateFile(dir, kMemoryName, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
      if (dir >= 0) close(dir);
      return false;
    }
  }
  close(dir);
  bool done = writeAll(fd, record);
  close(fd);
  return done;
}

bool PosixMemoryFile::rewrite(const std::function<std::string(std::string_view text)>& change) {
  if (stallsHere()) return false;
  int dir = -1;
  int fd = openLocked(O_RDWR, LOCK_EX, dir);
  if (fd < 0) return false;
  removeLeftovers(dir);
  std::string text = readAll(fd, kMostBytes + 1);
  // Whole records only: what follows the last NUL is a shell's record that the read met halfway
  // (one write, but a read may see part of it), or one cut short; it goes over with the late ones.
  std::size_t whole = text.rfind('\0');
  whole = whole == std::string::npos ? 0 : whole + 1;
  std::string temporary = std::string(kMemoryName) + ".new" + std::to_string(getpid());
  int out = openPrivateFile(dir, temporary.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC);
  // The new file is locked before it is named, so that the lock goes over with the name: no
  // other rewrite and no append of this program's starts on it before the late records are in.
  // No fsync: the lock is held for as short a time as can be, and a file cut short by a crash is
  // read as a damaged memory, which changes no jump.
  bool done = out >= 0 && flock(out, LOCK_EX | LOCK_NB) == 0 && text.size() <= kMostBytes &&
              writeAll(out, change(std::string_view(text).substr(0, whole)));
  done = done && renameat(dir, temporary.c_str(), dir, kMemoryName) == 0;
  if (!done) {
    unlinkat(dir, temporary.c_str(), 0);
  } else {
    // Runs that wait for the old file's lock find it renamed over and go to the new one.
    flock(fd, LOCK_UN);
    // A shell appends without the lock: what went to the old file after the read goes on, once
    // every shell that opened it before the rename has written and let go of it.
    awaitOtherWriters(fd, writersWait_);
    std::string late;
    if (lseek(fd, static_cast<off_t>(whole), SEEK_SET) >= 0) late = readAll(fd, kMostBytes);
    // After a NUL of its own: a shell's visit may have gone in first, and a record whose NUL is
    // followed by anything but a NUL counts as cut short.
    if (!late.empty() && late[0] != '\0') late.insert(0, 1, '\0');
    if (!late.empty()) writeAll(out, late);
  }
  if (out >= 0) close(out);
  close(fd);
  close(dir);
  return done;
}

std::int64_t PosixMemoryFile::now() const { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace dirhop
