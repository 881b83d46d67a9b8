// The file system of a POSIX system. Drive X is a directory that the caller names in the
// environment variable DIRHOP_DRIVE_X; with no drive selected the root is "/".
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace dirhop {
namespace {

constexpr PlatformTraits kPosixTraits{'/', true, false, CommandSyntax::kPosixShell};

bool isDirectoryAt(int dirFd, const char* name) {
  struct stat st;
  return fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);  // follows links, as cd does
}

bool readCurrentDir(std::string& absolute) {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  absolute = buffer.data();
  return absolute[0] == '/';  // "(unreachable)" and the like are no path
}

class PosixFileSystem final : public FileSystem {
 public:
  const PlatformTraits& traits() const override { return kPosixTraits; }

  void listCurrent(ListingSink& sink) override {
    DIR* dir = opendir(".");
    if (dir == nullptr) return;
    int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;  // hidden, and "." and ".."
#ifdef DT_DIR
      bool isDirectory = e->d_type == DT_DIR;
      if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
        isDirectory = isDirectoryAt(fd, e->d_name);
#else
      bool isDirectory = isDirectoryAt(fd, e->d_name);  // no type in the listing: look each up
#endif
      sink.entry(e->d_name, isDirectory);
    }
    closedir(dir);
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
      if (!startDirKnown_ && !readCurrentDir(startDir_)) return false;
      startDirKnown_ = true;
      root = (startDir_ == "/" ? "" : startDir_) + "/" + root;
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    struct stat st;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    root_ = root;
    prefix_ = root == "/" ? "" : root;
    return true;
  }

  std::string resultPath(std::string_view path) const override {
    return prefix_ + std::string(path);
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
