#pragma once
// The start's fresh memory in large pages. A start touches a few thousand
// new 4 KB pages (the widgets, their styles and texts, the fonts' glyphs, the
// window's 5 MB back buffer), and the first touch of each is a page fault:
// on a virtual machine about 10 µs apiece, a fifth of the whole start. The
// heap is grown once, at the start, by a region the kernel may back with
// 2 MB transparent huge pages where the system offers them, and large blocks
// (the back buffer) are taken from it instead of being mapped page by page.
// Elsewhere than on Linux with the GNU C library both calls do nothing.

namespace lumo {

// Call first thing in main(), before anything is allocated in earnest.
void reserveStartupHeap();

// Call once the first frame is up: the allocator's usual thresholds come
// back, so large blocks are mapped on their own again and memory freed at
// the heap's end is returned to the system as before.
void releaseStartupHeap();

}  // namespace lumo
