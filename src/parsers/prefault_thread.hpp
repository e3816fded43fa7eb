#pragma once

// Makes the pages of a few freshly reserved buffers present on a thread of its own while the
// caller fills them. A large import writes some hundred megabytes into new memory, and
// faulting it in page by page as the parser writes costs about a sixth of the import; the
// kernel does it faster in one call per buffer, and here it happens beside the parsing.
// Only advice: where the kernel lacks it (before Linux 5.14) nothing happens.

#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

namespace Loader {

class Prefault_thread
{
public:
    /// Starts on the given (start, size in bytes) ranges; those below a megabyte are left alone.
    /// The caller keeps every range where it is (no reallocation, no freeing) until this object
    /// is gone: the thread would otherwise touch memory that may belong to something else.
    explicit Prefault_thread(std::vector<std::pair<const void*, std::size_t>> ranges);
    /// Waits for the thread: once it returns, the pages are present and nothing touches them.
    ~Prefault_thread();
    Prefault_thread(const Prefault_thread&) = delete;
    Prefault_thread& operator=(const Prefault_thread&) = delete;

private:
    std::thread _thread;
};

} // namespace Loader
