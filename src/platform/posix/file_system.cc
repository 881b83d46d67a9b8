// The file system of a POSIX system. Drive X is a directory that the caller names in the
// environment variable DIRHOP_DRIVE_X; with no drive selected the root is "/".
//
// Only a network, FUSE or automount file system can stall a call for good. Where the search
// meets one, whatever path leads there, every call on it goes through the stall guard, and no
// read-ahead worker reads there; elsewhere the calls are made directly and no helper is started.
// The decision follows the physical place: a directory listed here holds such a mount when the
// mount table puts one in its physical path (getcwd, which asks no file system), and a link is
// followed component by component, each looked at only once the mount table says it lies on a
// local file system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/entry_reader.h"
#include "platform/posix/mount_table.h"
#include "platform/posix/platform.h"
#include "platform/posix/read_ahead.h"
#include "platform/posix/stall_guard.h"
#include "platform/posix/stall_record.h"

namespace dirhop {
namespace {

constexpr PlatformTraits kPosixTraits{'/', true, false};

// Links followed in one path at most, as the system counts them.
constexpr int kMostLinks = 40;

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

// `name` in the directory `dir`, both full paths.
std::string joined(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Whether the open directory `fd` lies on a proc file system, whose links lead into other
// processes' views of the tree (/proc/PID/cwd, /proc/PID/root, /proc/self): never followed.
bool onProcFileSystem([[maybe_unused]] int fd) {
#ifdef __linux__
  struct statfs fs;
  return fstatfs(fd, &fs) == 0 && fs.f_type == 0x9fa0;  // PROC_SUPER_MAGIC
#else
  return false;
#endif
}

// Whether this process has waited for a disk: blocks read that were not in the system's cache.
bool readFromDisk() {
  rusage usage{};
  return getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_inblock > 0;
}

Listing fromError(int error) { return isFault(error) ? Listing::kFailed : Listing::kUnreadable; }

std::uint64_t deviceKey(unsigned major, unsigned minor) {
  return (static_cast<std::uint64_t>(major) << 32) | minor;
}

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
  explicit PosixFileSystem(const PosixOptions& options)
      : env_(options.env),
        record_(
            StallRecord::folderFor(lookUp("XDG_RUNTIME_DIR"), geteuid(), temporaryFolder()),
            [this](const std::string& path) { return cannotStall(path); },
            options.limits.mostStuck) {
    startKnown_ = readPhysicalDir(start_);
    skippedPaths_ = options.readAhead.skippedPaths;
    pwd_ = lookUp("PWD");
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
      if (placeOf(aheadPath_) == nullptr) ahead_->add(aheadPath_);
    }
    ahead_->submit(next);
  }

  Listing listCurrent(ListingSink& sink) override {
    if (inHelper_) return listInHelper(sink);
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fromError(errno);
    // Mounts that may stall right below this directory, whatever path led here; and whether this
    // one lies on such a mount, listed directly because no limit was asked for.
    bool mayNeverEnd = false;
    if (watching()) {
      std::string physical;
      if (readPhysicalDir(physical)) {
        notePlacesBelow(current_, physical);
        mayNeverEnd = remoteMountAt(physical) != nullptr;
      }
    }
    LocalResolver resolver(*this, fd);
    std::size_t listed = 0;
    std::size_t nameBytes = 0;
    auto take = [&](const char* name, unsigned char type) {
      if (isLeftOut(name, hiddenListed_)) return;
      ++listed;
      std::string_view entry(name);
      nameBytes += entry.size();
      if (isHiddenName(name)) {
        sink.hiddenEntry(entry, kindOf(type), resolver);
      } else {
        sink.entry(entry, kindOf(type), resolver);
      }
    };
    // Cut at the run's limit. A local directory ends, however large: it is listed whole, and
    // what the search keeps of it is bounded there. Only one that may never end is cut at a size
    // no directory reaches.
    const ListingCap& cap = limits_.listingCap;
    auto capped = [&] { return mayNeverEnd && (listed >= cap.entries || nameBytes >= cap.bytes); };
    auto goOn = [&] {
      return !capped() && !limits_.runSpent(std::chrono::steady_clock::now() - runStart_);
    };
    // The raw entries into a buffer kept from listing to listing. Not zeroed: the system writes
    // only the part a listing fills, and a page untouched costs nothing.
    if (!entries_) entries_.reset(new char[kEntryBuffer]);
    int error = readEntries(fd, entries_.get(), take, goOn);
    close(fd);
    if (capped()) return Listing::kTimedOut;  // it would never have ended
    if (error != 0) return fromError(error);
    return Listing::kListed;
  }

