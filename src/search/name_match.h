// Which names an abbreviation admits, and at what match position: the one rule of matching, used
// by the search's levels, by "**" and by the read-ahead workers (through NameTest). Pure: no
// allocation, no state, safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dirhop {

// A to Z become a to z; every other byte, 128 to 255 included, stays as it is: a name is matched
// byte by byte, whatever its encoding.
constexpr char foldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// `text` with foldCase applied to every byte.
void lowerCase(std::string& text);

// Where the abbreviation `abbrev` (lower-cased) first occurs in `name`, A to Z compared without
// case: 1 + its index. 0 when it does not occur but begins with "*" (which admits every name); -1
// when the name is not admitted.
std::int32_t matchPosition(std::string_view abbrev, std::string_view name);

// Whether `name` is one of `names` (lower-cased), A to Z compared without case.
bool isOneOf(const std::vector<std::string>& names, std::string_view name);

// Whether a subdirectory listed as `listed` can be a candidate of a level matched against
// `abbrev`: matchPosition admits it, and it is none of `skippedNames` (lower-cased). Makes no copy
// of the name: the read-ahead workers call it (it is a NameTest::Admits).
bool admitsSubdirectory(std::string_view abbrev, const std::vector<std::string>& skippedNames,
                        std::string_view listed);

}  // namespace dirhop
