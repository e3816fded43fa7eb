#include "utils/prefault_pages.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

/// Pages of [p, p + bytes) that are present (p page-aligned).
std::size_t resident_pages(const void* p, std::size_t bytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    EXPECT_EQ(mincore(const_cast<void*>(p), bytes, in.data()), 0);
    std::size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

/// A fresh private anonymous mapping, none of whose pages is present yet.
struct Fresh_pages
{
    explicit Fresh_pages(std::size_t n) : bytes(n)
    {
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~Fresh_pages()
    {
        if (p != MAP_FAILED) munmap(p, bytes);
    }
    std::size_t bytes;
    void* p;
};

std::uint32_t pattern(std::size_t i)
{
    return std::uint32_t(i * 2654435761u);
}

} // namespace

// The callers rely on it: once the call returns, every page is there and nothing touches them
// any more; what the memory held is kept.
TEST(Prefault_pages, pages_are_present_on_return_and_data_unchanged)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    for (int nb_threads : {0, 1, 4}) {
        SCOPED_TRACE("threads asked for: " + std::to_string(nb_threads));
        Fresh_pages fresh(std::size_t(24) << 20);
        ASSERT_NE(fresh.p, MAP_FAILED);
        ASSERT_EQ(resident_pages(fresh.p, fresh.bytes), 0u);
        // 5 MB, not page-aligned at either end: several pieces, and partial pages at the ends.
        std::vector<std::uint32_t> filled(5 * 256 * 1024 + 3);
        for (std::size_t i = 0; i < filled.size(); ++i)
            filled[i] = pattern(i);
        Parallel::prefault({{fresh.p, fresh.bytes},
                            {reinterpret_cast<const char*>(filled.data()) + 1,
                             filled.size() * sizeof(std::uint32_t) - 2}},
                           nb_threads);
        EXPECT_EQ(resident_pages(fresh.p, fresh.bytes), fresh.bytes / page);
        for (std::size_t i = 0; i < filled.size(); ++i)
            ASSERT_EQ(filled[i], pattern(i)) << "entry " << i;
        for (std::size_t i = 0; i < fresh.bytes; i += page)
            ASSERT_EQ(static_cast<const char*>(fresh.p)[i], 0) << "byte " << i;
    }
}

TEST(Prefault_pages, small_null_and_empty_ranges_are_left_alone)
{
    Fresh_pages small(std::size_t(512) << 10);
    ASSERT_NE(small.p, MAP_FAILED);
    std::vector<std::uint32_t> data(100);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = pattern(i);
    Parallel::prefault({{small.p, small.bytes},
                        {data.data(), data.size() * sizeof(std::uint32_t)},
                        {nullptr, std::size_t(1) << 30},
                        {data.data() + 1, 0}});
    Parallel::prefault(small.p, small.bytes, 4);
    EXPECT_EQ(resident_pages(small.p, small.bytes), 0u);
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i], pattern(i)) << "entry " << i;
}

TEST(Prefault_pages, assign_gives_n_copies_in_new_or_kept_storage)
{
    std::vector<std::vector<int>> lists = {{1, 2}, {3}};
    Parallel::assign_prefaulted(lists, 1 << 20); // new storage
    ASSERT_EQ(lists.size(), std::size_t(1) << 20);
    for (const std::vector<int>& l : lists)
        ASSERT_TRUE(l.empty());
    lists[5] = {7};
    const std::vector<int>* storage = lists.data();
    Parallel::assign_prefaulted(lists, 1000, std::vector<int>{4}); // the same storage
    EXPECT_EQ(lists.data(), storage);
    EXPECT_EQ(lists, std::vector<std::vector<int>>(1000, std::vector<int>{4}));
}
