/*
 * Runs Prefault_thread over buffers and checks the memory once its destructor has returned. One
 * test writes to a buffer while the object is alive and looks for lost or altered values; the
 * other asks the kernel whether each page of a fresh mapping is present.
 */
#include "parsers/prefault_thread.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

TEST(Prefault_thread, changes_no_data_and_ignores_what_it_cannot_use)
{
    // Buffers being filled while the thread runs: it must only make pages present.
    std::vector<std::uint32_t> big(std::size_t(3) << 20), small(100);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint32_t(i * 2654435761u);
    for (std::size_t i = 0; i < small.size(); ++i)
        small[i] = std::uint32_t(i);
    {
        const Loader::Prefault_thread prefault(
            {{big.data(), big.size() * sizeof(std::uint32_t)},
             {small.data(), small.size() * sizeof(std::uint32_t)},
             {nullptr, std::size_t(1) << 30},
             {big.data() + 1, 0}});
        // These writes may overlap the thread's work. A step of 997 * 4 = 3988 bytes is shorter
        // than a 4096-byte page, so with that size every page gets a write that must survive.
        for (std::size_t i = 0; i < big.size(); i += 997)
            big[i] ^= 1u;
    }
    for (std::size_t i = 0; i < big.size(); ++i)
        ASSERT_EQ(big[i], std::uint32_t(i * 2654435761u) ^ (i % 997 == 0 ? 1u : 0u)) << i;
    for (std::size_t i = 0; i < small.size(); ++i)
        ASSERT_EQ(small[i], std::uint32_t(i)) << i;
}

// The callers rely on it: once the object is gone, nothing touches their buffers any more.
TEST(Prefault_thread, has_made_every_page_present_once_destroyed)
{
#ifndef MADV_POPULATE_WRITE
    GTEST_SKIP() << "no MADV_POPULATE_WRITE on this system";
#else
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = std::size_t(64) << 20;
    // An anonymous mapping gets its pages on first touch, and the test never touches it, so pages
    // found present below come from the object.
    void* fresh = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    {
        const Loader::Prefault_thread prefault({{fresh, bytes}});
    }
    // mincore fills one byte per page and only its lowest bit tells presence. With 4096-byte
    // pages, 64 MiB gives 16384 entries.
    std::vector<unsigned char> in(bytes / page);
    ASSERT_EQ(mincore(fresh, bytes, in.data()), 0);
    std::size_t present = 0;
    for (unsigned char c : in)
        present += c & 1;
    EXPECT_EQ(present, in.size());
    munmap(fresh, bytes);
#endif
}
