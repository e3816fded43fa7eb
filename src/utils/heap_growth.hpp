#pragma once

// How the C library's allocator grows its heaps, set once at the start of a program.
//
// A large mesh build makes millions of small per-vertex lists on several threads. Each thread
// allocates from a heap of its own, which the C library grows by default a page at a time,
// each time with a system call that holds up the page faults of every other thread of the
// process: the threads then take turns instead of working side by side (19 320 such calls in a
// process that imports and builds the 2 M-triangle benchmark mesh, 1 138 with the padding).
// Growing a heap by 16 MB at a time makes that call rare: three million lists on 12 and on 24
// threads took 19 and 25 ms instead of 91 and 175 ms.
//
// Memory: the padding is address space made writable, not memory used; pages become memory only
// when written. Setting it also makes the allocator give every block of 128 kB or more its own
// mapping, returned to the system when freed, instead of serving large blocks from its heaps
// once some have been freed, which it cannot give back while a neighbour is in use. Measured
// with the benchmark's OBJ mesh imported, built and deleted three times in one process: 189,
// 252 and 287 MB of anonymous memory were left afterwards, against 303, 322 and 484 MB without
// it. Each heap may keep up to the padding of free space at its end for its next allocations.

namespace Heap_growth {

/// Bytes each heap grows by beyond what an allocation needs.
const int k_top_pad = 16 << 20;

/// Sets the padding. Call it first in main, before threads exist. (A sanitizer's allocator
/// ignores it.)
void apply();

} // namespace Heap_growth
