#include "parsers/file_contents.hpp"

#include "parsers/input_file.hpp"

#include <atomic>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Loader {

namespace {

std::atomic<File_contents::Loaded_hook> g_loaded_hook{nullptr};

} // namespace

File_contents::~File_contents()
{
    clear();
}

void File_contents::set_loaded_hook(Loaded_hook hook)
{
    g_loaded_hook.store(hook);
}

void File_contents::clear()
{
    // The watch goes before the pages it watches.
    _watch.reset();
    if (_map) munmap(const_cast<char*>(_map), _map_size);
    _map = nullptr;
    _map_size = 0;
    _read.clear();
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

bool File_contents::load(Input_file& file)
{
    clear();
    if (!file.is_open()) return false;
    // What the file is now, to tell later whether it changed while it was read.
    struct stat st;
    if (::fstat(file.fd(), &st) != 0) return false;
    _fd = ::fcntl(file.fd(), F_DUPFD_CLOEXEC, 0);
    if (_fd < 0) return false;
    _size = std::uint64_t(st.st_size);
    _mtime_sec = std::int64_t(st.st_mtim.tv_sec);
    _mtime_nsec = std::int64_t(st.st_mtim.tv_nsec);

    bool ok = false;
    if (_size > 0) {
        // Populated at once: one call maps every page instead of one fault per few pages
        // while the text is parsed.
        void* p =
            mmap(nullptr, std::size_t(_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd(), 0);
        if (p != MAP_FAILED) {
            _watch = std::make_unique<Bus_error_watch>(p, std::size_t(_size));
            if (_watch->active()) {
                _map = static_cast<const char*>(p);
                _map_size = std::size_t(_size);
                ok = true;
            } else {
                _watch.reset();
                munmap(p, std::size_t(_size));
            }
        }
    }
    if (!ok) ok = file.read_all(_read);
    if (!ok) {
        clear();
        return false;
    }
    if (const Loaded_hook hook = g_loaded_hook.load()) hook(file.path());
    return true;
}

bool File_contents::load(const std::string& path)
{
    Input_file file(path);
    return load(file);
}

bool File_contents::changed() const
{
    if (_fd < 0) return false;
    if (_watch && _watch->tripped()) return true;
    // A file that reports a size is read to that size; one that reports none (as in /proc)
    // has no size to hold to.
    if (!_map && _size > 0 && _read.size() != _size) return true;
    struct stat st;
    if (::fstat(_fd, &st) != 0) return true;
    return std::uint64_t(st.st_size) != _size || std::int64_t(st.st_mtim.tv_sec) != _mtime_sec ||
           std::int64_t(st.st_mtim.tv_nsec) != _mtime_nsec;
}

std::string changed_while_read_message(const std::string& path)
{
    return "ERROR: " + path + " changed while it was read: nothing was loaded from it\n";
}

} // namespace Loader
