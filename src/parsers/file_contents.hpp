#pragma once

// The whole content of a file as one block of read-only text. A regular file of known size is
// mapped: its pages come straight from the page cache, where reading it into a fresh buffer
// would copy every byte and fault in as many new pages (about a quarter of a large import).
// Anything else (files in /proc report no size, file systems that can't map) is read.

#include <cstddef>
#include <string>
#include <string_view>

namespace Loader {

class Input_file;

class File_contents
{
public:
    File_contents() = default;
    ~File_contents();
    File_contents(const File_contents&) = delete;
    File_contents& operator=(const File_contents&) = delete;

    /// Replaces the contents by those of 'file' (read from its current offset when it has to
    /// be read). False, with empty contents, when the file is closed or can't be read.
    bool load(Input_file& file);
    /// Opens 'path' through Input_file (regular files only) and loads it.
    bool load(const std::string& path);

    std::string_view text() const
    {
        return _map ? std::string_view(_map, _map_size) : std::string_view(_read);
    }

private:
    void clear();

    const char* _map = nullptr;
    std::size_t _map_size = 0;
    std::string _read;
};

} // namespace Loader
