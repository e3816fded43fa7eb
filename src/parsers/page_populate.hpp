#pragma once

// Fresh memory costs a page fault per page at its first write: for the hundred megabytes of a
// large import, several times the parsing itself on a virtual machine. The kernel makes pages
// present faster in one call per range, and faster still on several threads side by side.

#include <cstddef>
#include <utility>
#include <vector>

namespace Loader {

/// Makes the pages of the given (start, size in bytes) ranges present and writable, without
/// changing what they hold, on up to 'nb_threads' threads (the calling one among them), and
/// returns once all are: nothing touches the ranges afterwards. Ranges below a megabyte, and
/// null ones, are left alone. Only advice: a kernel without it (before Linux 5.14) does nothing.
void populate_for_writing(const std::vector<std::pair<void*, std::size_t>>& ranges, int nb_threads);

} // namespace Loader
