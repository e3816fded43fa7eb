#include "parsers/text_cursor.hpp"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace Loader {

bool parse_float_slow(const char*& p, const char* end, float& out)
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

} // namespace Loader