  void listHidden(bool listed) override { hiddenListed_ = listed; }

  EntryKind resolveEntry(std::string_view name) override {
    if (inHelper_) {
      if (stalled_ != Listing::kListed) return EntryKind::kOther;
      GuardedResolver resolver(*this);
      return resolver.resolve(name);
    }
    // A handle on the directory to look from, not a listing of it.
#ifdef O_PATH
    int fd = open(".", O_PATH | O_CLOEXEC);
#else
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    if (fd < 0) return EntryKind::kOther;
    LocalResolver resolver(*this, fd);
    EntryKind kind = resolver.resolve(name);
    close(fd);
    return kind;
  }

  bool changeDir(const char* path) override {
    current_.assign(prefix_).append(path);  // reuses its memory from step to step
    return enter();
  }

  Reached enterRemembered(const char* path) override {
    if (limits_.runSpent(std::chrono::steady_clock::now() - runStart_)) return Reached::kNotNow;
    current_.assign(prefix_).append(path);
    for (const std::string& skippedPath : skippedPaths_) {
      if (liesUnder(current_, skippedPath)) return Reached::kNotNow;
    }
    // Nothing on the way was listed by this run: where a mount that may stall exists, the path is
    // followed as a link is, without a call on such a mount, and entered through the guard there.
    if (watching() && placeOf(current_) == nullptr) {
      Located found = locate(current_);
      if (found.where == Located::kMissing) return goneHere(current_);
      if (found.where == Located::kLocal) {
        if (!found.isDirectory) return goneHere(current_);
        if (isSkipped(found.id)) return Reached::kNotNow;
      } else {
        if (isSkippedOnMount(found.onMount)) return Reached::kNotNow;
        if (guarded_) addPlace(current_, *found.mount);
      }
    }
    // A mount that stalls here is noted by the search when it meets it: not taken from it here.
    const std::size_t noted = notedMounts_.size();
    errno = 0;
    bool entered = enter();
    const int error = errno;
    notedMounts_.resize(noted);
    if (inHelper_) {
      return entered && stalled_ == Listing::kListed ? Reached::kEntered : Reached::kNotNow;
    }
    if (entered) return Reached::kEntered;
    return error == ENOENT || error == ENOTDIR ? goneHere(current_) : Reached::kNotNow;
  }

