// Large blocks straight from the system, committed as they are touched; large pages are left
// alone, since they need a privilege that ordinary users do not hold.
#include "platform/memory.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/platform.h"

namespace dirhop {
namespace {

class WindowsBlockSource final : public BlockSource {
 public:
  void* allocate(std::size_t size) override {
    if (size < kLargeBlock) return std::malloc(size);
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  }
  void release(void* block, std::size_t size) override {
    if (size < kLargeBlock) {
      std::free(block);
    } else {
      VirtualFree(block, 0, MEM_RELEASE);
    }
  }
};

}  // namespace

BlockSource& windowsBlockSource() {
  static WindowsBlockSource source;
  return source;
}

}  // namespace dirhop
