// The file system of a POSIX system. Drive X is a directory that the caller names in the
// environment variable DIRHOP_DRIVE_X; with no drive selected the root is "/".
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/entry_reader.h"
#include "platform/posix/platform.h"
#include "platform/posix/read_ahead.h"
#include "platform/posix/stall_guard.h"

namespace dirhop {
namespace {

constexpr PlatformTraits kPosixTraits{'/', true, false};

// Looks up entries of an open directory by name.
class DirectoryResolver final : public EntryResolver {
 public:
  explicit DirectoryResolver(int dirFd) : dirFd_(dirFd) {}
  EntryKind resolve(std::string_view name) override {
    name_.assign(name);
    struct stat st;
    bool isDirectory = fstatat(dirFd_, name_.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    return isDirectory ? EntryKind::kDirectory : EntryKind::kOther;  // followed, as cd does
  }

 private:
  int dirFd_;
  std::string name_;
};

#ifdef DT_DIR
EntryKind kindOf(unsigned char type) {
  if (type == DT_DIR) return EntryKind::kDirectory;
  return type == DT_LNK || type == DT_UNKNOWN ? EntryKind::kUnknown : EntryKind::kOther;
}
#endif

bool readPhysicalDir(std::string& absolute) {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  absolute = buffer.data();
  return absolute[0] == '/';  // "(unreachable)" and the like are no path
}

bool sameDirectory(const char* a, const char* b) {
  struct stat sa;
  struct stat sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool hasDotComponent(std::string_view path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

// `pwd` ($PWD) when it is absolute, holds no "." or ".." and is the same directory as `physical`.
bool readLogicalDir(const std::string& pwd, std::string& absolute, const char* physical) {
  if (pwd.empty() || pwd[0] != '/' || hasDotComponent(pwd) ||
      !sameDirectory(pwd.c_str(), physical)) {
    return false;
  }
  absolute = pwd;
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return true;
}

// `name` in the directory `dir`, both full paths.
std::string joined(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

// Entries of a directory that the helper listed, looked at through the helper too.
class HelperResolver final : public EntryResolver {
 public:
  using LookUp = std::function<EntryKind(const std::string& path)>;
  HelperResolver(const std::string& dir, LookUp lookUp) : dir_(dir), lookUp_(std::move(lookUp)) {}
  EntryKind resolve(std::string_view name) override { return lookUp_(joined(dir_, name)); }

 private:
  const std::string& dir_;
  LookUp lookUp_;
};

// Whether this process has waited for a disk: blocks read that were not in the system's cache.
bool readFromDisk() {
  rusage usage{};
  return getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_inblock > 0;
}

Listing fromError(int error) { return isFault(error) ? Listing::kFailed : Listing::kUnreadable; }

}  // namespace

// `path` with "." and empty components dropped and each ".." taking away the component before it,
// as the shell's logical cd reads a path. A relative path stays relative.
std::string normalizeLexically(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (path.empty() || path[0] != '/') {
        parts.push_back(part);  // above a relative start: kept; above the root: the root
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::string_view part : parts) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += part;
  }
  return out.empty() ? "." : out;
}

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  // The start directory is read before anything moves the process: relative drive roots are
  // taken from it, whichever drive comes first.
  explicit PosixFileSystem(const PosixOptions& options) : env_(options.env) {
    startKnown_ = readPhysicalDir(start_);
    const char* pwd = env_ ? env_("PWD") : nullptr;
    if (pwd != nullptr) pwd_ = pwd;
    limitWaits(options);
    startReadAhead(options.readAhead);
  }

  const PlatformTraits& traits() const override { return kPosixTraits; }

  void readAhead(std::span<const std::string_view> paths, const NameTest& next) override {
    if (!ahead_ || !ahead_->enabled()) return;
    // On a warm tree the workers would only repeat the search's own listings.
    if (aheadWaits_) {
      if (!readFromDisk()) return;
      aheadWaits_ = false;
    }
    for (std::string_view path : paths) {
      aheadPath_.assign(prefix_).append(path);
      if (!isRemote(aheadPath_)) ahead_->add(aheadPath_);
    }
    ahead_->submit(next);
  }

  Listing listCurrent(ListingSink& sink) override {
    if (inHelper_) return listInHelper(sink);
#ifdef __linux__
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fromError(errno);
#else
    DIR* dir = opendir(".");
    if (dir == nullptr) return fromError(errno);
    int fd = dirfd(dir);
#endif
    DirectoryResolver local(fd);
    // A link may lead onto a file system that stalls: where there is one, links are looked at
    // by the helper.
    HelperResolver guarded(current_, [this](const std::string& path) { return lookUp(path); });
    EntryResolver& resolver =
        guarded_ && !remote_.empty() ? static_cast<EntryResolver&>(guarded) : local;
    auto deliver = [&](const char* name, EntryKind kind) {
      if (name[0] != '.') sink.entry(name, kind, resolver);  // hidden, and "." and ".."
    };
    Listing outcome = Listing::kListed;
#ifdef __linux__
    // The raw entries into a buffer kept from listing to listing: no stream to allocate and
    // check for each directory.
    // Not zeroed: the system writes only the part a listing fills, and a page untouched costs
    // nothing.
    if (!entries_) entries_.reset(new char[kEntryBuffer]);
    auto take = [&](const char* name, unsigned char type) { deliver(name, kindOf(type)); };
    int error = readEntries(fd, entries_.get(), take, [] { return true; });
    if (error != 0) outcome = fromError(error);
    close(fd);
#else
    errno = 0;
    while (const dirent* e = readdir(dir)) {
#ifdef DT_DIR
      deliver(e->d_name, kindOf(e->d_type));
#else
      deliver(e->d_name, EntryKind::kUnknown);  // POSIX does not require d_type: look it up
#endif
      errno = 0;
    }
    if (errno != 0) outcome = fromError(errno);
    closedir(dir);
#endif
    return outcome;
  }

  bool changeDir(const char* path) override {
    current_.assign(prefix_).append(path);  // reuses its memory from step to step
    return enter();
  }

  // The current directory as changeDir left it; where a call may stall, it is not asked.
  bool currentIdentity(DirectoryIdentity& id) override {
    struct stat st;
    if (inHelper_ || stat(".", &st) != 0) return false;
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return true;
  }

  bool changeToRoot() override {
    current_ = root_;
    return enter();
  }

  bool currentDir(std::string& text) override {
    if (!readCurrentDir(text)) return false;
    text.erase(0, 1);
    return true;
  }

  bool selectDrive(char letter) override {
    const char name[] = {'D', 'I', 'R', 'H', 'O', 'P',    '_', 'D',
                         'R', 'I', 'V', 'E', '_', letter, '\0'};
    const char* value = env_ ? env_(name) : nullptr;
    if (value == nullptr || value[0] == '\0') return false;
    std::string root = value;
    if (root[0] != '/') {
      if (!startKnown_) return false;
      std::string logical;
      bool named = !mayStall(start_) && readLogicalDir(pwd_, logical, start_.c_str());
      root = (named ? logical : start_) + "/" + root;
    }
    // The directory that the shell's cd reaches: "a/../b" is "b", whatever "a" links to.
    root = normalizeLexically(root);
    if (!isDirectory(root)) return false;
    root_ = root;
    prefix_ = root == "/" ? "" : root;
    return true;
  }

  std::string resultPath(std::string_view path) const override {
    return prefix_ + std::string(path);
  }

  std::string fullPath(std::string_view path) const override {
    return path.empty() && prefix_.empty() ? "/" : resultPath(path);
  }

 private:
  // The current directory as the user's shell names it: $PWD when it names "."; else the physical
  // path. Through a link the user stays inside the path they typed. On a file system that may
  // stall, $PWD is not looked at: the physical path costs no call to it.
  bool readCurrentDir(std::string& absolute) {
    if (!readPhysicalDir(absolute)) return false;
    if (mayStall(absolute)) return true;
    std::string logical;
    if (readLogicalDir(pwd_, logical, ".")) absolute = logical;
    return true;
  }

  void limitWaits(const PosixOptions& options) {
    directoryMs_ = options.directoryMs;
    runDeadline_ = options.runEnds;
    // Only a network or FUSE file system can stall a call for good: without one, nothing is
    // guarded and no helper is started.
    guarded_ = directoryMs_ > 0 || runDeadline_ != kNoDeadline;
    if (guarded_) readMountTable();
  }

  void startReadAhead(const ReadAheadSettings& settings) {
    ahead_ = std::make_unique<ReadAhead>(settings.workers);
    aheadWaits_ = settings.whenCold;
    helper_.pauseWhileStarting(ahead_.get());
    if (!ahead_->enabled()) return;
    // A worker never reads where a call may stall (it could hold the process after the end), nor
    // what the user excludes.
    readMountTable();
    std::vector<std::string> avoided = remote_;
    avoided.insert(avoided.end(), settings.skippedPaths.begin(), settings.skippedPaths.end());
    ahead_->avoid(avoided, settings.skippedNames);
  }

  void readMountTable() {
    if (mountsRead_) return;
    remote_ = remoteMountPoints();
    mountsRead_ = true;
  }

  // Whether a call on `path` is guarded: it lies where a call may stall and limits are set.
  bool mayStall(std::string_view path) const { return guarded_ && isRemote(path); }

  bool isRemote(std::string_view path) const { return liesUnder(path, remote_); }

  Deadline deadline() const {
    if (directoryMs_ <= 0) return runDeadline_;
    return std::min(runDeadline_,
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(directoryMs_));
  }

  // Enters current_, through the helper when it lies on a file system that may stall.
  bool enter() {
    inHelper_ = mayStall(current_);
    if (!inHelper_) return chdir(current_.c_str()) == 0;
    stalled_ = Listing::kListed;
    switch (helper_.changeDir(current_, deadline())) {
      case Answer::kDone:
        return true;
      case Answer::kRefused:
        return false;
      case Answer::kFault:
        stalled_ = Listing::kFailed;
        return true;
      case Answer::kNoAnswer:
        stalled_ = Listing::kTimedOut;
        return true;
    }
    return false;
  }

  Listing listInHelper(ListingSink& sink) {
    if (stalled_ != Listing::kListed) return stalled_;
    std::string entries;
    Answer answer = helper_.list(deadline(), entries);
    if (answer == Answer::kNoAnswer) return Listing::kTimedOut;
    HelperResolver resolver(current_, [this](const std::string& path) { return lookUp(path); });
    for (std::size_t at = 0; at < entries.size();) {
      auto kind = static_cast<EntryKind>(entries[at]);
      std::string_view name(entries.data() + at + 1);
      sink.entry(name, kind, resolver);
      at += name.size() + 2;
    }
    if (answer == Answer::kDone) return Listing::kListed;
    return answer == Answer::kRefused ? Listing::kUnreadable : Listing::kFailed;
  }

  // What `path` is, asked of the helper. A directory on a file system that may stall is entered
  // through the helper from then on.
  EntryKind lookUp(const std::string& path) {
    bool directory = false;
    bool remote = false;
    Answer answer = helper_.lookUp(path, deadline(), directory, remote);
    if (answer == Answer::kNoAnswer) return EntryKind::kUnknown;
    if (remote && !isRemote(path)) remote_.push_back(path);
    return answer == Answer::kDone && directory ? EntryKind::kDirectory : EntryKind::kOther;
  }

  bool isDirectory(const std::string& path) {
    if (guarded_ && !remote_.empty()) return lookUp(path) == EntryKind::kDirectory;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::string root_ = "/";
  std::string prefix_;   // what stands in front of a path from the root: the root without its "/"
  std::string current_;  // the full path of the directory entered last
  EnvironmentLookup env_;
  std::string pwd_;    // $PWD as the run began; empty when unset
  std::string start_;  // the physical start directory
  bool startKnown_ = false;
  long directoryMs_ = 0;  // each wait where a call may stall; 0 for no limit
  Deadline runDeadline_ = kNoDeadline;
  std::vector<std::string> remote_;  // where calls may stall: mount points, links onto them
  bool mountsRead_ = false;
  bool guarded_ = false;  // calls where one may stall go through the helper
  Helper helper_;
  std::unique_ptr<ReadAhead> ahead_;
  bool aheadWaits_ = false;  // until the search has read from a disk
  std::string aheadPath_;
  std::unique_ptr<char[]> entries_;     // the raw entries of the listing under way
  bool inHelper_ = false;               // the current directory is the helper's
  Listing stalled_ = Listing::kListed;  // how entering it in the helper went
};

}  // namespace

std::unique_ptr<FileSystem> makePosixFileSystem(PosixOptions options) {
  return std::make_unique<PosixFileSystem>(options);
}

}  // namespace dirhop
