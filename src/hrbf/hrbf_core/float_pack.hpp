#pragma once

// A pack of floats as wide as the widest vector unit the build targets: 16 lanes with AVX-512,
// 8 with AVX, 4 with SSE2 (every x86-64), 1 elsewhere. Loops over data laid out in blocks of
// Float_pack::WIDTH floats handle one block per step, with selects instead of branches.
//
// Every translation unit of one build sees the same target flags, so the width is one constant
// per build.

#if defined(__AVX512F__) || defined(__AVX__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include <cmath>

struct Float_pack
{
#if defined(__AVX512F__)
    enum { WIDTH = 16 };
    typedef __m512 Raw;
#elif defined(__AVX__)
    enum { WIDTH = 8 };
    typedef __m256 Raw;
#elif defined(__SSE2__)
    enum { WIDTH = 4 };
    typedef __m128 Raw;
#else
    enum { WIDTH = 1 };
    typedef float Raw;
#endif

    Raw _v;

    Float_pack() = default;
    /// Every lane set to s (lets kernels written for scalars run on packs: 3.f * r).
    Float_pack(float s) : _v(broadcast(s)) {}
#if defined(__SSE2__)
    Float_pack(Raw v) : _v(v) {}
#endif

    /// WIDTH floats from p, which needs no particular alignment.
    static Float_pack load(const float* p)
    {
#if defined(__AVX512F__)
        return _mm512_loadu_ps(p);
#elif defined(__AVX__)
        return _mm256_loadu_ps(p);
#elif defined(__SSE2__)
        return _mm_loadu_ps(p);
#else
        return *p;
#endif
    }

    /// The sum of the lanes.
    float sum() const
    {
#if defined(__AVX512F__)
        return _mm512_reduce_add_ps(_v);
#elif defined(__AVX__)
        const __m128 s = _mm_add_ps(_mm256_castps256_ps128(_v), _mm256_extractf128_ps(_v, 1));
        return sum4(s);
#elif defined(__SSE2__)
        return sum4(_v);
#else
        return _v;
#endif
    }

    friend Float_pack operator+(Float_pack a, Float_pack b)
    {
#if defined(__AVX512F__)
        return _mm512_add_ps(a._v, b._v);
#elif defined(__AVX__)
        return _mm256_add_ps(a._v, b._v);
#elif defined(__SSE2__)
        return _mm_add_ps(a._v, b._v);
#else
        return a._v + b._v;
#endif
    }

    friend Float_pack operator-(Float_pack a, Float_pack b)
    {
#if defined(__AVX512F__)
        return _mm512_sub_ps(a._v, b._v);
#elif defined(__AVX__)
        return _mm256_sub_ps(a._v, b._v);
#elif defined(__SSE2__)
        return _mm_sub_ps(a._v, b._v);
#else
        return a._v - b._v;
#endif
    }

    friend Float_pack operator*(Float_pack a, Float_pack b)
    {
#if defined(__AVX512F__)
        return _mm512_mul_ps(a._v, b._v);
#elif defined(__AVX__)
        return _mm256_mul_ps(a._v, b._v);
#elif defined(__SSE2__)
        return _mm_mul_ps(a._v, b._v);
#else
        return a._v * b._v;
#endif
    }

    friend Float_pack operator/(Float_pack a, Float_pack b)
    {
#if defined(__AVX512F__)
        return _mm512_div_ps(a._v, b._v);
#elif defined(__AVX__)
        return _mm256_div_ps(a._v, b._v);
#elif defined(__SSE2__)
        return _mm_div_ps(a._v, b._v);
#else
        return a._v / b._v;
#endif
    }

    Float_pack& operator+=(Float_pack b)
    {
        return *this = *this + b;
    }

    friend Float_pack sqrt(Float_pack a)
    {
#if defined(__AVX512F__)
        return _mm512_sqrt_ps(a._v);
#elif defined(__AVX__)
        return _mm256_sqrt_ps(a._v);
#elif defined(__SSE2__)
        return _mm_sqrt_ps(a._v);
#else
        return std::sqrt(a._v);
#endif
    }

    /// Lane by lane: v where a > b, else +0. A NaN in a or b compares false, so it gives 0, and
    /// whatever v holds in those lanes (infinity, NaN) is dropped.
    friend Float_pack where_greater(Float_pack a, Float_pack b, Float_pack v)
    {
#if defined(__AVX512F__)
        return _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(a._v, b._v, _CMP_GT_OQ), v._v);
#elif defined(__AVX__)
        return _mm256_and_ps(_mm256_cmp_ps(a._v, b._v, _CMP_GT_OQ), v._v);
#elif defined(__SSE2__)
        return _mm_and_ps(_mm_cmpgt_ps(a._v, b._v), v._v);
#else
        return a._v > b._v ? v._v : 0.f;
#endif
    }

private:
    static Raw broadcast(float s)
    {
#if defined(__AVX512F__)
        return _mm512_set1_ps(s);
#elif defined(__AVX__)
        return _mm256_set1_ps(s);
#elif defined(__SSE2__)
        return _mm_set1_ps(s);
#else
        return s;
#endif
    }

#if defined(__SSE2__)
    static float sum4(__m128 v)
    {
        const __m128 hi = _mm_movehl_ps(v, v);        // lanes 2 3 2 3
        const __m128 s = _mm_add_ps(v, hi);           // 0+2 1+3 ..
        const __m128 s1 = _mm_shuffle_ps(s, s, 0x55); // lane 1 everywhere
        return _mm_cvtss_f32(_mm_add_ss(s, s1));
    }
#endif
};
