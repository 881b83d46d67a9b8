// The commands that show and tend the memory: `z_subprg --memory ...`.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dirhop {

class Console;
class MemoryFile;

// Where the user is, for the commands that name places from there: full paths, empty when
// unknown.
struct MemoryPlaces {
  std::string here;  // the current directory
  std::string home;  // the home directory
  // Between the names of a path: '/' (a full path starts with it), or '\\' on a system of
  // drives (a full path starts with its drive, "C:\").
  char separator = '/';
};

// `z_subprg --memory ...` (argv[1] is "--memory"): "list [WORDS]", "forget PATH" (a full path,
// or ".", "~", "~/..." or one relative to the current directory), "import" (lines "SCORE PATH"
// read by `input`), "add PATH". `file` is null when the memory is off. Returns the exit code.
int memoryCommand(const std::vector<std::string>& argv, MemoryFile* file,
                  const std::function<std::string()>& input, Console& console,
                  const MemoryPlaces& places = {});

}  // namespace dirhop
