/*
 * Serves memory blocks from the C heap, the large ones aligned and, on Linux, offered for huge
 * pages.
 */
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdlib>

#include "platform/posix/platform.h"

namespace dirhop {
namespace {

class PosixBlockSource final : public BlockSource {
 public:
  void* allocate(std::size_t size) override {
    if (size < kLargeBlock) return std::malloc(size);
    // aligned_alloc may require a multiple of the alignment: a request of kLargeBlock + 1 bytes
    // becomes 2 * kLargeBlock.
    std::size_t rounded = (size + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
    void* block = std::aligned_alloc(kLargeBlock, rounded);
#ifdef MADV_HUGEPAGE                                               // Linux only
    if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);  // a hint: fine if refused
#endif
    return block;
  }
  // free takes blocks from malloc and aligned_alloc alike, so the size is not needed.
  void release(void* block, std::size_t) override { std::free(block); }
};

}  // namespace

BlockSource& posixBlockSource() {
  static PosixBlockSource source;
  return source;
}

}  // namespace dirhop
