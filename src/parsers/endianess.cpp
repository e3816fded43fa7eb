/*
 * Converts 16-bit and 32-bit values between host order and a fixed byte order, through six
 * function pointers that each hold either a swapping or a pass-through function. The pointers
 * start with a choice made from the preprocessor's byte-order macros, and init() sets them again
 * from a run-time look at memory.
 */
#include "parsers/endianess.hpp"

#include <cstdint>
#include <cstring>

namespace Endianess {

namespace {

// Without the compiler's byte-order macros the host counts as little-endian.
constexpr bool host_is_little()
{
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) &&                                    \
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return false;
#else
    return true;
#endif
}

} // namespace

short short_swap(short s)
{
    uint16_t u;
    std::memcpy(&u, &s, 2);
    // The shift works on a promoted int, so the cast is needed to cut the bits above 16: 0x1234
    // gives 0x123412, then 0x3412.
    u = uint16_t((u << 8) | (u >> 8));
    std::memcpy(&s, &u, 2);
    return s;
}

short short_no_swap(short s)
{
    return s;
}

int long_swap(int i)
{
    uint32_t u;
    std::memcpy(&u, &i, 4);
    // On an unsigned value the right shifts bring in zeros, not copies of the sign bit: 0x11223344
    // becomes 0x44332211.
    u = (u >> 24) | ((u >> 8) & 0x0000FF00u) | ((u << 8) & 0x00FF0000u) | (u << 24);
    std::memcpy(&i, &u, 4);
    return i;
}

int long_no_swap(int i)
{
    return i;
}

float float_swap(float f)
{
    static_assert(sizeof(float) == 4, "32-bit floats expected");
    int32_t i;
    std::memcpy(&i, &f, 4);
    i = long_swap(i);
    std::memcpy(&f, &i, 4);
    return f;
}

float float_no_swap(float f)
{
    return f;
}

bool is_little_endian()
{
    // The value 1 is stored as bytes 01 00 on a little-endian host and 00 01 on a big-endian one.
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// These are constant expressions, so the pointers are set before any static constructor runs.
short (*big_short)(short) = host_is_little() ? short_swap : short_no_swap;
short (*little_short)(short) = host_is_little() ? short_no_swap : short_swap;
int (*big_long)(int) = host_is_little() ? long_swap : long_no_swap;
int (*little_long)(int) = host_is_little() ? long_no_swap : long_swap;
float (*big_float)(float) = host_is_little() ? float_swap : float_no_swap;
float (*little_float)(float) = host_is_little() ? float_no_swap : float_swap;

void init()
{
    // The pointers are plain globals written without a lock, so this must not overlap with
    // conversions on other threads.
    const bool little = is_little_endian();
    big_short = little ? short_swap : short_no_swap;
    little_short = little ? short_no_swap : short_swap;
    big_long = little ? long_swap : long_no_swap;
    little_long = little ? long_no_swap : long_swap;
    big_float = little ? float_swap : float_no_swap;
    little_float = little ? float_no_swap : float_swap;
}

} // namespace Endianess
