// z_subprg: prints the command that changes to the directory its arguments abbreviate.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/platform_settings.h"
#include "platform/posix/memory_file.h"
#include "platform/posix/platform.h"
#include "platform/posix/text_file.h"
#include "search/jump_memory.h"
#include "search/messages.h"
#include "search/program.h"
#include "search/settings.h"

int main(int argc, char** argv) {
  const dirhop::SteadyClock clock;  // the run begins
  std::signal(SIGPIPE, SIG_IGN);    // a closed pipe is a write failure, reported like any other
#ifdef SIGIO
  // A rewrite of the memory holds a lease on the old file for no time (memory_file.h); should
  // another process open that file meanwhile, the system tells with SIGIO, which would end the run.
  std::signal(SIGIO, SIG_IGN);
#endif
  auto console = dirhop::makePosixConsole();
  try {
    // The settings and the platform read the environment through this one lookup.
    // A person's run (DIRHOP_INTERACTIVE=1) names drives H: and C: itself.
    const dirhop::EnvironmentLookup env = dirhop::withDriveDefaults(
        [](const char* name) { return std::getenv(name); }, dirhop::passwordHomeDirectory);
    std::unique_ptr<dirhop::FileSystem> fs;
    auto fileSystem = [&](const dirhop::PlatformSettings& settings) -> dirhop::FileSystem& {
      fs = dirhop::makePosixFileSystem(dirhop::posixOptions(settings, clock, env));
      return *fs;
    };
    // The memory of visits: found only when DIRHOP_MEMORY asks for it, or by --memory.
    const char* home = env("HOME");
    const char* stateHome = env("XDG_STATE_HOME");
    dirhop::PosixMemoryFile memory(dirhop::PosixMemoryFile::folderFor(
        stateHome != nullptr ? stateHome : "",
        home != nullptr && home[0] == '/' ? home : dirhop::passwordHomeDirectory()));
    // Nothing of the memory is touched where a call may stall: the search's own file system tells,
    // or, for --memory, one made for the question.
    memory.setMayStall([&](const std::string& folder) {
      if (!fs) {
        dirhop::PlatformSettings asked;
        asked.readAhead = 0;
        fs = dirhop::makePosixFileSystem(dirhop::posixOptions(asked, clock, env));
      }
      return dirhop::mayStallOn(*fs, folder);
    });
    const char* memorySetting = env("DIRHOP_MEMORY");
    const bool memoryOff = memorySetting != nullptr && std::string_view(memorySetting) == "0";
    std::vector<std::string> args(argv, argv + argc);
    int code = 0;
    if (args.size() >= 2 && args[1] == "--memory") {
      dirhop::MemoryPlaces places;
      if (char* here = getcwd(nullptr, 0); here != nullptr) {
        places.here = here;
        std::free(here);
      }
      places.home = home != nullptr && home[0] == '/' ? home : dirhop::passwordHomeDirectory();
      code = dirhop::memoryCommand(
          args, memoryOff ? nullptr : &memory,
          [] { return dirhop::readAll(STDIN_FILENO, dirhop::kMostImportBytes + 1); }, *console,
          places);
    } else {
      dirhop::SearchState state(&dirhop::posixBlockSource());
      state.memoryFile = &memory;
      code = dirhop::runProgram(env, args, fileSystem, clock, *console,
                                dirhop::OutputForm::kShellCommand, state);
    }
    // The result is written: the caller's $(...) returns now, whatever the end of the file
    // system's work (workers, helpers) may still take.
    close(STDOUT_FILENO);
    return code;
  } catch (const std::bad_alloc&) {
    console->screen(dirhop::msg::kOutOfMemory);
  } catch (const std::exception& e) {
    console->screen(std::string(dirhop::msg::kFailure) + e.what());
  }
  return 1;
}
