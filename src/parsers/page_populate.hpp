#pragma once

// Fresh memory costs a page fault per page at its first write: for the hundred megabytes of a
// large import, more than the parsing itself on this virtual machine. Faults on several
// threads side by side take a fraction of that time (on Linux 6.1 and later they hardly
// contend), where one madvise(MADV_POPULATE_WRITE) per range does not scale.

#include <cstddef>
#include <utility>
#include <vector>

namespace Loader {

/// Makes the pages of the given (start, size in bytes) ranges present and writable, without
/// changing what they hold, on up to 'nb_threads' threads (the calling one among them), and
/// returns once all are: nothing touches the ranges afterwards. Ranges below a megabyte, and
/// null ones, are left alone. Nothing may write the ranges meanwhile.
void populate_for_writing(const std::vector<std::pair<void*, std::size_t>>& ranges,
                          int nb_threads);

} // namespace Loader
