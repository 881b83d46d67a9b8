// Which names a drive-letter system's plain paths can address. Other systems (a Linux tool, a
// network share, a subsystem for Linux) create names that the Win32 path rules would change or
// read as a device: such a directory cannot be entered by the path the program writes.
#pragma once

#include <string_view>

namespace dirhop {

// Whether `name` (UTF-8, as listed) is reached by a path that names it: false for a name that ends
// in "." or a blank, which the path rules strip, and for a device name (CON PRN AUX NUL CONIN$
// CONOUT$ COM1-9 LPT1-9, also with a superscript 1, 2 or 3) in any case, alone or before an
// extension ("nul.x.y") or blanks ("con .txt"), which names the device wherever it stands.
bool isAddressableName(std::string_view name);

}  // namespace dirhop
