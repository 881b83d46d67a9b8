// Text at the border of a drive-letter system: the program holds names as UTF-8, the system's
// calls take UTF-16, and what the caller reads back travels in the console's output code page.
#pragma once

#include <string>
#include <string_view>

namespace dirhop {

std::wstring toWide(std::string_view utf8);

// A lone surrogate, which no name typed at a console holds, becomes U+FFFD.
std::string toUtf8(std::wstring_view wide);

// The code page in which a console shows and a command script reads our standard output: the
// console's output code page. Without a console the system answers 0, and a reader that asks the
// same question (the command interpreter does) converts with 0, the ANSI code page: so do we.
unsigned outputCodePage();

// Whether `text` comes back unchanged after a trip through `codePage`.
bool fitsCodePage(std::wstring_view text, unsigned codePage);

// `utf8` in `codePage`, whatever fits. False when some character did not fit.
bool toCodePage(std::string_view utf8, unsigned codePage, std::string& out);

}  // namespace dirhop
