/*
 * Starts one background thread in the constructor to make large buffers present, and joins it in
 * the destructor, so the object's lifetime bounds the work.
 */
#include "parsers/prefault_thread.hpp"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Loader {

namespace {

void prefault(const void* p, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(p) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(p) + bytes) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace

Prefault_thread::Prefault_thread(std::vector<std::pair<const void*, std::size_t>> ranges)
{
    constexpr std::size_t k_min_bytes = std::size_t(1) << 20;
    std::vector<std::pair<const void*, std::size_t>> large;
    for (const auto& r : ranges)
        if (r.first && r.second >= k_min_bytes) large.push_back(r);
    if (large.empty()) return;
    // The list is captured by copy because the thread can outlive this constructor's locals.
    _thread = std::thread([large] {
        for (const auto& r : large)
            prefault(r.first, r.second);
    });
}

Prefault_thread::~Prefault_thread()
{
    // No thread was started if every range was null or too small, and joining then would throw.
    if (_thread.joinable()) _thread.join();
}

} // namespace Loader
