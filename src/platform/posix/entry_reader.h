// The one reader of raw directory entries, shared by the search's listings, the read-ahead workers
// and the stall guard's helper, with the one mapping of an entry's type to what the search needs
// and the one rule of which names are hidden.
// On Linux it reads getdents64 into a caller's buffer, without the C library's directory stream
// (which allocates its own buffer and checks the descriptor each time): no memory is allocated,
// so the helper may call it in a child forked from a process with threads.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"

#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace dirhop {

// The size of a buffer of raw entries: as large as the C library's own.
inline constexpr std::size_t kEntryBuffer = 32 * 1024;

// Whether a listing leaves the entry `name` out: a hidden name, and "." and "..", all begin with
// a dot. The one rule of the search's listings, the read-ahead workers and the helper, which may
// call it in a forked child.
inline bool isHiddenName(const char* name) { return name[0] == '.'; }

// "." or "..": left out even of a listing that delivers hidden names.
inline bool isDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Whether a listing leaves `name` out, delivering hidden names or not.
inline bool isLeftOut(const char* name, bool hiddenListed) {
  return hiddenListed ? isDotEntry(name) : isHiddenName(name);
}

// What an entry's type (a DT_ value, or DT_UNKNOWN where the system reports none) tells the
// search: a link or an untyped entry must be looked at.
inline EntryKind kindOf(unsigned char type) {
#ifdef DT_DIR
  if (type == DT_DIR) return EntryKind::kDirectory;
  return type == DT_LNK || type == DT_UNKNOWN ? EntryKind::kUnknown : EntryKind::kOther;
#else
  (void)type;
  return EntryKind::kUnknown;
#endif
}

// Reads the open directory `fd` chunk by chunk into `buffer` (kEntryBuffer bytes) while `goOn()`
// says so, and hands each entry's name and type (a DT_ value) to `take`. Returns 0 at the end of
// the directory (or when stopped), else the errno of the read that failed. `fd` stays open.
template <class Take, class GoOn>
int readEntries(int fd, char* buffer, Take take, GoOn goOn) {
#ifdef __linux__
  struct LinuxEntry {  // an entry as getdents64 returns it
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
  };
  while (goOn()) {
    long got = syscall(SYS_getdents64, fd, buffer, kEntryBuffer);
    if (got < 0) return errno;
    if (got == 0) break;
    for (long at = 0; at < got;) {
      const auto* e = reinterpret_cast<const LinuxEntry*>(buffer + at);
      take(e->name, e->type);
      at += e->length;
    }
  }
  return 0;
#else
  // Elsewhere through a directory stream on a copy of the descriptor (the stream owns it). It
  // allocates, which the stall guard's helper, a child forked from threads, must bear in mind.
  (void)buffer;
  int copy = dup(fd);
  DIR* dir = copy < 0 ? nullptr : fdopendir(copy);
  if (dir == nullptr) {
    int error = errno;
    if (copy >= 0) close(copy);
    return error;
  }
  int error = 0;
  while (goOn()) {
    errno = 0;
    const dirent* e = readdir(dir);
    if (e == nullptr) {
      error = errno;
      break;
    }
#ifdef DT_DIR
    take(e->d_name, e->d_type);
#else
    take(e->d_name, static_cast<unsigned char>(0));  // POSIX does not require d_type
#endif
  }
  closedir(dir);
  return error;
#endif
}

}  // namespace dirhop
