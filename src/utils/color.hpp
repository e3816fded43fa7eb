/*
 * A plain value type, opaque black by default; equality is exact per component, so a NaN component
 * makes a colour differ from itself.
 */
#pragma once

/// RGBA colour, each component nominally in [0, 1].
struct Color
{
    float r, g, b, a;

    Color() : r(0.f), g(0.f), b(0.f), a(1.f) {}
    Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const Color& c) const { return !(*this == c); }
};