  // The current directory as changeDir left it; where a call may stall, it is not asked.
  bool currentIdentity(DirectoryIdentity& id) override {
    if (inHelper_) return false;
    if (!currentKnown_) {
      struct stat st;
      if (stat(".", &st) != 0) return false;
      currentId_ = identityOf(st);
      currentKnown_ = true;
    }
    id = currentId_;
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
    std::string root = lookUp(name);
    if (root.empty()) return false;
    if (root[0] != '/') {
      if (!startKnown_) return false;
      std::string logical;
      bool named = readLogicalDir(logical, start_);
      root = (named ? logical : start_) + "/" + root;
    }
    // The directory that the shell's cd reaches: "a/../b" is "b", whatever "a" links to.
    root = normalizeLexically(root);
    if (!driveRootPresent(root)) return false;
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

  // Whether a call on the way to the full path `path` may stall, as the mount table tells it,
  // whatever links lie on the way; nothing on such a mount is asked.
  bool mayStall(const std::string& path) {
    loadMounts();
    return watching() && locate(path).where == Located::kStalls;
  }

 private:
  // The system's folder for temporary files: $TMPDIR when it is a full path, else /tmp.
  std::string temporaryFolder() const {
    std::string tmp = lookUp("TMPDIR");
    return !tmp.empty() && tmp[0] == '/' ? tmp : "/tmp";
  }

  // A variable of the environment the run began with; empty when unset.
  std::string lookUp(const char* name) const {
    const char* value = env_ ? env_(name) : nullptr;
    return value != nullptr ? value : "";
  }

  void limitWaits(const PosixOptions& options) {
    limits_ = options.limits;
    runStart_ = options.runStart;
    // Without a limit nothing could be cut short: nothing is guarded and no helper is started.
    guarded_ = limits_.bounded();
    if (guarded_) loadMounts();
  }

  void startReadAhead(const ReadAheadSettings& settings) {
    ahead_ = std::make_unique<ReadAhead>(settings.workers);
    aheadWaits_ = settings.whenCold;
    if (!ahead_->enabled()) return;
    // A worker never reads where a call may stall (it could hold the process after the end), nor
    // what the user excludes.
    loadMounts();
    ahead_->avoid(settings.skippedPaths, settings.skippedNames, remotePoints_);
  }

  // A place where calls may stall: a full path as the search names it (through links, from a
  // logical $PWD), at and below which every call goes through the guard.
  struct Place {
    std::string path;
    std::uint64_t device;  // of the mount that may stall, for the record of stalls
  };

  // Where a path leads, followed without a call on a file system that may stall.
  struct Located {
    enum Where { kLocal, kStalls, kMissing } where = kMissing;
    bool isDirectory = false;
    DirectoryIdentity id;          // kLocal: what it names
    std::string physical;          // kLocal: the path with every link resolved
    const Mount* mount = nullptr;  // kStalls: the mount it reaches
    // kStalls: the path on that mount, as far as it can be told without asking it: the physical
    // path into the mount and the components still to follow.
    std::string onMount;
  };

  // Looks up the entries of a directory listed here directly. Where a mount that may stall
  // exists, a link is followed step by step (locate), else with one call.
  class LocalResolver final : public EntryResolver {
   public:
    LocalResolver(PosixFileSystem& fs, int dirFd) : fs_(fs), dirFd_(dirFd) {}
    EntryKind resolve(std::string_view name) override {
      if (procChecked_ == 0) procChecked_ = onProcFileSystem(dirFd_) ? 1 : 2;
      if (procChecked_ == 1) return EntryKind::kOther;  // a link of /proc is never followed
      if (fs_.watching()) return fs_.resolveWatched(name);
      name_.assign(name);
      struct stat st;
      bool isDirectory = fstatat(dirFd_, name_.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode) &&
                         !fs_.isSkipped(identityOf(st));
      return isDirectory ? EntryKind::kDirectory : EntryKind::kOther;  // followed, as cd does
    }

   private:
    PosixFileSystem& fs_;
    int dirFd_;
    int procChecked_ = 0;  // 1: on proc, 2: not
    std::string name_;
  };

  // Entries of a directory that the helper listed, looked at through the helper too.
  class GuardedResolver final : public EntryResolver {
   public:
    explicit GuardedResolver(PosixFileSystem& fs) : fs_(fs) {}
    EntryKind resolve(std::string_view name) override {
      return fs_.lookUpGuarded(joined(fs_.current_, name));
    }

   private:
    PosixFileSystem& fs_;
  };

  // The current directory as the user's shell names it: $PWD when it names "."; else the physical
  // path. Through a link the user stays inside the path they typed, on any file system: where
  // one may stall, $PWD is followed without a call on it (readLogicalDir).
  bool readCurrentDir(std::string& absolute) {
    if (!readPhysicalDir(absolute)) return false;
    const Mount* mount = watching() ? remoteMountAt(absolute) : nullptr;
    std::string logical;
    if (readLogicalDir(logical, absolute)) absolute = logical;
    if (mount != nullptr) addPlace(absolute, *mount);  // as the search will name its paths
    return true;
  }

  // $PWD when it is absolute, holds no "." or ".." and is the same directory as `physical`.
  bool readLogicalDir(std::string& absolute, const std::string& physical) {
    const std::string& pwd = pwd_;
    if (pwd.empty() || pwd[0] != '/' || hasDotComponent(pwd)) return false;
    if (watching()) {
      // Followed without a call where one may stall: into such a mount, its path there is told
      // from the mount table and the links before it, as the physical path is.
      Located found = locate(pwd);
      bool same = (found.where == Located::kLocal && found.physical == physical) ||
                  (found.where == Located::kStalls && found.onMount == physical);
      if (!same) return false;
    } else if (!sameDirectory(pwd.c_str(), physical.c_str())) {
      return false;
    }
    absolute = pwd;
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return true;
  }

  void loadMounts() {
    if (mountsRead_) return;
    mountsRead_ = true;
    mounts_ = readMountTable();
    for (const Mount& mount : mounts_) {
      if (mount.remote) remotePoints_.push_back(mount.point);
    }
  }

  static DirectoryIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }

