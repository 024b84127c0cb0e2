#include "host/startup_heap.h"

#include <cstddef>
#include <cstdint>

#if defined(__linux__) && defined(__GLIBC__)
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace lumo {

#if defined(__linux__) && defined(__GLIBC__)

namespace {
// Room for everything a start allocates, the back buffer of a large window
// included; what it leaves unused costs address space only.
constexpr std::size_t kRegion = std::size_t(24) << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// The largest threshold the allocator would adapt to by itself, and the trim
// threshold it pairs with it; the region, free at the heap's end, stays.
constexpr int kMappedBlocksFrom = 32 << 20;
constexpr int kTrimAbove = 2 * kMappedBlocksFrom;
}  // namespace

void reserveStartupHeap() {
    if (mallopt(M_MMAP_THRESHOLD, kMappedBlocksFrom) != 1 || mallopt(M_TRIM_THRESHOLD, kTrimAbove) != 1) return;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* volatile block = std::malloc(kRegion);  // volatile: the pair must not be optimised away
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    // Advice only: without huge pages (or with them switched off) the heap
    // stays as it is.
    if (after > start) madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

#else

void reserveStartupHeap() {}

#endif

}  // namespace lumo
