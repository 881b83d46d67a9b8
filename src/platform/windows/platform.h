// How the Windows platform is made: what it takes from the settings, and the file system, the
// console and the memory it gives the search. Only the Windows program's start includes this.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/limits.h"
#include "platform/memory.h"

namespace dirhop {

struct WindowsOptions {
  // How long a listing, a change of directory or a look at a link on a network drive or path is
  // waited for, and when the run ends, counted from `runStart`.
  Limits limits;
  SteadyClock::TimePoint runStart = SteadyClock::TimePoint::clock::now();
  // For the tests only (the test build sets it): a directory of this name counts as on a network
  // drive and never answers.
  std::wstring stalledNameForTests;
};

// The real drives of a drive-letter system. A name that `codePage`, the code page the result is
// written in, cannot represent is not listed.
std::unique_ptr<FileSystem> makeWindowsFileSystem(unsigned codePage, const WindowsOptions& options);

// Screen: the console, else standard error. Standard output in text mode and in `codePage`, the
// code page in which the caller reads it back.
std::unique_ptr<Console> makeWindowsConsole(unsigned codePage);

BlockSource& windowsBlockSource();

}  // namespace dirhop
