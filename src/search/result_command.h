// Writing what the search found for its caller: a command that changes to the directory, the
// bare path, or the list of every match. Every form is written here, so that every directory name
// arrives as data and nothing in it is ever run.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "search/search_driver.h"

namespace dirhop {

class Console;
class FileSystem;

enum class OutputForm {
  kShellCommand,        // "cd PATH" for a POSIX shell, quoted
  kInterpreterCommand,  // an optional drive line "X:", then "cd PATH" for a drive-letter system
  kPath,                // the full path and one separator, unquoted, no line end
  kPathList,            // each full path once, followed by a NUL byte
};

// POSIX shells: bare when every byte is a letter, a digit or one of / . _ - + , : @ %; between
// double quotes when no byte is special inside them ($ ` \ " !); else between single quotes,
// each ' written as '\''.
std::string quoteForPosixShell(std::string_view path);

// What a drive-letter command interpreter acts on outside double quotes: the space, the command
// separators and redirections, its escape, its parentheses, the separators of a command's
// arguments, and the marks of variables (percent always, "!" under delayed expansion).
inline constexpr char kInterpreterSpecial[] = " &|<>^(),;=%!";

// A drive-letter command interpreter: between double quotes when the path holds one of
// kInterpreterSpecial, else bare. The quotes keep the command one argument; "%" and "!" are still
// expanded inside them, so a caller that must enter any name takes the path form, as data.
std::string quoteForCommandInterpreter(std::string_view path);

// Writes each result to standard output in one form. Asks for more results only in the list
// form, until it holds `most` (0: no limit); a list is written out result by result, as it grows.
class ResultWriter final : public ResultSink {
 public:
  ResultWriter(OutputForm form, const FileSystem& fs, Console& console, long most = 0)
      : form_(form), fs_(fs), console_(console), most_(most) {}

  bool take(const SearchResult& result) override;

  // False once standard output could not take a result of the list.
  bool written() const { return written_; }

 private:
  OutputForm form_;
  const FileSystem& fs_;
  Console& console_;
  long most_;
  std::unordered_set<std::string> listed_;  // drives may overlap: each path is listed once
  bool written_ = true;
};

}  // namespace dirhop
