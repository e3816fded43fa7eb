#include "parsers/input_file.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Loader {

Input_file::Input_file(const std::string& path) : _path(path)
{
    // Looked at before opening: opening a device can have effects of its own.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // Non-blocking, so that a FIFO put in the file's place meanwhile can't stall the open; the
    // descriptor is checked again below.
    _fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (_fd < 0) return;
    if (::fstat(_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return;
    }
    _size = std::uint64_t(st.st_size);
    _id = Id(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
}

Input_file::~Input_file()
{
    close();
}

void Input_file::close()
{
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

bool Input_file::read_all(std::string& out)
{
    out.clear();
    if (_fd < 0) return false;
    // One read into a buffer of the file's size (one more byte to see its end); files that
    // report no size (as in /proc), or grow meanwhile, are read in growing chunks.
    out.resize(std::max<std::size_t>(std::size_t(_size) + 1, 4096));
    std::size_t size = 0;
    bool ok = true;
    while (true) {
        ssize_t n = ::read(_fd, &out[size], out.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        size += std::size_t(n);
        if (size == out.size()) out.resize(out.size() * 2);
    }
    out.resize(ok ? size : 0);
    return ok;
}

Stdio_file Input_file::release_to_stdio()
{
    if (_fd < 0) return nullptr;
    Stdio_file f(::fdopen(_fd, "rb"));
    if (f)
        _fd = -1; // the stream owns it now
    else
        close();
    return f;
}

bool read_whole_file(const std::string& path, std::string& out)
{
    Input_file file(path);
    return file.read_all(out);
}

} // namespace Loader
