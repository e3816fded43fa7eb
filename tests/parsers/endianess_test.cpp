/*
 * Checks byte swapping for 16-bit and 32-bit integers and for floats, and the conversions to a
 * fixed byte order. Results are compared as bytes in memory, so the same expectations hold on
 * little-endian and big-endian machines.
 */
#include "parsers/endianess.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Copying the bytes avoids reading them through a pointer of another type; b must hold at least
// sizeof(T) bytes.
template <class T> T from_bytes(const unsigned char* b)
{
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

} // namespace

TEST(Endianess, swaps_reverse_the_bytes_and_no_swaps_keep_them)
{
    const unsigned char in4[4] = {1, 2, 3, 4}, out4[4] = {4, 3, 2, 1};
    const int i = from_bytes<int>(in4);
    EXPECT_EQ(Endianess::long_swap(i), from_bytes<int>(out4));
    EXPECT_EQ(Endianess::long_no_swap(i), i);

    const unsigned char in2[2] = {0xAB, 0xCD}, out2[2] = {0xCD, 0xAB};
    const short s = from_bytes<short>(in2);
    EXPECT_EQ(Endianess::short_swap(s), from_bytes<short>(out2));
    EXPECT_EQ(Endianess::short_no_swap(s), s);

    const float f = 1.f;
    const float swapped = Endianess::float_swap(f);
    unsigned char a[4], b[4];
    std::memcpy(a, &f, 4);
    std::memcpy(b, &swapped, 4);
    // Byte k of the input must end up as byte 3 - k of the swapped value.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(a[k], b[3 - k]);
    EXPECT_EQ(Endianess::float_no_swap(2.5f), 2.5f);
}

TEST(Endianess, float_swap_keeps_every_bit_of_patterns_that_read_as_nan)
{
    // 0.1f = 3D CC CC CD reversed gives CD CC CC 3D; 1.f reversed gives 00 00 80 3F.
    // A signalling-NaN pattern must survive a round trip unchanged.
    const uint32_t patterns[] = {0x7F800001u, 0xFF800001u, 0x0000807Fu, 0x3DCCCCCDu};
    for (uint32_t p : patterns) {
        float f;
        std::memcpy(&f, &p, 4);
        // The middle value is itself held in a float, so the swap must also return patterns such
        // as a signalling NaN without altering a bit.
        const float back = Endianess::float_swap(Endianess::float_swap(f));
        uint32_t q;
        std::memcpy(&q, &back, 4);
        // The bits are compared as integers, because a NaN never equals itself as a float.
        EXPECT_EQ(q, p);
    }
}

TEST(Endianess, pointers_work_before_init_and_after_it)
{
    const bool little = Endianess::is_little_endian();
    const uint16_t probe = 1;
    unsigned char first;
    // The lowest byte of 1 comes first in memory only on a little-endian machine.
    std::memcpy(&first, &probe, 1);
    EXPECT_EQ(little, first == 1);

    // init() is called at the end of each pass, so the first pass runs before this test has called
    // it and the second after.
    for (int pass = 0; pass < 2; ++pass) {
        const int v = 0x01020304;
        const int be = Endianess::big_long(v);
        unsigned char bytes[4];
        std::memcpy(bytes, &be, 4);
        // Big-endian order puts the most significant byte first: 0x01020304 is stored as 01 02 03
        // 04 on any machine.
        EXPECT_EQ(bytes[0], 1);
        EXPECT_EQ(bytes[3], 4);
        const int le = Endianess::little_long(v);
        std::memcpy(bytes, &le, 4);
        EXPECT_EQ(bytes[0], 4);

        const short sbe = Endianess::big_short(short(0x0102));
        std::memcpy(bytes, &sbe, 2);
        EXPECT_EQ(bytes[0], 1);
        const short sle = Endianess::little_short(short(0x0102));
        std::memcpy(bytes, &sle, 2);
        EXPECT_EQ(bytes[0], 2);

        const float fbe = Endianess::big_float(1.f);
        std::memcpy(bytes, &fbe, 4);
        // 1.f has the bits 3F 80 00 00, so 3F comes first in big-endian order and last in
        // little-endian order.
        EXPECT_EQ(bytes[0], 0x3F);
        EXPECT_EQ(bytes[1], 0x80);
        const float fle = Endianess::little_float(1.f);
        std::memcpy(bytes, &fle, 4);
        EXPECT_EQ(bytes[3], 0x3F);
        Endianess::init();
    }
}
