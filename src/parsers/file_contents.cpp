#include "parsers/file_contents.hpp"

#include "parsers/input_file.hpp"

#include <sys/mman.h>

namespace Loader {

File_contents::~File_contents()
{
    clear();
}

void File_contents::clear()
{
    if (_map) munmap(const_cast<char*>(_map), _map_size);
    _map = nullptr;
    _map_size = 0;
    _read.clear();
}

bool File_contents::load(Input_file& file)
{
    clear();
    if (!file.is_open()) return false;
    if (file.size() > 0) {
        // Populated at once: one call maps every page instead of one fault per few pages
        // while the text is parsed.
        void* p = mmap(nullptr, std::size_t(file.size()), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                       file.fd(), 0);
        if (p != MAP_FAILED) {
            _map = static_cast<const char*>(p);
            _map_size = std::size_t(file.size());
            return true;
        }
    }
    return file.read_all(_read);
}

bool File_contents::load(const std::string& path)
{
    Input_file file(path);
    return load(file);
}

} // namespace Loader
