#include "platform/windows/addressable_name.h"

#include <array>

namespace dirhop {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameLetters(std::string_view text, std::string_view upperWord) {
  if (text.size() != upperWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upper(text[i]) != upperWord[i]) return false;
  }
  return true;
}

// A port's number: a digit 1 to 9, or the superscript one, two or three in UTF-8.
bool isPortNumber(std::string_view text) {
  if (text.size() == 1) return text[0] >= '1' && text[0] <= '9';
  return text == "\xc2\xb9" || text == "\xc2\xb2" || text == "\xc2\xb3";
}

bool isDeviceName(std::string_view stem) {
  constexpr std::array<std::string_view, 6> kDevices{"CON", "PRN",    "AUX",
                                                     "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kDevices) {
    if (sameLetters(stem, device)) return true;
  }
  return stem.size() > 3 &&
         (sameLetters(stem.substr(0, 3), "COM") || sameLetters(stem.substr(0, 3), "LPT")) &&
         isPortNumber(stem.substr(3));
}

}  // namespace

bool isAddressableName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  // The device is named by what stands before the first dot, blanks before that dot dropped.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return !isDeviceName(stem);
}

}  // namespace dirhop
