#include "platform/posix/memory_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/posix/private_file.h"
#include "platform/posix/text_file.h"

namespace dirhop {
namespace {

constexpr const char* kMemoryName = "memory";

// Whether `fd` is the file that `name` in `dir` leads to now: a rewrite may have renamed another
// into place since it was opened.
bool stillNamed(int dir, int fd) {
  struct stat named, opened;
  return fstatat(dir, kMemoryName, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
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
  std::string buffer(std::min(total, pieceBytes_), '\0');
  std::size_t held = 0;  // bytes at the start of the buffer not handed on yet
  while (size < total) {
    if (held == buffer.size()) buffer.resize(2 * buffer.size());  // a record longer than a piece
    std::size_t want = std::min(buffer.size() - held, total - size);
    ssize_t n = pread(fd, buffer.data() + held, want, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
    held += static_cast<std::size_t>(n);
    std::string_view got(buffer.data(), held);
    std::size_t end = size == total ? held : got.rfind('\0') + 1;  // npos + 1 is 0
    if (end == 0) continue;
    take(got.substr(0, end));
    std::memmove(buffer.data(), buffer.data() + end, held - end);
    held -= end;
  }
  if (held > 0) take(std::string_view(buffer.data(), held));  // cut short meanwhile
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
    if (!lockWithin(fd, lock, kLockWait)) {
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
  std::string text = readAll(fd, kMostBytes + 1);
  std::string temporary = std::string(kMemoryName) + ".new" + std::to_string(getpid());
  int out = openPrivateFile(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  // No fsync: the lock is held for as short a time as can be, and a file cut short by a crash is
  // read as a damaged memory, which changes no jump.
  bool done = out >= 0 && text.size() <= kMostBytes && writeAll(out, change(text));
  if (out >= 0) close(out);
  done = done && renameat(dir, temporary.c_str(), dir, kMemoryName) == 0;
  if (!done) {
    unlinkat(dir, temporary.c_str(), 0);
  } else {
    // A shell appends without the lock: what it wrote to the old file after it was read goes on.
    std::string late = readAll(fd, kMostBytes);
    if (!late.empty()) {
      int now = openPrivateFile(dir, kMemoryName, O_WRONLY | O_APPEND);
      if (now >= 0) {
        writeAll(now, late);
        close(now);
      }
    }
  }
  close(fd);
  close(dir);
  return done;
}

std::int64_t PosixMemoryFile::now() const { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace dirhop
