// The drive list: the drives of the command line, searched one after another from their roots,
// with the progress line on the screen.
#pragma once

#include <string>

#include "search/search_state.h"

namespace dirhop {

class Console;
class FileSystem;

// `text` with every X replaced by `letter`; a text without X is returned as it is.
std::string withLetter(const char* text, char letter);

// Makes the drive at currentDrive current and shows the progress text. When the drive is not
// present, shows the drive message and returns false: the run ends with exit code 1.
bool selectDrive(SearchState& s, FileSystem& fs, Console& console);

bool anotherDriveFollows(const SearchState& s);

// Moves to the next drive and sets up a fresh start level at its root. False as selectDrive.
bool switchDrive(SearchState& s, FileSystem& fs, Console& console);

}  // namespace dirhop
