// Numbers in the records of the program's own files, read without the locale of the C library.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace dirhop {

// A whole number at the start of `text`, followed by a blank, taken off `text` with the blank.
template <typename T>
bool numberThenBlank(std::string_view& text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() + text.size() || *end != ' ') return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return true;
}

}  // namespace dirhop
