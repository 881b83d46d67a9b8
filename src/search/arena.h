// Memory for the records of one search. Nothing is handed back one record at a time: the arena
// owns every block until it is destroyed, and a caller may rewind it to a mark to reuse memory
// whose records can no longer be reached.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace dirhop {

class Arena {
 public:
  struct Mark {
    std::size_t block = 0;
    std::size_t used = 0;
  };

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // `size` bytes aligned for any record; throws std::bad_alloc when memory runs out.
  void* allocate(std::size_t size);

  Mark mark() const { return {current_, used_}; }

  // Everything allocated after `m` may be handed out again. Blocks are kept for reuse.
  void rewind(Mark m);

  std::size_t reservedBytes() const;

 private:
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };
  static constexpr std::size_t kBlockSize = 64 * 1024;

  std::vector<Block> blocks_;
  std::size_t current_ = 0;  // index of the block being filled
  std::size_t used_ = 0;     // bytes used in that block
};

}  // namespace dirhop
