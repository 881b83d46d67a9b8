#include "platform/posix/stall_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/vfs.h>
#else
#include <sys/mount.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "platform/posix/read_ahead.h"

#ifndef SOCK_CLOEXEC  // macOS: the helper is forked and starts no program, so nothing inherits it
#define SOCK_CLOEXEC 0
#endif

namespace dirhop {
namespace {

// Requests: one byte of operation, four bytes of length, the argument.
constexpr char kChangeDir = 'C';
constexpr char kLookUp = 'S';
constexpr char kList = 'L';
// Replies to a listing: entries, then the end with the error of the listing.
constexpr char kEntry = 'E';
constexpr char kEnd = 'R';

bool isRemoteType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "nfs",  "nfs4",      "cifs", "smb3",  "smbfs",  "9p",     "ceph",     "glusterfs",
      "afs",  "coda",      "ncpfs", "davfs", "lustre", "gpfs",   "autofs",   "virtiofs"};
  return type.substr(0, 4) == "fuse" || std::find(std::begin(kTypes), std::end(kTypes), type) !=
                                            std::end(kTypes);
}

[[maybe_unused]] bool isRemoteMagic(long magic) {  // Linux only
  static constexpr long kMagics[] = {
      0x65735546,  // FUSE
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x01021997,  // 9P
      0x00C36400,  // Ceph
      0x5346414F,  // AFS
      0x6B414653,  // kAFS
      0x73757245,  // Coda
      0x0187,      // autofs
      0x564C,      // NCP
  };
  return std::find(std::begin(kMagics), std::end(kMagics), magic) != std::end(kMagics);
}

// Whether the directory at PATH is on a network or FUSE file system, from the file system's type.
bool onRemoteFileSystem(const char* path) {
#ifdef __linux__
  struct statfs fs;
  return statfs(path, &fs) == 0 && isRemoteMagic(fs.f_type);
#elif defined(MNT_LOCAL)  // macOS and the BSDs say it in the flags
  struct statfs fs;
  return statfs(path, &fs) == 0 && (fs.f_flags & MNT_LOCAL) == 0;
#else
  (void)path;
  return false;
#endif
}

#ifndef DIRHOP_HAVE_CLOSE_RANGE
// A C library without close_range (musl, macOS): the descriptors are closed one by one.
int close_range(unsigned, unsigned, int) {
  errno = ENOSYS;
  return -1;
}
#endif

// "\040" and the like in the mount table stand for the byte of that octal value.
std::string unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      out += static_cast<char>(std::stoi(std::string(field.substr(i + 1, 3)), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

template <typename T>
void append(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The helper's side: keeps only its socket, with /dev/null as its standard streams, and answers
// requests until the socket closes.
[[noreturn]] void serve(int socket) {
  if (socket != 3) {
    dup2(socket, 3);
  }
  for (int fd = 0; fd < 3; ++fd) close(fd);
  if (close_range(4, ~0u, 0) != 0) {  // a kernel older than 5.9
    for (long fd = 4, open = sysconf(_SC_OPEN_MAX); fd < open && fd < 65536; ++fd) {
      close(static_cast<int>(fd));
    }
  }
  for (int fd = 0; fd < 3; ++fd) open("/dev/null", O_RDWR);  // takes 0, 1 and 2
  std::string out;
  std::string argument;
  for (;;) {
    char op = 0;
    std::uint32_t size = 0;
    if (!readAll(3, &op, 1) || !readAll(3, reinterpret_cast<char*>(&size), sizeof size)) _exit(0);
    argument.resize(size);
    if (!readAll(3, argument.data(), size)) _exit(0);
    out.clear();
    if (op == kChangeDir) {
      append<std::int32_t>(out, chdir(argument.c_str()) == 0 ? 0 : errno);
    } else if (op == kLookUp) {
      struct stat st;
      int error = stat(argument.c_str(), &st) == 0 ? 0 : errno;
      bool isDirectory = error == 0 && S_ISDIR(st.st_mode);
      bool remote = isDirectory && onRemoteFileSystem(argument.c_str());
      append<std::int32_t>(out, error);
      out += static_cast<char>(isDirectory);
      out += static_cast<char>(remote);
    } else if (op == kList) {
      DIR* dir = opendir(".");
      int error = dir == nullptr ? errno : 0;
      errno = 0;
      while (dir != nullptr) {
        const dirent* e = readdir(dir);
        if (e == nullptr) {
          error = errno;
          closedir(dir);
          break;
        }
        if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
        EntryKind kind = e->d_type == DT_DIR                                ? EntryKind::kDirectory
                         : e->d_type == DT_LNK || e->d_type == DT_UNKNOWN ? EntryKind::kUnknown
                                                                           : EntryKind::kOther;
        out += kEntry;
        out += static_cast<char>(kind);
        out.append(e->d_name);
        out += '\0';
        if (out.size() > 32 * 1024) {
          if (!writeAll(3, out.data(), out.size())) _exit(0);
          out.clear();
        }
        errno = 0;
      }
      out += kEnd;
      append<std::int32_t>(out, error);
    } else {
      _exit(0);
    }
    if (!writeAll(3, out.data(), out.size())) _exit(0);  // the caller is gone
  }
}

Answer fromError(int error) {
  if (error == 0) return Answer::kDone;
  return isFault(error) ? Answer::kFault : Answer::kRefused;
}

}  // namespace

bool isFault(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return false;
    default:
      return true;
  }
}

std::vector<std::string> remoteMountPoints() {
  std::vector<std::string> points;
  std::string table;
  int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  char buffer[16 * 1024];
  for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) {
    table.append(buffer, static_cast<std::size_t>(n));
  }
  if (fd >= 0) close(fd);
  // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPEROPTIONS
  std::string_view rest = table;
  while (!rest.empty()) {
    std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    std::string_view fields[5];
    std::size_t at = 0;
    for (std::string_view& field : fields) {
      std::size_t end = std::min(line.find(' ', at), line.size());
      field = line.substr(at, end - at);
      at = std::min(end + 1, line.size());
    }
    std::size_t dash = line.find(" - ", at);
    if (dash == std::string_view::npos) continue;
    std::string_view type = line.substr(dash + 3);
    type = type.substr(0, type.find(' '));
    if (isRemoteType(type)) points.push_back(unescape(fields[4]));
  }
  return points;
}

