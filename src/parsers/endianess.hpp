#pragma once

/// Byte-order conversions of host values into big-endian or little-endian order.
/// The six pointers already hold the host-correct functions before init() runs, so a
/// caller that forgets init() still writes the right byte order.
namespace Endianess {

short short_swap(short s);
short short_no_swap(short s);
int long_swap(int i);
int long_no_swap(int i);
/// A float whose 4-byte representation is f's in reverse byte order (moved as bytes, so the
/// bit pattern survives even when it reads as a signalling NaN).
float float_swap(float f);
float float_no_swap(float f);

/// True when the host stores the least significant byte first.
bool is_little_endian();

/// Sets the six pointers for the host (they already are; kept for callers that call it).
void init();

extern short (*big_short)(short);
extern short (*little_short)(short);
extern int (*big_long)(int);
extern int (*little_long)(int);
extern float (*big_float)(float);
extern float (*little_float)(float);

} // namespace Endianess
