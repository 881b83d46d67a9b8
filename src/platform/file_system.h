// The file-system and drive services the search needs: listing the current directory, changing
// directory, reading the current directory, and selecting a drive. One interface, a POSIX
// implementation, and an in-memory one in the tests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dirhop {

// How the command that the calling shell runs is written on this platform.
enum class CommandSyntax {
  kPosixShell,          // sh, bash, dash, zsh: quoted so that no byte of a name is ever run
  kCommandInterpreter,  // a drive-letter interpreter: double quotes around special paths
};

// What the search must know about the platform it runs on.
struct PlatformTraits {
  char separator;        // between path components, also the whole text of the root
  bool keepsNameCase;    // candidate paths keep each name as listed (case-sensitive systems)
  bool writesDriveLine;  // a drive in use is named by a line "X:" ahead of the cd
  CommandSyntax syntax;
};

// Receives the entries of one listing, in the order the file system returns them.
class ListingSink {
 public:
  virtual void entry(std::string_view name, bool isDirectory) = 0;

 protected:
  ~ListingSink() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual const PlatformTraits& traits() const = 0;

  // Lists the current directory. Hidden entries are not delivered; a directory that cannot be
  // read delivers nothing. Nothing stays open once this returns.
  virtual void listCurrent(ListingSink& sink) = 0;

  // Makes `path` (absolute from the root of the current drive) the current directory.
  virtual bool changeDir(const char* path) = 0;

  // Makes the root of the current drive the current directory.
  virtual bool changeToRoot() = 0;

  // The current directory without its leading separator; empty at the root.
  virtual bool currentDir(std::string& text) = 0;

  // Makes drive `letter` (A to Z) the current drive if it is present.
  virtual bool selectDrive(char letter) = 0;

  // The path that the result command names for `path` on the current drive.
  virtual std::string resultPath(std::string_view path) const = 0;
};

// The real file system. Drive X is the directory named by DIRHOP_DRIVE_X; without a selected drive
// the root is "/".
std::unique_ptr<FileSystem> makePosixFileSystem();

}  // namespace dirhop
