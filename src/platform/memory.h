// Blocks of memory for the records of a search. A level of a hundred thousand names needs
// megabytes at once; where the system offers large pages, taking them in a few faults instead of
// a thousand small ones is most of the difference.
#pragma once

#include <cstddef>

namespace dirhop {

class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // `size` bytes aligned for any record, or nullptr when memory runs out.
  virtual void* allocate(std::size_t size) = 0;
  virtual void release(void* block, std::size_t size) = 0;
};

// Blocks of at least kLargeBlock bytes are asked for on large pages.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

}  // namespace dirhop
