// Memory for the records of one search. Nothing is handed back one record at a time: the arena
// owns every block until it is destroyed, and a caller may rewind it to a mark to reuse memory
// whose records can no longer be reached.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/memory.h"

namespace dirhop {

class Arena {
 public:
  struct Mark {
    std::size_t block = 0;
    std::size_t used = 0;
  };

  // Blocks come from `source`, or from the C++ heap without one.
  explicit Arena(BlockSource* source = nullptr) : source_(source) {}
  ~Arena();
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
    std::byte* bytes;
    std::size_t size;
  };
  // Small blocks first, so that an ordinary search stays small; after a megabyte, large ones.
  static constexpr std::size_t kBlockSize = 64 * 1024;
  static constexpr std::size_t kSmallBlocks = 16;

  void addBlock(std::size_t size);

  BlockSource* source_;
  std::vector<Block> blocks_;
  std::size_t current_ = 0;  // index of the block being filled
  std::size_t used_ = 0;     // bytes used in that block
};

}  // namespace dirhop