  // The directories the user excludes (DIRHOP_SKIP), known by what they are, whichever path
  // reaches them: found once, when first asked, without a call where one may stall.
  struct Skipped {
    std::vector<DirectoryIdentity> ids;
    std::vector<std::string> onMounts;  // those where a call may stall: their physical paths
  };
  const Skipped& skipped() {
    if (skippedFound_) return skipped_;
    skippedFound_ = true;
    for (const std::string& path : skippedPaths_) {
      struct stat st;
      if (!watching()) {
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
          skipped_.ids.push_back(identityOf(st));
        continue;
      }
      Located found = locate(path);
      if (found.where == Located::kLocal && found.isDirectory) skipped_.ids.push_back(found.id);
      if (found.where == Located::kStalls) skipped_.onMounts.push_back(found.onMount);
    }
    return skipped_;
  }
  bool isSkipped(const DirectoryIdentity& id) {
    const std::vector<DirectoryIdentity>& ids = skipped().ids;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  bool isSkippedOnMount(const std::string& onMount) {
    const std::vector<std::string>& paths = skipped().onMounts;
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& path) { return liesUnder(onMount, path); });
  }

  // kGone when the full path `path`, known to lie where no call stalls, names no directory while
  // the directory above it is one; else kNotNow.
  static Reached goneHere(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
      return S_ISDIR(st.st_mode) ? Reached::kNotNow : Reached::kGone;
    if (errno != ENOENT && errno != ENOTDIR) return Reached::kNotNow;
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return Reached::kNotNow;
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Reached::kGone
                                                                 : Reached::kNotNow;
  }

  // Whether nothing on the way to the directory `path` may stall: the record of stalls is kept only
  // in such a place, as it is read and written without the guard.
  bool cannotStall(const std::string& path) {
    loadMounts();
    if (!watching()) return true;
    Located found = locate(path);
    return found.where == Located::kLocal && found.isDirectory;
  }

  // Whether places that may stall are tracked: some mount may stall, and something would be cut
  // short or read ahead.
  bool watching() const { return !remotePoints_.empty(); }

  // The mount that may stall at or above the physical path `path`, if any.
  const Mount* remoteMountAt(std::string_view path) const {
    for (const Mount& mount : mounts_) {
      if (mount.remote && liesUnder(path, mount.point)) return &mount;
    }
    return nullptr;
  }

  const Mount* remoteMountOf(dev_t device) const {
    for (const Mount& mount : mounts_) {
      if (mount.remote && makeKey(device) == deviceKey(mount.major, mount.minor)) return &mount;
    }
    return nullptr;
  }

  bool isProcDevice(dev_t device) const {
    for (const Mount& mount : mounts_) {
      if (mount.proc && makeKey(device) == deviceKey(mount.major, mount.minor)) return true;
    }
    return false;
  }

