// Reads a fuzz input as a stream of small choices; past its end every choice is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace dirhop::fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : byte() % n; }
  bool chance(unsigned inEight) { return (byte() & 7u) < inEight; }

  // Up to `maxLength` bytes drawn from `alphabet`.
  std::string text(std::size_t maxLength, std::string_view alphabet) {
    std::string out;
    for (std::size_t n = pick(maxLength + 1); n > 0; --n) out += alphabet[pick(alphabet.size())];
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Stops the run with a finding.
inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace dirhop::fuzz
