#pragma once

// Makes the pages of freshly allocated memory present before it is written, on several
// threads side by side. Fresh memory costs a page fault per page at its first write; where one
// thread writes a few hundred megabytes (a vector constructing its elements, a parser filling
// its lists, a GL driver copying a buffer), the faults cost more than the writes, and the
// kernel takes them side by side when they come from several threads.
//
// Each thread writes one byte of every page of its pieces, leaving it as it was. Measured on
// this 15-core virtual machine: for 100 MB of fresh pages 13-19 ms on 8 or 15 threads against
// 47-67 ms on one; asking for the pages with madvise(MADV_POPULATE_WRITE) instead took as long
// on 4 to 8 threads and longer on 15, and made the 198 MB OBJ import of mesh_load_bench
// 20-30 ms slower than touching. The OFF import gains as much from a prefault before it
// parses as from one on a thread beside the parsing.

#include <cstddef>
#include <utility>
#include <vector>

namespace Parallel {

/// Start and size in bytes of a range of memory.
using Byte_range = std::pair<const void*, std::size_t>;

/// Makes the whole pages of the given ranges present and writable, without changing what they
/// hold, on up to nb_threads threads (the calling one among them; 0: as many as pay), and
/// returns once all are: nothing touches the ranges afterwards. Ranges below a megabyte, and
/// null ones, are left alone. Nothing else may write the ranges meanwhile.
void prefault(const std::vector<Byte_range>& ranges, int nb_threads = 0);
inline void prefault(const void* p, std::size_t bytes, int nb_threads = 0)
{
    prefault({{p, bytes}}, nb_threads);
}

/// v holds n copies of value, the pages of new storage made present by prefault before the
/// vector writes them.
template <class T> void assign_prefaulted(std::vector<T>& v, std::size_t n, const T& value = T())
{
    if (v.capacity() < n) {
        std::vector<T>().swap(v);
        v.reserve(n);
        prefault(v.data(), n * sizeof(T));
    }
    v.assign(n, value);
}

} // namespace Parallel
