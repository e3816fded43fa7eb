#include "parsers/text_cursor.hpp"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Loader {

bool read_whole_file(const std::string& path, std::string& out)
{
    out.clear();
    // Only regular files are read: a file may name a device such as /dev/zero,
    // which never ends, or a FIFO, which the non-blocking open keeps from
    // stalling the reader until someone writes to it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One read into a buffer of the file's size (one more byte to see its end);
    // files that report no size, or grow meanwhile, are read in growing chunks.
    out.resize(std::max<std::size_t>(std::size_t(st.st_size) + 1, 4096));
    std::size_t size = 0;
    bool ok = true;
    while (true) {
        ssize_t n = ::read(fd, &out[size], out.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        size += std::size_t(n);
        if (size == out.size()) out.resize(out.size() * 2);
    }
    ::close(fd);
    out.resize(ok ? size : 0);
    return ok;
}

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
