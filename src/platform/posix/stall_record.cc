#include "platform/posix/stall_record.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/number_text.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/private_file.h"
#include "platform/posix/text_file.h"

namespace dirhop {
namespace {

constexpr const char* kDirName = "dirhop";
constexpr const char* kStallsName = "stalls";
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

}  // namespace

std::uint64_t startTimeOf(std::string_view stat) {
  // The command name ends at the last ')': whatever it holds, the fields after it are numbers and
  // single letters. Field 3 (the state) follows it; field 22 is 19 fields further on.
  std::size_t at = stat.rfind(')');
  if (at == std::string_view::npos) return 0;
  stat.remove_prefix(at + 1);
  for (int field = 3; field <= 22; ++field) {
    std::size_t start = stat.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    stat.remove_prefix(start);
    std::size_t end = std::min(stat.find(' '), stat.size());
    if (field == 22) {
      std::uint64_t value = 0;
      auto [next, error] = std::from_chars(stat.data(), stat.data() + end, value);
      return error == std::errc() && next == stat.data() + end ? value : 0;
    }
    stat.remove_prefix(end);
  }
  return 0;
}

std::uint64_t processStart(pid_t pid) {
#ifdef __linux__
  char name[32];
  std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid));
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string text = readAll(fd, 4096);
  close(fd);
  return startTimeOf(text);
#else
  (void)pid;
  return 0;
#endif
}

std::string StallRecord::folderFor(const std::string& runtimeDir, uid_t uid,
                                   const std::string& tmp) {
  if (!runtimeDir.empty() && runtimeDir[0] == '/') return runtimeDir + "/" + kDirName;
  return tmp + "/" + kDirName + "-" + std::to_string(uid);
}

int StallRecord::open(const std::string& folder, int lockOperation,
                      std::chrono::milliseconds lockWait) {
  if (folder.empty() || folder[0] != '/') return -1;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  int dir = openPrivateFolder(folder, false);
  if (dir < 0) return -1;
  int fd = openPrivateFile(dir, kStallsName, O_RDWR | O_CREAT);
  close(dir);
  if (fd < 0) return -1;
  // Past the wait, this run keeps a record of its own.
  if (!lockWithin(fd, lockOperation, lockWait)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool StallRecord::stillStuck(const Stall& stall) {
  if (stall.pid <= 0 || kill(stall.pid, 0) != 0) return false;
  return processStart(stall.pid) == stall.start;
}

// The stalls written in the record `fd` whose helper is still stuck; a line of another form is
// passed over.
std::vector<StallRecord::Stall> StallRecord::readStuck(int fd) {
  std::string text = readAll(fd, kMostRead);
  std::vector<Stall> stuck;
  std::string_view rest = text;
  while (!rest.empty()) {  // each line: PID START DEVICE PATH
    std::string_view line = takeLine(rest);
    Stall stall;
    if (numberThenBlank(line, stall.pid) && numberThenBlank(line, stall.start) &&
        numberThenBlank(line, stall.device) && !line.empty() && line[0] == '/') {
      stall.path = unescaped(line);
      if (stillStuck(stall)) stuck.push_back(std::move(stall));
    }
  }
  return stuck;
}

bool StallRecord::usable() {
  if (!checked_) {
    checked_ = true;
    std::size_t slash = folder_.rfind('/');
    usable_ = !folder_.empty() && folder_[0] == '/' && slash != std::string::npos &&
              (!safe_ || safe_(slash == 0 ? "/" : folder_.substr(0, slash)));
    if (usable_) {
      folder_ = ownFolder(folder_);
      usable_ = !folder_.empty();
    }
  }
  return usable_;
}

std::string StallRecord::ownFolder(const std::string& folder) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 ? errno == ENOENT
                                      : S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
    return folder;
  }
  // Another user, or a link, holds the name (anyone may make it in /tmp before the first run): a
  // folder beside it of the user's own, which no one else can make, is kept instead.
  std::size_t slash = folder.rfind('/');
  const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
  const std::string prefix = folder.substr(slash + 1) + ".";
  if (DIR* beside = opendir(parent.c_str())) {
    std::string found;
    while (const dirent* entry = readdir(beside)) {
      if (!std::string_view(entry->d_name).starts_with(prefix)) continue;
      std::string path = folder + (entry->d_name + prefix.size() - 1);
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
        found = path;
        break;
      }
    }
    closedir(beside);
    if (!found.empty()) return found;
  }
  std::string made = folder + ".XXXXXX";  // a name nobody can foresee, made 0700
  return mkdtemp(made.data()) != nullptr ? made : "";
}

void StallRecord::load() {
  if (loaded_) return;
  loaded_ = true;
  if (!usable()) return;
  int fd = open(folder_, LOCK_SH);
  if (fd < 0) return;
  earlier_ = readStuck(fd);
  close(fd);
}

int StallRecord::countOn(const std::vector<Stall>& stalls, std::uint64_t device) const {
  return static_cast<int>(std::count_if(
      stalls.begin(), stalls.end(), [&](const Stall& stall) { return stall.device == device; }));
}

StallRecord::Skip StallRecord::skip(std::uint64_t device, std::string_view path) {
  load();
  auto under = [&](const Stall& stall) {
    return stall.device == device && liesUnder(path, stall.path);
  };
  if (std::any_of(run_.begin(), run_.end(), under)) return Skip::kThisRun;
  int earlier = countOn(earlier_, device);
  // Where earlier runs left helpers stuck, a first stall in this run is enough.
  int most = earlier >= mostStuck_ ? 1 : mostStuck_;
  if (countOn(run_, device) >= most) return Skip::kThisRun;
  if (std::any_of(earlier_.begin(), earlier_.end(), under)) return Skip::kEarlierRun;
  return earlier >= kMostStuckKept ? Skip::kEarlierRun : Skip::kNo;
}

void StallRecord::add(std::uint64_t device, std::string_view path, pid_t helper) {
  load();
  run_.push_back(Stall{helper, helper > 0 ? processStart(helper) : 0, device, std::string(path)});
  if (helper > 0) save();
}

void StallRecord::save() {
  if (!usable()) return;
  int fd = open(folder_, LOCK_EX);
  if (fd < 0) return;
  // What other runs wrote meanwhile is kept while its helper is still stuck.
  std::vector<Stall> others = readStuck(fd);
  std::erase_if(others, [this](const Stall& stall) {  // written by this run already
    return std::any_of(run_.begin(), run_.end(),
                       [&](const Stall& own) { return own.pid == stall.pid; });
  });
  std::string text;
  for (const std::vector<Stall>* stalls : {&others, &run_}) {
    for (const Stall& stall : *stalls) {
      if (stall.pid <= 0) continue;
      text += std::to_string(stall.pid) + ' ' + std::to_string(stall.start) + ' ' +
              std::to_string(stall.device) + ' ' + escaped(stall.path) + '\n';
    }
  }
  if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
    for (std::size_t at = 0; at < text.size();) {
      ssize_t n = write(fd, text.data() + at, text.size() - at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
  }
  close(fd);
}

}  // namespace dirhop
