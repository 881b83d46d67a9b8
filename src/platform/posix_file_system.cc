// The file system of a POSIX system. Drive X is a directory that the caller names in the
// environment variable DIRHOP_DRIVE_X; with no drive selected the root is "/".
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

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

EntryKind kindOf(unsigned char type) {
  if (type == DT_DIR) return EntryKind::kDirectory;
  return type == DT_LNK || type == DT_UNKNOWN ? EntryKind::kUnknown : EntryKind::kOther;
}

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

// The current directory as the user's shell names it: $PWD when it is absolute, holds no "." or
// ".." and is the same directory as "."; else the physical path. Through a link the user stays
// inside the path they typed.
bool readCurrentDir(std::string& absolute) {
  const char* pwd = std::getenv("PWD");
  if (pwd != nullptr && pwd[0] == '/' && !hasDotComponent(pwd) && sameDirectory(pwd, ".")) {
    absolute = pwd;
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    return true;
  }
  return readPhysicalDir(absolute);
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
  PosixFileSystem() { startDirKnown_ = readCurrentDir(startDir_); }

  const PlatformTraits& traits() const override { return kPosixTraits; }

  Listing listCurrent(ListingSink& sink) override {
    DIR* dir = opendir(".");
    if (dir == nullptr) return Listing::kUnreadable;
    DirectoryResolver resolver(dirfd(dir));
    errno = 0;
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
      sink.entry(e->d_name, kindOf(e->d_type), resolver);
      errno = 0;
    }
    Listing outcome = errno == 0 ? Listing::kListed : Listing::kUnreadable;
    closedir(dir);
    return outcome;
  }

  bool changeDir(const char* path) override {
    if (prefix_.empty()) return chdir(path) == 0;
    full_.assign(prefix_).append(path);  // reuses its memory from step to step
    return chdir(full_.c_str()) == 0;
  }

  bool changeToRoot() override { return chdir(root_.c_str()) == 0; }

  bool currentDir(std::string& text) override {
    if (!readCurrentDir(text)) return false;
    text.erase(0, 1);
    return true;
  }

  bool selectDrive(char letter) override {
    const char name[] = {'D', 'I', 'R', 'H', 'O', 'P',    '_', 'D',
                         'R', 'I', 'V', 'E', '_', letter, '\0'};
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') return false;
    std::string root = value;
    if (root[0] != '/') {
      if (!startDirKnown_) return false;
      root = startDir_ + "/" + root;
    }
    // The directory that the shell's cd reaches: "a/../b" is "b", whatever "a" links to.
    root = normalizeLexically(root);
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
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
  std::string root_ = "/";
  std::string prefix_;  // what stands in front of a path from the root: the root without its "/"
  std::string full_;
  std::string startDir_;
  bool startDirKnown_ = false;
};

}  // namespace

std::unique_ptr<FileSystem> makePosixFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace dirhop
