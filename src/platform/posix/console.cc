// The screen is the controlling terminal, opened on the first message, so that messages stay
// visible while the caller captures standard output; without a terminal, standard error.
#include "platform/console.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/clock.h"
#include "platform/posix/platform.h"
#include "platform/posix/text_file.h"

namespace dirhop {
namespace {

// The line drawn on the screen, for a signal that ends the process while it stands: how wide it
// is (0: none), where it is, and which process drew it (a helper forked from this one inherits
// the handler, but not the screen).
std::atomic<int> shownWidth{0};
std::atomic<int> shownFd{-1};
std::atomic<pid_t> shownBy{0};

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// A write from a signal handler: what does not reach the screen is lost, as it would be anyway.
void putFromHandler(int fd, const char* text, std::size_t size) {
  if (write(fd, text, size) < 0) return;
}

// Covers the line with blanks, then lets the signal end the process as it would have.
extern "C" void coverLineAndEnd(int signal) {
  int width = shownWidth.load();
  int fd = shownFd.load();
  if (width > 0 && fd >= 0 && getpid() == shownBy.load()) {
    static const char blanks[] = "                                                                ";
    constexpr int kBlanks = static_cast<int>(sizeof blanks - 1);
    int saved = errno;
    putFromHandler(fd, "\r", 1);
    for (int left = width; left > 0; left -= kBlanks) {
      putFromHandler(fd, blanks, static_cast<std::size_t>(left < kBlanks ? left : kBlanks));
    }
    putFromHandler(fd, "\r", 1);
    errno = saved;
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// Once, on the first line drawn: a signal that the caller had set to be ignored stays ignored.
void coverLineOnEndingSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  shownBy.store(getpid());
  for (int signal : kEndingSignals) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction cover {};
    cover.sa_handler = coverLineAndEnd;
    sigemptyset(&cover.sa_mask);
    cover.sa_flags = SA_RESTART;
    sigaction(signal, &cover, nullptr);
  }
}

class PosixConsole final : public Console {
 public:
  ~PosixConsole() override {
    if (screenFd_ > STDERR_FILENO) close(screenFd_);
  }

  void screen(std::string_view text) override {
    writeAll(screenFd(), text);  // nowhere left to report a failure to
  }

  void out(std::string_view text) override { pending_ += text; }

  bool flushOutput() override {
    bool written = endClock_ != nullptr && endMs_ > 0 ? writeInTime(STDOUT_FILENO, pending_)
                                                      : writeAll(STDOUT_FILENO, pending_);
    pending_.clear();
    return written;
  }

  void endOutputAt(const Clock& clock, long runMs) override {
    endClock_ = &clock;
    endMs_ = runMs;
  }

  bool outputIsTerminal() override { return isatty(STDOUT_FILENO) == 1; }

  bool screenIsTerminal() override { return isatty(screenFd()) == 1; }

  std::size_t screenColumns() override {
    struct winsize size {};
    if (ioctl(screenFd(), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
  }

  void lineShown(std::size_t width) override {
    if (width > 0) {
      shownFd.store(screenFd());
      coverLineOnEndingSignals();
    }
    shownWidth.store(static_cast<int>(width));
  }

 private:
  // Opened on the first call.
  int screenFd() {
    if (screenFd_ < 0) {
      screenFd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (screenFd_ >= 0 && screenFd_ <= STDERR_FILENO) {
        // Standard output or error was closed: the terminal must not take its place, or the
        // result command would reach the screen as if it had been written.
        int above = fcntl(screenFd_, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(screenFd_);
        screenFd_ = above;
      }
      if (screenFd_ < 0) screenFd_ = STDERR_FILENO;
    }
    return screenFd_;
  }

  // Writes `text` to `fd` while the run lasts: a reader that takes nothing cannot hold the run
  // past its end. Each write waits for room first; a descriptor of its own (a pipe, a socket) is
  // made non-blocking meanwhile, so that a write takes what fits. A terminal is the shell's too,
  // and keeps its mode: there a write is at most what a pipe takes at once.
  bool writeInTime(int fd, std::string_view text) {
    int flags = fcntl(fd, F_GETFL);
    bool unblocked = flags >= 0 && (flags & O_NONBLOCK) == 0 && isatty(fd) != 1 &&
                     fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    bool written = true;
    while (!text.empty()) {
      long left = std::max(0L, endMs_ - endClock_->elapsedMs());
      pollfd ready{fd, POLLOUT, 0};
      int answer = poll(&ready, 1, static_cast<int>(std::min(left, long{INT_MAX})));
      if (answer < 0 && errno == EINTR) continue;
      if (answer <= 0) {  // no room before the end
        written = false;
        break;
      }
      std::size_t most = unblocked ? text.size() : std::min(text.size(), std::size_t{PIPE_BUF});
      ssize_t n = write(fd, text.data(), most);
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) {
        written = false;
        break;
      }
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    if (unblocked) fcntl(fd, F_SETFL, flags);
    return written;
  }

  int screenFd_ = -1;
  std::string pending_;
  const Clock* endClock_ = nullptr;
  long endMs_ = 0;
};

}  // namespace

std::unique_ptr<Console> makePosixConsole() { return std::make_unique<PosixConsole>(); }

}  // namespace dirhop
