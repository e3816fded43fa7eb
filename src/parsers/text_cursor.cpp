#include "parsers/text_cursor.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace Loader {

bool read_whole_file(const std::string& path, std::string& out)
{
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Read in chunks rather than trusting a size query: pipes and special files
    // report none, and a directory opens but can't be read.
    bool ok = true;
    char chunk[1 << 16];
    while (true) {
        std::size_t n = std::fread(chunk, 1, sizeof(chunk), f);
        out.append(chunk, n);
        if (n < sizeof(chunk)) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool parse_float(const char*& p, const char* end, float& out)
{
    const char* num = p;
    if (num < end && *num == '+') ++num; // from_chars takes no plus sign, formatted input does
    const char* q = num;
    if (num == p && q < end && *q == '-') ++q;
    // Only decimal notation: from_chars alone would accept nan and inf.
    if (q >= end || !(is_digit(*q) || (*q == '.' && q + 1 < end && is_digit(q[1])))) return false;
    float value = 0.f;
    auto res = std::from_chars(num, end, value, std::chars_format::general);
    if (res.ec == std::errc()) {
        out = value;
        p = res.ptr;
        return true;
    }
    if (res.ec != std::errc::result_out_of_range) return false;
    // Out of range for a float: underflow reads as the nearest value (as formatted
    // input does), overflow fails.
    std::string text(num, res.ptr);
    double d = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return false;
    out = float(d);
    p = res.ptr;
    return true;
}

bool parse_int(const char*& p, const char* end, int& out)
{
    const char* q = p;
    bool neg = false;
    if (q < end && (*q == '+' || *q == '-')) {
        neg = *q == '-';
        ++q;
    }
    if (q >= end || !is_digit(*q)) return false;
    long long v = 0;
    const long long limit = neg ? -(long long)std::numeric_limits<int>::min()
                                : (long long)std::numeric_limits<int>::max();
    while (q < end && is_digit(*q)) {
        v = v * 10 + (*q - '0');
        if (v > limit) return false;
        ++q;
    }
    out = int(neg ? -v : v);
    p = q;
    return true;
}

std::string_view Text_cursor::word()
{
    skip_spaces();
    const char* b = _pos;
    while (_pos < _end && !is_space(*_pos))
        ++_pos;
    return std::string_view(b, std::size_t(_pos - b));
}

std::string_view Text_cursor::word_on_line()
{
    skip_blanks();
    const char* b = _pos;
    while (_pos < _end && !is_space(*_pos))
        ++_pos;
    return std::string_view(b, std::size_t(_pos - b));
}

std::string_view Text_cursor::rest_of_line()
{
    const char* b = _pos;
    while (_pos < _end && *_pos != '\n')
        ++_pos;
    const char* e = _pos;
    if (_pos < _end) ++_pos; // the line end
    if (e > b && e[-1] == '\r') --e;
    return std::string_view(b, std::size_t(e - b));
}

bool Text_cursor::float_on_line(float& out)
{
    skip_blanks();
    return parse_float(_pos, _end, out);
}

bool Text_cursor::int_on_line(int& out)
{
    skip_blanks();
    return parse_int(_pos, _end, out);
}

bool Text_cursor::next_float(float& out)
{
    skip_spaces();
    return parse_float(_pos, _end, out);
}

bool Text_cursor::next_int(int& out)
{
    skip_spaces();
    return parse_int(_pos, _end, out);
}

} // namespace Loader
