#include "utils/prefault_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(Prefault_pages, changes_no_data)
{
    // 5 MB, not page-aligned at either end: several ranges, and partial pages at the ends.
    std::vector<std::uint32_t> data(5 * 256 * 1024 + 3);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint32_t(i * 2654435761u);
    Parallel::prefault(reinterpret_cast<const char*>(data.data()) + 1, data.size() * 4 - 2);
    Parallel::prefault(data.data(), 100); // too small: left alone
    for (std::size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(data[i], std::uint32_t(i * 2654435761u)) << "entry " << i;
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
