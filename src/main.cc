// z_subprg: prints the command that changes to the directory its arguments abbreviate.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/platform_settings.h"
#include "platform/posix/platform.h"
#include "search/messages.h"
#include "search/program.h"
#include "search/settings.h"

int main(int argc, char** argv) {
  const dirhop::SteadyClock clock;  // the run begins
  std::signal(SIGPIPE, SIG_IGN);    // a closed pipe is a write failure, reported like any other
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
    dirhop::SearchState state(&dirhop::posixBlockSource());
    int code = dirhop::runProgram(env, std::vector<std::string>(argv, argv + argc), fileSystem,
                                  clock, *console, dirhop::OutputForm::kShellCommand, state);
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
