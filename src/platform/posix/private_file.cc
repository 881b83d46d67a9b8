#include "platform/posix/private_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dirhop {
namespace {

// Whether `st`, of what `fd` opened without following a link, is the user's own; an open mode
// is closed on the spot (the shells, which append without a process of their own, cannot tell a
// mode: for them the file is usable when it is a regular file of the user's own, not a link).
bool ownAndClosed(int fd, const struct stat& st) {
  if (st.st_uid != geteuid()) return false;
  return (st.st_mode & 077) == 0 || fchmod(fd, st.st_mode & 07700) == 0;
}

// Whether a folder may be made in `parent`: one of the user's own, or one shared with the sticky
// bit (as /tmp), where nobody else may remove it. Never in another user's folder: root with a
// user's HOME (as after sudo -E) would leave folders there that the user cannot change.
bool mayMakeIn(const std::string& parent) {
  struct stat st;
  return stat(parent.empty() ? "/" : parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         (st.st_uid == geteuid() || (st.st_mode & S_ISVTX) != 0);
}

// Makes the missing folders along `path`, each with 0700, each only where mayMakeIn allows; those
// that exist stay as they are.
void makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) {
      if (errno != ENOENT || !mayMakeIn(folder.substr(0, folder.rfind('/')))) return;
      if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
    if (slash == std::string::npos) return;
  }
}

}  // namespace

int openPrivateFolder(const std::string& folder, bool create) {
  if (folder.empty() || folder[0] != '/') {
    errno = ENOENT;
    return -1;
  }
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  int dir = open(folder.c_str(), kFlags);
  if (dir < 0 && errno == ENOENT && create) {
    makeFolders(folder);
    dir = open(folder.c_str(), kFlags);
  }
  if (dir < 0) return -1;
  struct stat st;
  if (fstat(dir, &st) != 0 || !ownAndClosed(dir, st)) {
    close(dir);
    errno = EPERM;
    return -1;
  }
  return dir;
}

int openPrivateFile(int dir, const char* name, int flags) {
  // Without blocking: a FIFO in the file's place would hold an open for writing until a reader
  // came. It is refused below, as anything but a regular file is.
  int fd = openat(dir, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ownAndClosed(fd, st)) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

bool lockWithin(int fd, int operation, std::chrono::milliseconds wait) {
  auto until = std::chrono::steady_clock::now() + wait;
  while (flock(fd, operation | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
      return false;
    }
    usleep(5000);
  }
  return true;
}

}  // namespace dirhop
