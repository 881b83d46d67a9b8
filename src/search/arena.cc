#include "search/arena.h"

#include <algorithm>

namespace dirhop {

void* Arena::allocate(std::size_t size) {
  constexpr std::size_t kAlign = alignof(void*);  // every record holds pointers and bytes
  size = (size + kAlign - 1) & ~(kAlign - 1);
  while (current_ < blocks_.size() && used_ + size > blocks_[current_].size) {
    ++current_;  // the rest of this block stays unused until a rewind
    used_ = 0;
  }
  if (current_ == blocks_.size()) {
    std::size_t blockSize = std::max(size, kBlockSize);
    blocks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[blockSize]), blockSize});
  }
  void* p = blocks_[current_].bytes.get() + used_;
  used_ += size;
  return p;
}

void Arena::rewind(Mark m) {
  current_ = m.block;
  used_ = m.used;
}

std::size_t Arena::reservedBytes() const {
  std::size_t total = 0;
  for (const Block& b : blocks_) total += b.size;
  return total;
}

}  // namespace dirhop
