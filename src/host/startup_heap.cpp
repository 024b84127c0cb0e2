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
// The allocator's own defaults, restored once the window is up.
constexpr int kDefaultThreshold = 128 << 10;
}  // namespace

void reserveStartupHeap() {
    // Blocks up to 32 MB come from the heap, and freeing at its end keeps the
    // region instead of handing it back.
    if (mallopt(M_MMAP_THRESHOLD, 32 << 20) != 1 || mallopt(M_TRIM_THRESHOLD, 128 << 20) != 1) return;
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* volatile block = std::malloc(kRegion);  // volatile: the pair must not be optimised away
    std::free(block);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    // Advice only: without huge pages (or with them switched off) the heap
    // stays as it is.
    if (after > start) madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

void releaseStartupHeap() {
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
}

#else

void reserveStartupHeap() {}
void releaseStartupHeap() {}

#endif

}  // namespace lumo
