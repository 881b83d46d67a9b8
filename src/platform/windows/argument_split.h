// The rule by which a drive-letter system's program splits its own command line into arguments:
// the system hands over one text, and no runtime library may expand "*" or "?" in it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dirhop {

// The arguments of `commandLine`, the program's name first. The name is the first word, or the
// stretch between its double quotes when it begins with one. The rest splits at runs of spaces and
// tabs; a double quote opens a stretch, closed by the next one or the end, whose spaces and tabs
// belong to the argument, and the quotes are dropped; a backslash right before a double quote
// gives a literal double quote. Every other byte passes as it is, so UTF-8 text splits correctly.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The arguments that the command interpreter showed in its echo of the line "rem * #ARGUMENTS#"
// (z.cmd's way to hold them as data): the text between the first and the last "#" of `shown`,
// split by the rule above. False when `shown` holds fewer than two "#".
bool echoedArguments(std::string_view shown, std::vector<std::string>& args);

}  // namespace dirhop
