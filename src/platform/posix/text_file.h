// Small text files of the system (the mount table, the password file, the record of stalls), read
// with the system's calls: the C++ file streams would add their locale set-up to the start of
// every run of a static program.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace dirhop {

// The text that `fd` holds from where it stands, at most about `most` bytes.
inline std::string readAll(int fd, std::size_t most = std::string::npos) {
  std::string text;
  char buffer[16 * 1024];
  while (text.size() < most) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Writes all of `text` to `fd`, however many calls it takes; false on a fault.
inline bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The whole file at `path`; empty when it cannot be read.
inline std::string readWholeFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text = readAll(fd);
  close(fd);
  return text;
}

// The first line of `rest`, without its line end, which is taken off `rest` with it.
inline std::string_view takeLine(std::string_view& rest) {
  std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

}  // namespace dirhop
