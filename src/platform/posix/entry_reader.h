// The raw entries of a directory on Linux: getdents64 into a caller's buffer, without the C
// library's directory stream (which allocates its own buffer and checks the descriptor each time).
#pragma once

#include <cstddef>

namespace dirhop {

// The size of a buffer of raw entries: as large as the C library's own.
inline constexpr std::size_t kEntryBuffer = 32 * 1024;

}  // namespace dirhop

#ifdef __linux__
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace dirhop {

// Reads the open directory `fd` chunk by chunk into `buffer` (kEntryBuffer bytes) while
// `goOn()` says so, and hands each entry's name and type (a DT_ value) to `take`. Returns 0 at
// the end of the directory (or when stopped), else the errno of the read that failed.
template <class Take, class GoOn>
int readEntries(int fd, char* buffer, Take take, GoOn goOn) {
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
}

}  // namespace dirhop
#endif
