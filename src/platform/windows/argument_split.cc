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

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args(1);
  std::size_t i = readProgramName(commandLine, args[0]);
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
  return args;
}

}  // namespace dirhop
