#pragma once

// Large imports spend much of their time faulting in fresh 4 KiB pages; asking
// for transparent huge pages on their big buffers (before anything touches
// them) removes most of that cost. Only advice: where the kernel declines,
// nothing changes.

#include <cstddef>
#include <vector>

namespace Loader {

/// Advises huge pages for the whole pages inside [p, p + bytes).
void advise_huge_pages(const void* p, std::size_t bytes);

/// Reserves room for n elements, advising huge pages for a large new buffer.
template <typename T> void reserve_huge(std::vector<T>& v, std::size_t n)
{
    if (n <= v.capacity()) return;
    v.reserve(n);
    advise_huge_pages(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(T));
}

} // namespace Loader
