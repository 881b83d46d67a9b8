// z_subprg: prints the command that changes to the directory its arguments abbreviate.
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
#include "platform/posix/platform.h"
#include "search/messages.h"
#include "search/program.h"

int main(int argc, char** argv) {
  const dirhop::SteadyClock clock;  // the run begins
  std::signal(SIGPIPE, SIG_IGN);    // a closed pipe is a write failure, reported like any other
  auto console = dirhop::makePosixConsole();
  try {
    // The settings and the platform read the environment through this one lookup.
    const dirhop::EnvironmentLookup env = [](const char* name) { return std::getenv(name); };
    std::unique_ptr<dirhop::FileSystem> fs;
    auto fileSystem = [&](const dirhop::Settings& settings) -> dirhop::FileSystem& {
      fs = dirhop::makePosixFileSystem(dirhop::posixOptions(settings, clock, env));
      return *fs;
    };
    dirhop::SearchState state(&dirhop::posixBlockSource());
    return dirhop::runProgram(env, std::vector<std::string>(argv, argv + argc), fileSystem, clock,
                              *console, dirhop::OutputForm::kShellCommand, state);
  } catch (const std::bad_alloc&) {
    console->screen(dirhop::msg::kOutOfMemory);
  } catch (const std::exception& e) {
    console->screen(std::string(dirhop::msg::kFailure) + e.what());
  }
  return 1;
}