bool liesUnder(std::string_view path, const std::vector<std::string>& points) {
  return std::any_of(points.begin(), points.end(), [path](const std::string& point) {
    return point == "/" || path == point ||
           (path.substr(0, point.size()) == point && path.size() > point.size() &&
            path[point.size()] == '/');
  });
}

Helper::~Helper() {
  if (socket_ >= 0) close(socket_);  // the helper reads the end of its socket and exits
}

bool Helper::start() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  if (ends[0] <= STDERR_FILENO) {
    // Standard output or error was closed: the socket must not take its place, or the result
    // would be written to the helper.
    int above = fcntl(ends[0], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(ends[0]);
    if (above < 0) {
      close(ends[1]);
      return false;
    }
    ends[0] = above;
  }
  if (ahead_ != nullptr) ahead_->pause();
  pid_t pid = fork();
  if (pid == 0) serve(ends[1]);
  if (ahead_ != nullptr) ahead_->resume();
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return false;
  }
  socket_ = ends[0];
  pid_ = pid;
  received_.clear();
  receivedAt_ = 0;
  return true;
}

void Helper::abandon() {
  close(socket_);
  socket_ = -1;
  // Ends it now if it can be ended; if it is stuck in the file system, the kill waits there and
  // takes effect once the call returns. It is never waited for.
  kill(pid_, SIGKILL);
  pid_ = -1;
}

bool Helper::receive(void* bytes, std::size_t size, Deadline deadline, bool& late) {
  late = false;
  while (received_.size() - receivedAt_ < size) {
    if (receivedAt_ > 0) {
      received_.erase(0, receivedAt_);
      receivedAt_ = 0;
    }
    int waitMs = -1;
    if (deadline != kNoDeadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                               std::chrono::steady_clock::now());
      waitMs = static_cast<int>(std::max<long long>(0, left.count()));
    }
    pollfd p{socket_, POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      late = true;
      return false;
    }
    char buffer[64 * 1024];
    ssize_t n = ready < 0 ? -1 : read(socket_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
  }
  std::memcpy(bytes, received_.data() + receivedAt_, size);
  receivedAt_ += size;
  return true;
}

Answer Helper::request(char op, std::string_view argument) {
  if (socket_ < 0 && !start()) return Answer::kFault;
  std::string message(1, op);
  append(message, static_cast<std::uint32_t>(argument.size()));
  message += argument;
  if (!writeAll(socket_, message.data(), message.size())) {
    abandon();
    return Answer::kFault;
  }
  return Answer::kDone;
}

Answer Helper::reply(void* bytes, std::size_t size, Deadline deadline) {
  bool late = false;
  if (receive(bytes, size, deadline, late)) return Answer::kDone;
  abandon();
  return late ? Answer::kNoAnswer : Answer::kFault;
}

Answer Helper::changeDir(const std::string& path, Deadline deadline) {
  std::int32_t error = 0;
  Answer answer = request(kChangeDir, path);
  if (answer == Answer::kDone) answer = reply(&error, sizeof error, deadline);
  return answer == Answer::kDone ? fromError(error) : answer;
}

Answer Helper::lookUp(const std::string& path, Deadline deadline, bool& isDirectory,
                      bool& remote) {
  char bytes[sizeof(std::int32_t) + 2] = {};
  Answer answer = request(kLookUp, path);
  if (answer == Answer::kDone) answer = reply(bytes, sizeof bytes, deadline);
  std::int32_t error = 0;
  std::memcpy(&error, bytes, sizeof error);
  isDirectory = bytes[sizeof error] != 0;
  remote = bytes[sizeof error + 1] != 0;
  return answer == Answer::kDone ? fromError(error) : answer;
}

Answer Helper::list(Deadline deadline, std::string& entries) {
  entries.clear();
  Answer answer = request(kList, {});
  char tag = 0;
  while (answer == Answer::kDone && (answer = reply(&tag, 1, deadline)) == Answer::kDone) {
    if (tag == kEnd) {
      std::int32_t error = 0;
      answer = reply(&error, sizeof error, deadline);
      return answer == Answer::kDone ? fromError(error) : answer;
    }
    char kind = 0;
    answer = reply(&kind, 1, deadline);
    entries += kind;
    for (char c = 1; answer == Answer::kDone && c != '\0';) {  // the name and its zero byte
      answer = reply(&c, 1, deadline);
      entries += c;
    }
  }
  return answer;
}

}  // namespace dirhop
