#include "platform/windows/argument_split.h"

namespace dirhop {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The program's name, as the system itself reads it to start the program: no escapes.
std::size_t readProgramName(std::string_view line, std::string& name) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    std::size_t end = line.find('"', i + 1);
    if (end == std::string_view::npos) end = line.size();
    name = line.substr(i + 1, end - i - 1);
    return end == line.size() ? end : end + 1;
  }
  std::size_t end = i;
  while (end < line.size() && !isBlank(line[end])) ++end;
  name = line.substr(i, end - i);
  return end;
}

// Adds the arguments of `commandLine` from `i` on (after the program's name) to `args`.
void splitArguments(std::string_view commandLine, std::size_t i, std::vector<std::string>& args) {
  bool inArgument = false;
  bool quoted = false;
  for (; i < commandLine.size(); ++i) {
    char c = commandLine[i];
    if (isBlank(c) && !quoted) {
      inArgument = false;
      continue;
    }
    if (!inArgument) args.emplace_back();
    inArgument = true;
    if (c == '\\' && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
      args.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;  // an empty pair still makes an argument: it was opened above
    } else {
      args.back() += c;
    }
  }
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args(1);
  splitArguments(commandLine, readProgramName(commandLine, args[0]), args);
  return args;
}

bool echoedArguments(std::string_view shown, std::vector<std::string>& args) {
  std::size_t first = shown.find('#');
  std::size_t last = shown.rfind('#');
  if (first == std::string_view::npos || first == last) return false;
  splitArguments(shown.substr(first + 1, last - first - 1), 0, args);
  return true;
}

}  // namespace dirhop
