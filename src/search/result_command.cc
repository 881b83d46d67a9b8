#include "search/result_command.h"

namespace dirhop {
namespace {

bool isBareByte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/._-+,:@%").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string enclose(std::string_view path, char quote) {
  std::string out;
  out.reserve(path.size() + 2);
  out += quote;
  out += path;
  out += quote;
  return out;
}

}  // namespace

std::string quoteForPosixShell(std::string_view path) {
  bool bare = true;
  for (char c : path) bare = bare && isBareByte(static_cast<unsigned char>(c));
  if (bare) return std::string(path);
  if (path.find_first_of("$`\\\"!") == std::string_view::npos) return enclose(path, '"');
  std::string out = "'";
  for (char c : path) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string quoteForCommandInterpreter(std::string_view path) {
  if (path.find_first_of(" &|<>^") != std::string_view::npos) return enclose(path, '"');
  return std::string(path);
}

std::string quotePath(std::string_view path, CommandSyntax syntax) {
  return syntax == CommandSyntax::kPosixShell ? quoteForPosixShell(path)
                                              : quoteForCommandInterpreter(path);
}

}  // namespace dirhop
