#pragma once

// Makes the pages of freshly allocated memory present before it is written, several threads
// side by side. A large mesh build writes some hundred megabytes into new memory; where one
// thread writes it (a vector constructing its elements, a GL driver copying a buffer), the
// page faults cost more than the writes, and the kernel takes them in parallel when asked.
// Only advice: where the kernel lacks it (before Linux 5.14) nothing happens.

#include <cstddef>
#include <vector>

namespace Parallel {

/// Asks for the whole pages of [p, p + bytes) to be present, changing no data. Small ranges
/// are left alone.
void prefault(const void* p, std::size_t bytes);

/// v holds n copies of value, the pages of new storage faulted in by prefault before the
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
