#pragma once
// The start's fresh memory in large pages. A start touches a few thousand
// new 4 KB pages (the widgets, their styles and texts, the fonts' glyphs, the
// window's 5 MB back buffer), and the first touch of each is a page fault:
// on a virtual machine about 10 µs apiece, a fifth of the whole start. The
// heap is grown once, at the start, by a region the kernel may back with
// 2 MB transparent huge pages where the system offers them, and large blocks
// (the back buffer) are taken from it instead of being mapped page by page.
//
// The allocator is left where its own adaptation ends up once a large block
// was freed: blocks up to 32 MB come from the heap, and up to twice that may
// stay free at its end. Left adaptive, it maps each large block on its own
// until one is freed; fixing it keeps later large blocks (a file read, an
// import's buffers) from being mapped and faulted in page by page each time.
// Elsewhere than on Linux with the GNU C library this does nothing.

namespace lumo {

// Call first thing in main(), before anything is allocated in earnest.
void reserveStartupHeap();

}  // namespace lumo
