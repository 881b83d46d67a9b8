// The commands that show and tend the memory: `z_subprg --memory ...`.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dirhop {

class Console;
class MemoryFile;

// `z_subprg --memory ...` (argv[1] is "--memory"): "list", "forget PATH", "import" (lines
// "SCORE PATH" read by `input`), "add PATH". `file` is null when the memory is off. Returns the
// exit code.
int memoryCommand(const std::vector<std::string>& argv, MemoryFile* file,
                  const std::function<std::string()>& input, Console& console);

}  // namespace dirhop
