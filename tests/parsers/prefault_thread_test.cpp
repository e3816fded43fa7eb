#include "parsers/prefault_thread.hpp"

#include <gtest/gtest.h>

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
        for (std::size_t i = 0; i < big.size(); i += 997)
            big[i] ^= 1u;
    }
    for (std::size_t i = 0; i < big.size(); ++i)
        ASSERT_EQ(big[i], std::uint32_t(i * 2654435761u) ^ (i % 997 == 0 ? 1u : 0u)) << i;
    for (std::size_t i = 0; i < small.size(); ++i)
        ASSERT_EQ(small[i], std::uint32_t(i)) << i;
}
