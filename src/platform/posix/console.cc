// The screen is the controlling terminal, opened on the first message, so that messages stay
// visible while the caller captures standard output; without a terminal, standard error.
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace dirhop {
namespace {

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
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
    bool written = writeAll(STDOUT_FILENO, pending_);
    pending_.clear();
    return written;
  }

  bool outputIsTerminal() override { return isatty(STDOUT_FILENO) == 1; }

  bool screenIsTerminal() override { return isatty(screenFd()) == 1; }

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

  int screenFd_ = -1;
  std::string pending_;
};

}  // namespace

std::unique_ptr<Console> makePosixConsole() { return std::make_unique<PosixConsole>(); }

}  // namespace dirhop