  static std::uint64_t makeKey(dev_t device) {
    return deviceKey(static_cast<unsigned>(major(device)), static_cast<unsigned>(minor(device)));
  }

  void addPlace(std::string_view path, const Mount& mount) {
    if (placeOf(path) != nullptr) return;
    places_.push_back(Place{std::string(path), deviceKey(mount.major, mount.minor)});
  }

  // The place that may stall at or above the full path `path`; null where calls are direct.
  const Place* placeOf(std::string_view path) const {
    for (const Place& place : places_) {
      if (liesUnder(path, place.path)) return &place;
    }
    return nullptr;
  }

  // Mounts that may stall whose mount point is a child of the directory just entered (named
  // `dir` by the search, `physical` by the system): their paths through `dir` are places.
  void notePlacesBelow(const std::string& dir, const std::string& physical) {
    for (const Mount& mount : mounts_) {
      if (!mount.remote || mount.point == "/") continue;
      std::string_view point = mount.point;
      std::size_t slash = point.rfind('/');
      std::string_view parent = slash == 0 ? std::string_view("/") : point.substr(0, slash);
      if (parent == physical) addPlace(joined(dir, point.substr(slash + 1)), mount);
    }
  }

  // Follows the full path `path` as the system would, one component at a time: a component is
  // looked at only once the mount table says that it lies on a file system that cannot stall,
  // and a link of a proc file system is not followed.
  Located locate(std::string_view path) const {
    Located found;
    std::vector<std::string> pending;  // components still to follow, the next one last
    auto push = [&pending](std::string_view text) {
      std::vector<std::string> parts;
      for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = std::min(text.find('/', at), text.size());
        if (end > at) parts.emplace_back(text.substr(at, end - at));
        at = end + 1;
      }
      pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    push(path);
    std::string physical = "/";
    struct stat st;
    if (stat("/", &st) != 0) return found;
    int links = 0;
    while (!pending.empty()) {
      std::string part = std::move(pending.back());
      pending.pop_back();
      if (part == ".") continue;
      if (part == "..") {
        std::size_t slash = physical.rfind('/');
        physical.resize(slash == 0 ? 1 : slash);
        continue;
      }
      std::string next = joined(physical, part);
      auto onMount = [&](const Mount* mount) {
        found.where = Located::kStalls;
        found.mount = mount;
        found.onMount = std::move(next);
        for (auto rest = pending.rbegin(); rest != pending.rend(); ++rest) {
          if (*rest != ".") found.onMount = joined(found.onMount, *rest);
        }
        found.onMount = normalizeLexically(found.onMount);
        return found;
      };
      if (const Mount* mount = remoteMountAt(next)) return onMount(mount);
      if (lstat(next.c_str(), &st) != 0) return found;
      if (const Mount* mount = remoteMountOf(st.st_dev)) {  // one the paths did not tell
        return onMount(mount);
      }
      if (S_ISLNK(st.st_mode)) {
        if (isProcDevice(st.st_dev) || ++links > kMostLinks) return found;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = readlink(next.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return found;
        target.resize(static_cast<std::size_t>(n));
        if (target[0] == '/') physical.assign(1, '/');  // (assigning "/" trips a false -Wrestrict)
        push(target);
        continue;
      }
      physical = std::move(next);
    }
    if (stat(physical.c_str(), &st) != 0) return found;
    found.where = Located::kLocal;
    found.isDirectory = S_ISDIR(st.st_mode);
    found.id = identityOf(st);
    found.physical = std::move(physical);
    return found;
  }

  // An entry of the directory current_ (listed directly) that must be looked at, where a mount
  // that may stall exists somewhere.
  EntryKind resolveWatched(std::string_view name) {
    std::string path = joined(current_, name);
    std::string physical;
    if (!readPhysicalDir(physical)) return EntryKind::kOther;
    Located found = locate(joined(physical, name));
    if (found.where == Located::kLocal) {
      return found.isDirectory && !isSkipped(found.id) ? EntryKind::kDirectory : EntryKind::kOther;
    }
    if (found.where == Located::kMissing) return EntryKind::kOther;
    // Into a skipped directory where a call may stall: not even looked at.
    if (isSkippedOnMount(found.onMount)) return EntryKind::kOther;
    addPlace(path, *found.mount);
    // Links to one directory that does not answer are one stall, known by where they lead.
    if (guarded_) return lookUpGuarded(path, found.onMount);
    // No limit was asked for: looked at directly, as without such a mount.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EntryKind::kDirectory
                                                               : EntryKind::kOther;
  }

  Deadline deadline() const {
    auto ends = limits_.deadline(std::chrono::steady_clock::now() - runStart_);
    return ends == Deadline::duration::max() ? kNoDeadline : runStart_ + ends;
  }

  // Whether the mount of `place` was noted in this run: each mount that stalls gets one note a
  // run, however many of its directories and links stall or are skipped.
  bool firstNoteOf(const Place& place) {
    if (std::find(notedMounts_.begin(), notedMounts_.end(), place.device) != notedMounts_.end()) {
      return false;
    }
    notedMounts_.push_back(place.device);
    return true;
  }

  // How a directory that the record of stalls skips at once ends: with the note of its mount if
  // it is the first this run, else as a directory that cannot be entered.
  Listing skippedAtOnce(const Place& place, StallRecord::Skip why) {
    if (!firstNoteOf(place)) return Listing::kUnreadable;
    return why == StallRecord::Skip::kEarlierRun ? Listing::kStalledBefore : Listing::kTimedOut;
  }

  // A wait for `path` ran out: recorded; true when it is the first note of its mount this run.
  bool noteStall(const Place& place, std::string_view path) {
    record_.add(place.device, path, guard_.lastAbandoned());
    return firstNoteOf(place);
  }

  // Enters current_, through the guard where it may stall.
  bool enter() {
    const Place* place = guarded_ ? placeOf(current_) : nullptr;
    inHelper_ = place != nullptr;
    currentKnown_ = false;
    if (!inHelper_) {
      if (chdir(current_.c_str()) != 0) return false;
      if (skipped().ids.empty()) return true;
      // A skipped directory reached by another path (through a link) is not entered either.
      struct stat st;
      if (stat(".", &st) != 0) return true;
      currentId_ = identityOf(st);
      currentKnown_ = true;
      return !isSkipped(currentId_);
    }
    stalled_ = Listing::kListed;
    if (StallRecord::Skip why = record_.skip(place->device, current_);
        why != StallRecord::Skip::kNo) {
      stalled_ = skippedAtOnce(*place, why);
      return true;
    }
    switch (guard_.changeDir(current_, deadline())) {
      case Answer::kDone:
        return true;
      case Answer::kRefused:
        return false;
      case Answer::kFault:
        stalled_ = Listing::kFailed;
        return true;
      case Answer::kNoAnswer:
        stalled_ = noteStall(*place, current_) ? Listing::kTimedOut : Listing::kUnreadable;
        return true;
    }
    return false;
  }

  // The helper's listing is received whole before any entry reaches the sink: an entry that must
  // be looked at is looked at through the same helper, which must not be busy listing then.
  Listing listInHelper(ListingSink& sink) {
    if (stalled_ != Listing::kListed) return stalled_;
    ReceivedListing listed;
    Answer answer = guard_.list(deadline(), limits_.listingCap, listed);
    if (listed.capped()) return Listing::kTimedOut;  // it would never have ended
    if (answer == Answer::kNoAnswer) {
      const Place* place = placeOf(current_);
      return place == nullptr || noteStall(*place, current_) ? Listing::kTimedOut
                                                             : Listing::kUnreadable;
    }
    GuardedResolver resolver(*this);
    listed.forEach([&](std::string_view name, EntryKind kind) {
      if (name[0] != '.') {
        sink.entry(name, kind, resolver);
      } else if (hiddenListed_) {
        sink.hiddenEntry(name, kind, resolver);
      }
    });
    if (answer == Answer::kDone) return Listing::kListed;
    return answer == Answer::kRefused ? Listing::kUnreadable : Listing::kFailed;
  }

  // What `path`, on a place that may stall, is, asked of the guard.
  // `stallPath` names it in the record of stalls: where it leads, if that is known, else `path`.
  EntryKind lookUpGuarded(const std::string& path, const std::string& stallPath = {}) {
    const std::string& known = stallPath.empty() ? path : stallPath;
    // A link that is not looked at, or does not answer, is noted once for its mount; the others
    // are passed over as links to no directory.
    const Place* place = placeOf(path);
    if (place != nullptr) {
      StallRecord::Skip why = record_.skip(place->device, known);
      if (why != StallRecord::Skip::kNo) {
        if (!firstNoteOf(*place)) return EntryKind::kOther;
        return why == StallRecord::Skip::kEarlierRun ? EntryKind::kStalledBefore
                                                     : EntryKind::kUnknown;
      }
    }
    PathFacts facts;
    Answer answer = guard_.lookUp(path, deadline(), facts);
    if (answer == Answer::kNoAnswer) {
      return place == nullptr || noteStall(*place, known) ? EntryKind::kUnknown : EntryKind::kOther;
    }
    return answer == Answer::kDone && facts.isDirectory ? EntryKind::kDirectory : EntryKind::kOther;
  }

  // Whether the drive root `root` is there. One that lies where a call may stall and does not
  // answer is there: a drive whose root cannot be entered, not an absent drive.
  bool driveRootPresent(const std::string& root) {
    if (!watching()) {
      struct stat st;
      return stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    Located found = locate(root);
    if (found.where == Located::kLocal) return found.isDirectory;
    if (found.where == Located::kMissing) return false;
    addPlace(root, *found.mount);
    if (!guarded_) {
      struct stat st;
      return stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    const Place& place = *placeOf(root);
    if (record_.skip(place.device, root) != StallRecord::Skip::kNo) return true;
    PathFacts facts;
    switch (guard_.lookUp(root, deadline(), facts)) {
      case Answer::kDone:
        return facts.isDirectory;
      case Answer::kRefused:
        return false;
      case Answer::kNoAnswer:  // entering it tells, with the note
        record_.add(place.device, root, guard_.lastAbandoned());
        return true;
      case Answer::kFault:  // entering it will tell
        return true;
    }
    return false;
  }

  std::string root_ = "/";
  std::string prefix_;   // what stands in front of a path from the root: the root without its "/"
  std::string current_;  // the full path of the directory entered last
  // Its identity, once asked of the system: each directory entered is looked at once.
  DirectoryIdentity currentId_;
  bool currentKnown_ = false;
  bool hiddenListed_ = false;  // listings deliver hidden names too
  EnvironmentLookup env_;
  std::string pwd_;    // $PWD as the run began; empty when unset
  std::string start_;  // the physical start directory
  bool startKnown_ = false;
  Limits limits_;  // of each wait where a call may stall, of the run, of a listing
  SteadyClock::TimePoint runStart_;
  std::vector<Mount> mounts_;
  std::vector<std::string> remotePoints_;  // mount points of the file systems that may stall
  bool mountsRead_ = false;
  std::vector<Place> places_;  // where calls may stall, as the search names the paths
  bool guarded_ = false;       // calls where one may stall go through the guard
  StallGuard guard_;
  StallRecord record_;
  std::vector<std::uint64_t> notedMounts_;  // mounts noted in this run
  std::vector<std::string> skippedPaths_;   // DIRHOP_SKIP's paths, full
  Skipped skipped_;
  bool skippedFound_ = false;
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

bool mayStallOn(FileSystem& fs, const std::string& path) {
  return static_cast<PosixFileSystem&>(fs).mayStall(path);
}

}  // namespace dirhop
