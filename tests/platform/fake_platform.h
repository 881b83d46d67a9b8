// An in-memory platform that behaves like a drive-letter system: backslash paths, drives A to Z
// with a drive map, case-insensitive names, listings in the order the test gives (never "." or
// "..", as the seam promises), a screen buffer and text-mode standard output. It logs every call
// so tests can check how the search walked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/limits.h"
#include "search/search_state.h"

namespace dirhop::testing {

// The run's clock of the in-memory platform: it moves only when a listing or a lookup takes time
// on the platform, or when a test moves it.
class FakeClock final : public Clock {
 public:
  long nowMs = 0;
  long elapsedMs() const override { return nowMs; }
};

class FakeFileSystem final : public FileSystem {
 public:
  // Drive C is present and current, at its root. The search sees the traits of a drive-letter
  // system, or with `posixTraits` those of a POSIX system ("/", names keep their case, no drive
  // line); tests name paths as "C:\a\b" either way.
  explicit FakeFileSystem(bool posixTraits = false);

  // Adds the directories along `path` ("C:\alpha\docs"); siblings list in the order first added.
  FakeFileSystem& dir(std::string_view path);
  FakeFileSystem& file(std::string_view path);
  FakeFileSystem& hiddenDir(std::string_view path);
  // A link whose listing tells no type; resolving it (logged "stat C:\a\name") tells whether
  // its target is a directory. A link to a directory can be entered, and lists empty.
  FakeFileSystem& link(std::string_view path, bool toDirectory);
  // A link to the directory `target` ("C:\a"): entered, it lists the target's entries, and the
  // current directory's identity is the target's.
  FakeFileSystem& linkTo(std::string_view path, std::string_view target);
  FakeFileSystem& drive(char letter);  // a present drive with an empty root
  // A present drive whose root is the directory `path` ("C:\home\me") of another drive, as a
  // drive of a POSIX system may lie inside another.
  FakeFileSystem& driveAt(char letter, std::string_view path);
  FakeFileSystem& failListing(std::string_view path);
  // Listing the directory ends with a fault of the system (an I/O error).
  FakeFileSystem& faultListing(std::string_view path);
  // Listing the directory, or resolving the link, takes `ms` on the platform's clock; past the
  // time limit it is cut.
  FakeFileSystem& slow(std::string_view path, long ms);
  FakeFileSystem& failEntering(std::string_view path);
  // The directory is removed right after its parent lists it: listed, then gone when entered.
  FakeFileSystem& vanishAfterListing(std::string_view path);
  // Makes `path` ("D:\os2\apps") the current drive and directory.
  FakeFileSystem& current(std::string_view path);

  bool failCurrentDir = false;
  bool hiddenListed = false;  // as listHidden left it
  FakeClock clock;            // the platform's clock
  long msPerListing = 0;      // what every listing costs on it
  // How long a listing or a look at a link is waited for, on the platform's clock from 0, by the
  // rules of every platform; as the program's start chose them from the settings.
  Limits limits;
  std::uint32_t driveMap = 0;    // bit 0 for A up to bit 25 for Z
  std::vector<std::string> log;  // "drive D", "cd \a\b", "root", "list C:\a\b", "pwd", "stat ..."
  // Every directory listed, in order, by where it lies whatever path or drive reached it
  // ("C:\a\b"; a link's target).
  std::vector<std::string> listedDirs;

  // What the search said it would enter soon: each batch of paths, and what admits their
  // subdirectories.
  struct Hint {
    std::vector<std::string> paths;
    std::string next;  // the abbreviation of their subdirectories
    NameTest::Admits admits = nullptr;
  };
  std::vector<Hint> hints;

  // What the search asked for, with the entries of one kind only ("cd \a" ...).
  std::vector<std::string> calls(std::string_view kind) const;

  const PlatformTraits& traits() const override;
  Listing listCurrent(ListingSink& sink) override;
  void listHidden(bool listed) override { hiddenListed = listed; }
  EntryKind resolveEntry(std::string_view name) override;
  bool changeDir(const char* path) override;
  // As changeDir, logged "enter \a\b": gone when the directory above is there and it is not,
  // kept out when it fails to enter or is slower than the time limit.
  Reached enterRemembered(const char* path) override;
  bool changeToRoot() override;
  bool currentIdentity(DirectoryIdentity& id) override;
  bool currentDir(std::string& text) override;
  bool selectDrive(char letter) override;
  std::string resultPath(std::string_view path) const override { return std::string(path); }
  std::string fullPath(std::string_view path) const override;
  void readAhead(std::span<const std::string_view> paths, const NameTest& next) override;

 private:
  class Resolver;
  struct Node {
    std::string name;
    bool isDir = true;
    bool hidden = false;
    bool isLink = false;
    bool failList = false;
    bool failEnter = false;
    bool vanishAfterListing = false;
    bool fault = false;
    long slowMs = 0;
    std::string target;  // of a link made by linkTo
    std::string where;   // "C:\\a\\b": its path on its own drive
    std::vector<std::unique_ptr<Node>> children;
  };

  Node* find(char drive, const std::vector<std::string>& parts);
  Node& add(std::string_view path, bool isDir);
  std::string currentText() const;
  // Advances the clock by `ms`, or up to a time limit; false when a limit cut the wait.
  bool wait(long ms);
  void refuseDuringListing(const char* call) const;

  const PlatformTraits* traits_;
  std::map<char, Node> roots_;
  std::map<char, std::string> driveRoots_;  // of the drives made by driveAt
  char drive_ = 'C';
  std::map<char, std::vector<std::string>> cwd_;  // current directory of each drive
  bool listing_ = false;                          // a listing is being delivered
};

class FakeConsole final : public Console {
 public:
  std::string screenText;
  std::string output;  // as it leaves the process: each line feed as carriage return, line feed
  bool flushed = false;
  bool outputFails = false;
  bool outputTerminal = false;
  bool screenTerminal = false;
  std::size_t columns = 0;  // of the screen; 0: it does not tell
  // The terminal that standard output shares with the screen, when it does: the screen's text
  // and each flushed output, in the order written.
  std::string terminal;

  void screen(std::string_view text) override {
    screenText += text;
    terminal += text;
  }
  void out(std::string_view text) override;
  bool flushOutput() override;
  bool outputIsTerminal() override { return outputTerminal; }
  bool screenIsTerminal() override { return screenTerminal; }
  std::size_t screenColumns() override { return columns; }

 private:
  std::string pending_;  // output not flushed yet
};

// Sets `s` up as a search whose start candidate (`startPath`) is at `startLevel`, with abbreviation
// i for level i, and raises it to the level below the start, ready for buildLevel.
void prepareLevel(SearchState& s, std::vector<std::string> abbrevs, int startLevel = 0,
                  std::string_view startPath = "");

// One whole run of the program on the fake platform, as the process would end it, with the
// environment `env`; `outputTerminal` when standard output is a terminal, `screenTerminal` when
// the screen is. The platform's limits
// are chosen from the settings as the program's start chooses a real platform's.
struct RunResult {
  int exitCode;
  std::string screen;
  std::string output;
  long steps;
  std::string terminal;  // when standard output is a terminal: the screen and the output, in turn
};
RunResult runProgram(FakeFileSystem& fs, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {},
                     bool outputTerminal = false, bool screenTerminal = false);

}  // namespace dirhop::testing
