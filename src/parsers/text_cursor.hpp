#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Loader {

/// Forward-only cursor over text held in memory, with the token rules of the
/// standard library's formatted input (C locale). Every read says whether it
/// succeeded and never moves past the end, so malformed input cannot stall a
/// reader or make it read out of bounds.
class Text_cursor
{
public:
    Text_cursor(const char* begin, const char* end) : _pos(begin), _end(end) {}
    explicit Text_cursor(std::string_view text)
        : Text_cursor(text.data(), text.data() + text.size())
    {
    }

    /// White space of formatted input: blank, tab, newline, vertical tab, form feed, return.
    static bool is_space(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    /// White space that does not end a line.
    static bool is_blank(char c) { return c != '\n' && is_space(c); }

    bool at_end() const { return _pos >= _end; }
    const char* pos() const { return _pos; }
    const char* end() const { return _end; }
    void set_pos(const char* p) { _pos = p; }
    std::size_t remaining() const { return std::size_t(_end - _pos); }
    /// Next character; only valid when not at_end().
    char peek() const { return *_pos; }
    void advance() { ++_pos; }

    /// Skips white space, line ends included.
    void skip_spaces()
    {
        while (_pos < _end && is_space(*_pos))
            ++_pos;
    }
    /// Skips white space up to (not past) the next line end.
    void skip_blanks()
    {
        while (_pos < _end && is_blank(*_pos))
            ++_pos;
    }
    /// True when only blanks remain before the next line end or the end of the text.
    bool line_exhausted()
    {
        skip_blanks();
        return _pos >= _end || *_pos == '\n';
    }

    /// Next white-space delimited word, across lines; empty at the end of the text.
    std::string_view word();
    /// Next word on the current line; empty when the line has none (the line end is not consumed).
    std::string_view word_on_line();
    /// Rest of the current line; the line end is consumed, not included, and a
    /// carriage return just before it is dropped.
    std::string_view rest_of_line();

    /// Number on the current line (leading blanks skipped). On failure the cursor
    /// is left where the number should have started.
    inline bool float_on_line(float& out);
    inline bool int_on_line(int& out);
    /// Number after any white space, line ends included.
    inline bool next_float(float& out);
    inline bool next_int(int& out);

private:
    const char* _pos;
    const char* _end;
};

/// Parses a float at [p, end) as formatted stream input does: optional sign,
/// decimal digits with optional fraction and exponent. Text that is not a
/// number (nan, inf, a letter) and values beyond the float range fail. On success
/// `p` moves past the number. The result is the correctly rounded float.
inline bool parse_float(const char*& p, const char* end, float& out);
/// Parses an int (optional sign, decimal digits); overflow fails. On success `p`
/// moves past the number.
inline bool parse_int(const char*& p, const char* end, int& out);

/// The general case of parse_float (any length, exponent or range).
bool parse_float_slow(const char*& p, const char* end, float& out);
/// parse_int one digit at a time: what parse_int does with numbers of eight digits or more and
/// near the end of the text, with the same result as its shortcut for the others.
inline bool parse_int_by_byte(const char*& p, const char* end, int& out);

inline bool is_digit(char c)
{
    return unsigned(c - '0') < 10u;
}

/// The value of the n digits at p (1 <= n <= 7), with 8 bytes readable at p: all digits are
/// converted at once (three multiplications), off the dependency chain of the cursor, where a
/// digit-by-digit sum would put a multiply-add per digit.
inline unsigned short_digits_value(const char* p, int n)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t b;
    std::memcpy(&b, p, 8);
    // Digit values, the first character lowest; shifted so that the n digits come last and
    // zeros before them. Pairs, fours and the eight are then combined.
    b = (b ^ 0x3030303030303030ull) << (8 * (8 - n));
    b = b * 10 + (b >> 8);
    b = ((b & 0x000000ff000000ffull) * (100 + (1000000ull << 32)) +
         ((b >> 16) & 0x000000ff000000ffull) * (1 + (10000ull << 32))) >>
        32;
    return unsigned(b);
#else
    unsigned v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + unsigned(p[i] - '0');
    return v;
#endif
}

/// Past an optional '+' or '-' at p; neg tells whether it was '-'.
inline const char* after_sign(const char* p, const char* end, bool& neg)
{
    neg = p < end && *p == '-';
    return p + (p < end && (*p == '+' || *p == '-'));
}

inline bool parse_int(const char*& p, const char* end, int& out)
{
    bool neg = false;
    const char* q = after_sign(p, end, neg);
    if (q >= end || !is_digit(*q)) return false;
    // Up to seven digits (no overflow) with eight bytes to read: found, then converted at once.
    if (end - q >= 8) {
        const char* e = q + 1;
        while (e < q + 8 && is_digit(*e))
            ++e;
        if (e < q + 8) {
            const int v = int(short_digits_value(q, int(e - q)));
            out = neg ? -v : v;
            p = e;
            return true;
        }
    }
    return parse_int_by_byte(p, end, out);
}

inline bool parse_int_by_byte(const char*& p, const char* end, int& out)
{
    bool neg = false;
    const char* q = after_sign(p, end, neg);
    if (q >= end || !is_digit(*q)) return false;
    while (q < end && *q == '0') // leading zeros don't count towards overflow
        ++q;
    const char* digits = q;
    unsigned long long v = 0;
    while (q < end && is_digit(*q) && q - digits < 11)
        v = v * 10 + unsigned(*q++ - '0');
    if ((q < end && is_digit(*q)) || v > (neg ? 2147483648ull : 2147483647ull)) return false;
    out = neg ? int(-(long long)v) : int(v);
    p = q;
    return true;
}

inline bool parse_float(const char*& p, const char* end, float& out)
{
    // Fast path: at most 7 significant digits, at most 10 after the point and no
    // exponent. The digits and the power of ten are then exact floats and one
    // division rounds correctly.
    bool neg = false;
    const char* q = after_sign(p, end, neg);
    unsigned m = 0;
    int nb_digits = 0, nb_significant = 0, nb_frac = 0;
    while (q < end && is_digit(*q) && nb_significant < 8) {
        m = m * 10 + unsigned(*q++ - '0');
        ++nb_digits;
        nb_significant += m != 0;
    }
    if (q < end && *q == '.') {
        ++q;
        while (q < end && is_digit(*q) && nb_significant < 8 && nb_frac < 11) {
            m = m * 10 + unsigned(*q++ - '0');
            ++nb_digits;
            nb_significant += m != 0;
            ++nb_frac;
        }
    }
    if (nb_digits == 0 || nb_significant > 7 || nb_frac > 10 ||
        (q < end && (is_digit(*q) || *q == 'e' || *q == 'E' || *q == '.')))
        return parse_float_slow(p, end, out);
    static const float pow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    float v = float(m) / pow10[nb_frac];
    out = neg ? -v : v;
    p = q;
    return true;
}

inline bool Text_cursor::float_on_line(float& out)
{
    skip_blanks();
    return parse_float(_pos, _end, out);
}

inline bool Text_cursor::int_on_line(int& out)
{
    skip_blanks();
    return parse_int(_pos, _end, out);
}

inline bool Text_cursor::next_float(float& out)
{
    skip_spaces();
    return parse_float(_pos, _end, out);
}

inline bool Text_cursor::next_int(int& out)
{
    skip_spaces();
    return parse_int(_pos, _end, out);
}

} // namespace Loader
