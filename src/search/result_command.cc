/*
 * Turns each found candidate into bytes on standard output, in the form chosen when the writer was
 * built. The command forms quote the path for their shell; the path forms send it raw with a
 * closing byte. Except for the list, output is left unflushed for the caller to flush.
 */
#include "search/result_command.h"

#include "platform/console.h"
#include "platform/file_system.h"
#include "search/drive_list.h"
#include "search/messages.h"

namespace dirhop {
namespace {

// Bytes from 128 up are not bare, so a name with any non-ASCII letter gets quoted.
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
      // Nothing can be escaped between single quotes, so the quote is closed, an escaped one
      // written, and a new one opened: a$b'c becomes 'a$b'\''c'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string quoteForCommandInterpreter(std::string_view path) {
  if (path.find_first_of(kInterpreterSpecial) != std::string_view::npos) return enclose(path, '"');
  return std::string(path);
}

bool ResultWriter::take(const SearchResult& result) {
  const std::string_view path = result.candidate.path();
  const PlatformTraits& traits = fs_.traits();
  switch (form_) {
    case OutputForm::kShellCommand:
      console_.out(msg::kChangeDir);
      console_.out(quoteForPosixShell(fs_.resultPath(path)));
      return false;
    case OutputForm::kInterpreterCommand:
      // The drive line comes first because cd alone does not leave the current drive.
      if (result.drive != '\0' && traits.hasDriveLine) {
        console_.out(withLetter(msg::kDriveLine, result.drive));
      }
      console_.out(msg::kChangeDir);
      console_.out(quoteForCommandInterpreter(fs_.resultPath(path)));
      return false;
    case OutputForm::kPath: {
      // The closing separator keeps a line feed at the end of a name safe from a shell's
      // command substitution, which strips trailing line feeds.
      std::string full = fs_.fullPath(path);
      if (full.empty() || full.back() != traits.separator) full += traits.separator;
      console_.out(full);
      return false;
    }
    case OutputForm::kPathList: {
      std::string full = fs_.fullPath(path);
      // A repeated path goes on searching without counting towards the limit.
      if (!listed_.insert(full).second) return true;
      full += '\0';
      console_.out(full);
      written_ = console_.flushOutput();
      // With a limit of 2, the first new path gives 1 < 2 and goes on; the second ends the search,
      // as does a failed flush.
      return written_ && (most_ == 0 || static_cast<long>(listed_.size()) < most_);
    }
  }
  return false;
}

}  // namespace dirhop
