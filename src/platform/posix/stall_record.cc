#include "platform/posix/stall_record.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/posix/mount_table.h"
#include "platform/posix/text_file.h"

namespace dirhop {
namespace {

constexpr const char* kDirName = "dirhop";
constexpr const char* kFileName = "stalls";
constexpr std::size_t kMostRead = 64 * 1024;  // a record is a few lines; more is not ours

// A path on one line: a backslash and a line break as "\134" and "\012".
std::string escaped(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '\\') {
      out += "\\134";
    } else if (c == '\n') {
      out += "\\012";
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 4) == "\\134") {
      out += '\\';
      i += 3;
    } else if (text.substr(i, 4) == "\\012") {
      out += '\n';
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

template <typename T>
bool number(std::string_view& line, T& value) {
  auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

}  // namespace

std::uint64_t processStart(pid_t pid) {
#ifdef __linux__
  char name[32];
  std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[1024];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  std::string_view stat(text, static_cast<std::size_t>(n));
  // After the command in parentheses (which may hold anything), field 22 is the 20th.
  std::size_t at = stat.rfind(')');
  if (at == std::string_view::npos) return 0;
  stat.remove_prefix(at + 1);
  for (int field = 0; field < 20; ++field) {
    std::size_t space = stat.find(' ', 1);
    if (space == std::string_view::npos) return 0;
    stat.remove_prefix(space);
  }
  std::uint64_t start = 0;
  stat.remove_prefix(1);
  std::from_chars(stat.data(), stat.data() + stat.size(), start);
  return start;
#else
  (void)pid;
  return 0;
#endif
}

int StallRecord::open(const std::string& runtimeDir) {
  if (runtimeDir.empty() || runtimeDir[0] != '/') return -1;
  std::string dirPath = runtimeDir + "/" + kDirName;
  if (mkdir(dirPath.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  int dir = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return -1;
  struct stat st;
  bool ours = fstat(dir, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
  int fd = ours ? openat(dir, kFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600)
                : -1;
  close(dir);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 077) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool StallRecord::stillStuck(const Stall& stall) {
  if (stall.pid <= 0 || kill(stall.pid, 0) != 0) return false;
  return processStart(stall.pid) == stall.start;
}

// The stalls written in the record `fd` whose helper is still stuck.
std::vector<StallRecord::Stall> StallRecord::readStuck(int fd) {
  std::string text = readAll(fd, kMostRead);
  std::vector<Stall> stuck;
  std::string_view rest = text;
  while (!rest.empty()) {  // each line: PID START DEVICE PATH
    std::string_view line = takeLine(rest);
    Stall stall;
    if (number(line, stall.pid) && number(line, stall.start) && number(line, stall.device)) {
      stall.path = unescaped(line);
      if (stillStuck(stall)) stuck.push_back(std::move(stall));
    }
  }
  return stuck;
}

void StallRecord::load() {
  if (loaded_) return;
  loaded_ = true;
  int fd = open(runtimeDir_);
  if (fd < 0) return;
  flock(fd, LOCK_SH);
  earlier_ = readStuck(fd);
  close(fd);
}

bool StallRecord::skip(std::uint64_t device, std::string_view path) {
  load();
  int stuck = 0;
  for (const std::vector<Stall>* stalls : {&earlier_, &run_}) {
    for (const Stall& stall : *stalls) {
      if (stall.device != device) continue;
      if (liesUnder(path, stall.path)) return true;
      ++stuck;
    }
  }
  return stuck >= mostStuck_;
}

void StallRecord::add(std::uint64_t device, std::string_view path, pid_t helper) {
  load();
  run_.push_back(Stall{helper, helper > 0 ? processStart(helper) : 0, device, std::string(path)});
  if (helper > 0) save();
}

void StallRecord::save() {
  int fd = open(runtimeDir_);
  if (fd < 0) return;
  flock(fd, LOCK_EX);
  // What other runs wrote meanwhile is kept while its helper is still stuck.
  earlier_ = readStuck(fd);
  std::erase_if(earlier_, [this](const Stall& stall) {  // written by this run already
    return std::any_of(run_.begin(), run_.end(),
                       [&](const Stall& own) { return own.pid == stall.pid; });
  });
  loaded_ = true;
  std::string text;
  for (const std::vector<Stall>* stalls : {&earlier_, &run_}) {
    for (const Stall& stall : *stalls) {
      if (stall.pid <= 0) continue;
      text += std::to_string(stall.pid) + ' ' + std::to_string(stall.start) + ' ' +
              std::to_string(stall.device) + ' ' + escaped(stall.path) + '\n';
    }
  }
  if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
    for (std::size_t at = 0; at < text.size();) {
      ssize_t n = write(fd, text.data() + at, text.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
  }
  close(fd);
}

}  // namespace dirhop
