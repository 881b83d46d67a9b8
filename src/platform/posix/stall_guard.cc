#include "platform/posix/stall_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/entry_reader.h"

#ifndef SOCK_CLOEXEC  // macOS: the helper is forked and starts no program, so nothing inherits it
#define SOCK_CLOEXEC 0
#endif

namespace dirhop {
namespace {

// A write to a socket whose other end is gone fails with EPIPE instead of raising SIGPIPE, which
// would end a caller that does not ignore it.
#ifdef MSG_NOSIGNAL
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
constexpr int kNoSignal = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif

void keepFromSignals([[maybe_unused]] int socket) {
#if !defined(MSG_NOSIGNAL) && defined(SO_NOSIGPIPE)
  int on = 1;
  setsockopt(socket, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
}

// The helper's own layout of the buffer it was given: the path of a request, the raw entries of
// a listing, and the frame being filled.
constexpr std::size_t kPathArea = frame::kMostPath + 8;
constexpr std::size_t kChildBuffer =
    kPathArea + kEntryBuffer + frame::kHeader + frame::kMostPayload;

// Async-signal-safe: the helper's side uses these.
bool sendAll(int socket, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = send(socket, bytes, size, kNoSignal);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool receiveAll(int socket, char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = recv(socket, bytes, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void putHeader(char* at, char kind, std::int32_t status, std::uint32_t length) {
  at[0] = kind;
  std::memcpy(at + 1, &status, sizeof status);
  std::memcpy(at + 5, &length, sizeof length);
}

// Sends the frame whose payload (`length` bytes) follows the header space at `out`.
bool sendFrame(int socket, char* out, char kind, std::int32_t status, std::uint32_t length) {
  putHeader(out, kind, status, length);
  return sendAll(socket, out, frame::kHeader + length);
}

// The real helper: a descriptor of its current directory, never a change of its own.
void serveRequests(int socket, char* buffer, std::size_t size) {
  if (size < kChildBuffer) return;
  char* path = buffer;
  char* entries = buffer + kPathArea;
  char* out = entries + kEntryBuffer;
  char* payload = out + frame::kHeader;
  int current = -1;
  for (;;) {
    char head[5];
    std::uint32_t length = 0;
    if (!receiveAll(socket, head, sizeof head)) return;
    std::memcpy(&length, head + 1, sizeof length);
    if (length > frame::kMostPath || !receiveAll(socket, path, length)) return;
    path[length] = '\0';
    if (head[0] == frame::kChangeDir) {
      int fd = openat(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
      int status = fd < 0 ? errno : 0;
      if (fd >= 0) {
        if (current >= 0) close(current);
        current = fd;
      }
      if (!sendFrame(socket, out, frame::kAnswer, status, 0)) return;
    } else if (head[0] == frame::kLookUp) {
      struct stat st;
      int status = fstatat(AT_FDCWD, path, &st, 0) == 0 ? 0 : errno;
      std::uint32_t used = 0;
      if (status == 0) {
        payload[0] = static_cast<char>(S_ISDIR(st.st_mode));
        std::uint64_t device = static_cast<std::uint64_t>(st.st_dev);
        std::memcpy(payload + 1, &device, sizeof device);
        used = 1 + sizeof device;
      }
      if (!sendFrame(socket, out, frame::kAnswer, status, used)) return;
    } else if (head[0] == frame::kList) {
      // Sent chunk by chunk as the entries are read: what a listing streams is never kept.
      std::uint32_t used = 0;
      bool sent = true;
      auto take = [&](const char* name, unsigned char type) {
        if (!sent || isDotEntry(name)) return;  // hidden names too: the caller decides
        std::size_t n = std::strlen(name);
        if (used + n + 2 > frame::kMostPayload) {
          sent = sendFrame(socket, out, frame::kEntries, 0, used);
          used = 0;
        }
        payload[used] = static_cast<char>(kindOf(type));
        std::memcpy(payload + used + 1, name, n + 1);
        used += static_cast<std::uint32_t>(n + 2);
      };
      auto goOn = [&] {
        if (sent && used > 0) sent = sendFrame(socket, out, frame::kEntries, 0, used);
        used = 0;
        return sent;
      };
      int status = EBADF;
      if (current >= 0 && lseek(current, 0, SEEK_SET) == 0) {
        status = readEntries(current, entries, take, goOn);
      } else if (current >= 0) {
        status = errno;
      }
      if (!sent || !goOn()) return;
      if (!sendFrame(socket, out, frame::kAnswer, status, 0)) return;
    } else {
      return;
    }
  }
}

#ifdef __linux__
// Without close_range (a kernel older than 5.9): the open descriptors, as /proc lists them, one
// by one; never every number up to the limit.
void closeListedDescriptors(int first) {
  int dir = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buffer[kEntryBuffer];
  int found[256];
  for (;;) {  // closing while reading could skip entries: read a batch, close it, read again
    int count = 0;
    lseek(dir, 0, SEEK_SET);
    readEntries(
        dir, buffer,
        [&](const char* name, unsigned char) {
          int fd = 0;
          for (const char* c = name; *c >= '0' && *c <= '9'; ++c) fd = fd * 10 + (*c - '0');
          if (name[0] >= '0' && name[0] <= '9' && fd >= first && fd != dir && count < 256) {
            found[count++] = fd;
          }
        },
        [&] { return count < 256; });
    if (count == 0) break;
    for (int i = 0; i < count; ++i) close(found[i]);
  }
  close(dir);
}
#endif

Answer answerFromError(int error) {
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

void closeDescriptorsFrom(int first) {
#if defined(__linux__)
#ifdef SYS_close_range
  // The system call itself: a C library may lack the function (musl, glibc before 2.34).
  if (syscall(SYS_close_range, static_cast<unsigned>(first), ~0u, 0u) == 0) return;
#endif
  closeListedDescriptors(first);
#elif defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__) || defined(__DragonFly__)
  closefrom(first);
#else
  for (long fd = first, open = sysconf(_SC_OPEN_MAX); fd < open && fd < 65536; ++fd) {
    close(static_cast<int>(fd));
  }
#endif
}

namespace frame {

void append(std::string& out, char kind, std::int32_t status, std::string_view payload) {
  char header[kHeader];
  putHeader(header, kind, status, static_cast<std::uint32_t>(payload.size()));
  out.append(header, kHeader);
  out.append(payload);
}

void appendEntry(std::string& out, EntryKind kind, std::string_view name) {
  out += static_cast<char>(kind);
  out.append(name);
  out += '\0';
}

std::string lookUpPayload(bool isDirectory, std::uint64_t device) {
  std::string out(1, static_cast<char>(isDirectory));
  out.append(reinterpret_cast<const char*>(&device), sizeof device);
  return out;
}

}  // namespace frame

StallGuard::StallGuard(Server server) : server_(server != nullptr ? server : serveRequests) {}

StallGuard::~StallGuard() {
  // Never waits: a helper that is busy in a file system when the guard ends (an exception left a
  // request) may never end. Killed, reaped if it has ended already, else left to init.
  if (socket_ >= 0) abandon();
  reapAbandoned();
}

std::size_t StallGuard::reapAbandoned() {
  std::erase_if(abandoned_, [](pid_t pid) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WNOHANG);
    return got == pid || (got < 0 && errno == ECHILD);
  });
  return abandoned_.size();
}

bool StallGuard::start() {
  reapAbandoned();
  // Allocated before the fork: the child allocates nothing.
  if (!childBuffer_) childBuffer_.reset(new char[kChildBuffer]);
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
  keepFromSignals(ends[0]);
  pid_t pid = fork();
  if (pid == 0) {
    // The child of a process that may run threads: async-signal-safe calls only from here on.
    if (ends[1] != 3) dup2(ends[1], 3);
    closeDescriptorsFrom(4);
    for (int fd = 0; fd < 3; ++fd) close(fd);
    for (int fd = 0; fd < 3; ++fd) open("/dev/null", O_RDWR);  // takes 0, 1 and 2
    server_(3, childBuffer_.get(), kChildBuffer);
    _exit(0);
  }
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

void StallGuard::abandon() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  // Only a helper this guard forked and has not reaped: a pid of -1 or 0 would signal every
  // process the user may signal, or the whole process group.
  if (pid_ > 0) {
    // Ends it now if it can be ended; if it is stuck in the file system, the kill waits there and
    // takes effect once the call returns. It is never waited for.
    kill(pid_, SIGKILL);
    abandoned_.push_back(pid_);
    lastAbandoned_ = pid_;
  }
  pid_ = -1;
  reapAbandoned();
}

bool StallGuard::receive(char* bytes, std::size_t size, Deadline deadline, bool& late) {
  late = false;
  if (socket_ < 0) return false;
  while (received_.size() - receivedAt_ < size) {
    if (receivedAt_ > 0) {
      received_.erase(received_.begin(), received_.begin() + static_cast<long>(receivedAt_));
      receivedAt_ = 0;
    }
    int waitMs = -1;
    if (deadline != kNoDeadline) {
      auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // A helper that keeps sending (a listing that never ends) is as late as a silent one.
      if (left.count() <= 0) {
        late = true;
        return false;
      }
      waitMs = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
    }
    pollfd p{socket_, POLLIN, 0};
    int ready = poll(&p, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      late = true;
      return false;
    }
    char buffer[16 * 1024];
    ssize_t n = ready < 0 ? -1 : recv(socket_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the helper is gone
    received_.insert(received_.end(), buffer, buffer + n);
  }
  std::memcpy(bytes, received_.data() + receivedAt_, size);
  receivedAt_ += size;
  return true;
}

Answer StallGuard::request(char op, std::string_view path) {
  if (path.size() > frame::kMostPath) return Answer::kRefused;  // as the system would say it
  if (socket_ < 0 && !start()) return Answer::kFault;
  std::string message(1, op);
  auto length = static_cast<std::uint32_t>(path.size());
  message.append(reinterpret_cast<const char*>(&length), sizeof length);
  message += path;
  bool sent = true;
  for (std::size_t at = 0; sent && at < message.size();) {
    ssize_t n = send(socket_, message.data() + at, message.size() - at, kNoSignal);
    if (n < 0 && errno == EINTR) continue;
    sent = n > 0;
    if (sent) at += static_cast<std::size_t>(n);
  }
  if (!sent) {  // the helper died since its last answer
    abandon();
    return Answer::kFault;
  }
  return Answer::kDone;
}

Answer StallGuard::receiveFrame(Deadline deadline) {
  char header[frame::kHeader];
  std::uint32_t length = 0;
  bool late = false;
  bool whole = receive(header, sizeof header, deadline, late);
  if (whole) {
    kind_ = header[0];
    std::memcpy(&status_, header + 1, sizeof status_);
    std::memcpy(&length, header + 5, sizeof length);
    whole = (kind_ == frame::kAnswer || kind_ == frame::kEntries) && length <= frame::kMostPayload;
  }
  if (whole) {
    payload_.resize(length);
    whole = receive(payload_.data(), length, deadline, late);
  }
  if (whole) return Answer::kDone;
  abandon();
  return late ? Answer::kNoAnswer : Answer::kFault;
}

Answer StallGuard::changeDir(const std::string& path, Deadline deadline) {
  Answer answer = request(frame::kChangeDir, path);
  if (answer == Answer::kDone) answer = receiveFrame(deadline);
  if (answer != Answer::kDone) return answer;
  if (kind_ != frame::kAnswer || !payload_.empty()) {
    abandon();
    return Answer::kFault;
  }
  return answerFromError(status_);
}

Answer StallGuard::lookUp(const std::string& path, Deadline deadline, PathFacts& facts) {
  facts = PathFacts{};
  Answer answer = request(frame::kLookUp, path);
  if (answer == Answer::kDone) answer = receiveFrame(deadline);
  if (answer != Answer::kDone) return answer;
  constexpr std::size_t kFacts = 1 + sizeof facts.device;
  if (kind_ != frame::kAnswer || payload_.size() != (status_ == 0 ? kFacts : 0)) {
    abandon();
    return Answer::kFault;
  }
  if (status_ == 0) {
    facts.isDirectory = payload_[0] != 0;
    std::memcpy(&facts.device, payload_.data() + 1, sizeof facts.device);
  }
  return answerFromError(status_);
}

Answer StallGuard::list(Deadline deadline, const ListingCap& cap, ReceivedListing& out) {
  out = ReceivedListing{};
  Answer answer = request(frame::kList, {});
  while (answer == Answer::kDone && (answer = receiveFrame(deadline)) == Answer::kDone) {
    if (kind_ == frame::kAnswer) {
      if (!payload_.empty()) break;
      return answerFromError(status_);
    }
    // Every entry whole (a known kind, a name, its zero byte) before any is kept.
    bool wellFormed = status_ == 0;
    std::size_t entries = 0;
    for (std::size_t at = 0; wellFormed && at < payload_.size(); ++entries) {
      std::size_t end = payload_.find('\0', at + 1);
      wellFormed =
          static_cast<unsigned char>(payload_[at]) <= 2 && end != std::string::npos && end > at + 1;
      at = end + 1;
    }
    if (!wellFormed) break;
    std::size_t names = payload_.size() - 2 * entries;
    if (out.count_ + entries > cap.entries || out.nameBytes_ + names > cap.bytes) {
      out.capped_ = true;
      break;
    }
    out.entries_ += payload_;
    out.count_ += entries;
    out.nameBytes_ += names;
  }
  if (answer != Answer::kDone) return answer;
  abandon();  // a reply of a form no helper sends, or a listing past its cap
  return Answer::kFault;
}

}  // namespace dirhop
