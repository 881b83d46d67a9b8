// z_subprg: prints the command that changes to the directory its arguments abbreviate.
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "search/command_line.h"
#include "search/messages.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a write failure, reported like any other
  auto console = dirhop::makePosixConsole();
  int code = 1;
  try {
    auto fs = dirhop::makePosixFileSystem();
    dirhop::SearchState state(&dirhop::posixBlockSource());
    code =
        dirhop::runCommandLine(state, std::vector<std::string>(argv, argv + argc), *fs, *console);
  } catch (const std::bad_alloc&) {
    console->screen(dirhop::msg::kOutOfMemory);
    return 1;
  }
  if (!console->flushOutput()) {
    console->screen(dirhop::msg::kOutputFailed);
    return 1;
  }
  return code;
}
