#include "parsers/bus_error_watch.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace Loader {

namespace {

struct Slot
{
    /// Start of the range, 0 while the slot is free; written last when a range is watched.
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> tripped{false};
    /// Taken by a watch (set before begin, cleared after it).
    std::atomic<bool> taken{false};
};

Slot g_slots[Bus_error_watch::k_nb_slots];
std::uintptr_t g_page_size = 4096;
/// The disposition found when the handler was installed; faults that are not ours go there.
struct sigaction g_previous;
std::mutex g_install_mutex;

void forward(int sig, siginfo_t* info, void* context)
{
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The default action: a fault repeats when the handler returns and then ends the process
    // as it would have without us; a signal sent by kill() is raised again (it stays blocked
    // until the handler returns).
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    if (info->si_code <= 0) raise(sig);
}

void on_bus_error(int sig, siginfo_t* info, void* context)
{
    const int saved_errno = errno;
    const std::uintptr_t addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code > 0) { // raised by the kernel for a fault at si_addr
        for (Slot& s : g_slots) {
            const std::uintptr_t begin = s.begin.load(std::memory_order_acquire);
            if (!begin) continue;
            const std::size_t size = s.size.load(std::memory_order_relaxed);
            if (addr < begin || addr - begin >= size) continue;
            // Zeros from the faulting page to the end of the range, in place of what the file
            // no longer has. mmap is a bare system call here: nothing it does can deadlock
            // with the interrupted code.
            const std::uintptr_t page = addr & ~(g_page_size - 1);
            const std::uintptr_t end = (begin + size + g_page_size - 1) & ~(g_page_size - 1);
            void* p = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (p == MAP_FAILED) break;
            s.tripped.store(true, std::memory_order_release);
            errno = saved_errno;
            return;
        }
    }
    forward(sig, info, context);
    errno = saved_errno;
}

/// Makes on_bus_error the SIGBUS handler, keeping what was there for the faults that are not
/// ours. Checked at every watch: something installed after us is kept behind us the same way.
bool install_handler()
{
    const std::lock_guard<std::mutex> lock(g_install_mutex);
    struct sigaction current;
    if (sigaction(SIGBUS, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_bus_error) return true;
    g_page_size = std::uintptr_t(sysconf(_SC_PAGESIZE));
    g_previous = current;
    struct sigaction ours = {};
    ours.sa_sigaction = on_bus_error;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    return sigaction(SIGBUS, &ours, nullptr) == 0;
}

} // namespace

Bus_error_watch::Bus_error_watch(const void* begin, std::size_t size)
{
    if (!begin || size == 0 || !install_handler()) return;
    for (int i = 0; i < k_nb_slots; ++i) {
        bool expected = false;
        Slot& s = g_slots[i];
        if (!s.taken.compare_exchange_strong(expected, true)) continue;
        s.tripped.store(false, std::memory_order_relaxed);
        s.size.store(size, std::memory_order_relaxed);
        s.begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
        _slot = i;
        return;
    }
}

Bus_error_watch::~Bus_error_watch()
{
    if (_slot < 0) return;
    Slot& s = g_slots[_slot];
    s.begin.store(0, std::memory_order_release);
    s.taken.store(false, std::memory_order_release);
}

bool Bus_error_watch::tripped() const
{
    return _slot >= 0 && g_slots[_slot].tripped.load(std::memory_order_acquire);
}

} // namespace Loader
