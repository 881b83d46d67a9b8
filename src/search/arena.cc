#include "search/arena.h"

#include <algorithm>
#include <new>

namespace dirhop {

void* Arena::allocate(std::size_t size) {
  constexpr std::size_t kAlign = alignof(void*);  // every record holds pointers and bytes
  size = (size + kAlign - 1) & ~(kAlign - 1);
  while (current_ < blocks_.size() && used_ + size > blocks_[current_].size) {
    ++current_;  // the rest of this block stays unused until a rewind
    used_ = 0;
  }
  if (current_ == blocks_.size()) {
    addBlock(std::max(size, blocks_.size() < kSmallBlocks ? kBlockSize : kLargeBlock));
  }
  void* p = blocks_[current_].bytes + used_;
  used_ += size;
  return p;
}

void Arena::addBlock(std::size_t size) {
  blocks_.reserve(blocks_.size() + 1);  // so that no block is lost if this throws
  void* bytes = source_ != nullptr ? source_->allocate(size) : ::operator new(size);
  if (bytes == nullptr) throw std::bad_alloc();
  blocks_.push_back({static_cast<std::byte*>(bytes), size});
}

Arena::~Arena() {
  for (const Block& b : blocks_) {
    if (source_ != nullptr) {
      source_->release(b.bytes, b.size);
    } else {
      ::operator delete(b.bytes);
    }
  }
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
