// z_subprg: prints the command that changes to the directory its arguments abbreviate.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "search/messages.h"
#include "search/program.h"
#include "search/settings.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write failure, reported like any other
  auto console = dirhop::makePosixConsole();
  try {
    // Drives are directories the environment names; a person's run names H: and C: itself.
    auto env = dirhop::withDriveDefaults([](const char* name) { return std::getenv(name); },
                                         dirhop::passwordHomeDirectory);
    auto fs = dirhop::makePosixFileSystem(env);
    dirhop::SearchState state(&dirhop::posixBlockSource());
    return dirhop::runProgram(env, std::vector<std::string>(argv, argv + argc), *fs, *console,
                              dirhop::OutputForm::kShellCommand, state);
  } catch (const std::bad_alloc&) {
    console->screen(dirhop::msg::kOutOfMemory);
  } catch (const std::exception& e) {
    console->screen(std::string(dirhop::msg::kFailure) + e.what());
  }
  return 1;
}
