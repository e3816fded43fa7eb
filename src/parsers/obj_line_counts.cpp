#include "parsers/obj_line_counts.hpp"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Loader {

namespace {

/// Blanks between the tokens of a face statement.
inline bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

/// Counts what the line starting at 's' makes, but for the triangles of a face line: true when
/// it is one (its corners are counted by the caller).
inline bool classify_line(const char* s, const char* text_end, Obj_line_counts& c)
{
    const char k0 = *s;
    const char k1 = s + 1 < text_end ? s[1] : '\n';
    const char k2 = s + 2 < text_end ? s[2] : '\n';
    if (k0 == 'f') return is_blank(k1) || (k1 == 'o' && is_blank(k2));
    if (k0 == 'v') {
        c.v += is_blank(k1);
        c.vt += k1 == 't' && is_blank(k2);
        c.vn += k1 == 'n' && is_blank(k2);
    }
    return false;
}

inline std::size_t triangles(std::size_t corners)
{
    return corners > 2 ? corners - 2 : 0;
}

} // namespace

Obj_line_counts count_obj_lines_by_byte(const char* p, const char* range_end, const char* text_end)
{
    Obj_line_counts c;
    while (p < range_end) {
        const bool face = classify_line(p, text_end, c);
        // A corner starts where a blank is followed by anything else but the line end.
        std::size_t corners = 0;
        const char* q = p;
        for (; q < text_end && *q != '\n'; ++q)
            corners += face && q > p && is_blank(q[-1]) && !is_blank(*q);
        c.faces += triangles(corners);
        if (q >= text_end) break;
        p = q + 1;
    }
    return c;
}

#ifdef __SSE2__

Obj_line_counts count_obj_lines(const char* begin, const char* range_end, const char* text_end)
{
    Obj_line_counts c;
    if (begin >= range_end) return c;
    // Sixteen bytes at a time, as bit masks of line ends and of corner starts (a blank, then
    // anything else but a line end); a face line's corners are the corner starts between its
    // start and its end.
    bool face = classify_line(begin, text_end, c);
    std::size_t corners = 0;
    unsigned after_blank = 0; // the byte before the block is a blank
    const __m128i nl_ = _mm_set1_epi8('\n'), sp_ = _mm_set1_epi8(' '), tab_ = _mm_set1_epi8('\t'),
                  cr_ = _mm_set1_epi8('\r');
    for (const char* b = begin; b < text_end; b += 16) {
        __m128i x;
        unsigned valid = 0xffff;
        if (text_end - b >= 16) {
            x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        } else {
            // The last bytes, padded with zeros that count for nothing.
            alignas(16) char tail[16] = {};
            std::memcpy(tail, b, std::size_t(text_end - b));
            x = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
            valid = (1u << unsigned(text_end - b)) - 1;
        }
        unsigned nl = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, nl_))) & valid;
        const unsigned bl = unsigned(_mm_movemask_epi8(_mm_or_si128(
                                _mm_or_si128(_mm_cmpeq_epi8(x, sp_), _mm_cmpeq_epi8(x, tab_)),
                                _mm_cmpeq_epi8(x, cr_)))) &
                            valid;
        const unsigned starts = ~bl & ~nl & ((bl << 1) | after_blank) & valid;
        after_blank = (bl >> 15) & 1u;
        unsigned from = 0; // first bit of the current line in this block
        while (nl) {
            const unsigned k = unsigned(__builtin_ctz(nl));
            if (face) {
                corners +=
                    unsigned(__builtin_popcount(starts & ((1u << k) - 1) & ~((1u << from) - 1)));
                c.faces += triangles(corners);
                corners = 0;
            }
            const char* next = b + k + 1;
            if (next >= range_end || next >= text_end) return c;
            face = classify_line(next, text_end, c);
            from = k + 1;
            nl &= nl - 1;
        }
        if (face) corners += unsigned(__builtin_popcount(starts >> from));
    }
    // The last line has no line end.
    if (face) c.faces += triangles(corners);
    return c;
}

#else

Obj_line_counts count_obj_lines(const char* begin, const char* range_end, const char* text_end)
{
    return count_obj_lines_by_byte(begin, range_end, text_end);
}

#endif

} // namespace Loader
