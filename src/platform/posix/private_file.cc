#include "platform/posix/private_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dirhop {
namespace {

bool ownAndClosed(const struct stat& st) {
  return st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Makes the missing folders along `path`, each with 0700; those that exist stay as they are.
void makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
  mkdir(path.c_str(), 0700);
}

}  // namespace

int openPrivateFolder(const std::string& folder, bool create) {
  if (folder.empty() || folder[0] != '/') {
    errno = ENOENT;
    return -1;
  }
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0 && errno == ENOENT && create) {
    makeFolders(folder);
    dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (dir < 0) return -1;
  struct stat st;
  if (fstat(dir, &st) != 0 || !ownAndClosed(st)) {
    close(dir);
    errno = EPERM;
    return -1;
  }
  return dir;
}

int openPrivateFile(int dir, const char* name, int flags) {
  int fd = openat(dir, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ownAndClosed(st)) {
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
