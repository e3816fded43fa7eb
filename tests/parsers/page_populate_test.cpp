#include "parsers/page_populate.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

/// Pages of [p, p + bytes) that are present (p page-aligned).
std::size_t resident_pages(void* p, std::size_t bytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    EXPECT_EQ(mincore(p, bytes, in.data()), 0);
    std::size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}

} // namespace

TEST(Page_populate, pages_are_present_on_return_and_data_unchanged)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = std::size_t(24) << 20;
    void* fresh = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    // Data written before stays; a range below a megabyte and a null one are left alone.
    std::vector<std::uint32_t> filled(std::size_t(1) << 20), small(100);
    for (std::size_t i = 0; i < filled.size(); ++i)
        filled[i] = std::uint32_t(i * 2654435761u);
    for (std::size_t i = 0; i < small.size(); ++i)
        small[i] = std::uint32_t(i);
    ASSERT_LT(resident_pages(fresh, bytes), bytes / page / 2);
    Loader::populate_for_writing({{fresh, bytes},
                                  {filled.data(), filled.size() * sizeof(std::uint32_t)},
                                  {small.data(), small.size() * sizeof(std::uint32_t)},
                                  {nullptr, std::size_t(1) << 30}},
                                 4);
    // Nothing goes on after the return: every page is there already.
    EXPECT_EQ(resident_pages(fresh, bytes), bytes / page);
    for (std::size_t i = 0; i < filled.size(); ++i)
        ASSERT_EQ(filled[i], std::uint32_t(i * 2654435761u)) << i;
    for (std::size_t i = 0; i < small.size(); ++i)
        ASSERT_EQ(small[i], std::uint32_t(i)) << i;
    for (std::size_t i = 0; i < bytes; i += page)
        ASSERT_EQ(static_cast<const char*>(fresh)[i], 0) << i;
    munmap(fresh, bytes);
}
