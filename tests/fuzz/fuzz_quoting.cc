// The quoting of the result path. A POSIX shell reads the word back as exactly the path and
// nothing in it is expanded or run; a drive-letter interpreter sees none of its separators
// outside double quotes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "byte_reader.h"
#include "search/result_command.h"

namespace {

using dirhop::fuzz::require;

bool isBare(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
}

// Reads `word` as sh, dash, bash and zsh read one word of `cd WORD`, accepting only forms in which
// no byte is special: bare bytes, '...' runs, "..." runs without $ ` \ " !, and \' between runs.
bool readPosixWord(std::string_view word, std::string& value) {
  value.clear();
  std::size_t i = 0;
  while (i < word.size()) {
    char c = word[i];
    if (c == '\'') {
      std::size_t end = word.find('\'', i + 1);
      if (end == std::string_view::npos) return false;
      value.append(word.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '"') {
      std::size_t end = word.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      std::string_view inside = word.substr(i + 1, end - i - 1);
      if (inside.find_first_of("$`\\!") != std::string_view::npos) return false;
      value.append(inside);
      i = end + 1;
    } else if (c == '\\' && i + 1 < word.size() && word[i + 1] == '\'') {
      value += '\'';
      i += 2;
    } else if (isBare(c)) {
      value += c;
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Result paths are absolute and hold no zero byte.
  std::string path = "/";
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) path += static_cast<char>(data[i]);
  }
  std::string word = dirhop::quoteForPosixShell(path);
  std::string value;
  require(readPosixWord(word, value), "the POSIX word holds a byte a shell would act on");
  require(value == path, "the POSIX word does not read back as the path");
  require(word.size() <= 4 * path.size() + 2, "the POSIX word grows out of proportion");

  // Names on a drive-letter system hold no control byte and none of " * / : < > ? \ |.
  std::string dosPath = "\\";
  for (char c : path) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && std::string_view("\"*/:<>?\\|").find(c) == std::string_view::npos)
      dosPath += c;
    if (c == '/') dosPath += '\\';
  }
  std::string command = dirhop::quoteForCommandInterpreter(dosPath);
  std::string_view inner = command;
  if (!inner.empty() && inner.front() == '"') {
    require(inner.size() >= 2 && inner.back() == '"', "an open double quote");
    inner = inner.substr(1, inner.size() - 2);
  } else {
    require(inner.find_first_of(dirhop::kInterpreterSpecial) == std::string_view::npos,
            "an interpreter separator outside double quotes");
  }
  require(inner == dosPath, "the interpreter form does not read back as the path");
  return 0;
}
