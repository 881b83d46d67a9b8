// Writing a path into the command that the calling shell runs, so that every byte of every
// directory name arrives as data and nothing in it is ever run.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace dirhop {

// POSIX shells: bare when every byte is a letter, a digit or one of / . _ - + , : @ %; between
// double quotes when no byte is special inside them ($ ` \ " !); else between single quotes,
// each ' written as '\''.
std::string quoteForPosixShell(std::string_view path);

// A drive-letter command interpreter: between double quotes when the path holds a space or one of
// & | < > ^, else bare.
std::string quoteForCommandInterpreter(std::string_view path);

std::string quotePath(std::string_view path, CommandSyntax syntax);

}  // namespace dirhop
