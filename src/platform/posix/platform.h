// How the POSIX platform is made: what it takes from the settings and the environment, and the
// file system, the console and the memory it gives the search. The policy (how long to wait, how
// many directories to read ahead) is chosen here, by the program's start, and never passes
// through the search.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/limits.h"
#include "platform/memory.h"
#include "platform/platform_settings.h"

namespace dirhop {

// How the directories the search enters next are read ahead.
struct ReadAheadSettings {
  int workers = 0;        // threads; 0 for none
  bool whenCold = false;  // start only once the search has waited for a disk
  // What the user excludes, never read: full paths (as fullPath names them) and names, A to Z
  // lower-cased.
  std::vector<std::string> skippedPaths;
  std::vector<std::string> skippedNames;
};

struct PosixOptions {
  // How long a call that may stall is waited for (entering and listing one directory, or looking
  // at one link), when the run ends, and how much a listing may deliver. The run's end is counted
  // from `runStart`: the search ends the run at the same moment, on the clock this is taken from.
  Limits limits;
  SteadyClock::TimePoint runStart = SteadyClock::TimePoint::clock::now();
  // Up to `readAhead.workers` threads read ahead the directories that FileSystem::readAhead names.
  ReadAheadSettings readAhead;
  // The environment, read through the lookup the settings were read through: PWD (the shell's
  // name of the current directory) and DIRHOP_DRIVE_X (the root of drive X). Empty: none is set.
  EnvironmentLookup env;
};

// The options that `settings` choose, the run's limit counted on `clock`; `env` is the lookup the
// settings were read through.
PosixOptions posixOptions(const PlatformSettings& settings, const SteadyClock& clock,
                          const EnvironmentLookup& env);

// The home directory of the user the process runs as, from the password database; empty when
// there is none.
std::string passwordHomeDirectory();

// The home directory of user `uid` in `passwd`, text in the form of /etc/passwd: that of the
// user's first entry, empty when there is none.
std::string homeDirectoryOf(std::string_view passwd, unsigned long uid);

// The real file system. Drive X is the directory named by DIRHOP_DRIVE_X; without a selected drive
// the root is "/".
std::unique_ptr<FileSystem> makePosixFileSystem(PosixOptions options = {});

// Whether a call on the way to the full path `path` may stall (it leads onto a network, FUSE or
// automount file system), as `fs`, one that makePosixFileSystem made, tells from the mount table.
bool mayStallOn(FileSystem& fs, const std::string& path);

// Screen: the controlling terminal when it can be opened for writing, else standard error.
std::unique_ptr<Console> makePosixConsole();

BlockSource& posixBlockSource();

}  // namespace dirhop
