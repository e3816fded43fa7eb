/*
 * Passes the kernel a huge-page hint for a large buffer, trimmed to whole pages because madvise
 * needs a page-aligned start.
 */
#include "parsers/huge_pages.hpp"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Loader {

void advise_huge_pages(const void* p, std::size_t bytes)
{
    // Below a huge page there is nothing to gain.
    constexpr std::size_t k_min_bytes = std::size_t(4) << 20;
    if (p == nullptr || bytes < k_min_bytes) return;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    // Rounded up here and down for the end, leaving out partly covered pages: with 4096-byte
    // pages, 5000 becomes 8192.
    const std::uintptr_t begin = (std::uintptr_t(p) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(p) + bytes) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace Loader
